/*
 * Tests the SQLite connection pool through its public calls. open_pool creates a missing file in
 * WAL mode with foreign keys on, registers vk_soundex on every connection and replaces connections
 * past their lifetime. A pool stays usable while any copy of it or any checked-out connection
 * lives, and checkout waits up to connection_timeout for a connection to come back. A locked
 * database is retried until the wait ends; bad paths and read-only locations fail within seconds
 * with a "cannot open connection" message.
 */
#include "db/source/sqlite_pool.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "db/source/sqlite_source.hpp"
#include "tests/cpp/db/source/source_test_util.hpp"
#include "tests/cpp/db/source/sqlite_test_util.hpp"

namespace vk::db {
namespace {

using testing::exec;
using testing::TempFile;
using testing::test_pool;

// Runs sql on a pooled connection and returns the first cell of the first row, or the error
// message after "error: "; at(0) and std::get throw on an empty result or a cell that is not text.
std::string first_text(const SqlitePool& pool, const std::string& sql) {
  const auto rows = query_rows(pool, sql);
  if (!rows) return "error: " + rows.error().message();
  return std::get<std::string>(rows->at(0).values.at(0));
}

TEST(SqlitePool, AMissingFileBecomesAnEmptyDatabaseInWalMode) {
  TempFile dir("");
  const std::string path = dir.dir() + "/new.db";
  const SqlitePool pool = test_pool(path);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(first_text(pool, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(std::get<std::int64_t>(query_rows(pool, "PRAGMA foreign_keys")->at(0).values[0]), 1);
  EXPECT_TRUE(SqliteTableSource(pool).list_tables().value().empty());
  EXPECT_EQ(pool.path(), path);
}

TEST(SqlitePool, VkSoundexOnEveryConnection) {
  TempFile dir("");
  const SqlitePool pool = test_pool(dir.dir() + "/db");
  // Hold one connection so the queries run on the other.
  auto held = pool.checkout();
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(first_text(pool, "SELECT vk_soundex('Robert')"), "R163");
  EXPECT_EQ(first_text(pool, "SELECT vk_soundex('123')"), "");
  // NULL, an integer, text that is not UTF-8 and a blob each make the query fail as a query error
  // instead of giving a code.
  for (const char* bad : {"SELECT vk_soundex(NULL)", "SELECT vk_soundex(5)",
                          "SELECT vk_soundex(CAST(x'52ff' AS TEXT))", "SELECT vk_soundex(x'41')"}) {
    SCOPED_TRACE(bad);
    const auto rows = query_rows(pool, bad);
    ASSERT_FALSE(rows.has_value());
    EXPECT_EQ(rows.error().kind(), DbErrorKind::kQuery);
  }
}

TEST(SqlitePool, ConnectionsAreRetiredAndReplaced) {
  TempFile dir("");
  PoolSettings settings = default_pool_settings();
  settings.max_connections = 1;
  settings.max_lifetime = std::chrono::seconds(0);  // every checkout replaces its connection
  const auto pool = open_pool(dir.dir() + "/db", settings);
  ASSERT_TRUE(pool.has_value()) << pool.error().message();
  exec(*pool, "CREATE TABLE t (x)");
  exec(*pool, "INSERT INTO t VALUES ('a')");
  // Each query gets a new connection, so both the table and vk_soundex are seen through a
  // replacement, not the connection that created the table.
  EXPECT_EQ(first_text(*pool, "SELECT x FROM t"), "a");
  EXPECT_EQ(first_text(*pool, "SELECT vk_soundex('Ashcraft')"), "A261");
}

TEST(SqlitePool, APoolLivesWhileAHandleOrAConnectionDoes) {
  TempFile dir("");
  std::optional<SqlitePool> pool(test_pool(dir.dir() + "/db"));
  const SqlitePool copy = *pool;
  auto connection = pool->checkout();
  ASSERT_TRUE(connection.has_value());
  // Drops the original handle while a copy and a connection remain; the copy must still answer,
  // and the connection moved out of its Result must still hold a live handle.
  pool.reset();
  EXPECT_EQ(first_text(copy, "PRAGMA journal_mode"), "wal");
  SqlitePool::Connection moved = std::move(connection).value();
  EXPECT_NE(moved.get(), nullptr);
}

TEST(SqlitePool, CheckoutWaitsForAConnectionToComeBack) {
  TempFile dir("");
  PoolSettings one = default_pool_settings();
  one.max_connections = 1;
  one.connection_timeout = std::chrono::milliseconds(200);
  const auto pool = open_pool(dir.dir() + "/db", one);
  ASSERT_TRUE(pool.has_value()) << pool.error().message();
  std::optional<SqlitePool::Connection> held(pool->checkout().value());
  const auto busy = pool->checkout();
  ASSERT_FALSE(busy.has_value());
  EXPECT_EQ(busy.error().message(), "connection error: timed out waiting for connection");

  // The connection comes back after 50 ms, well inside the 200 ms wait, so the checkout below
  // succeeds instead of timing out.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    held.reset();
  });
  const auto waited = pool->checkout();
  release.join();
  EXPECT_TRUE(waited.has_value());
}

// A file name that is not UTF-8 opens that very file.
TEST(SqlitePool, OpensThePathsRawBytes) {
  TempFile dir("");
  const std::string path = dir.dir() + "/caf\xe9.db";
  test_pool(path);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(path)));
  // The U+FFFD spelling is what a lossy UTF-8 conversion of the 0xE9 byte gives; its absence shows
  // that the bytes reached the file system unchanged.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.dir() + "/caf\uFFFD.db")));
}

struct Failure {
  std::string message;
  double seconds;
};

// Times one open_pool call and returns "opened" on success or the error message, along with the
// seconds it took.
Failure open_failure(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const auto pool = open_pool(path);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {pool.has_value() ? "opened" : pool.error().message(), seconds};
}

