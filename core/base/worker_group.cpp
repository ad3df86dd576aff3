#include "core/base/worker_group.hpp"

#include <sys/mman.h>

#include <exception>
#include <new>
#include <utility>

namespace vk {
namespace {

// `size` bytes of address space, mapped (and so counted against the process's limit) until
// released.
class AddressRoom {
 public:
  explicit AddressRoom(std::size_t size) noexcept
      : size_(size),
        at_(mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
  ~AddressRoom() { release(); }

  AddressRoom(const AddressRoom&) = delete;
  AddressRoom& operator=(const AddressRoom&) = delete;

  bool held() const noexcept { return at_ != MAP_FAILED; }

  void release() noexcept {
    if (held()) munmap(at_, size_);
    at_ = MAP_FAILED;
  }

 private:
  std::size_t size_;
  void* at_;
};

}  // namespace

void prepare_thread() noexcept {
  // Reading the exception state makes the runtime allocate the block that holds it; the
  // volatile keeps the call from being dropped as unused.
  volatile int uncaught = std::uncaught_exceptions();
  (void)uncaught;
}

std::thread WorkerGroup::start_thread(std::function<void()> body) {
  return std::thread(std::move(body));
}

WorkerGroup::WorkerGroup(std::size_t count, std::function<void()> work, StartThread start)
    : work_(std::move(work)) {
  try {
    threads_.reserve(count);
  } catch (const std::bad_alloc&) {
    count = 0;
  }
  while (threads_.size() < count && start_one(start)) {
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  open_ = true;
  changed_.notify_all();
}

WorkerGroup::~WorkerGroup() {
  join();
}

void WorkerGroup::join() noexcept {
  for (std::thread& t : threads_) {
    if (t.joinable()) t.join();
  }
}

bool WorkerGroup::start_one(StartThread start) {
  AddressRoom room(kStartRoom);
  if (!room.held()) return false;
  const std::size_t number = threads_.size();
  try {
    threads_.push_back(start([this, number] { run_worker(number); }));
  } catch (...) {
    // No thread (std::system_error), or no memory for its state (std::bad_alloc).
    return false;
  }
  room.release();
  std::unique_lock<std::mutex> lock(mutex_);
  released_ = number + 1;
  changed_.notify_all();
  changed_.wait(lock, [&] { return ready_ == number + 1; });
  return true;
}

void WorkerGroup::run_worker(std::size_t number) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return released_ > number; });
  }
  prepare_thread();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    ++ready_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  work_();
}

}  // namespace vk
