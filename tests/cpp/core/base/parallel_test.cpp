#include "core/base/parallel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace vk {
namespace {

// Rounds on one team: each runs every task once, whichever threads take them, and a task's
// exception comes back from its own round only.
TEST(TaskTeam, RoundsRunEachTaskOnceAndRethrowTheirFailure) {
  TaskTeam team(4);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::atomic<int>> runs(100 + round);
    std::vector<std::function<void()>> tasks;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      tasks.emplace_back([&, i] {
        ++runs[i];
        if (round % 10 == 3 && i == 17) throw std::runtime_error("task 17");
      });
    }
    if (round % 10 == 3) {
      EXPECT_THROW(team.run(tasks), std::runtime_error);
    } else {
      team.run(tasks);
    }
    for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << "round " << round;
  }
  team.run({});
}

// The threads of the process now (Linux: one entry per thread in /proc/self/task).
std::size_t threads_alive() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/task")) {
    ++n;
  }
  return n;
}

// Teams started inside a team's tasks take only the seats it leaves, so however they nest no
// more threads run than the processor count; the seats come back when the teams end.
TEST(TaskTeam, TeamsInsideTeamsStayWithinTheProcessorCount) {
  const std::size_t before = threads_alive();
  for (const std::size_t outer_tasks : {std::size_t{2}, std::size_t{8}}) {
    SCOPED_TRACE(outer_tasks);
    std::mutex mutex;
    std::size_t most = 0;
    const std::vector<std::function<void()>> inner(16, [&] {
      const std::size_t alive = threads_alive();
      const std::lock_guard<std::mutex> lock(mutex);
      most = std::max(most, alive);
    });
    const std::vector<std::function<void()>> outer(outer_tasks, [&] { run_tasks(inner); });
    run_tasks(outer);
    EXPECT_LE(most, before + task_threads() - 1);
    EXPECT_EQ(WorkerSeats::spare(outer_tasks).size(), std::min(outer_tasks, task_threads() - 1));
  }
  // Seats claimed beyond the count (a catalog build's builders) leave none to a team.
  const WorkerSeats claimed = WorkerSeats::claim(task_threads());
  EXPECT_EQ(claimed.size(), task_threads());
  EXPECT_EQ(WorkerSeats::spare(1).size(), 0u);
}

}  // namespace
}  // namespace vk
