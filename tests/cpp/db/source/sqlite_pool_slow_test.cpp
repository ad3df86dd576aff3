// The pool's real 30-second wait. Labelled slow: the default test run leaves it out.
#include <gtest/gtest.h>

#include <chrono>

#include "db/source/sqlite_pool.hpp"
#include "tests/cpp/db/source/source_test_util.hpp"
#include "tests/cpp/db/source/sqlite_test_util.hpp"

namespace vk::db {
namespace {

// Locks the database from one pool and opens a second with default settings; the open retries
// until its wait ends, so the time it takes must fall between 30 and 40 seconds.
TEST(SqlitePoolSlow, ALockedDatabaseTimesOutAfterThirtySeconds) {
  testing::TempFile dir("");
  const std::string path = dir.dir() + "/db";
  PoolSettings one = default_pool_settings();
  one.max_connections = 1;
  const auto holder = open_pool(path, one);
  ASSERT_TRUE(holder.has_value()) << holder.error().message();
  // Rollback-journal mode, so that the exclusive transaction below shuts out the second pool,
  // which has to switch the database to WAL as it opens.
  testing::exec(*holder, "PRAGMA journal_mode=DELETE");
  const SqlitePool::Connection held = holder->checkout().value();
  testing::exec(held, "BEGIN EXCLUSIVE");
  testing::exec(held, "CREATE TABLE t (x)");

  const auto start = std::chrono::steady_clock::now();
  const auto pool = open_pool(path);
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(pool.has_value());
  EXPECT_EQ(pool.error().message(),
            "connection error: timed out waiting for connection: database is locked");
  EXPECT_GE(waited, std::chrono::seconds(30));
  EXPECT_LT(waited, std::chrono::seconds(40));
}

}  // namespace
}  // namespace vk::db
