// db/csv/csv_columns.hpp
//
// The columns of a CSV file as its readers name and find them: the names a headerless file's
// columns get, the two ways a headerless file has no columns to name, and the lookup of a
// column by header name. Messages show the file's path as text (display_path, invalid UTF-8 as
// U+FFFD).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/argument_error.hpp"

namespace vk::db {

// "column_1" to "column_{count}", for a file read without a header record.
std::vector<std::string> headerless_column_names(std::size_t count);

// A headerless file without any record: "headerless CSV '{}' requires at least one data row to
// infer columns".
std::string headerless_without_rows_text(std::string_view display_path);
// A headerless file whose first record has no field: "headerless CSV '{}' requires at least one
// data column".
std::string headerless_without_columns_text(std::string_view display_path);

// The index of the first header field that equals `name` byte for byte or whose text trimmed
// of white space equals it (both tests on each field before the next). None: "{argument} '{name}'
// was not found in CSV '{path}'; available columns: {every header as stored, joined by ", "}".
ArgumentResult<std::size_t> find_csv_column(const std::vector<std::string>& headers,
                                            std::string_view name, std::string_view argument,
                                            std::string_view display_path);

}  // namespace vk::db
