// db/source/csv_table.hpp
//
// What a CSV file settles before it is served as a table: its table name, its unique header
// names and one SourceColumn per header with a type inferred from the first data records. The
// delimiter comes from db/csv (sniff_csv_delimiter for "auto").
//
// Every operation reads the caller's open file from its start with the project's CSV reader
// (db/csv/csv_reader.hpp: strict field count, UTF-8 checked, BOM skipped, empty lines
// skipped) and reads only what it needs. Read failures are csv errors carrying the reader's
// text. Paths are raw file-system bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/base/db_error.hpp"
#include "db/base/file_io.hpp"
#include "db/source/table_source.hpp"

namespace vk::db {

// The table name: `table_name` trimmed when that leaves text; else the stem of the path's file
// name (its last component, trailing separators and "." components ignored; the part before
// the last ".", unless that part is empty) when it is UTF-8 and not blank after trimming; else
// "csv". With `normalize`, the chosen name goes through normalize_identifier with spaces
// turned into underscores, and an empty result becomes "csv". Never fails.
std::string csv_table_name(const std::optional<std::string>& table_name, std::string_view path,
                           bool normalize);

// The header names a record of header fields gives. Each field, at position i from 1, is
// trimmed, normalised when asked (as the table name), and named "column_i" when empty. A name
// produced before gets a suffix: its k-th occurrence becomes "name_k". Where that text was
// itself produced already (fields a, a, a_2), the suffix keeps rising, so every name in the
// result is distinct (see docs/design.md, item 6).
std::vector<std::string> unique_header_names(const std::vector<std::string>& fields,
                                             bool normalize);

// With `has_headers`, the names from the first record (none for a file without records).
// Without, "column_1" to "column_N" for the N fields of the first record; a file without
// records, or whose first record has no field, is a schema error naming the path.
Result<std::vector<std::string>> read_csv_headers(const ReadOnlyFile& file, char delimiter,
                                                  bool has_headers, bool normalize_headers);

// One SourceColumn per header, in order: the type inferred (column_types.hpp) from at most
// `row_limit` data records, no default, nullable, not a primary key. A read failure within
// those records is a csv error.
Result<std::vector<SourceColumn>> infer_csv_columns(const ReadOnlyFile& file, char delimiter,
                                                    bool has_headers,
                                                    const std::vector<std::string>& headers,
                                                    std::uint64_t row_limit);

}  // namespace vk::db
