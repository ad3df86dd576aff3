#include "core/base/worker_group.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace vk {
namespace {

// Threads that cannot be started leave the work to the workers that did start and to the
// calling thread, which takes tasks from the same counter as the workers.
TEST(WorkerGroup, WorkCompletesWhenThreadsCannotStart) {
  for (const std::size_t allowed : {std::size_t{0}, std::size_t{2}, std::size_t{5}}) {
    SCOPED_TRACE("threads allowed: " + std::to_string(allowed));
    std::size_t asked = 0;
    const auto start = [&](std::function<void()> body) -> std::thread {
      if (asked++ == allowed) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      return std::thread(std::move(body));
    };

    constexpr std::size_t kTasks = 500;
    std::vector<int> done(kTasks, 0);
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::set<std::thread::id> workers;
    const auto work = [&] {
      for (std::size_t i = next++; i < kTasks; i = next++) {
        ++done[i];
        const std::lock_guard<std::mutex> lock(mutex);
        workers.insert(std::this_thread::get_id());
      }
    };

    WorkerGroup group(4, std::ref(work), start);
    EXPECT_EQ(group.size(), std::min<std::size_t>(allowed, 4));
    EXPECT_EQ(asked, std::min<std::size_t>(allowed + 1, 4));  // none asked after a refusal
    work();
    group.join();
    EXPECT_EQ(done, std::vector<int>(kTasks, 1));
    if (allowed == 0) {
      EXPECT_EQ(workers, std::set<std::thread::id>{std::this_thread::get_id()});
    }
    EXPECT_LE(workers.size(), group.size() + 1);
  }
}

}  // namespace
}  // namespace vk
