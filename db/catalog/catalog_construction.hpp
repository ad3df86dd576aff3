// db/catalog/catalog_construction.hpp
//
// Making a catalog from a SQLite file, a CSV file or records already turned into texts: the
// build settings every constructor fills, the opening of each table source, the build
// (build_catalog_state) and wrap_catalog. The source lives only for the call; a failure at any
// step leaves nothing behind (a SQLite file that did not exist stays created and in WAL mode).
//
// Every failure is an ArgumentError whose message is what the Python constructors raise as
// ValueError: the checks' own texts, or a DbError's display text ("connection error: ...",
// "csv error: ...", "schema error: ...", "query error: ...").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/argument_error.hpp"
#include "core/base/hash_table.hpp"
#include "db/catalog/wrapped_catalog.hpp"
#include "db/model/catalog_model.hpp"
#include "db/source/records_source.hpp"

namespace vk::db {

// CatalogBuildConfig with its defaults, `sample_limit`, `resolver_sample_limit` (25000 when
// absent) and the caller's alias entries. Refuses a sample_limit of 0 ("sample_limit must be
// greater than 0"), then a given resolver_sample_limit of 0 ("resolver_sample_limit must be
// greater than 0").
ArgumentResult<CatalogBuildConfig> catalog_build_config(
    std::uint64_t sample_limit, std::optional<std::uint64_t> resolver_sample_limit,
    std::vector<CatalogAliasSpec> alias_entries);

// The table source's exact-distinct limit: none for 0.
std::optional<std::uint64_t> exact_distinct_limit_of(std::uint64_t limit);

// `path` is the file's raw file-system bytes; it is opened as such (docs/design.md, item 4), and
// its text form (display_path) becomes database_path. An existing path that is not a regular file
// is refused first (check_not_special_file, an io error). The pool is open before the build and
// closed when the call returns.
ArgumentResult<WrappedCatalog> catalog_from_sqlite(const std::string& path,
                                                   CatalogBuildConfig config);

struct CsvCatalogOptions {
  std::string path;  // raw file-system bytes
  std::optional<std::string> table_name;
  std::string delimiter = ",";
  bool has_headers = true;
  bool normalize_headers = false;
  bool normalize_table_name = false;
  std::uint64_t exact_distinct_limit = 1'000'000;
};

// The delimiter and the file, opened once for every read that follows (open_csv_file; a file
// that cannot be opened is a csv error that names the path, naming_path), the table name
// (csv_table_name), the header names (read_csv_headers) and the column types over at most the
// first 1000 data records (infer_csv_columns), then the build over a CsvTableSource;
// database_path is the path's text form.
ArgumentResult<WrappedCatalog> catalog_from_csv(const CsvCatalogOptions& options,
                                                CatalogBuildConfig config);

// The table name of records: `table_name` trimmed; "records" when that is empty; with
// `normalize_names` the trimmed name through snake_case_name, again "records" when empty.
std::string records_table_name(std::string_view table_name, bool normalize_names);

// Numbers the columns of records by the first appearance of their names. A key, trimmed of
// White_Space and, with `normalize_names`, put through snake_case_name, names its column; one
// record names a column once.
class RecordColumnNames {
 public:
  explicit RecordColumnNames(bool normalize_names) : normalize_names_(normalize_names) {}

  // The column `key` names in record `record` (records counted from 0, in increasing order), a
  // new column taking the next number. Refused: "record {i} has an empty column name", "record
  // {i} column '{trimmed key}' normalizes to an empty name", "record {i} has duplicate column
  // '{name}' after normalization".
  ArgumentResult<std::size_t> column(std::size_t record, std::string_view key);

  // The names, column i's at i.
  std::vector<std::string> finish() && { return std::move(names_); }

 private:
  static constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);

  bool normalize_names_;
  std::vector<std::string> names_;
  HashMap<std::string, std::size_t> columns_;
  std::vector<std::size_t> last_record_;  // per column: the last record that named it
};

// `column_names[i]` names column i of `rows`. At least one row and one column ("records must
// contain at least one dict record", "records must contain at least one column"); the column
// types come from every row (sniff_record_columns). No database_path.
ArgumentResult<WrappedCatalog> catalog_from_records(std::string table_name,
                                                    std::vector<std::string> column_names,
                                                    RecordRows rows,
                                                    std::uint64_t exact_distinct_limit,
                                                    CatalogBuildConfig config);

}  // namespace vk::db
