#include "db/source/csv_source.hpp"

#include <utility>

#include "db/csv/csv_reader.hpp"
#include "db/source/column_types.hpp"

namespace vk::db {

CsvTableSource::CsvTableSource(ReadOnlyFile file, std::string table_name,
                               std::vector<std::string> headers, SourceTable source_table,
                               char delimiter, bool has_headers,
                               std::optional<std::uint64_t> exact_distinct_limit)
    : SingleTableSource("CSV", std::move(table_name), std::move(headers), std::move(source_table),
                        exact_distinct_limit),
      file_(std::move(file)),
      has_headers_(has_headers),
      delimiter_(delimiter) {}

// Reads the data records of the file in order; a record without one of the fields has no
// cell there (null). A read failure is a csv error with the reader's text.
Result<Ok> CsvTableSource::scan(std::span<const std::size_t> columns, RowVisitor visit) const {
  CsvReader reader(file_, delimiter_);
  if (has_headers_) {
    const CsvResult<bool> got = reader.read_record();
    if (!got) return got.error();
    if (!*got) return Ok{};
  }
  std::vector<std::optional<std::string_view>> row(columns.size());
  for (;;) {
    const CsvResult<bool> got = reader.read_record();
    if (!got) return got.error();
    if (!*got) return Ok{};
    for (std::size_t i = 0; i < columns.size(); ++i) {
      row[i] = columns[i] < reader.field_count()
                   ? std::optional<std::string_view>(trim_cell(reader.field(columns[i])))
                   : std::nullopt;
    }
    if (!visit(row)) return Ok{};
  }
}

}  // namespace vk::db