constexpr const char* kCannotOpen = "connection error: cannot open connection: ";

// Failures that no wait can mend fail at once, saying what failed (docs/design.md, item 4).
TEST(SqlitePool, PermanentFailuresFailAtOnce) {
  TempFile text("name,city\nAda,Paris\n", "text.csv");
  TempFile empty("", "empty.db");
  struct Row {
    const char* name;
    std::string path;
  } rows[] = {
      {"a folder", text.dir()},
      {"a text file", text.path()},
      {"a path in a missing folder", text.dir() + "/missing/db.sqlite"},
      {"a NUL byte", text.dir() + std::string("/x\0y", 4)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Failure f = open_failure(r.path);
    EXPECT_TRUE(f.message.starts_with(kCannotOpen)) << f.message;
    // Ten seconds is far below the 30-second wait a locked database gets, so none of these
    // failures may have been retried.
    EXPECT_LT(f.seconds, 10.0);
  }
  EXPECT_EQ(open_failure(text.dir() + std::string("/x\0y", 4)).message,
            std::string(kCannotOpen) + "file name contained an unexpected NUL byte");
  EXPECT_EQ(open_failure(text.dir() + "/missing/db.sqlite").message,
            std::string(kCannotOpen) +
                "unable to open database file: No such file or directory (os error 2)");
  // An empty file is an empty database.
  EXPECT_EQ(open_failure(empty.path()).message, "opened");
}

// Runs open_pool(path) in a child process as the unprivileged user nobody (or as this user
// when it is not root) and returns the outcome.
std::optional<Failure> open_failure_unprivileged(const std::string& path) {
  // When running as root, the child switches to gid and uid 65534 before opening, because root is
  // not bound by permission bits. It writes "seconds\nmessage" to the pipe; any other exit status
  // makes the caller return nullopt.
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    const Failure f = open_failure(path);
    const std::string out = std::to_string(f.seconds) + "\n" + f.message;
    _exit(write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 3);
  }
  // The parent closes its own write end, without which the read loop below would never see end of
  // file after the child exits.
  close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  const std::size_t nl = out.find('\n');
  // The first line holds the seconds as to_string printed them; the rest is the message, newlines
  // included.
  return Failure{out.substr(nl + 1), std::stod(out.substr(0, nl))};
}

TEST(SqlitePool, ReadOnlyFilesAndFoldersFailAtOnce) {
  TempFile dir("");
  // A database in rollback-journal mode, so that opening it has to switch it to WAL.
  const std::string file_dir = dir.dir() + "/ro-file";
  const std::string folder = dir.dir() + "/ro-folder";
  for (const std::string& d : {file_dir, folder}) {
    std::filesystem::create_directory(d);
    PoolSettings one = default_pool_settings();
    one.max_connections = 1;
    const auto pool = open_pool(d + "/db", one);
    ASSERT_TRUE(pool.has_value()) << pool.error().message();
    exec(*pool, "CREATE TABLE t (x)");
    exec(*pool, "PRAGMA journal_mode=DELETE");
  }
  // The 0755 on the parent lets the unprivileged child reach both folders. ro-file pairs a
  // writable folder with a read-only file, and ro-folder a writable file with a folder in which
  // nothing can be created.
  ASSERT_EQ(chmod(dir.dir().c_str(), 0755), 0);
  ASSERT_EQ(chmod(file_dir.c_str(), 0777), 0);
  ASSERT_EQ(chmod((file_dir + "/db").c_str(), 0444), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  ASSERT_EQ(chmod((folder + "/db").c_str(), 0666), 0);

  for (const std::string& path : {file_dir + "/db", folder + "/db"}) {
    SCOPED_TRACE(path);
    const auto f = open_failure_unprivileged(path);
    // nullopt means that the pipe, the switch of user or the child's report failed; the case is
    // then skipped instead of being counted as a failure.
    if (!f) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_TRUE(f->message.starts_with(kCannotOpen)) << f->message;
    EXPECT_LT(f->seconds, 10.0);
  }
  // Gives the folder its write bit back, without which its entries could not be deleted.
  chmod(folder.c_str(), 0755);
}

// A database locked by another connection is a passing failure: it is retried until it
// opens, or until the wait ends.
TEST(SqlitePool, ALockedDatabaseIsRetried) {
  TempFile dir("");
  const std::string path = dir.dir() + "/db";
  PoolSettings one = default_pool_settings();
  one.max_connections = 1;
  const auto holder = open_pool(path, one);
  ASSERT_TRUE(holder.has_value()) << holder.error().message();
  exec(*holder, "PRAGMA journal_mode=DELETE");
  const SqlitePool::Connection held = holder->checkout().value();
  exec(held, "BEGIN EXCLUSIVE");
  exec(held, "CREATE TABLE t (x)");

  // busy_timeout bounds each wait on the lock and connection_timeout bounds the whole retrying
  // open, so this open gives up after 300 ms.
  PoolSettings quick = one;
  quick.busy_timeout = std::chrono::milliseconds(20);
  quick.connection_timeout = std::chrono::milliseconds(300);
  const auto locked = open_pool(path, quick);
  ASSERT_FALSE(locked.has_value());
  EXPECT_EQ(locked.error().message(),
            "connection error: timed out waiting for connection: database is locked");

  // With 20 s to wait, the COMMIT after 300 ms frees the lock long before the open would give up,
  // so a later retry must succeed.
  quick.connection_timeout = std::chrono::seconds(20);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    exec(held, "COMMIT");
  });
  const auto opened = open_pool(path, quick);
  release.join();
  EXPECT_TRUE(opened.has_value()) << opened.error().message();
}

}  // namespace
}  // namespace vk::db
