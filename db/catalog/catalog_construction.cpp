/*
 * Builds a catalog from a SQLite file, a CSV file or in-memory records. Each constructor checks
 * its input and opens a table source that lives only for the call. It then hands the source to
 * build_and_wrap, which runs build_catalog_state and then wrap_catalog. Every DbError on the way
 * becomes an ArgumentError carrying its message text. RecordColumnNames numbers record keys into
 * columns by keeping a name list, a name-to-number map and a last-record list in step.
 */
#include "db/catalog/catalog_construction.hpp"

#include <string>
#include <utility>

#include "core/normalize/identifier.hpp"
#include "core/normalize/trim.hpp"
#include "db/assembly/catalog_build.hpp"
#include "db/base/file_io.hpp"
#include "db/csv/csv_delimiter.hpp"
#include "db/source/csv_source.hpp"
#include "db/source/csv_table.hpp"
#include "db/source/sqlite_pool.hpp"
#include "db/source/sqlite_source.hpp"

namespace vk::db {
namespace {

constexpr std::uint64_t kDefaultResolverSampleLimit = 25000;
// Row cap passed to infer_csv_columns, so column types come from at most this many data records.
constexpr std::uint64_t kCsvInferenceRows = 1000;
constexpr std::string_view kRecordsTable = "records";

// Only message() is carried over, so the ArgumentError's text is the DbError's display text.
ArgumentError as_argument_error(const DbError& e) {
  return ArgumentError{e.message()};
}

// Builds over `source` and wraps. The caller's alias entries served the build only and are
// never stored, so the state holds none (as a loaded one would not).
ArgumentResult<WrappedCatalog> build_and_wrap(const TableSource& source, CatalogBuildConfig config,
                                              std::optional<std::string> database_path) {
  Result<CatalogState> state = build_catalog_state(source, std::move(config));
  if (!state) return as_argument_error(state.error());
  state->catalog.config.alias_entries.clear();
  Result<WrappedCatalog> wrapped = wrap_catalog(std::move(state).value(), std::move(database_path));
  if (!wrapped) return as_argument_error(wrapped.error());
  return std::move(wrapped).value();
}

}  // namespace

ArgumentResult<CatalogBuildConfig> catalog_build_config(
    std::uint64_t sample_limit, std::optional<std::uint64_t> resolver_sample_limit,
    std::vector<CatalogAliasSpec> alias_entries) {
  if (sample_limit == 0) return ArgumentError{"sample_limit must be greater than 0"};
  if (resolver_sample_limit && *resolver_sample_limit == 0)
    return ArgumentError{"resolver_sample_limit must be greater than 0"};
  CatalogBuildConfig config;
  config.sample_limit = sample_limit;
  // An absent limit becomes 25000; a given 500 stays 500 (a given 0 was refused above).
  config.resolver_sample_limit = resolver_sample_limit.value_or(kDefaultResolverSampleLimit);
  config.alias_entries = std::move(alias_entries);
  return config;
}

std::optional<std::uint64_t> exact_distinct_limit_of(std::uint64_t limit) {
  // Zero means no exact-distinct limit; any other value, such as the CSV default of 1000000,
  // passes unchanged.
  if (limit == 0) return std::nullopt;
  return limit;
}

ArgumentResult<WrappedCatalog> catalog_from_sqlite(const std::string& path,
                                                   CatalogBuildConfig config) {
  // SQLite would open a FIFO by name and wait for a writer.
  if (Result<void> checked = check_not_special_file(path); !checked) {
    return as_argument_error(checked.error());
  }
  // The special-file check above runs first, so the pool never opens a FIFO or device by name and
  // waits on it.
  Result<SqlitePool> pool = open_pool(path);
  if (!pool) return as_argument_error(pool.error());
  const SqliteTableSource source(std::move(pool).value());
  return build_and_wrap(source, std::move(config), display_path(path));
}

ArgumentResult<WrappedCatalog> catalog_from_csv(const CsvCatalogOptions& options,
                                                CatalogBuildConfig config) {
  // A failure of open_csv_file itself returns at once. A failed file open is held in csv.file and
  // reported below as a csv error naming the path.
  VK_ASSIGN_OR_RETURN(CsvFile csv, open_csv_file(options.path, options.delimiter));
  if (!csv.file)
    return as_argument_error(DbError(CsvError{naming_path(options.path, csv.file.error())}));
  // The one open file serves the header read, the type inference and then the source, which takes
  // ownership of it.
  ReadOnlyFile file = std::move(csv.file).value();
  std::string table_name =
      csv_table_name(options.table_name, options.path, options.normalize_table_name);
  Result<std::vector<std::string>> headers =
      read_csv_headers(file, csv.delimiter, options.has_headers, options.normalize_headers);
  if (!headers) return as_argument_error(headers.error());
  Result<std::vector<SourceColumn>> columns =
      infer_csv_columns(file, csv.delimiter, options.has_headers, *headers, kCsvInferenceRows);
  if (!columns) return as_argument_error(columns.error());
  // SourceTable copies table_name here, before the next statement moves table_name into the
  // source; swapping the two would leave the table with a moved-from name.
  SourceTable table{table_name, std::move(columns).value()};
  const CsvTableSource source(std::move(file), std::move(table_name), std::move(headers).value(),
                              std::move(table), csv.delimiter, options.has_headers,
                              exact_distinct_limit_of(options.exact_distinct_limit));
  return build_and_wrap(source, std::move(config), display_path(options.path));
}

std::string records_table_name(std::string_view table_name, bool normalize_names) {
  const std::string_view trimmed = trim_white_space(table_name);
  // A name of only white space, such as "  ", yields "records"; so does a name that
  // snake_case_name turns into an empty string.
  if (trimmed.empty()) return std::string(kRecordsTable);
  if (!normalize_names) return std::string(trimmed);
  std::string name = snake_case_name(trimmed);
  return name.empty() ? std::string(kRecordsTable) : name;
}

ArgumentResult<std::size_t> RecordColumnNames::column(std::size_t record, std::string_view key) {
  const auto refuse = [&](std::string what) {
    return ArgumentError{"record " + std::to_string(record) + " " + what};
  };
  const std::string_view trimmed = trim_white_space(key);
  if (trimmed.empty()) return refuse("has an empty column name");
  std::string normalized;
  std::string_view name = trimmed;
  if (normalize_names_) {
    normalized = snake_case_name(trimmed);
    if (normalized.empty()) {
      return refuse("column '" + std::string(trimmed) + "' normalizes to an empty name");
    }
    name = normalized;
  }
  // An unseen name takes number names_.size(). It is added to all three containers at once, with
  // kNoRecord, so their sizes stay equal and the index below is valid.
  std::size_t column = names_.size();
  if (auto it = columns_.find(absl::string_view(name.data(), name.size())); it != columns_.end()) {
    column = it->second;
  } else {
    columns_.emplace(std::string(name), column);
    names_.emplace_back(name);
    last_record_.push_back(kNoRecord);
  }
  // Relies on records arriving in increasing order. Example: record 2 with keys "A b" and "a_b"
  // under normalization maps both to "a_b"; the second finds last_record_ equal to 2 and is
  // refused.
  if (last_record_[column] == record) {
    return refuse("has duplicate column '" + std::string(name) + "' after normalization");
  }
  last_record_[column] = record;
  return column;
}

ArgumentResult<WrappedCatalog> catalog_from_records(std::string table_name,
                                                    std::vector<std::string> column_names,
                                                    RecordRows rows,
                                                    std::uint64_t exact_distinct_limit,
                                                    CatalogBuildConfig config) {
  // Rows are checked before columns, so input with neither reports the missing records first.
  if (rows.row_count() == 0) return ArgumentError{"records must contain at least one dict record"};
  if (column_names.empty()) return ArgumentError{"records must contain at least one column"};
  std::vector<RecordColumn> columns = sniff_record_columns(std::move(column_names), rows);
  const RecordsTableSource source(std::move(table_name), std::move(columns), std::move(rows),
                                  exact_distinct_limit_of(exact_distinct_limit));
  return build_and_wrap(source, std::move(config), std::nullopt);
}

}  // namespace vk::db
