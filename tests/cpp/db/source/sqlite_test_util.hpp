// Statements on a pool connection a test holds, so that a transaction it begins spans several
// statements (the pool hands a connection back only outside one). Run through SQLite's own
// interface: a test binary that includes this links SQLite.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "db/source/sqlite_pool.hpp"
#include "db/source/sqlite_source.hpp"

namespace vk::db::testing {

// Prepares `sql` as one statement on `connection`, binds `parameters` to its positional
// parameters and steps it to the end; fails the test on error.
inline void exec(const SqlitePool::Connection& connection, const std::string& sql,
                 const std::vector<SqlValue>& parameters = {}) {
  sqlite3* db = connection.get();
  sqlite3_stmt* raw = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db) << "\n"
      << sql;
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
  ASSERT_EQ(static_cast<std::size_t>(sqlite3_bind_parameter_count(raw)), parameters.size()) << sql;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int at = static_cast<int>(i) + 1;
    const int rc = std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, SqlNull>) {
            return sqlite3_bind_null(raw, at);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return sqlite3_bind_int64(raw, at, v);
          } else if constexpr (std::is_same_v<T, double>) {
            return sqlite3_bind_double(raw, at, v);
          } else if constexpr (std::is_same_v<T, std::string>) {
            return sqlite3_bind_text64(raw, at, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
          } else {
            return sqlite3_bind_blob64(raw, at, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
          }
        },
        parameters[i]);
    ASSERT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db) << "\n" << sql;
  }
  int rc = SQLITE_ROW;
  while (rc == SQLITE_ROW) rc = sqlite3_step(raw);
  ASSERT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db) << "\n" << sql;
}

}  // namespace vk::db::testing
