// db/source/table_source.hpp
//
// TableSource: the one interface through which every catalog is built. Three implementations
// answer it: SqliteTableSource (one SQLite database file), CsvTableSource (one CSV file) and
// RecordsTableSource (rows held in memory). Catalog building lists the tables, reads each
// table's columns and foreign keys and has every column profiled; profiling counts rows and
// samples values; alias mining reads pairs of columns.
//
// Guarantees every implementation keeps:
//   1. list_tables returns the names in the source's own order, each once.
//   2. columns returns the columns in table order; the SourceTable's name is the table's name.
//   3. has_column is true exactly when some column's name is byte-for-byte the argument.
//   4. primary_key_columns names the columns whose is_primary_key is set, in column order.
//   5. sample_values returns the value texts of top_values with the same arguments, in order.
//   6. top_values returns at most `limit` entries, one per distinct non-empty value with its
//      row count over the whole table, by count descending then value ascending; limit 0
//      returns nothing. Null and empty cells are never reported. When the column holds more
//      than `limit` distinct values, which of them are kept differs by source.
//   7. distinct_count is the number of distinct non-empty values, or none when unknown.
//   8. top_values_and_next returns the entries of top_values with the same arguments, in order,
//      and after them, when the column holds more than `limit` distinct values and `limit` is
//      not the largest count, one entry more: the one top_values(limit + 1) keeps besides them.
//      So a list longer than `limit` tells that the column holds more, and its first `limit`
//      entries are exactly what the source keeps of `limit`, whatever the source keeps.
//   9. field_counts counts every row into row_count, and every cell that is not a binary value
//      as null, empty or non-empty.
//  10. value_alias_pairs considers rows where both cells are non-empty and differ, and returns
//      at most `limit` (value, alias) pairs with their row counts, by count descending, then
//      value, then alias ascending.
// Every operation returns its result or a DbError and never retries. A source is immutable while
// a build uses it. Operations are called one at a time, unless the source's concurrent_reads
// allows more: then up to that many may run at once, each on its own thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/base/db_error.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

struct SourceColumn {
  std::string name;
  std::string data_type;  // the declared type; may be empty
  std::optional<std::string> default_value;
  bool is_nullable = false;
  bool is_primary_key = false;

  friend bool operator==(const SourceColumn&, const SourceColumn&) = default;
};

struct SourceTable {
  std::string name;
  std::vector<SourceColumn> columns;  // in the table's column order

  friend bool operator==(const SourceTable&, const SourceTable&) = default;
};

struct SourceForeignKey {
  std::string table;   // the table whose foreign key this is
  std::string column;  // the referencing column of that table
  std::string referenced_table;
  std::string referenced_column;

  friend bool operator==(const SourceForeignKey&, const SourceForeignKey&) = default;
};

struct FieldCounts {
  std::uint64_t row_count = 0;
  std::uint64_t null_count = 0;
  std::uint64_t empty_count = 0;
  std::uint64_t non_empty_count = 0;

  friend bool operator==(const FieldCounts&, const FieldCounts&) = default;
};

struct ValueAliasCount {
  std::string value;
  std::string alias;
  std::uint64_t count = 0;  // at least 1

  friend bool operator==(const ValueAliasCount&, const ValueAliasCount&) = default;
};

// A sampled value list with its coverage. No operation returns it: profiling builds it from
// top_values and distinct_count.
struct ValueSample {
  std::vector<ValueCount> values;
  ValueSampleCoverage coverage;

  friend bool operator==(const ValueSample&, const ValueSample&) = default;
};

class TableSource {
 public:
  virtual ~TableSource() = default;

  virtual Result<std::vector<std::string>> list_tables() const = 0;
  virtual Result<SourceTable> columns(std::string_view table) const = 0;
  virtual Result<bool> has_column(std::string_view table, std::string_view column) const = 0;
  virtual Result<std::vector<std::string>> primary_key_columns(std::string_view table) const = 0;
  virtual Result<std::vector<SourceForeignKey>> foreign_keys(std::string_view table) const = 0;
  // The value texts of top_values with the same arguments, in order; its errors unchanged.
  virtual Result<std::vector<std::string>> sample_values(std::string_view table,
                                                         std::string_view column,
                                                         std::uint64_t limit) const {
    VK_ASSIGN_OR_RETURN(std::vector<ValueCount> top, top_values(table, column, limit));
    std::vector<std::string> values;
    values.reserve(top.size());
    for (ValueCount& v : top) values.push_back(std::move(v.value));
    return values;
  }
  virtual Result<std::vector<ValueCount>> top_values(std::string_view table,
                                                     std::string_view column,
                                                     std::uint64_t limit) const = 0;
  // Asks top_values for `limit` + 1 entries (`limit` itself when it is the largest count), which
  // is guarantee 8 for a source whose top_values(n) are the first n entries of one list, as
  // SQLite's ORDER BY ... LIMIT are. A source that keeps values another way (the first met, as
  // the CSV and records sources do) overrides it; a source that wraps another forwards it.
  virtual Result<std::vector<ValueCount>> top_values_and_next(std::string_view table,
                                                              std::string_view column,
                                                              std::uint64_t limit) const {
    return top_values(table, column,
                      limit == std::numeric_limits<std::uint64_t>::max() ? limit : limit + 1);
  }
  virtual Result<std::optional<std::uint64_t>> distinct_count(std::string_view table,
                                                              std::string_view column) const = 0;
  virtual Result<std::optional<FieldCounts>> field_counts(std::string_view table,
                                                          std::string_view column) const = 0;
  virtual Result<std::vector<ValueAliasCount>> value_alias_pairs(std::string_view table,
                                                                 std::string_view value_column,
                                                                 std::string_view alias_column,
                                                                 std::uint64_t limit) const = 0;

  // How many operations may run at once from different threads: 1 unless the source is safe to
  // read side by side, and at most that many without waiting for each other.
  virtual std::size_t concurrent_reads() const { return 1; }
};

}  // namespace vk::db
