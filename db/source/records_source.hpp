// db/source/records_source.hpp
//
// RecordsTableSource: records held in memory (the rows of an iterable of Python dicts, already
// turned into texts by the binding) served as a database with exactly one table.
//
// Storage. Records are kept by column, not by row: every column holds the texts of all rows
// back to back in one buffer, with one end offset per row, so a value query walks one
// contiguous column and a cell costs 8 bytes beyond its text. Columns are numbered in the
// order the binding gives their names (first appearance over the records). A cell is missing
// (the record has no such key, or its value was None) or holds its text untrimmed; the value
// of a cell is that text trimmed of Unicode White_Space, empty when nothing is left.
//
// Names, limits and counting as single_table_source.hpp says ("records" in its messages): null
// is a missing cell, and nothing but the name tests can fail. Each value query is one pass
// over the cells of the columns it reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/source/single_table_source.hpp"

namespace vk::db {

// The cells of all records, by column. Built once through RecordRowsBuilder, then read only.
class RecordRows {
 public:
  std::size_t row_count() const noexcept { return row_count_; }
  std::size_t column_count() const noexcept { return columns_.size(); }

  // The untrimmed text of a cell, or none when the cell is missing. Both indexes must be in
  // range.
  std::optional<std::string_view> cell(std::size_t column, std::size_t row) const noexcept {
    const Column& c = columns_[column];
    const std::uint64_t end = c.ends[row];
    if (end & kMissing) return std::nullopt;
    const std::uint64_t begin = row == 0 ? 0 : c.ends[row - 1] & ~kMissing;
    return std::string_view(c.bytes).substr(begin, end - begin);
  }

 private:
  friend class RecordRowsBuilder;
  static constexpr std::uint64_t kMissing = std::uint64_t{1} << 63;

  struct Column {
    std::string bytes;                // the present cells' texts, back to back
    std::vector<std::uint64_t> ends;  // per row: end offset in `bytes`, kMissing when missing
  };

  std::size_t row_count_ = 0;
  std::vector<Column> columns_;
};

// Fills a RecordRows one record at a time:
//
//   RecordRowsBuilder b;
//   b.start_row();  b.set_text(0, "Oslo");  b.set_text(1, "NO");
//   b.start_row();  b.set_text(1, "SE");    // column 0 missing in this row
//   RecordRows rows = std::move(b).finish(2);
//
// A cell not set in a row is missing. Setting a cell again in the same row replaces it, as a
// later key of one record that names the same column would.
class RecordRowsBuilder {
 public:
  void start_row();
  // Any column number: one not used before is created, missing in every earlier row, and so is
  // every column numbered below it that no row has set. Throws std::out_of_range before the
  // first start_row: a broken invariant.
  void set_text(std::size_t column, std::string_view text);
  void set_missing(std::size_t column);
  // `column_count` is at least the number of columns used; the others are missing throughout.
  RecordRows finish(std::size_t column_count) &&;

 private:
  RecordRows::Column& column_for_current_row(std::size_t column);

  RecordRows rows_;
  bool started_ = false;
};

struct RecordColumn {
  std::string name;
  std::string data_type;  // "BOOLEAN", "DATE", "INTEGER", "REAL" or "TEXT"
  bool is_nullable = false;

  friend bool operator==(const RecordColumn&, const RecordColumn&) = default;
};

// One RecordColumn per name (names[i] is column i of `rows`): the type inferred from every row
// as for CSV columns (column_types.hpp), nullable exactly when some row misses the cell. An
// empty text counts for nothing and does not make the column nullable. Never fails.
std::vector<RecordColumn> sniff_record_columns(std::vector<std::string> names,
                                               const RecordRows& rows);

class RecordsTableSource final : public SingleTableSource {
 public:
  // `record_columns[i]` describes column i of `rows`. `exact_distinct_limit` of none means no
  // limit.
  RecordsTableSource(std::string table_name, std::vector<RecordColumn> record_columns,
                     RecordRows rows, std::optional<std::uint64_t> exact_distinct_limit);

 private:
  Result<Ok> scan(std::span<const std::size_t> columns, RowVisitor visit) const override;

  RecordRows rows_;
};

}  // namespace vk::db
