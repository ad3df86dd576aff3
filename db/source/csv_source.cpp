#include "db/source/csv_source.hpp"

#include <utility>

#include "db/csv/csv_reader.hpp"
#include "db/source/column_types.hpp"
#include "db/source/value_tally.hpp"

namespace vk::db {
namespace {

// Reads every data record of the file in order and hands the reader, positioned on it, to
// `visit`, which returns false to stop early. Fails with the reader's text as a csv error.
template <class Visit>
Result<Ok> for_each_data_record(const std::string& path, char delimiter, bool has_headers,
                                Visit&& visit) {
  CsvResult<CsvReader> reader = CsvReader::open(path, delimiter);
  if (!reader) return DbError::csv(std::move(reader).error().text);
  if (has_headers) {
    const CsvResult<bool> got = reader->read_record();
    if (!got) return DbError::csv(got.error().text);
    if (!*got) return Ok{};
  }
  for (;;) {
    const CsvResult<bool> got = reader->read_record();
    if (!got) return DbError::csv(got.error().text);
    if (!*got || !visit(*reader)) return Ok{};
  }
}

// The trimmed cell at `index` of the record read last, or none for a record without that
// field.
std::optional<std::string_view> cell_at(const CsvReader& record, std::size_t index) {
  if (index >= record.field_count()) return std::nullopt;
  return trim_cell(record.field(index));
}

}  // namespace

CsvTableSource::CsvTableSource(std::string path, std::string table_name,
                               std::vector<std::string> headers, SourceTable source_table,
                               char delimiter, bool has_headers,
                               std::optional<std::uint64_t> exact_distinct_limit)
    : exact_distinct_limit_(exact_distinct_limit),
      path_(std::move(path)),
      table_name_(std::move(table_name)),
      headers_(std::move(headers)),
      source_table_(std::move(source_table)),
      has_headers_(has_headers),
      delimiter_(delimiter) {}

Result<Ok> CsvTableSource::check_table(std::string_view table) const {
  if (table != table_name_) {
    return DbError::schema("table '" + std::string(table) + "' not found in CSV catalog");
  }
  return Ok{};
}

Result<std::size_t> CsvTableSource::find_column(std::string_view table,
                                                std::string_view column) const {
  VK_TRY(check_table(table));
  for (std::size_t i = 0; i < headers_.size(); ++i)
    if (headers_[i] == column) return i;
  return DbError::schema("column '" + std::string(column) + "' not found in CSV table '" +
                         table_name_ + "'");
}

Result<std::vector<std::string>> CsvTableSource::list_tables() const {
  return std::vector<std::string>{table_name_};
}

Result<SourceTable> CsvTableSource::columns(std::string_view table) const {
  VK_TRY(check_table(table));
  return source_table_;
}

Result<bool> CsvTableSource::has_column(std::string_view table, std::string_view column) const {
  VK_TRY(check_table(table));
  for (const std::string& h : headers_)
    if (h == column) return true;
  return false;
}

Result<std::vector<std::string>> CsvTableSource::primary_key_columns(std::string_view table) const {
  VK_TRY(check_table(table));
  return std::vector<std::string>{};
}

Result<std::vector<SourceForeignKey>> CsvTableSource::foreign_keys(std::string_view table) const {
  VK_TRY(check_table(table));
  return std::vector<SourceForeignKey>{};
}

Result<std::vector<std::string>> CsvTableSource::sample_values(std::string_view table,
                                                               std::string_view column,
                                                               std::uint64_t limit) const {
  VK_ASSIGN_OR_RETURN(std::vector<ValueCount> top, top_values(table, column, limit));
  return value_texts(std::move(top));
}

Result<std::vector<ValueCount>> CsvTableSource::top_values(std::string_view table,
                                                           std::string_view column,
                                                           std::uint64_t limit) const {
  if (limit == 0) return std::vector<ValueCount>{};
  VK_ASSIGN_OR_RETURN(const std::size_t index, find_column(table, column));
  FirstValueCounts counts(limit);
  VK_TRY(for_each_data_record(path_, delimiter_, has_headers_, [&](const auto& record) {
    const auto cell = cell_at(record, index);
    if (cell && !cell->empty()) counts.add(*cell);
    return true;
  }));
  return counts.sorted();
}

Result<std::optional<std::uint64_t>> CsvTableSource::distinct_count(std::string_view table,
                                                                    std::string_view column) const {
  VK_ASSIGN_OR_RETURN(const std::size_t index, find_column(table, column));
  DistinctValues values(exact_distinct_limit_);
  bool known = true;
  VK_TRY(for_each_data_record(path_, delimiter_, has_headers_, [&](const auto& record) {
    const auto cell = cell_at(record, index);
    if (cell && !cell->empty()) known = values.add(*cell);
    return known;
  }));
  if (!known) return std::optional<std::uint64_t>();
  return std::optional<std::uint64_t>(values.size());
}

Result<std::optional<FieldCounts>> CsvTableSource::field_counts(std::string_view table,
                                                                std::string_view column) const {
  VK_ASSIGN_OR_RETURN(const std::size_t index, find_column(table, column));
  FieldCounts counts;
  VK_TRY(for_each_data_record(path_, delimiter_, has_headers_, [&](const auto& record) {
    ++counts.row_count;
    const auto cell = cell_at(record, index);
    if (!cell) {
      ++counts.null_count;
    } else if (cell->empty()) {
      ++counts.empty_count;
    } else {
      ++counts.non_empty_count;
    }
    return true;
  }));
  return std::optional<FieldCounts>(counts);
}

Result<std::vector<ValueAliasCount>> CsvTableSource::value_alias_pairs(
    std::string_view table, std::string_view value_column, std::string_view alias_column,
    std::uint64_t limit) const {
  if (limit == 0) return std::vector<ValueAliasCount>{};
  VK_ASSIGN_OR_RETURN(const std::size_t value_index, find_column(table, value_column));
  VK_ASSIGN_OR_RETURN(const std::size_t alias_index, find_column(table, alias_column));
  FirstPairCounts pairs(limit);
  VK_TRY(for_each_data_record(path_, delimiter_, has_headers_, [&](const auto& record) {
    const auto value = cell_at(record, value_index);
    const auto alias = cell_at(record, alias_index);
    if (value && alias && !value->empty() && !alias->empty() && *value != *alias)
      pairs.add(*value, *alias);
    return true;
  }));
  return pairs.sorted();
}

}  // namespace vk::db
