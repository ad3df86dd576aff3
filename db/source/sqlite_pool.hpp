// db/source/sqlite_pool.hpp
//
// SqlitePool: the connections through which a catalog build reads one SQLite database file.
//
// Every connection is opened with SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI
// | SQLITE_OPEN_NOMUTEX (0x8046; a missing file is created, "file:" URIs are accepted), gets
// extended result codes and a 5000 ms busy timeout, and is set up by init_connection: the
// batch "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;" (so the file is left in WAL mode),
// then the deterministic scalar function vk_soundex(x): the Soundex code of a UTF-8 text
// (soundex_code), "" when it has no ASCII letter; any other argument (NULL, a number, a blob,
// text that is not UTF-8) fails the statement.
//
// The pool opens its connections on the calling thread, one after the other:
//   - open_pool fills the pool with one connection per available processor (4 when that number
//     is unknown) before it returns;
//   - checkout hands out an idle connection after an empty-batch test; a connection older than
//     1800 s or idle for 600 s is closed first, and so is one that fails the test, and a new one
//     is opened in its place (minimum idle = maximum);
//   - a connection comes back to the pool only outside a transaction: one handed back inside a
//     transaction is closed (which rolls it back) and replaced at the next checkout, so no
//     checkout ever gets a connection that a transaction left behind.
// Opening a connection that fails for a passing reason (the file is locked, an I/O error) is
// retried with growing delays until 30 s have passed since the call began; the call then fails
// with the connection error "timed out waiting for connection", followed by ": " and the text
// of the last failure when there was one. A failure that no retry can mend fails the call at
// once (docs/design.md, item 4), with the connection error "cannot open connection: " followed
// by the failure's text, and for a failed open by ": " and what the system said ("unable to
// open database file: Too many open files (os error 24)"): a path that cannot be opened (a
// missing folder, a folder, too few file descriptors), a read-only file or folder, a file that
// is not a database, a path holding a NUL byte. Memory running out while a connection opens
// (out_of_memory) throws std::bad_alloc.
//
// The first open_pool of a process turns SQLite's allocation counts off when SQLite has not
// started yet (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0)): they take one process-wide mutex per
// allocation, which connections reading side by side would otherwise queue on. When something
// else started SQLite first, they stay on (see sqlite_scan.hpp for how the reads avoid them).
//
// The path is handed to SQLite as raw file-system bytes (docs/design.md, item 4): a file name that
// is not UTF-8 opens that very file.
//
// SqlitePool is a shared handle: copies refer to one pool, which closes its connections when
// the last copy and the last checked-out connection are gone. Its state is guarded by a mutex,
// so handles may be used from several threads, each connection by one thread at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "db/base/db_error.hpp"

struct sqlite3;

namespace vk::db {

struct PoolSettings {
  std::size_t max_connections = 4;
  std::chrono::milliseconds connection_timeout{30'000};
  std::chrono::milliseconds busy_timeout{5'000};
  std::chrono::seconds max_lifetime{1'800};
  std::chrono::seconds idle_timeout{600};
};

// The settings open_pool(path) uses: max_connections = the processor count (processor_count(),
// core/base/parallel.hpp), 4 when that is unknown.
PoolSettings default_pool_settings();

namespace detail {
struct PoolState;
}

class SqlitePool {
 public:
  // A checked-out connection, returned to the pool when dropped (closed instead when it is
  // still inside a transaction). Move-only.
  class Connection {
   public:
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    sqlite3* get() const noexcept { return db_; }

   private:
    friend class SqlitePool;
    Connection(std::shared_ptr<detail::PoolState> pool, sqlite3* db,
               std::chrono::steady_clock::time_point created)
        : pool_(std::move(pool)), db_(db), created_(created) {}
    void release() noexcept;

    std::shared_ptr<detail::PoolState> pool_;
    sqlite3* db_ = nullptr;
    std::chrono::steady_clock::time_point created_;
  };

  // An idle connection that passed the empty-batch test, or a connection error.
  Result<Connection> checkout() const;

  // The path as given to open_pool (raw bytes).
  const std::string& path() const noexcept;

  // The most connections the pool holds at once: as many checkouts as this never wait.
  std::size_t max_connections() const noexcept;

 private:
  friend Result<SqlitePool> open_pool(std::string path, const PoolSettings& settings);
  explicit SqlitePool(std::shared_ptr<detail::PoolState> state) : state_(std::move(state)) {}

  std::shared_ptr<detail::PoolState> state_;
};

Result<SqlitePool> open_pool(std::string path);
Result<SqlitePool> open_pool(std::string path, const PoolSettings& settings);

// Whether SQLite's result `code` on `db` (null before a connection exists) means that memory
// ran out: SQLITE_NOMEM, or an I/O error whose system error is ENOMEM (mapping the shared
// memory of WAL mode fails so under a limit on the address space). Such a failure is thrown as
// std::bad_alloc, as any allocation failure is (MemoryError in Python).
bool out_of_memory(sqlite3* db, int code) noexcept;

}  // namespace vk::db
