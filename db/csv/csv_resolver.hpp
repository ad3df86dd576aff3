// db/csv/csv_resolver.hpp
//
// A Resolver built from one column of a CSV file (EntityResolver.from_csv): each row gives one
// canonical value, optionally with aliases from a second column and a prior score or a
// frequency from a third.
//
// In this order, the first failure ending the call with its ArgumentError:
//   1. the value column name is trimmed ("value_column must not be empty"); the other names are
//      trimmed and count as absent when blank; a prior and a frequency column together are
//      refused (check_one_weight_source);
//   2. the delimiter text is checked, the file opened once and, for "auto", the delimiter
//      detected (open_csv_file); an open failure is "failed to open CSV '{}': {}";
//   3. the header record is read ("failed to read headers from CSV '{}': {}"); without headers
//      the first record is read ("failed to read first row from CSV '{}': {}"; none or one
//      without fields: the headerless texts of csv_columns.hpp), named column_1 to column_N and
//      kept as the first data row;
//   4. the columns are found in the order value, aliases, prior, frequency (find_csv_column);
//   5. every data row is read ("failed to read row from CSV '{}': {}") and collected: a row
//      whose trimmed value is empty is skipped without looking at its other fields; aliases are
//      split_aliases of the alias cell; prior and frequency cells are parse_numeric_weight,
//      a prior score must lie in [0, 1]; the entry's aliases are clean_alias_list of them;
//   6. no entry: "CSV '{}' did not contain any non-empty values in column '{}'";
//   7. the file is closed and the resolver built (Resolver::build, whose setting checks thus
//      come after the whole file was read), storing the score priors, or else the priors made
//      from the frequencies.
// The last part of the read messages is the CSV reader's text; paths are shown as text.
// The file is read as a stream of records; only the collected lists are kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/base/argument_error.hpp"
#include "core/pipeline/resolver.hpp"

namespace vk::db {

struct CsvResolverOptions {
  std::string path = {};  // raw file-system bytes
  std::string_view value_column;
  std::optional<std::string_view> aliases_column = std::nullopt;
  std::string_view alias_separator = "|";
  std::string_view delimiter = ",";
  std::optional<std::string_view> prior_column = std::nullopt;
  std::optional<std::string_view> frequency_column = std::nullopt;
  bool has_headers = true;
};

ArgumentResult<Resolver> resolver_from_csv(const CsvResolverOptions& options,
                                           const ResolverSettings& settings);

}  // namespace vk::db
