#include "core/base/worker_group.hpp"

#include <sys/mman.h>

#include <exception>
#include <new>
#include <utility>
#include <vector>

namespace vk {
namespace {

// `size` bytes of address space, mapped (and so counted against the process's limit) until
// released.
class AddressRoom {
 public:
  explicit AddressRoom(std::size_t size) noexcept
      : size_(size),
        at_(mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
  AddressRoom(AddressRoom&& other) noexcept
      : size_(other.size_), at_(std::exchange(other.at_, MAP_FAILED)) {}
  AddressRoom& operator=(AddressRoom&&) = delete;
  ~AddressRoom() {
    if (held()) munmap(at_, size_);
  }

  bool held() const noexcept { return at_ != MAP_FAILED; }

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
  std::vector<AddressRoom> rooms;
  try {
    threads_.reserve(count);
    rooms.reserve(count);
  } catch (const std::bad_alloc&) {
    return;
  }
  // Each worker's room is held while the later ones' stacks are mapped, so that all of it is
  // free when the workers make their first allocations together.
  while (threads_.size() < count) {
    AddressRoom room(kStartRoom);
    if (!room.held()) break;
    try {
      threads_.push_back(start([this] { run_worker(); }));
    } catch (...) {
      break;  // no thread (std::system_error), or no memory for its state (std::bad_alloc)
    }
    rooms.push_back(std::move(room));
  }
  if (threads_.empty()) return;
  rooms.clear();
  std::unique_lock<std::mutex> lock(mutex_);
  released_ = true;
  changed_.notify_all();
  changed_.wait(lock, [&] { return ready_ == threads_.size(); });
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

void WorkerGroup::run_worker() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return released_; });
  lock.unlock();
  prepare_thread();
  lock.lock();
  ++ready_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return open_; });
  lock.unlock();
  work_();
}

}  // namespace vk
