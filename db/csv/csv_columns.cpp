/*
 * Names the columns of a CSV file and finds a column by header. A headerless file gets numbered
 * names, and its two empty cases get fixed message texts. A header lookup that fails lists every
 * header.
 */
#include "db/csv/csv_columns.hpp"

#include "core/normalize/trim.hpp"

namespace vk::db {

std::vector<std::string> headerless_column_names(std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  // Numbering starts at 1, so a count of 3 gives "column_1", "column_2" and "column_3".
  for (std::size_t i = 1; i <= count; ++i) names.push_back("column_" + std::to_string(i));
  return names;
}

std::string headerless_without_rows_text(std::string_view display_path) {
  std::string text = "headerless CSV '";
  text.append(display_path).append("' requires at least one data row to infer columns");
  return text;
}

std::string headerless_without_columns_text(std::string_view display_path) {
  std::string text = "headerless CSV '";
  text.append(display_path).append("' requires at least one data column");
  return text;
}

ArgumentResult<std::size_t> find_csv_column(const std::vector<std::string>& headers,
                                            std::string_view name, std::string_view argument,
                                            std::string_view display_path) {
  for (std::size_t i = 0; i < headers.size(); ++i) {
    // Each header is tested exactly first, then trimmed, before the next header is tried. So a
    // header " id " matches "id" unless an earlier header matches.
    if (headers[i] == name || trim_white_space(headers[i]) == name) return i;
  }
  std::string message(argument);
  message.append(" '").append(name).append("' was not found in CSV '").append(display_path);
  message.append("'; available columns: ");
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (i > 0) message.append(", ");
    // Headers are listed as stored, untrimmed, in file order.
    message.append(headers[i]);
  }
  return ArgumentError{std::move(message)};
}

}  // namespace vk::db
