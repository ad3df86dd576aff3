// core/base/parallel.hpp
//
// Runs a few independent tasks of one call side by side: the calling thread and the workers of
// a WorkerGroup (worker_group.hpp) take tasks in order from a shared counter, and the workers
// are joined before the call returns, so nothing outlives it. Tasks must not touch state shared
// with anything else running; results go where each task was told to put them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <span>

#include "core/base/worker_group.hpp"

namespace vk {

// The number of threads run_tasks may use: the processors the system reports, at least 1.
std::size_t task_threads() noexcept;

// The threads that run a call's rounds of tasks: its workers start once, with the team, and
// are joined when it ends; a call with several rounds starts its threads once.
class TaskTeam {
 public:
  // Up to `threads` threads, the calling thread among them: fewer when no more can start.
  explicit TaskTeam(std::size_t threads);
  ~TaskTeam();

  TaskTeam(const TaskTeam&) = delete;
  TaskTeam& operator=(const TaskTeam&) = delete;

  // Runs every task once, on the calling thread and the workers, and returns when all have
  // finished. Tasks are started in their order. An exception thrown by a task is rethrown here
  // (the first one caught) once all tasks have finished.
  void run(std::span<const std::function<void()>> tasks);

 private:
  void work();
  void take(std::span<const std::function<void()>> tasks);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::span<const std::function<void()>> tasks_;  // the round's, empty once it has ended
  std::uint64_t round_ = 0;
  std::size_t active_ = 0;  // workers taking tasks of the round
  bool closing_ = false;
  std::atomic<std::size_t> next_{0};
  std::mutex failure_mutex_;
  std::exception_ptr failure_;
  WorkerGroup workers_;  // last: started once everything they use is in place
};

// One round on a team of up to task_threads() threads.
void run_tasks(std::span<const std::function<void()>> tasks);

}  // namespace vk
