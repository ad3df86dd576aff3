// A TableSource over columns given as fixtures: each column's counts, the list top_values
// returns (already in the order a source would give it, cut to the limit asked) and its
// distinct count, with errors to inject. It records what profiling asked.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/source/table_source.hpp"

namespace vk::db::testing {

// Each optional left empty makes the matching call report no value. A set error field makes that
// call return the error instead, whatever data is set. top is handed back in the given order, only
// cut to the limit.
struct FakeColumn {
  std::optional<FieldCounts> counts;
  std::vector<ValueCount> top;
  std::optional<std::uint64_t> distinct;
  std::optional<DbError> counts_error;
  std::optional<DbError> top_error;
  std::optional<DbError> distinct_error;
};

// Builds a column that injects no errors.
inline FakeColumn fake_column(std::optional<FieldCounts> counts, std::vector<ValueCount> top,
                              std::optional<std::uint64_t> distinct = std::nullopt) {
  FakeColumn c;
  c.counts = counts;
  c.top = std::move(top);
  c.distinct = distinct;
  return c;
}

// Serves the one table "t" and ignores every table-name argument. The schema calls return fixed
// empty results, so tests pass their own SourceColumn and foreign keys to profiling.
class FakeSource final : public TableSource {
 public:
  std::map<std::string, FakeColumn> columns_by_name;  // of the one table "t"

  // Mutable because the const overrides record into them. Tests compare the whole vector, so both
  // the number of top_values calls and each limit are checked.
  mutable std::vector<std::uint64_t> top_limits;  // the limits top_values was asked for
  // Counts every distinct_count call, including ones that return an injected error.
  mutable int distinct_calls = 0;

  Result<std::vector<std::string>> list_tables() const override {
    return std::vector<std::string>{"t"};
  }
  Result<SourceTable> columns(std::string_view) const override { return SourceTable{"t", {}}; }
  Result<bool> has_column(std::string_view, std::string_view c) const override {
    return columns_by_name.count(std::string(c)) != 0;
  }
  Result<std::vector<std::string>> primary_key_columns(std::string_view) const override {
    return std::vector<std::string>{};
  }
  Result<std::vector<SourceForeignKey>> foreign_keys(std::string_view) const override {
    return std::vector<SourceForeignKey>{};
  }
  // Goes through top_values, so it records a limit and shares the injected top error; it then
  // drops the counts.
  Result<std::vector<std::string>> sample_values(std::string_view t, std::string_view c,
                                                 std::uint64_t limit) const override {
    VK_ASSIGN_OR_RETURN(std::vector<ValueCount> top, top_values(t, c, limit));
    std::vector<std::string> out;
    for (ValueCount& v : top) out.push_back(std::move(v.value));
    return out;
  }
  Result<std::vector<ValueCount>> top_values(std::string_view, std::string_view c,
                                             std::uint64_t limit) const override {
    // Recorded before the lookup and the error check, so failing calls are logged too.
    top_limits.push_back(limit);
    const FakeColumn& col = column(c);
    if (col.top_error) return *col.top_error;
    std::vector<ValueCount> out = col.top;
    // A limit of 0 yields an empty list; a limit at or above the list size keeps it whole.
    if (out.size() > limit) out.resize(limit);
    return out;
  }
  Result<std::optional<std::uint64_t>> distinct_count(std::string_view,
                                                      std::string_view c) const override {
    ++distinct_calls;
    const FakeColumn& col = column(c);
    if (col.distinct_error) return *col.distinct_error;
    return col.distinct;
  }
  Result<std::optional<FieldCounts>> field_counts(std::string_view,
                                                  std::string_view c) const override {
    const FakeColumn& col = column(c);
    if (col.counts_error) return *col.counts_error;
    return col.counts;
  }
  Result<std::vector<ValueAliasCount>> value_alias_pairs(std::string_view, std::string_view,
                                                         std::string_view,
                                                         std::uint64_t) const override {
    return std::vector<ValueAliasCount>{};
  }

 private:
  // at() throws std::out_of_range for a name not in columns_by_name rather than inserting an empty
  // column, so profiling an unconfigured column fails loudly.
  const FakeColumn& column(std::string_view c) const { return columns_by_name.at(std::string(c)); }
};

}  // namespace vk::db::testing
