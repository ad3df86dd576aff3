#include "core/base/parallel.hpp"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

namespace vk {
namespace {

// The largest set of processors asked for: beyond any kernel's limit.
constexpr int kMostCpus = 1 << 16;

// The seats held in the process (WorkerSeats).
std::atomic<std::size_t> seats_taken{0};

// The CPUs of the process's affinity mask; 0 when it cannot be read.
std::size_t affinity_cpus() noexcept {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(CPU_COUNT(&set));
  if (errno != EINVAL) return 0;
  // The kernel's mask is larger than a cpu_set_t (more than CPU_SETSIZE processors): a set
  // twice as large, and so on until it fits.
  for (int cpus = 2 * CPU_SETSIZE; cpus <= kMostCpus; cpus *= 2) {
    cpu_set_t* grown = CPU_ALLOC(cpus);
    if (grown == nullptr) return 0;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, grown);
    const bool read = sched_getaffinity(0, size, grown) == 0;
    const int failure = errno;
    const std::size_t count = read ? static_cast<std::size_t>(CPU_COUNT_S(size, grown)) : 0;
    CPU_FREE(grown);
    if (read || failure != EINVAL) return count;
  }
  return 0;
}

}  // namespace

std::size_t processor_count() noexcept {
  static const std::size_t count = [] {
    const std::size_t cpus = affinity_cpus();
    return cpus != 0 ? cpus : std::size_t{std::thread::hardware_concurrency()};
  }();
  return count;
}

std::size_t task_threads() noexcept {
  return std::max<std::size_t>(1, processor_count());
}

WorkerSeats WorkerSeats::spare(std::size_t wanted) noexcept {
  const std::size_t seats = task_threads() - 1;
  std::size_t taken = seats_taken.load(std::memory_order_relaxed);
  for (;;) {
    const std::size_t granted = std::min(wanted, taken < seats ? seats - taken : 0);
    if (granted == 0) return WorkerSeats();
    if (seats_taken.compare_exchange_weak(taken, taken + granted, std::memory_order_relaxed)) {
      return WorkerSeats(granted);
    }
  }
}

WorkerSeats WorkerSeats::claim(std::size_t wanted) noexcept {
  seats_taken.fetch_add(wanted, std::memory_order_relaxed);
  return WorkerSeats(wanted);
}

void WorkerSeats::keep(std::size_t kept) noexcept {
  if (kept >= held_) return;
  seats_taken.fetch_sub(held_ - kept, std::memory_order_relaxed);
  held_ = kept;
}

TaskTeam::TaskTeam(std::size_t threads)
    : seats_(WorkerSeats::spare(threads > 1 ? threads - 1 : 0)),
      workers_(seats_.size(), [this] { work(); }) {
  seats_.keep(workers_.size());
}

TaskTeam::~TaskTeam() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  workers_.join();
}

void TaskTeam::run(std::span<const std::function<void()>> tasks) {
  // No worker is taking tasks between rounds.
  next_ = 0;
  failure_ = nullptr;
  if (workers_.size() != 0) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      tasks_ = tasks;
      ++round_;
    }
    changed_.notify_all();
  }
  // The calling thread takes tasks too, so they all finish whatever number of workers run.
  take(tasks);
  if (workers_.size() != 0) {
    std::unique_lock<std::mutex> lock(mutex_);
    tasks_ = {};
    changed_.wait(lock, [&] { return active_ == 0; });
  }
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void TaskTeam::work() {
  std::uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return closing_ || round_ != seen; });
    if (closing_) return;
    seen = round_;
    // A worker that wakes after its round has ended waits for the next.
    if (tasks_.empty()) continue;
    const std::span<const std::function<void()>> tasks = tasks_;
    ++active_;
    lock.unlock();
    take(tasks);
    lock.lock();
    if (--active_ == 0) changed_.notify_all();
  }
}

void TaskTeam::take(std::span<const std::function<void()>> tasks) {
  for (std::size_t i = next_++; i < tasks.size(); i = next_++) {
    try {
      tasks[i]();
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failure_mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }
}

void run_tasks(std::span<const std::function<void()>> tasks) {
  TaskTeam(std::min(task_threads(), tasks.size())).run(tasks);
}

}  // namespace vk
