// Builds the same small table as each kind of table source, for tests that compare them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/source/csv_source.hpp"
#include "db/source/csv_table.hpp"
#include "db/source/records_source.hpp"
#include "db/source/sqlite_source.hpp"
#include "tests/cpp/db/csv/csv_test_util.hpp"

namespace vk::db::testing {

using Cell = std::optional<std::string>;  // none: null (SQLite NULL, a missing record key)
using Rows = std::vector<std::vector<Cell>>;

struct TableData {
  std::string table = "t";
  std::vector<std::string> columns;
  Rows rows;
};

// One CSV field, quoted when it holds a quote, the delimiter or a line break.
inline std::string csv_field(const std::string& text) {
  if (text.find_first_of("\",\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out + "\"";
}

// The table as CSV text with a header record. A CSV file has no nulls: null cells are written
// empty. A record of one empty field is written "" (an empty line would be no record).
inline std::string csv_text(const TableData& data) {
  std::string out;
  auto line = [&](const std::vector<std::string>& fields) {
    if (fields.size() == 1 && fields[0].empty()) {
      out += "\"\"\n";
      return;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out.push_back(',');
      out += csv_field(fields[i]);
    }
    out.push_back('\n');
  };
  line(data.columns);
  for (const auto& row : data.rows) {
    std::vector<std::string> fields;
    for (const Cell& c : row) fields.push_back(c.value_or(""));
    line(fields);
  }
  return out;
}

// A CSV source over `file`, which must hold csv_text(data) (or any file with that header).
inline std::unique_ptr<TableSource> make_csv_source(
    const TempFile& file, const TableData& data,
    std::optional<std::uint64_t> exact_distinct_limit = 1'000'000) {
  ReadOnlyFile opened = open_file(file.path());
  std::vector<std::string> headers = read_csv_headers(opened, ',', true, false).value();
  SourceTable table{data.table, infer_csv_columns(opened, ',', true, headers, 1000).value()};
  return std::make_unique<CsvTableSource>(std::move(opened), data.table, std::move(headers),
                                          std::move(table), ',', true, exact_distinct_limit);
}

// Row j of `rows` fills column j; a cell past a row's end is missing.
inline RecordRows record_rows(const Rows& rows, std::size_t column_count) {
  RecordRowsBuilder builder;
  for (const auto& row : rows) {
    builder.start_row();
    for (std::size_t j = 0; j < row.size(); ++j) {
      if (row[j]) {
        builder.set_text(j, *row[j]);
      } else {
        builder.set_missing(j);
      }
    }
  }
  return std::move(builder).finish(column_count);
}

inline std::unique_ptr<TableSource> make_records_source(
    const TableData& data, std::optional<std::uint64_t> exact_distinct_limit = 1'000'000) {
  RecordRows rows = record_rows(data.rows, data.columns.size());
  std::vector<RecordColumn> columns = sniff_record_columns(data.columns, rows);
  return std::make_unique<RecordsTableSource>(data.table, std::move(columns), std::move(rows),
                                              exact_distinct_limit);
}

// Runs one statement for a test fixture on a pool's connection; fails the test on error. (The
// statements of a transaction, on a connection the test holds: sqlite_test_util.hpp.)
inline void exec(const SqlitePool& pool, const std::string& sql,
                 std::vector<SqlValue> parameters = {}) {
  const auto rows = query_rows(pool, sql, parameters);
  ASSERT_TRUE(rows.has_value()) << rows.error().message() << "\n" << sql;
}

// A pool of two connections, the size tests need.
inline SqlitePool test_pool(const std::string& path) {
  PoolSettings settings = default_pool_settings();
  settings.max_connections = 2;
  auto pool = open_pool(path, settings);
  if (!pool.has_value()) ADD_FAILURE() << pool.error().message();
  return std::move(pool).value();
}

// The table in a new SQLite database file `dir`/db.sqlite; every column declared TEXT.
inline std::unique_ptr<TableSource> make_sqlite_source(const std::string& dir,
                                                       const TableData& data) {
  SqlitePool pool = test_pool(dir + "/db.sqlite");
  std::string create = "CREATE TABLE " + quote_identifier(data.table) + " (";
  std::string insert = "INSERT INTO " + quote_identifier(data.table) + " VALUES (";
  for (std::size_t i = 0; i < data.columns.size(); ++i) {
    create += (i ? ", " : "") + quote_identifier(data.columns[i]) + " TEXT";
    insert += i ? ", ?" : "?";
  }
  exec(pool, create + ")");
  for (const auto& row : data.rows) {
    std::vector<SqlValue> values;
    for (const Cell& c : row) values.push_back(c ? SqlValue(*c) : SqlValue(SqlNull{}));
    exec(pool, insert + ")", values);
  }
  return std::make_unique<SqliteTableSource>(std::move(pool));
}

}  // namespace vk::db::testing
