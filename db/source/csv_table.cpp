/*
 * Settles a CSV table's name, header names and column types before the table is served.
 * csv_table_name falls back from the caller's name to the stem of the path's file name, then to
 * "csv". unique_header_names raises suffixes until every name is distinct. read_csv_headers reads
 * only the first record, while infer_csv_columns rereads the file, skips the header record when
 * there is one, and counts at most row_limit records into one ColumnTypeCounts per header. Each
 * function builds its own CsvReader on the file, and the headers vector sizes the counts.
 */
#include "db/source/csv_table.hpp"

#include <algorithm>

#include "core/base/hash_table.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/identifier.hpp"
#include "db/base/file_io.hpp"
#include "db/csv/csv_columns.hpp"
#include "db/csv/csv_reader.hpp"
#include "db/source/column_types.hpp"

namespace vk::db {
namespace {

// The last component of the path, ignoring trailing separators and "." components; none for
// an empty path, a root, or a path whose last component is "..".
std::optional<std::string_view> file_name(std::string_view path) {
  std::optional<std::string_view> last;
  std::size_t i = 0;
  // Using <= lets the part after a trailing '/' be visited; when find gives npos, slash becomes
  // size and i ends at size + 1. For "data/./" the parts are "data", "." and "", so the result is
  // "data"; for "a/.." it is none.
  while (i <= path.size()) {
    const std::size_t slash = std::min(path.find('/', i), path.size());
    const std::string_view part = path.substr(i, slash - i);
    if (!part.empty() && part != ".") last = part;
    i = slash + 1;
  }
  if (last && *last == "..") return std::nullopt;
  return last;
}

std::string_view file_stem(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A dot at position 0 (".csv") keeps the whole name rather than an empty stem.
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

}  // namespace

std::string csv_table_name(const std::optional<std::string>& table_name, std::string_view path,
                           bool normalize) {
  std::string name;
  if (table_name) name = trim_cell(*table_name);
  if (name.empty()) {
    if (const auto file = file_name(path)) {
      const std::string_view stem = file_stem(*file);
      // A stem that is not valid UTF-8 is never used, so the name falls through to "csv".
      if (validate_utf8(stem).ok) name = trim_cell(stem);
    }
  }
  if (name.empty()) name = "csv";
  if (normalize) {
    name = snake_case_name(name);
    // Normalising may leave nothing, so the fallback is applied a second time.
    if (name.empty()) name = "csv";
  }
  return name;
}

std::vector<std::string> unique_header_names(const std::vector<std::string>& fields,
                                             bool normalize) {
  std::vector<std::string> headers;
  headers.reserve(fields.size());
  HashMap<std::string, std::uint64_t> occurrences;  // names before suffixing
  HashSet<std::string> produced;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string name(trim_cell(fields[i]));
    if (normalize) name = snake_case_name(name);
    if (name.empty()) name = "column_" + std::to_string(i + 1);
    // The count is keyed by the name before its suffix. For fields a, a, a_2 this gives "a", then
    // "a_2"; the third field's own "a_2" is then taken, so the loop raises it to "a_2_2".
    std::uint64_t& k = occurrences[name];
    ++k;
    std::string header = k == 1 ? name : name + "_" + std::to_string(k);
    while (produced.contains(header)) header = name + "_" + std::to_string(++k);
    produced.insert(header);
    headers.push_back(std::move(header));
  }
  return headers;
}

Result<std::vector<std::string>> read_csv_headers(const ReadOnlyFile& file, char delimiter,
                                                  bool has_headers, bool normalize_headers) {
  CsvReader reader(file, delimiter);
  std::vector<std::string> record;
  const CsvResult<bool> got = reader.next_record(record);
  if (!got) return got.error();
  // The names come from whatever the first read left in `record`, even when the file has no record
  // at all.
  if (has_headers) return unique_header_names(record, normalize_headers);

  const std::string display = display_path(file.path());
  // Without headers, the column count comes from the first record, so a file without records
  // cannot give one.
  if (!*got) return DbError::schema(headerless_without_rows_text(display));
  if (record.empty()) return DbError::schema(headerless_without_columns_text(display));
  return headerless_column_names(record.size());
}

Result<std::vector<SourceColumn>> infer_csv_columns(const ReadOnlyFile& file, char delimiter,
                                                    bool has_headers,
                                                    const std::vector<std::string>& headers,
                                                    std::uint64_t row_limit) {
  CsvReader reader(file, delimiter);
  std::vector<ColumnTypeCounts> counts(headers.size());
  if (has_headers) {
    const CsvResult<bool> got = reader.read_record();
    if (!got) return got.error();
  }
  // A row_limit of 0 reads no data record, so every column is typed TEXT.
  for (std::uint64_t rows = 0; rows < row_limit; ++rows) {
    const CsvResult<bool> got = reader.read_record();
    if (!got) return got.error();
    if (!*got) break;
    // A field past the record's end is an empty cell, which counts for nothing.
    const std::size_t n = std::min(reader.field_count(), headers.size());
    for (std::size_t j = 0; j < n; ++j) counts[j].add(trim_cell(reader.field(j)));
  }

  std::vector<SourceColumn> columns;
  columns.reserve(headers.size());
  for (std::size_t j = 0; j < headers.size(); ++j) {
    SourceColumn column;
    column.name = headers[j];
    column.data_type = counts[j].declared_type();
    column.is_nullable = true;
    columns.push_back(std::move(column));
  }
  return columns;
}

}  // namespace vk::db
