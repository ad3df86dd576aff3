#include "core/base/parallel.hpp"

#include <algorithm>
#include <thread>
#include <utility>

namespace vk {

std::size_t task_threads() noexcept {
  return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

TaskTeam::TaskTeam(std::size_t threads)
    : workers_(threads > 1 ? threads - 1 : 0, [this] { work(); }) {}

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
