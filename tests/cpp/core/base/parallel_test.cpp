#include "core/base/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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

}  // namespace
}  // namespace vk
