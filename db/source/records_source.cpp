/*
 * Builds column-wise record storage one row at a time, infers each column's type and nullability
 * from it, and serves it as the one table of a SingleTableSource. The builder pads skipped rows
 * lazily: a column's ends catch up to the current row only when that column is next set, or in
 * finish().
 */
#include "db/source/records_source.hpp"

#include <stdexcept>
#include <utility>

#include "db/source/column_types.hpp"

namespace vk::db {

// ---- RecordRowsBuilder ----------------------------------------------------------------------

void RecordRowsBuilder::start_row() {
  started_ = true;
  ++rows_.row_count_;
}

RecordRows::Column& RecordRowsBuilder::column_for_current_row(std::size_t column) {
  if (!started_) throw std::out_of_range("RecordRowsBuilder: a cell set before start_row");
  // A column first met here, and any numbered before it that no row has set yet, start out
  // missing in every earlier row (the resize below fills them).
  if (column >= rows_.columns_.size()) rows_.columns_.resize(column + 1);
  RecordRows::Column& c = rows_.columns_[column];
  const std::size_t row = rows_.row_count_ - 1;
  // ends holds at most row + 1 entries here, so a longer vector means this row was already set.
  if (c.ends.size() > row) {
    // Set before in this row: drop the earlier cell, which is the last one of the column.
    c.ends.pop_back();
    // The previous row's end, with its missing flag masked off, is where this row's text began; on
    // row 0 it began at 0.
    c.bytes.resize(row == 0 ? 0 : c.ends.back() & ~RecordRows::kMissing);
  }
  // Rows this column skipped get missing ends at the current byte size. Example: "Oslo" in row 0
  // gives ends [4]; setting the column in row 2 first makes [4, 4|kMissing], so row 2's text still
  // begins at 4.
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
      // A name past the builder's last column has no cells, so that column is nullable whenever
      // there is any row.
      const auto cell = j < rows.column_count() ? rows.cell(j, r) : std::nullopt;
      if (!cell) {
        nullable = true;
      } else {
        // Trimmed as scan() trims, so the inferred type matches the values later queries read.
        counts.add(trim_cell(*cell));
      }
    }
    columns.push_back({std::move(names[j]), std::string(counts.declared_type()), nullable});
  }
  return columns;
}

// ---- RecordsTableSource ---------------------------------------------------------------------

namespace {

std::vector<std::string> names_of(const std::vector<RecordColumn>& columns) {
  std::vector<std::string> names;
  names.reserve(columns.size());
  for (const RecordColumn& c : columns) names.push_back(c.name);
  return names;
}

SourceTable table_of(const std::string& table_name, const std::vector<RecordColumn>& columns) {
  SourceTable table;
  table.name = table_name;
  table.columns.reserve(columns.size());
  for (const RecordColumn& c : columns) {
    SourceColumn column;
    column.name = c.name;
    column.data_type = c.data_type;
    column.is_nullable = c.is_nullable;
    table.columns.push_back(std::move(column));
  }
  return table;
}

}  // namespace

// "records" is a literal with static storage, so the view SingleTableSource keeps of it stays
// valid.
RecordsTableSource::RecordsTableSource(std::string table_name,
                                       std::vector<RecordColumn> record_columns, RecordRows rows,
                                       std::optional<std::uint64_t> exact_distinct_limit)
    : SingleTableSource("records", table_name, names_of(record_columns),
                        table_of(table_name, record_columns), exact_distinct_limit),
      rows_(std::move(rows)) {}

Result<Ok> RecordsTableSource::scan(std::span<const std::size_t> columns, RowVisitor visit) const {
  // One buffer reused for every row: the span given to visit is overwritten on the next row, so a
  // visitor must copy what it keeps, though the views inside point into rows_.
  std::vector<std::optional<std::string_view>> row(columns.size());
  for (std::size_t r = 0; r < rows_.row_count(); ++r) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // A named column that no record reached holds no cells.
      const auto cell =
          columns[i] < rows_.column_count() ? rows_.cell(columns[i], r) : std::nullopt;
      row[i] = cell ? std::optional<std::string_view>(trim_cell(*cell)) : std::nullopt;
    }
    if (!visit(row)) break;
  }
  // Reading memory cannot fail, so the result is Ok whether every row was visited or visit stopped
  // early.
  return Ok{};
}

}  // namespace vk::db
