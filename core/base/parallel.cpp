#include "core/base/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "core/base/worker_group.hpp"

namespace vk {

std::size_t task_threads() noexcept {
  return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

void run_tasks(std::span<const std::function<void()>> tasks) {
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const auto work = [&] {
    for (std::size_t i = next++; i < tasks.size(); i = next++) {
      try {
        tasks[i]();
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failure_mutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  // The calling thread works too, so it finishes the tasks whatever number of helpers start.
  const std::size_t helpers = std::min(task_threads(), tasks.size()) - (tasks.empty() ? 0 : 1);
  WorkerGroup group(helpers, std::ref(work));
  work();
  group.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vk
