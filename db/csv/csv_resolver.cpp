/*
 * Builds a Resolver from a CSV file. resolver_from_csv checks and trims the column names, opens
 * the file and picks the delimiter, then drives one CsvReader: read_columns turns the header
 * record, or a headerless first record, into column indices held in a Columns value, and
 * collect_row folds each data record into one CollectedEntries. The file and reader live in an
 * inner block that ends before the priors are taken and Resolver::build runs.
 */
#include "db/csv/csv_resolver.hpp"

#include <utility>
#include <vector>

#include "core/normalize/trim.hpp"
#include "core/pipeline/resolver_input.hpp"
#include "db/base/file_io.hpp"
#include "db/csv/csv_columns.hpp"
#include "db/csv/csv_delimiter.hpp"
#include "db/csv/csv_reader.hpp"

namespace vk::db {
namespace {

// Wraps a reader failure as one ArgumentError text, e.g. verb "read row from" gives "failed to
// read row from CSV 'x.csv': " followed by the reader's text.
ArgumentError csv_io_error(std::string_view verb, std::string_view display, const CsvError& error) {
  std::string message = "failed to ";
  message.append(verb).append(" CSV '").append(display).append("': ").append(error.text);
  return ArgumentError{std::move(message)};
}

// Indices into a row. `value` is always set; each optional one stays unset when its option named
// no column.
struct Columns {
  std::size_t value = 0;
  std::optional<std::size_t> aliases, prior, frequency;
};

// An index past the row's end reads as an empty cell instead of failing.
std::string_view field(const std::vector<std::string>& row, std::size_t i) {
  return i < row.size() ? std::string_view(row[i]) : std::string_view();
}

// The trimmed value is checked first, so a blank row never has its weight cells parsed. A weight
// cell that parses to no value adds nothing, and any weight error ends the whole call before the
// entry is pushed.
ArgumentResult<void> collect_row(const std::vector<std::string>& row, const Columns& cols,
                                 std::string_view separator, CollectedEntries& out) {
  std::string_view value = trim_white_space(field(row, cols.value));
  if (value.empty()) return {};
  std::vector<std::string> aliases;
  if (cols.aliases) aliases = split_aliases(field(row, *cols.aliases), separator);
  if (cols.prior) {
    // A failure from add_score_prior (such as a score outside [0, 1]) is returned as this row's
    // error.
    VK_ASSIGN_OR_RETURN(std::optional<double> score, parse_numeric_weight(field(row, *cols.prior)));
    if (score) VK_TRY(out.add_score_prior(std::string(value), *score));
  }
  if (cols.frequency) {
    VK_ASSIGN_OR_RETURN(std::optional<double> frequency,
                        parse_numeric_weight(field(row, *cols.frequency)));
    if (frequency) out.frequencies.emplace_back(std::string(value), *frequency);
  }
  out.entries.push_back(PipelineEntry{std::string(value), clean_alias_list(std::move(aliases))});
  return {};
}

// Reads the file's header record (or names the columns of a headerless file) and finds the
// columns; a headerless file's first record is kept in `first_row`.
ArgumentResult<Columns> read_columns(CsvReader& reader, const CsvResolverOptions& options,
                                     const std::string& value_column,
                                     const std::optional<std::string>& aliases_column,
                                     const std::optional<std::string>& prior_column,
                                     const std::optional<std::string>& frequency_column,
                                     std::string_view display,
                                     std::optional<std::vector<std::string>>& first_row) {
  std::vector<std::string> headers;
  // next_record clears `headers` at the end of the file, so an empty file leaves no header names
  // and find_csv_column then reports the value column as missing.
  if (options.has_headers) {
    CsvResult<bool> got = reader.next_record(headers);
    if (!got.has_value()) return csv_io_error("read headers from", display, got.error());
  } else {
    std::vector<std::string> row;
    CsvResult<bool> got = reader.next_record(row);
    if (!got.has_value()) return csv_io_error("read first row from", display, got.error());
    // Without headers the first record is both the source of the column count and the first data
    // row; it is moved into `first_row` so the caller collects it before the loop.
    if (!got.value()) return ArgumentError{headerless_without_rows_text(display)};
    if (row.empty()) return ArgumentError{headerless_without_columns_text(display)};
    headers = headerless_column_names(row.size());
    first_row = std::move(row);
  }
  Columns cols;
  VK_ASSIGN_OR_RETURN(cols.value, find_csv_column(headers, value_column, "value_column", display));
  // Leaves `out` unset when no name was given; a name that matches no header returns
  // find_csv_column's error.
  auto find_optional = [&](const std::optional<std::string>& name, std::string_view argument,
                           std::optional<std::size_t>& out) -> ArgumentResult<void> {
    if (!name) return {};
    VK_ASSIGN_OR_RETURN(out, find_csv_column(headers, *name, argument, display));
    return {};
  };
  VK_TRY(find_optional(aliases_column, "aliases_column", cols.aliases));
  VK_TRY(find_optional(prior_column, "prior_column", cols.prior));
  VK_TRY(find_optional(frequency_column, "frequency_column", cols.frequency));
  return cols;
}

}  // namespace

ArgumentResult<Resolver> resolver_from_csv(const CsvResolverOptions& options,
                                           const ResolverSettings& settings) {
  const std::string display = display_path(options.path);
  // All name checks happen before the file is opened, so a bad name fails without touching the
  // file system.
  const std::string value_column(trim_white_space(options.value_column));
  if (value_column.empty()) return ArgumentError{"value_column must not be empty"};
  const std::optional<std::string> aliases_column = trimmed_name(options.aliases_column);
  const std::optional<std::string> prior_column = trimmed_name(options.prior_column);
  const std::optional<std::string> frequency_column = trimmed_name(options.frequency_column);
  VK_TRY(check_one_weight_source(prior_column, frequency_column));
  VK_ASSIGN_OR_RETURN(CsvFile csv, open_csv_file(options.path, options.delimiter));
  // The open step can succeed while the file result holds an I/O error; its detail is wrapped in a
  // CsvError so the message matches the other read failures.
  if (!csv.file.has_value()) {
    return csv_io_error("open", display, CsvError{csv.file.error().detail()});
  }

  CollectedEntries collected;
  {
    // The file is declared before the reader, which keeps only a pointer to it, so the reader is
    // destroyed first.
    const ReadOnlyFile file = std::move(csv.file).value();
    CsvReader reader(file, csv.delimiter);
    std::optional<std::vector<std::string>> first_row;
    VK_ASSIGN_OR_RETURN(const Columns cols,
                        read_columns(reader, options, value_column, aliases_column, prior_column,
                                     frequency_column, display, first_row));
    // Collected ahead of the loop so entries stay in file order.
    if (first_row) VK_TRY(collect_row(*first_row, cols, options.alias_separator, collected));
    std::vector<std::string> row;
    while (true) {
      // `row` is reused; next_record replaces its contents on each call.
      CsvResult<bool> got = reader.next_record(row);
      if (!got.has_value()) return csv_io_error("read row from", display, got.error());
      if (!got.value()) break;
      VK_TRY(collect_row(row, cols, options.alias_separator, collected));
    }
  }  // the file is closed before the build
  if (collected.entries.empty()) {
    return ArgumentError{"CSV '" + display + "' did not contain any non-empty values in column '" +
                         value_column + "'"};
  }
  std::vector<Prior> priors = collected.take_stored_priors();
  return Resolver::build(collected.entries, std::move(priors), settings);
}

}  // namespace vk::db
