/*
 * Answers every TableSource query for a one-table source on top of the subclass's scan(). Names
 * are checked by check_table and find_column; each value query then scans only the columns it
 * needs and feeds the non-empty values to a tally from value_tally.hpp. Null and empty cells never
 * reach a tally; field_counts alone sees them. Every query keeps its state in locals, which is
 * what lets concurrent_reads report no limit.
 */
#include "db/source/single_table_source.hpp"

#include <limits>
#include <utility>

#include "db/source/value_tally.hpp"

namespace vk::db {

SingleTableSource::SingleTableSource(std::string_view kind, std::string table_name,
                                     std::vector<std::string> column_names, SourceTable table,
                                     std::optional<std::uint64_t> exact_distinct_limit)
    : kind_(kind),
      table_name_(std::move(table_name)),
      column_names_(std::move(column_names)),
      table_(std::move(table)),
      exact_distinct_limit_(exact_distinct_limit) {}

// The largest size_t stands for no limit on operations running at once.
std::size_t SingleTableSource::concurrent_reads() const {
  return std::numeric_limits<std::size_t>::max();
}

Result<Ok> SingleTableSource::check_table(std::string_view table) const {
  // Exact byte comparison: a name differing only in case is not found.
  if (table != table_name_) {
    return DbError::schema("table '" + std::string(table) + "' not found in " + std::string(kind_) +
                           " catalog");
  }
  return Ok{};
}

Result<std::size_t> SingleTableSource::find_column(std::string_view table,
                                                   std::string_view column) const {
  VK_TRY(check_table(table));
  // Linear search; with duplicate names the first wins, so a later duplicate can never be looked
  // up.
  for (std::size_t i = 0; i < column_names_.size(); ++i)
    if (column_names_[i] == column) return i;
  return DbError::schema("column '" + std::string(column) + "' not found in " + std::string(kind_) +
                         " table '" + table_name_ + "'");
}

Result<std::vector<std::string>> SingleTableSource::list_tables() const {
  return std::vector<std::string>{table_name_};
}

Result<SourceTable> SingleTableSource::columns(std::string_view table) const {
  VK_TRY(check_table(table));
  return table_;
}

Result<bool> SingleTableSource::has_column(std::string_view table, std::string_view column) const {
  VK_TRY(check_table(table));
  for (const std::string& name : column_names_)
    if (name == column) return true;
  // A missing column is false, not an error; only a wrong table fails here.
  return false;
}

Result<std::vector<std::string>> SingleTableSource::primary_key_columns(
    std::string_view table) const {
  VK_TRY(check_table(table));
  return std::vector<std::string>{};
}

Result<std::vector<SourceForeignKey>> SingleTableSource::foreign_keys(
    std::string_view table) const {
  VK_TRY(check_table(table));
  return std::vector<SourceForeignKey>{};
}

Result<std::vector<ValueCount>> SingleTableSource::top_values(std::string_view table,
                                                              std::string_view column,
                                                              std::uint64_t limit) const {
  // Returns before any name is checked, so limit 0 with a wrong name gives an empty list, not an
  // error.
  if (limit == 0) return std::vector<ValueCount>{};
  VK_ASSIGN_OR_RETURN(const std::size_t index, find_column(table, column));
  FirstValueCounts counts(limit);
  VK_TRY(scan({&index, 1}, [&](RowValues row) {
    if (row[0] && !row[0]->empty()) counts.add(*row[0]);
    return true;
  }));
  return counts.sorted();
}

Result<std::vector<ValueCount>> SingleTableSource::top_values_and_next(std::string_view table,
                                                                       std::string_view column,
                                                                       std::uint64_t limit) const {
  // limit + 1 would wrap to 0 at the maximum, so that case asks top_values for every value
  // instead. Example: limit 2 tallies the first 3 distinct values, so the third can be reported
  // after the top two.
  if (limit == std::numeric_limits<std::uint64_t>::max()) return top_values(table, column, limit);
  VK_ASSIGN_OR_RETURN(const std::size_t index, find_column(table, column));
  FirstValueCounts counts(limit + 1);
  VK_TRY(scan({&index, 1}, [&](RowValues row) {
    if (row[0] && !row[0]->empty()) counts.add(*row[0]);
    return true;
  }));
  return counts.sorted_then_last_met();
}

Result<std::optional<std::uint64_t>> SingleTableSource::distinct_count(
    std::string_view table, std::string_view column) const {
  VK_ASSIGN_OR_RETURN(const std::size_t index, find_column(table, column));
  DistinctValues values(exact_distinct_limit_);
  bool known = true;
  VK_TRY(scan({&index, 1}, [&](RowValues row) {
    // add returns false once a new value arrives while the limit is held; returning that from the
    // visitor stops the scan there, so an unknown count costs only the rows up to that value.
    if (row[0] && !row[0]->empty()) known = values.add(*row[0]);
    return known;
  }));
  if (!known) return std::optional<std::uint64_t>();
  return std::optional<std::uint64_t>(values.size());
}

Result<std::optional<FieldCounts>> SingleTableSource::field_counts(std::string_view table,
                                                                   std::string_view column) const {
  VK_ASSIGN_OR_RETURN(const std::size_t index, find_column(table, column));
  FieldCounts counts;
  VK_TRY(scan({&index, 1}, [&](RowValues row) {
    // Each row lands in exactly one of the three buckets, so row_count equals their sum.
    ++counts.row_count;
    if (!row[0]) {
      ++counts.null_count;
    } else if (row[0]->empty()) {
      ++counts.empty_count;
    } else {
      ++counts.non_empty_count;
    }
    return true;
  }));
  return std::optional<FieldCounts>(counts);
}

Result<std::vector<ValueAliasCount>> SingleTableSource::value_alias_pairs(
    std::string_view table, std::string_view value_column, std::string_view alias_column,
    std::uint64_t limit) const {
  if (limit == 0) return std::vector<ValueAliasCount>{};
  VK_ASSIGN_OR_RETURN(const std::size_t value_index, find_column(table, value_column));
  // The value column is looked up first, so when both names are wrong the error names the value
  // column.
  VK_ASSIGN_OR_RETURN(const std::size_t alias_index, find_column(table, alias_column));
  const std::size_t indexes[] = {value_index, alias_index};
  FirstPairCounts pairs(limit);
  VK_TRY(scan(indexes, [&](RowValues row) {
    const auto& value = row[0];
    const auto& alias = row[1];
    // Pairs with equal sides are skipped, so naming the same column twice yields nothing.
    if (value && alias && !value->empty() && !alias->empty() && *value != *alias)
      pairs.add(*value, *alias);
    return true;
  }));
  return pairs.sorted();
}

}  // namespace vk::db
