#include "db/source/records_source.hpp"

#include <stdexcept>
#include <utility>

#include "db/source/column_types.hpp"
#include "db/source/value_tally.hpp"

namespace vk::db {

// ---- RecordRowsBuilder ----------------------------------------------------------------------

void RecordRowsBuilder::start_row() {
  started_ = true;
  ++rows_.row_count_;
}

RecordRows::Column& RecordRowsBuilder::column_for_current_row(std::size_t column) {
  if (!started_) throw std::out_of_range("RecordRowsBuilder: a cell set before start_row");
  if (column > rows_.columns_.size()) {
    throw std::out_of_range("RecordRowsBuilder: column " + std::to_string(column) +
                            " skips past the next column " + std::to_string(rows_.columns_.size()));
  }
  if (column == rows_.columns_.size()) rows_.columns_.emplace_back();
  RecordRows::Column& c = rows_.columns_[column];
  const std::size_t row = rows_.row_count_ - 1;
  if (c.ends.size() > row) {
    // Set before in this row: drop the earlier cell, which is the last one of the column.
    c.ends.pop_back();
    c.bytes.resize(row == 0 ? 0 : c.ends.back() & ~RecordRows::kMissing);
  }
  c.ends.resize(row, c.bytes.size() | RecordRows::kMissing);
  return c;
}

void RecordRowsBuilder::set_text(std::size_t column, std::string_view text) {
  RecordRows::Column& c = column_for_current_row(column);
  c.bytes.append(text);
  c.ends.push_back(c.bytes.size());
}

void RecordRowsBuilder::set_missing(std::size_t column) {
  RecordRows::Column& c = column_for_current_row(column);
  c.ends.push_back(c.bytes.size() | RecordRows::kMissing);
}

RecordRows RecordRowsBuilder::finish(std::size_t column_count) && {
  if (column_count < rows_.columns_.size()) {
    throw std::out_of_range("RecordRowsBuilder: " + std::to_string(rows_.columns_.size()) +
                            " columns used, " + std::to_string(column_count) + " named");
  }
  rows_.columns_.resize(column_count);
  for (RecordRows::Column& c : rows_.columns_)
    c.ends.resize(rows_.row_count_, c.bytes.size() | RecordRows::kMissing);
  return std::move(rows_);
}

// ---- sniff_record_columns -------------------------------------------------------------------

std::vector<RecordColumn> sniff_record_columns(std::vector<std::string> names,
                                               const RecordRows& rows) {
  std::vector<RecordColumn> columns;
  columns.reserve(names.size());
  for (std::size_t j = 0; j < names.size(); ++j) {
    ColumnTypeCounts counts;
    bool nullable = false;
    for (std::size_t r = 0; r < rows.row_count(); ++r) {
      const auto cell = j < rows.column_count() ? rows.cell(j, r) : std::nullopt;
      if (!cell) {
        nullable = true;
      } else {
        counts.add(trim_cell(*cell));
      }
    }
    columns.push_back({std::move(names[j]), std::string(counts.declared_type()), nullable});
  }
  return columns;
}

// ---- RecordsTableSource ---------------------------------------------------------------------

RecordsTableSource::RecordsTableSource(std::string table_name,
                                       std::vector<RecordColumn> record_columns, RecordRows rows,
                                       std::optional<std::uint64_t> exact_distinct_limit)
    : exact_distinct_limit_(exact_distinct_limit),
      table_name_(std::move(table_name)),
      record_columns_(std::move(record_columns)),
      rows_(std::move(rows)) {}

Result<Ok> RecordsTableSource::check_table(std::string_view table) const {
  if (table != table_name_) {
    return DbError::schema("table '" + std::string(table) + "' not found in records catalog");
  }
  return Ok{};
}

Result<std::size_t> RecordsTableSource::find_column(std::string_view table,
                                                    std::string_view column) const {
  VK_TRY(check_table(table));
  for (std::size_t i = 0; i < record_columns_.size(); ++i)
    if (record_columns_[i].name == column) return i;
  return DbError::schema("column '" + std::string(column) + "' not found in records table '" +
                         table_name_ + "'");
}

std::optional<std::string_view> RecordsTableSource::value(std::size_t column,
                                                          std::size_t row) const {
  if (column >= rows_.column_count()) return std::nullopt;
  const auto cell = rows_.cell(column, row);
  if (!cell) return std::nullopt;
  return trim_cell(*cell);
}

Result<std::vector<std::string>> RecordsTableSource::list_tables() const {
  return std::vector<std::string>{table_name_};
}

Result<SourceTable> RecordsTableSource::columns(std::string_view table) const {
  VK_TRY(check_table(table));
  SourceTable out;
  out.name = table_name_;
  out.columns.reserve(record_columns_.size());
  for (const RecordColumn& c : record_columns_) {
    SourceColumn column;
    column.name = c.name;
    column.data_type = c.data_type;
    column.is_nullable = c.is_nullable;
    out.columns.push_back(std::move(column));
  }
  return out;
}

Result<bool> RecordsTableSource::has_column(std::string_view table, std::string_view column) const {
  VK_TRY(check_table(table));
  for (const RecordColumn& c : record_columns_)
    if (c.name == column) return true;
  return false;
}

Result<std::vector<std::string>> RecordsTableSource::primary_key_columns(
    std::string_view table) const {
  VK_TRY(check_table(table));
  return std::vector<std::string>{};
}

Result<std::vector<SourceForeignKey>> RecordsTableSource::foreign_keys(
    std::string_view table) const {
  VK_TRY(check_table(table));
  return std::vector<SourceForeignKey>{};
}

Result<std::vector<std::string>> RecordsTableSource::sample_values(std::string_view table,
                                                                   std::string_view column,
                                                                   std::uint64_t limit) const {
  VK_ASSIGN_OR_RETURN(std::vector<ValueCount> top, top_values(table, column, limit));
  return value_texts(std::move(top));
}

Result<std::vector<ValueCount>> RecordsTableSource::top_values(std::string_view table,
                                                               std::string_view column,
                                                               std::uint64_t limit) const {
  if (limit == 0) return std::vector<ValueCount>{};
  VK_ASSIGN_OR_RETURN(const std::size_t index, find_column(table, column));
  FirstValueCounts counts(limit);
  for (std::size_t r = 0; r < rows_.row_count(); ++r) {
    const auto v = value(index, r);
    if (v && !v->empty()) counts.add(*v);
  }
  return counts.sorted();
}

Result<std::optional<std::uint64_t>> RecordsTableSource::distinct_count(
    std::string_view table, std::string_view column) const {
  VK_ASSIGN_OR_RETURN(const std::size_t index, find_column(table, column));
  DistinctValues values(exact_distinct_limit_);
  for (std::size_t r = 0; r < rows_.row_count(); ++r) {
    const auto v = value(index, r);
    if (v && !v->empty() && !values.add(*v)) return std::optional<std::uint64_t>();
  }
  return std::optional<std::uint64_t>(values.size());
}

Result<std::optional<FieldCounts>> RecordsTableSource::field_counts(std::string_view table,
                                                                    std::string_view column) const {
  VK_ASSIGN_OR_RETURN(const std::size_t index, find_column(table, column));
  FieldCounts counts;
  counts.row_count = rows_.row_count();
  for (std::size_t r = 0; r < rows_.row_count(); ++r) {
    const auto v = value(index, r);
    if (!v) {
      ++counts.null_count;
    } else if (v->empty()) {
      ++counts.empty_count;
    } else {
      ++counts.non_empty_count;
    }
  }
  return std::optional<FieldCounts>(counts);
}

Result<std::vector<ValueAliasCount>> RecordsTableSource::value_alias_pairs(
    std::string_view table, std::string_view value_column, std::string_view alias_column,
    std::uint64_t limit) const {
  if (limit == 0) return std::vector<ValueAliasCount>{};
  VK_ASSIGN_OR_RETURN(const std::size_t value_index, find_column(table, value_column));
  VK_ASSIGN_OR_RETURN(const std::size_t alias_index, find_column(table, alias_column));
  FirstPairCounts pairs(limit);
  for (std::size_t r = 0; r < rows_.row_count(); ++r) {
    const auto v = value(value_index, r);
    const auto a = value(alias_index, r);
    if (v && a && !v->empty() && !a->empty() && *v != *a) pairs.add(*v, *a);
  }
  return pairs.sorted();
}

}  // namespace vk::db
