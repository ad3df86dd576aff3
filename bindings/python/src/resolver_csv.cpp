// bindings/python/src/resolver_csv.cpp
//
// EntityResolver.from_csv: one canonical value per row from a value column, with optional
// aliases from a second column and a prior score or a frequency from a third. The file is read
// as a stream of records (db/csv/csv_reader.hpp); only the collected lists are kept.
#include <string>
#include <utility>

#include "bindings/python/src/args.hpp"
#include "bindings/python/src/entity_resolver.hpp"
#include "bindings/python/src/errors.hpp"
#include "db/csv/csv_reader.hpp"

namespace vk::py {

// Read by Signature, whose parameter names appear in error messages through sig.name. Its 16
// parameters fix the size of the slot array in from_csv and the index each conversion uses, and
// everything after the * is keyword-only. The text ends with the --\n\n marker CPython uses to
// split a text signature from the docstring.
const char kFromCsvDoc[] =
    "from_csv(path, value_column, aliases_column=None, alias_separator=\"|\", delimiter=\",\", "
    "prior_column=None, frequency_column=None, *, has_headers=True, max_edit_distance=None, "
    "min_trigram_similarity=None, max_candidates=None, min_raw_score=None, "
    "abstention_enabled=True, require_meaningful_token_evidence=True, "
    "reject_numeric_mismatch=True, min_fuzzy_token_similarity=None)\n--\n\n";

namespace {

// Where one CSV read happens, for the messages of a failed read.
struct CsvSource {
  std::string path;     // raw file-system bytes
  std::string display;  // the path as text
};

// Raises a ValueError such as "failed to open CSV 'data.csv': <reader text>", naming the displayed
// path rather than the raw bytes.
std::nullptr_t csv_io_error(std::string_view verb, const CsvSource& src, std::string_view text) {
  return raise_value_error("failed to " + std::string(verb) + " CSV '" + src.display +
                           "': " + std::string(text));
}

// The first header field equal to `name`, or whose trimmed text equals it.
bool find_csv_column(const std::vector<std::string>& headers, const std::string& name,
                     std::string_view argument, const CsvSource& src, std::size_t& out) {
  // Header order decides ties: the first column that matches exactly or after trimming wins, so a
  // header " name " is found by "name".
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (headers[i] == name || trim_white_space(headers[i]) == name) {
      out = i;
      return true;
    }
  }
  // On failure every header is listed, comma-separated, so the message shows which columns the
  // file offers.
  std::string available;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (i > 0) available += ", ";
    available += headers[i];
  }
  raise_value_error(std::string(argument) + " '" + name + "' was not found in CSV '" + src.display +
                    "'; available columns: " + available);
  return false;
}

// Column indexes resolved once from the headers; an unset optional means that column was not
// requested.
struct Columns {
  std::size_t value = 0;
  std::optional<std::size_t> aliases, prior, frequency;
};

std::string_view field(const std::vector<std::string>& row, std::size_t i) {
  // A row shorter than the index reads as an empty field instead of failing.
  return i < row.size() ? std::string_view(row[i]) : std::string_view();
}

bool resolver_entry_from_csv_row(const std::vector<std::string>& row, const Columns& cols,
                                 std::string_view separator, CollectedEntries& out) {
  std::string_view value = trim_white_space(field(row, cols.value));
  // A row whose value is blank after trimming is skipped whole, with its aliases and weights, and
  // does not count as an error.
  if (value.empty()) return true;
  std::vector<std::string> aliases;
  if (cols.aliases) aliases = split_aliases(field(row, *cols.aliases), separator);
  if (cols.prior) {
    auto score = parse_numeric_weight(field(row, *cols.prior));
    if (!score.has_value()) {
      raise_value_error(score.error());
      return false;
    }
    // parse_numeric_weight yields an error, no weight, or a number. Only a number is recorded, and
    // a score must also pass the [0, 1] check of add_score_prior.
    if (score.value() && !out.add_score_prior(std::string(value), *score.value())) return false;
  }
  if (cols.frequency) {
    auto frequency = parse_numeric_weight(field(row, *cols.frequency));
    if (!frequency.has_value()) {
      raise_value_error(frequency.error());
      return false;
    }
    if (frequency.value()) out.frequencies.emplace_back(std::string(value), *frequency.value());
  }
  // The entry is added only after its weights are accepted, so a failing row adds no entry.
  out.entries.push_back(PipelineEntry{std::string(value), clean_alias_list(std::move(aliases))});
  return true;
}

