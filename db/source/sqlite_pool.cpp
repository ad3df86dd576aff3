#include "db/source/sqlite_pool.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/parallel.hpp"
#include "core/base/utf8.hpp"
#include "core/phonetic/soundex.hpp"
#include "db/base/os_error.hpp"

namespace vk::db {

using Clock = std::chrono::steady_clock;

namespace detail {

struct IdleConnection {
  sqlite3* db;
  Clock::time_point created;
  Clock::time_point last_used;
};

struct PoolState {
  std::string path;
  PoolSettings settings;

  std::mutex mutex;
  std::condition_variable returned;
  std::vector<IdleConnection> idle;  // guarded by mutex
  std::size_t open = 0;              // idle + checked out; guarded by mutex
  std::optional<std::string> last_failure;

  ~PoolState() {
    for (const IdleConnection& c : idle) sqlite3_close_v2(c.db);
  }
};

}  // namespace detail

namespace {

constexpr int kOpenFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
static_assert(kOpenFlags == 0x8046);

constexpr const char* kTimedOut = "timed out waiting for connection";
constexpr const char* kCannotOpen = "cannot open connection";

// ---- vk_soundex -----------------------------------------------------------------------------

void vk_soundex_body(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) noexcept {
  sqlite3_value* x = argv[0];
  if (sqlite3_value_type(x) != SQLITE_TEXT) {
    sqlite3_result_error(context, "vk_soundex() takes a text argument", -1);
    return;
  }
  const unsigned char* bytes = sqlite3_value_text(x);
  if (bytes == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes),
                              static_cast<std::size_t>(sqlite3_value_bytes(x)));
  if (!validate_utf8(text).ok) {
    sqlite3_result_error(context, "vk_soundex() argument is not valid UTF-8", -1);
    return;
  }
  try {
    const std::string code = soundex_code(text);
    sqlite3_result_text(context, code.data(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
  } catch (...) {  // nothing may unwind through SQLite's C frames
    sqlite3_result_error_nomem(context);
  }
}

// ---- Allocation counts ----------------------------------------------------------------------

// SQLite counts every allocation under one process-wide mutex unless it is told not to before
// it starts (SQLITE_CONFIG_MEMSTATUS). A grouped query allocates for every row it reads, so with
// several connections reading side by side that one mutex cost more than the reads themselves
// (three times the processor time, most of it waiting). Nothing here reads those counts. The
// setting only takes before SQLite is initialised; when another part of the process has
// started it first (Python's sqlite3 module does on import; sqlite3_config then refuses),
// counting stays on. The value questions therefore read by plain scans, which allocate nothing
// per row (sqlite_scan.hpp); only the questions left to the SQL still queue.
void stop_allocation_counts() {
  static const int once = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)once;
}

// ---- Opening one connection -----------------------------------------------------------------

struct OpenFailure {
  std::string text;
  bool permanent;
};

// Failures that no retry mends: the path cannot be opened, the file or its folder is
// read-only, the file is not a database. Everything else (busy, locked, I/O) may pass.
bool is_permanent(int code) {
  switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_MISUSE:
    case SQLITE_ERROR:
      return true;
    default:
      return false;
  }
}

// The failure of a call on `db` that returned `code`, with `text` as its message. A failure no
// retry mends adds what the system said when a system call failed (a missing folder, a path
// that is no file, too few file descriptors): "unable to open database file: Too many open
// files (os error 24)".
OpenFailure failure_of(sqlite3* db, int code, std::string text) {
  OpenFailure failure{std::move(text), is_permanent(code)};
  const int os_error = db != nullptr ? sqlite3_system_errno(db) : 0;
  if (failure.permanent && os_error != 0) failure.text.append(": ").append(os_error_text(os_error));
  return failure;
}

// Runs the set-up batch and registers vk_soundex.
std::optional<OpenFailure> init_connection(sqlite3* db) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr,
                              nullptr, &message);
  if (rc != SQLITE_OK) {
    if (out_of_memory(db, rc)) {
      sqlite3_free(message);
      throw std::bad_alloc();
    }
    OpenFailure failure = failure_of(db, rc, message != nullptr ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return failure;
  }
  const int fn = sqlite3_create_function_v2(db, "vk_soundex", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                            nullptr, &vk_soundex_body, nullptr, nullptr, nullptr);
  if (out_of_memory(db, fn)) throw std::bad_alloc();
  if (fn != SQLITE_OK) return failure_of(db, fn, sqlite3_errmsg(db));
  return std::nullopt;
}

