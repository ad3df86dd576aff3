// db/source/sqlite_source.hpp
//
// SqliteTableSource: one SQLite database file read through a SqlitePool. Every operation runs
// on a connection checked out for it alone: tables and columns come from the database's own
// schema (sqlite_master, PRAGMA table_info, PRAGMA foreign_key_list). Each value question
// (top_values, distinct_count, field_counts, value_alias_pairs) is defined by its SQL statement
// (sqlite_source.cpp); it is answered from a plain scan of the column, counted and grouped in
// C++ (sqlite_scan.hpp), wherever that gives exactly the SQL's answer, and by the SQL itself
// where it may not (or when scans are turned off). The scans of a source and of its copies
// share one memory bound (SqliteSourceSettings, ScanMemory).
//
// Names are never checked here: every table, column and result-column name reaches SQL only
// through quote_identifier, so a name holding backticks, quotes, semicolons or keywords is read
// as that name and nothing else. The only bound parameter is a limit.
//
// What the SQL makes of the cells: a value is CAST(cell AS TEXT), never trimmed; null is SQL
// NULL; a cell is empty when SQLite's trim (spaces only) leaves nothing; blobs are never
// reported and count only in row_count. Grouping and the order of equal counts follow the
// column's collation. Text that is not UTF-8 in a result is read with U+FFFD in place of each
// bad sequence.
//
// Operations may run side by side, one per connection of the pool (concurrent_reads): each
// holds its connection for its own statements alone. Each value question reads inside one read
// transaction of its own, so its scan and its SQL (when the scan declines) see one state of the
// database, whatever other connections commit meanwhile.
//
// Errors: a failed checkout is the pool's connection error; any other failure of list_tables
// and the value queries is a query error, of columns and foreign_keys (and so has_column and
// primary_key_columns) a schema error. Their detail is SQLite's message; for a statement that
// SQLite rejects while preparing it with the generic error code at a known position, the
// message is followed by " in ", the SQL text, " at offset " and that position. A statement
// that fails because memory ran out (out_of_memory, sqlite_pool.hpp) throws std::bad_alloc.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/source/sqlite_pool.hpp"
#include "db/source/sqlite_scan.hpp"
#include "db/source/table_source.hpp"

namespace vk::db {

struct SqlNull {
  friend bool operator==(SqlNull, SqlNull) = default;
};
struct SqlBlob {
  std::string bytes;
  friend bool operator==(const SqlBlob&, const SqlBlob&) = default;
};
// The five storage classes: Null, Integer, Real, Text (UTF-8), Blob.
using SqlValue = std::variant<SqlNull, std::int64_t, double, std::string, SqlBlob>;

// One result row. The column names are the statement's, shared by all rows of one result.
struct QueryRow {
  std::shared_ptr<const std::vector<std::string>> columns;
  std::vector<SqlValue> values;  // one per column, in column order
};

// The name between backticks, every backtick in it doubled: a`b -> `a``b`.
std::string quote_identifier(std::string_view name);

// Checks a connection out, prepares `sql` as one statement, binds `parameters` to its
// positional parameters (their number must match), and reads every row. Failures after the
// checkout are query errors.
Result<std::vector<QueryRow>> query_rows(const SqlitePool& pool, std::string_view sql,
                                         std::span<const SqlValue> parameters = {});

// The value of the first column named `name` (byte for byte), or null when there is none.
const SqlValue* get_row_value(const QueryRow& row, std::string_view name);

struct SqliteSourceSettings {
  // Off: the SQL answers every value question (the definition the scans are checked against).
  bool scan_values = true;
  // What the scans may hold while they count (ScanMemory).
  std::size_t scan_shared_bytes = ScanMemory::kDefaultSharedBytes;
  std::size_t scan_own_bytes = ScanMemory::kDefaultOwnBytes;
};

class SqliteTableSource final : public TableSource {
 public:
  explicit SqliteTableSource(SqlitePool pool, const SqliteSourceSettings& settings = {})
      : pool_(std::move(pool)),
        scan_values_(settings.scan_values),
        scan_memory_(
            std::make_shared<ScanMemory>(settings.scan_shared_bytes, settings.scan_own_bytes)) {}

  Result<std::vector<std::string>> list_tables() const override;
  Result<SourceTable> columns(std::string_view table) const override;
  Result<bool> has_column(std::string_view table, std::string_view column) const override;
  Result<std::vector<std::string>> primary_key_columns(std::string_view table) const override;
  Result<std::vector<SourceForeignKey>> foreign_keys(std::string_view table) const override;
  Result<std::vector<ValueCount>> top_values(std::string_view table, std::string_view column,
                                             std::uint64_t limit) const override;
  Result<std::optional<std::uint64_t>> distinct_count(std::string_view table,
                                                      std::string_view column) const override;
  Result<std::optional<FieldCounts>> field_counts(std::string_view table,
                                                  std::string_view column) const override;
  Result<std::vector<ValueAliasCount>> value_alias_pairs(std::string_view table,
                                                         std::string_view value_column,
                                                         std::string_view alias_column,
                                                         std::uint64_t limit) const override;
  std::size_t concurrent_reads() const override { return pool_.max_connections(); }

 private:
  // Runs a PRAGMA on a checked-out connection; failures after the checkout are schema errors.
  Result<std::vector<QueryRow>> schema_rows(std::string_view sql) const;

  SqlitePool pool_;
  bool scan_values_;
  std::shared_ptr<ScanMemory> scan_memory_;  // shared by copies of the source
};

}  // namespace vk::db
