// db/source/single_table_source.hpp
//
// SingleTableSource: what the CSV source and the records source share. Each serves one table
// whose name, column names and SourceTable were settled before the source was built, and
// answers every TableSource operation the same way; a subclass only supplies the rows, through
// scan(). So the two differ exactly where their data lives: where a read can fail (a CSV file),
// and what counts as null (a CSV file has none; a record may miss a key).
//
// Semantics:
//   - Names are compared byte for byte. A wrong table is the schema error "table '{}' not found
//     in {kind} catalog"; a wrong column "column '{}' not found in {kind} table '{}'", the
//     column looked up as the first equal name, value column before alias column.
//     top_values, sample_values and value_alias_pairs with limit 0 return nothing before any
//     name is tested, and read no row.
//   - A cell's value is its text trimmed of Unicode White_Space; the cell is null when absent,
//     empty when nothing is left.
//   - top_values and value_alias_pairs keep the first `limit` distinct values (pairs) met in
//     row order, with their counts over every row; top_values_and_next reads the column once
//     and puts the (`limit` + 1)-th value met after them; distinct_count is none as soon as a new
//     value arrives while `exact_distinct_limit` values are held; field_counts is always given.
//     Orders and memory bounds: value_tally.hpp.
//   - There are no primary keys and no foreign keys.
//   - Any number of operations may run at once (concurrent_reads): an operation reads only what
//     was settled when the source was built, and keeps its own state (its scan, its tally) to
//     itself; scan() must keep to that.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "absl/functional/function_ref.h"
#include "db/source/table_source.hpp"

namespace vk::db {

class SingleTableSource : public TableSource {
 public:
  Result<std::vector<std::string>> list_tables() const final;
  Result<SourceTable> columns(std::string_view table) const final;
  Result<bool> has_column(std::string_view table, std::string_view column) const final;
  Result<std::vector<std::string>> primary_key_columns(std::string_view table) const final;
  Result<std::vector<SourceForeignKey>> foreign_keys(std::string_view table) const final;
  Result<std::vector<ValueCount>> top_values(std::string_view table, std::string_view column,
                                             std::uint64_t limit) const final;
  Result<std::vector<ValueCount>> top_values_and_next(std::string_view table,
                                                      std::string_view column,
                                                      std::uint64_t limit) const final;
  Result<std::optional<std::uint64_t>> distinct_count(std::string_view table,
                                                      std::string_view column) const final;
  Result<std::optional<FieldCounts>> field_counts(std::string_view table,
                                                  std::string_view column) const final;
  Result<std::vector<ValueAliasCount>> value_alias_pairs(std::string_view table,
                                                         std::string_view value_column,
                                                         std::string_view alias_column,
                                                         std::uint64_t limit) const final;
  std::size_t concurrent_reads() const final;

 protected:
  // The values of the asked columns in one row (none: null), in the order they were asked.
  using RowValues = std::span<const std::optional<std::string_view>>;
  // Returns false to stop the scan.
  using RowVisitor = absl::FunctionRef<bool(RowValues)>;

  // `kind` names the source in messages ("CSV", "records"); `column_names` are what names are
  // looked up in (column i is the i-th name); `table` is what columns() returns.
  // `exact_distinct_limit` of none means no limit.
  SingleTableSource(std::string_view kind, std::string table_name,
                    std::vector<std::string> column_names, SourceTable table,
                    std::optional<std::uint64_t> exact_distinct_limit);

  // Hands `visit` the trimmed values of the columns numbered `columns` for every row in order,
  // until it returns false. May be called from several threads at once.
  virtual Result<Ok> scan(std::span<const std::size_t> columns, RowVisitor visit) const = 0;

  const std::string& table_name() const noexcept { return table_name_; }

 private:
  Result<Ok> check_table(std::string_view table) const;
  Result<std::size_t> find_column(std::string_view table, std::string_view column) const;

  std::string_view kind_;
  std::string table_name_;
  std::vector<std::string> column_names_;
  SourceTable table_;
  std::optional<std::uint64_t> exact_distinct_limit_;
};

}  // namespace vk::db