struct Opened {
  sqlite3* db = nullptr;
  std::optional<OpenFailure> failure;
};

Opened open_connection(const std::string& path, const PoolSettings& settings) {
  // SQLite reads the path up to its first NUL: a path holding one would name another file.
  if (path.find('\0') != std::string::npos) return {nullptr, OpenFailure{kNulInPathText, true}};
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, kOpenFlags, nullptr);
  if (rc != SQLITE_OK) {
    if (out_of_memory(db, rc)) {
      sqlite3_close_v2(db);
      throw std::bad_alloc();
    }
    OpenFailure failure =
        failure_of(db, rc, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return {nullptr, std::move(failure)};
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, static_cast<int>(settings.busy_timeout.count()));
  std::optional<OpenFailure> failure;
  try {
    failure = init_connection(db);
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
  if (failure) {
    sqlite3_close_v2(db);
    return {nullptr, std::move(failure)};
  }
  return {db, std::nullopt};
}

DbError timed_out(const std::optional<std::string>& last_failure) {
  std::string detail = kTimedOut;
  if (last_failure) detail.append(": ").append(*last_failure);
  return DbError::connection(std::move(detail));
}

// A failure that no wait mends is no time-out: the message says what failed.
DbError cannot_open(const std::string& failure) {
  return DbError::connection(std::string(kCannotOpen).append(": ").append(failure));
}

// Opens one connection for the pool, retrying passing failures with growing delays until
// `deadline`. The caller has counted the connection in `open`; on failure it is uncounted, an
// exception (std::bad_alloc) included.
Result<detail::IdleConnection> open_for_pool(detail::PoolState& pool, Clock::time_point deadline) {
  std::chrono::milliseconds delay{10};
  for (;;) {
    Opened opened;
    try {
      opened = open_connection(pool.path, pool.settings);
    } catch (...) {
      const std::lock_guard lock(pool.mutex);
      --pool.open;
      throw;
    }
    if (opened.db != nullptr) {
      const Clock::time_point now = Clock::now();
      return detail::IdleConnection{opened.db, now, now};
    }
    std::unique_lock lock(pool.mutex);
    pool.last_failure = std::move(opened.failure->text);
    const Clock::time_point now = Clock::now();
    if (opened.failure->permanent) {
      --pool.open;
      return cannot_open(*pool.last_failure);
    }
    if (now >= deadline) {
      --pool.open;
      return timed_out(pool.last_failure);
    }
    lock.unlock();
    std::this_thread::sleep_for(std::min<Clock::duration>(delay, deadline - now));
    delay = std::min(delay * 2, std::chrono::milliseconds{1000});
  }
}

bool retired(const detail::IdleConnection& c, const PoolSettings& settings, Clock::time_point now) {
  return now - c.created >= settings.max_lifetime || now - c.last_used >= settings.idle_timeout;
}

}  // namespace

bool out_of_memory(sqlite3* db, int code) noexcept {
  if ((code & 0xff) == SQLITE_NOMEM || code == SQLITE_IOERR_NOMEM) return true;
  return (code & 0xff) == SQLITE_IOERR && db != nullptr && sqlite3_system_errno(db) == ENOMEM;
}

// ---- Settings -------------------------------------------------------------------------------

