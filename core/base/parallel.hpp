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
#include <utility>

#include "core/base/worker_group.hpp"

namespace vk {

// The processors this process may run on: the CPUs of its affinity mask (sched_getaffinity,
// with a set as large as the machine needs), read once, when first asked; where that cannot
// be read, the processors the system reports; 0 when neither is known. The one processor count
// of the library: every number of threads it starts is counted from it (docs/design.md,
// item 26).
std::size_t processor_count() noexcept;

// The number of threads a team may use: processor_count(), at least 1.
std::size_t task_threads() noexcept;

// Seats for the library's worker threads, counted for the whole process: the processor count
// gives task_threads() - 1 of them, the thread that called into the library taking the last
// processor. A team holds a seat for each worker it runs, from before they start until they
// have been joined. So a team started inside another's task (a BK-tree laid out in a task of a
// snapshot load, or by a resolver built on one of a catalog build's resolver builders) gets
// only the seats left, and without one runs its tasks on the calling thread alone: teams inside
// teams never run more threads than the processor count, whatever their nesting
// (docs/design.md, item 26).
class WorkerSeats {
 public:
  // None.
  WorkerSeats() = default;

  // Up to `wanted` of the seats not held, maybe none.
  static WorkerSeats spare(std::size_t wanted) noexcept;
  // `wanted` seats, however many are free: for workers whose number their caller has settled
  // where no team runs (a catalog build's resolver builders). Teams started while they are held
  // count them.
  static WorkerSeats claim(std::size_t wanted) noexcept;

  WorkerSeats(WorkerSeats&& other) noexcept : held_(std::exchange(other.held_, 0)) {}
  WorkerSeats& operator=(WorkerSeats&&) = delete;
  WorkerSeats(const WorkerSeats&) = delete;
  WorkerSeats& operator=(const WorkerSeats&) = delete;
  ~WorkerSeats() { keep(0); }

  std::size_t size() const noexcept { return held_; }
  // Gives back the seats beyond the first `kept` (those of workers that did not start).
  void keep(std::size_t kept) noexcept;

 private:
  explicit WorkerSeats(std::size_t held) noexcept : held_(held) {}

  std::size_t held_ = 0;
};

// The threads that run a call's rounds of tasks: its workers start once, with the team, and
// are joined when it ends; a call with several rounds starts its threads once.
class TaskTeam {
 public:
  // Up to `threads` threads, the calling thread among them: fewer when the seats left
  // (WorkerSeats::spare) or the threads that can start (worker_group.hpp) are fewer.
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
  WorkerSeats seats_;    // one per worker, given back after they are joined
  WorkerGroup workers_;  // last: started once everything they use is in place
};

// One round on a team of up to task_threads() threads.
void run_tasks(std::span<const std::function<void()>> tasks);

}  // namespace vk
