// SQLite's own allocations failing on demand. SQLite's allocator is replaced before SQLite
// starts (SQLITE_CONFIG_MALLOC), with lookaside memory off so that every allocation of a
// connection reaches it; that is why this binary is one of its own. A connection's authorizer,
// which SQLite asks while it prepares each statement, arms the failures: the allocation that
// follows the authorisation of a chosen COMMIT, and of the ROLLBACK after it, fails, so neither
// statement can be prepared and the transaction they were to end stays open.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/assembly/catalog_build.hpp"
#include "db/model/catalog_snapshot.hpp"
#include "db/source/sqlite_source.hpp"
#include "tests/cpp/db/assembly/catalog_fixture.hpp"
#include "tests/cpp/db/source/source_test_util.hpp"

namespace vk::db {
namespace {

using testing::exec;
using testing::TempFile;

sqlite3_mem_methods system_allocator;
std::atomic<int> failures_armed{0};  // allocations still to fail
std::atomic<int> failures_made{0};

bool fails_now() noexcept {
  int armed = failures_armed.load();
  while (armed > 0) {
    if (failures_armed.compare_exchange_weak(armed, armed - 1)) {
      ++failures_made;
      return true;
    }
  }
  return false;
}

void* failing_malloc(int n) {
  return fails_now() ? nullptr : system_allocator.xMalloc(n);
}

void* failing_realloc(void* p, int n) {
  return fails_now() ? nullptr : system_allocator.xRealloc(p, n);
}

// The COMMIT numbered `commit` (from 0, on the connection) fails, and so does the ROLLBACK
// that follows it.
struct EndFailures {
  int commit = -1;  // none
  int commits_seen = 0;
  bool rollback_fails = false;
};

int fail_transaction_ends(void* plan_pointer, int action, const char* what, const char*,
                          const char*, const char*) {
  auto& plan = *static_cast<EndFailures*>(plan_pointer);
  if (action != SQLITE_TRANSACTION || what == nullptr) return SQLITE_OK;
  const std::string_view statement(what);
  if (statement == "COMMIT" && plan.commits_seen++ == plan.commit) {
    failures_armed = 1;
    plan.rollback_fails = true;
  } else if (statement == "ROLLBACK" && std::exchange(plan.rollback_fails, false)) {
    failures_armed = 1;
  }
  return SQLITE_OK;
}

class SqliteAllocation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(sqlite3_shutdown(), SQLITE_OK);
    ASSERT_EQ(sqlite3_config(SQLITE_CONFIG_GETMALLOC, &system_allocator), SQLITE_OK);
    sqlite3_mem_methods failing = system_allocator;
    failing.xMalloc = &failing_malloc;
    failing.xRealloc = &failing_realloc;
    ASSERT_EQ(sqlite3_config(SQLITE_CONFIG_MALLOC, &failing), SQLITE_OK);
    ASSERT_EQ(sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0), SQLITE_OK);
    ASSERT_EQ(sqlite3_initialize(), SQLITE_OK);
  }

  void SetUp() override { failures_made = 0; }

  // A pool of one connection, whose transaction ends fail as `plan` says.
  static SqlitePool pool_failing(const std::string& path, EndFailures& plan) {
    PoolSettings one = default_pool_settings();
    one.max_connections = 1;
    SqlitePool pool = open_pool(path, one).value();
    const SqlitePool::Connection connection = pool.checkout().value();
    sqlite3_set_authorizer(connection.get(), &fail_transaction_ends, &plan);
    return pool;
  }
};

// The question's answer, read before its transaction was to end, stands; the connection left
// inside the transaction is never handed out again, and later questions are answered.
TEST_F(SqliteAllocation, AQuestionWhoseTransactionCannotEndLeavesNoConnectionInside) {
  TempFile dir("");
  const std::string path = dir.dir() + "/db.sqlite";
  {
    const SqlitePool fill = testing::test_pool(path);
    exec(fill, "CREATE TABLE t (v TEXT)");
    exec(fill, "INSERT INTO t VALUES ('a'), ('b'), ('a')");
  }
  const std::vector<ValueCount> want = {{"a", 2}, {"b", 1}};
  for (const bool scan : {true, false}) {
    SCOPED_TRACE(scan ? "scanned" : "by the SQL");
    failures_made = 0;
    EndFailures plan{.commit = 0};
    const SqlitePool pool = pool_failing(path, plan);
    const SqliteTableSource source(pool, {.scan_values = scan});
    EXPECT_EQ(source.top_values("t", "v", 10).value(), want);
    EXPECT_EQ(failures_made, 2);  // the COMMIT and the ROLLBACK
    {
      const SqlitePool::Connection next = pool.checkout().value();
      EXPECT_NE(sqlite3_get_autocommit(next.get()), 0);
    }
    const auto again = source.top_values("t", "v", 10);
    ASSERT_TRUE(again.has_value()) << again.error().message();
    EXPECT_EQ(*again, want);
  }
}

// Whichever question cannot end its transaction, a build over one connection gives the whole
// catalog, never one that lost the resolvers of the questions after it.
TEST_F(SqliteAllocation, ABuildIsWholeWhicheverQuestionCannotEndItsTransaction) {
  TempFile dir("");
  testing::make_catalog_fixture(dir.dir());
  const std::string path = dir.dir() + "/catalog.sqlite";
  const auto build = [&](EndFailures& plan) {
    const SqliteTableSource source(pool_failing(path, plan));
    return build_catalog_state(source, CatalogBuildConfig{}, {.threads = 1});
  };
  EndFailures none;
  const Result<CatalogState> clean = build(none);
  ASSERT_TRUE(clean.has_value()) << clean.error().message();
  ASSERT_GT(clean->resolvers.size(), 5u);
  const std::string want = encode_catalog_snapshot(*clean).value();
  ASSERT_GT(none.commits_seen, 20);

  for (int k = 0; k < none.commits_seen; ++k) {
    SCOPED_TRACE(k);
    failures_made = 0;
    EndFailures plan{.commit = k};
    const Result<CatalogState> state = build(plan);
    ASSERT_TRUE(state.has_value()) << state.error().message();
    EXPECT_EQ(failures_made, 2);
    EXPECT_EQ(state->resolvers.size(), clean->resolvers.size());
    EXPECT_TRUE(encode_catalog_snapshot(*state).value() == want);
  }
}

}  // namespace
}  // namespace vk::db