PyObject* from_csv(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static const Signature sig(kFromCsvDoc);
  PyObject* a[16];
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  CsvSource src;
  std::string_view value_column_arg;
  std::optional<std::string_view> aliases_column_arg, prior_column_arg, frequency_column_arg;
  std::string_view separator = "|";
  std::string_view delimiter_arg = ",";
  bool has_headers = true;
  ResolverSettings settings;
  // Conversions run in parameter order and stop at the first failure, which is left raised; slots
  // 8 to 15 go to convert_settings.
  if (!arg_path(a[0], sig.name(0), /*allow_bytes=*/false, src.path) ||
      !arg_str(a[1], sig.name(1), value_column_arg) ||
      !arg_optional_str(a[2], sig.name(2), aliases_column_arg) ||
      !arg_str(a[3], sig.name(3), separator) || !arg_str(a[4], sig.name(4), delimiter_arg) ||
      !arg_optional_str(a[5], sig.name(5), prior_column_arg) ||
      !arg_optional_str(a[6], sig.name(6), frequency_column_arg) ||
      !arg_bool(a[7], sig.name(7), has_headers) || !convert_settings(sig, a, 8, settings)) {
    return nullptr;
  }
  src.display = display_path(src.path);

  // Column names are trimmed before lookup. An empty value column is an error, while an empty
  // optional column counts as not given.
  std::string value_column(trim_white_space(value_column_arg));
  if (value_column.empty()) return raise_value_error("value_column must not be empty");
  std::optional<std::string> aliases_column = trimmed_name(aliases_column_arg);
  std::optional<std::string> prior_column = trimmed_name(prior_column_arg);
  std::optional<std::string> frequency_column = trimmed_name(frequency_column_arg);
  // Giving both weight columns is rejected before the file is opened.
  if (!check_one_weight_source(prior_column, frequency_column)) return nullptr;
  char delimiter = ',';
  if (!resolve_csv_delimiter(src.path, delimiter_arg, delimiter)) return nullptr;

  db::CsvResult<db::CsvReader> opened = db::CsvReader::open(src.path, delimiter);
  if (!opened.has_value()) return csv_io_error("open", src, opened.error().text);
  db::CsvReader reader = std::move(opened).value();

  std::vector<std::string> headers;
  std::vector<std::string> first_row;
  bool have_first_row = false;
  if (has_headers) {
    db::CsvResult<bool> got = reader.next_record(headers);
    if (!got.has_value()) return csv_io_error("read headers from", src, got.error().text);
  } else {
    db::CsvResult<bool> got = reader.next_record(first_row);
    if (!got.has_value()) return csv_io_error("read first row from", src, got.error().text);
    if (!got.value()) {
      return raise_value_error("headerless CSV '" + src.display +
                               "' requires at least one data row to infer columns");
    }
    if (first_row.empty()) {
      return raise_value_error("headerless CSV '" + src.display +
                               "' requires at least one data column");
    }
    // Headerless files get synthetic names from the first row's width: three fields give column_1,
    // column_2 and column_3. That row is kept so it can also be read as data.
    for (std::size_t i = 1; i <= first_row.size(); ++i) {
      headers.push_back("column_" + std::to_string(i));
    }
    have_first_row = true;
  }

  Columns cols;
  // One scratch index is reused for each optional column lookup.
  std::size_t index = 0;
  if (!find_csv_column(headers, value_column, "value_column", src, cols.value)) return nullptr;
  if (aliases_column) {
    if (!find_csv_column(headers, *aliases_column, "aliases_column", src, index)) return nullptr;
    cols.aliases = index;
  }
  if (prior_column) {
    if (!find_csv_column(headers, *prior_column, "prior_column", src, index)) return nullptr;
    cols.prior = index;
  }
  if (frequency_column) {
    if (!find_csv_column(headers, *frequency_column, "frequency_column", src, index))
      return nullptr;
    cols.frequency = index;
  }

  CollectedEntries collected;
  // The row consumed to infer headerless column names is processed first, so it is not lost.
  if (have_first_row && !resolver_entry_from_csv_row(first_row, cols, separator, collected)) {
    return nullptr;
  }
  std::vector<std::string> row;
  while (true) {
    db::CsvResult<bool> got = reader.next_record(row);
    if (!got.has_value()) return csv_io_error("read row from", src, got.error().text);
    // next_record returning false marks the end of the file.
    if (!got.value()) break;
    if (!resolver_entry_from_csv_row(row, cols, separator, collected)) return nullptr;
  }
  // A file with only blank values fails here instead of building an empty resolver.
  if (collected.entries.empty()) {
    return raise_value_error("CSV '" + src.display +
                             "' did not contain any non-empty values in column '" + value_column +
                             "'");
  }
  { db::CsvReader closing = std::move(reader); }  // the file is closed before the build

  return new_entity_resolver(std::move(collected), settings);
}

}  // namespace

// The class argument is unused; the call's positional array, count and keyword names pass straight
// to from_csv.
PyObject* py_from_csv(PyObject* /*cls*/, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames) {
  return from_csv(args, nargs, kwnames);
}

}  // namespace vk::py
