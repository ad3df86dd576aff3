// core/base/parallel.hpp
//
// Runs a few independent tasks of one call side by side: the calling thread and the workers of
// a WorkerGroup (worker_group.hpp) take tasks in order from a shared counter, and the workers
// are joined before the call returns, so nothing outlives it. Tasks must not touch state shared
// with anything else running; results go where each task was told to put them.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace vk {

// The number of threads run_tasks may use: the processors the system reports, at least 1.
std::size_t task_threads() noexcept;

// Runs every task once, on up to task_threads() threads (the calling thread among them; fewer
// when no more can start), and returns when all have finished. Tasks are started in their order. An
// exception thrown by a task is rethrown here (the first one caught) once all tasks have finished.
void run_tasks(std::span<const std::function<void()>> tasks);

}  // namespace vk