PoolSettings default_pool_settings() {
  PoolSettings settings;
  const std::size_t processors = processor_count();
  settings.max_connections = processors != 0 ? processors : 4;
  return settings;
}

// ---- SqlitePool -----------------------------------------------------------------------------

Result<SqlitePool> open_pool(std::string path) {
  return open_pool(std::move(path), default_pool_settings());
}

Result<SqlitePool> open_pool(std::string path, const PoolSettings& settings) {
  stop_allocation_counts();
  auto state = std::make_shared<detail::PoolState>();
  state->path = std::move(path);
  state->settings = settings;
  state->settings.max_connections = std::max<std::size_t>(settings.max_connections, 1);
  // Returning a connection never allocates: the idle list never holds more than this.
  state->idle.reserve(state->settings.max_connections);
  const Clock::time_point deadline = Clock::now() + settings.connection_timeout;
  while (state->open < state->settings.max_connections) {
    {
      std::lock_guard lock(state->mutex);
      ++state->open;
    }
    VK_ASSIGN_OR_RETURN(detail::IdleConnection c, open_for_pool(*state, deadline));
    std::lock_guard lock(state->mutex);
    state->idle.push_back(c);
  }
  return SqlitePool(std::move(state));
}

const std::string& SqlitePool::path() const noexcept {
  return state_->path;
}

std::size_t SqlitePool::max_connections() const noexcept {
  return state_->settings.max_connections;
}

Result<SqlitePool::Connection> SqlitePool::checkout() const {
  detail::PoolState& pool = *state_;
  const Clock::time_point deadline = Clock::now() + pool.settings.connection_timeout;
  std::unique_lock lock(pool.mutex);
  for (;;) {
    if (!pool.idle.empty()) {
      const detail::IdleConnection c = pool.idle.back();
      pool.idle.pop_back();
      lock.unlock();
      if (!retired(c, pool.settings, Clock::now()) &&
          sqlite3_exec(c.db, "", nullptr, nullptr, nullptr) == SQLITE_OK) {
        return Connection(state_, c.db, c.created);
      }
      sqlite3_close_v2(c.db);
      lock.lock();
      --pool.open;
      continue;
    }
    if (pool.open < pool.settings.max_connections) {
      ++pool.open;
      lock.unlock();
      VK_ASSIGN_OR_RETURN(const detail::IdleConnection c, open_for_pool(pool, deadline));
      return Connection(state_, c.db, c.created);
    }
    // Every connection is checked out: wait for one to come back.
    if (pool.returned.wait_until(lock, deadline) == std::cv_status::timeout && pool.idle.empty()) {
      return timed_out(pool.last_failure);
    }
  }
}

// ---- Connection -----------------------------------------------------------------------------

SqlitePool::Connection::Connection(Connection&& other) noexcept
    : pool_(std::move(other.pool_)),
      db_(std::exchange(other.db_, nullptr)),
      created_(other.created_) {}

SqlitePool::Connection& SqlitePool::Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    release();
    pool_ = std::move(other.pool_);
    db_ = std::exchange(other.db_, nullptr);
    created_ = other.created_;
  }
  return *this;
}

SqlitePool::Connection::~Connection() {
  release();
}

void SqlitePool::Connection::release() noexcept {
  if (db_ == nullptr) return;
  // A connection still inside a transaction (its user could end it neither by COMMIT nor by
  // ROLLBACK, as when memory ran out for both) would fail every later BEGIN on it and keep
  // reading its old state of the database: it is closed, which rolls the transaction back, and
  // the next checkout opens a new one.
  const bool in_transaction = sqlite3_get_autocommit(db_) == 0;
  if (in_transaction) sqlite3_close_v2(db_);
  {
    std::lock_guard lock(pool_->mutex);
    if (in_transaction) {
      --pool_->open;
    } else {
      pool_->idle.push_back({db_, created_, Clock::now()});
    }
  }
  pool_->returned.notify_one();
  db_ = nullptr;
  pool_.reset();
}

}  // namespace vk::db
