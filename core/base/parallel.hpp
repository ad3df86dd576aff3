// core/base/parallel.hpp
//
// Runs a few independent tasks of one call side by side. The core starts no threads of its own
// beyond these: they are started by the call, take tasks in order from a shared counter, and
// are joined before it returns, so nothing outlives the call. Tasks must not touch state shared
// with anything else running; results go where each task was told to put them.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace vk {

// The number of threads run_tasks may use: the processors the system reports, at least 1.
std::size_t task_threads() noexcept;

// Runs every task once, on up to task_threads() threads (the calling thread among them), and
// returns when all have finished. Tasks are started in their order. An exception thrown by a
// task is rethrown here (the first one caught) once all tasks have finished.
void run_tasks(std::span<const std::function<void()>> tasks);

}  // namespace vk
