// db/source/csv_source.hpp
//
// CsvTableSource: one CSV file served as a database with exactly one table. The schema
// operations answer from what was settled before the source was built (csv_table.hpp): the
// table name, the unique header names and the inferred columns. The source holds the file open
// (file_io.hpp: a regular file, read by position) and every value query reads it again from its
// start, so nothing of the file's data is kept between calls and every query reads the one file
// the headers and types came from, even if its path is renamed or replaced meanwhile.
//
// Cells are the fields of the data records (every record after the header record, or every
// record without one), trimmed of Unicode White_Space; a cell that trims to nothing is empty.
// Names, limits and counting as single_table_source.hpp says ("CSV" in its messages). A file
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

#include "db/base/file_io.hpp"
#include "db/source/single_table_source.hpp"

namespace vk::db {

class CsvTableSource final : public SingleTableSource {
 public:
  // `headers` are the unique header names; `source_table` holds `table_name` and one column
  // per header. `exact_distinct_limit` of none means no limit.
  CsvTableSource(ReadOnlyFile file, std::string table_name, std::vector<std::string> headers,
                 SourceTable source_table, char delimiter, bool has_headers,
                 std::optional<std::uint64_t> exact_distinct_limit);

 private:
  Result<Ok> scan(std::span<const std::size_t> columns, RowVisitor visit) const override;

  ReadOnlyFile file_;
  bool has_headers_;
  char delimiter_;
};

}  // namespace vk::db
