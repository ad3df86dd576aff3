// db/source/csv_source.hpp
//
// CsvTableSource: one CSV file served as a database with exactly one table. The schema
// operations answer from what was settled before the source was built (csv_table.hpp): the
// table name, the unique header names and the inferred columns. Every value query reads the
// whole file again from its start, so nothing of the file's data is kept between calls and each
// query sees the file as it is at that moment.
//
// Cells are the fields of the data records (every record after the header record, or every
// record without one), trimmed of Unicode White_Space; a cell that trims to nothing is empty.
// Names are compared byte for byte: a wrong table is "table '{}' not found in CSV catalog", a
// wrong column "column '{}' not found in CSV table '{}'" (schema errors); top_values,
// sample_values and value_alias_pairs with limit 0 return nothing before any name test. A file
// that cannot be opened or read, a record with another field count, or a record that is not
// UTF-8 fails the query with a csv error carrying the reader's text.
//
// Cost: each value query is one streaming pass over the file through an 8192-byte buffer.
// Memory holds the current record and what the query keeps: at most `limit` values or pairs,
// or `exact_distinct_limit` values for distinct_count (without that limit, every distinct
// value).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/source/table_source.hpp"

namespace vk::db {

class CsvTableSource final : public TableSource {
 public:
  // `headers` are the unique header names; `source_table` holds `table_name` and one column
  // per header. `exact_distinct_limit` of none means no limit.
  CsvTableSource(std::string path, std::string table_name, std::vector<std::string> headers,
                 SourceTable source_table, char delimiter, bool has_headers,
                 std::optional<std::uint64_t> exact_distinct_limit);

  Result<std::vector<std::string>> list_tables() const override;
  Result<SourceTable> columns(std::string_view table) const override;
  Result<bool> has_column(std::string_view table, std::string_view column) const override;
  Result<std::vector<std::string>> primary_key_columns(std::string_view table) const override;
  Result<std::vector<SourceForeignKey>> foreign_keys(std::string_view table) const override;
  Result<std::vector<std::string>> sample_values(std::string_view table, std::string_view column,
                                                 std::uint64_t limit) const override;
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

 private:
  Result<Ok> check_table(std::string_view table) const;
  Result<std::size_t> find_column(std::string_view table, std::string_view column) const;

  std::optional<std::uint64_t> exact_distinct_limit_;
  std::string path_;
  std::string table_name_;
  std::vector<std::string> headers_;
  SourceTable source_table_;
  bool has_headers_;
  char delimiter_;
};

}  // namespace vk::db
