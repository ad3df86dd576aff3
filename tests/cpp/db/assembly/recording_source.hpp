// A TableSource that forwards to another and records every call as one line ("top_values
// places city 1001"), with hooks that make a chosen call fail with a DbError, answer top_values
// or top_values_and_next with nothing, or list the tables in another order. One call at a time,
// unless `side_by_side` lets as many run at once as the inner source allows (the hooks are then
// called from several threads, one at a time, and `calls` holds the calls in the order they
// began).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/source/table_source.hpp"

namespace vk::db::testing {

class RecordingSource final : public TableSource {
 public:
  explicit RecordingSource(const TableSource& inner) : inner_(inner) {}

  // Every call so far, in order.
  mutable std::vector<std::string> calls;
  // Asked before each call with its line and its number (from 0); an error fails the call.
  std::function<std::optional<DbError>(const std::string& call, std::size_t number)> fail;
  // Asked before each top_values and top_values_and_next call; true answers it with no values.
  std::function<bool(const std::string& call)> no_values;
  bool reverse_tables = false;
  bool side_by_side = false;

  // The calls whose line starts with `prefix`.
  std::vector<std::string> calls_starting(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      if (c.starts_with(prefix)) out.push_back(c);
    }
    return out;
  }

  Result<std::vector<std::string>> list_tables() const override {
    VK_TRY(record("list_tables"));
    VK_ASSIGN_OR_RETURN(std::vector<std::string> names, inner_.list_tables());
    if (reverse_tables) std::reverse(names.begin(), names.end());
    return names;
  }
  Result<SourceTable> columns(std::string_view t) const override {
    VK_TRY(record(line("columns", t)));
    return inner_.columns(t);
  }
  Result<bool> has_column(std::string_view t, std::string_view c) const override {
    VK_TRY(record(line("has_column", t, c)));
    return inner_.has_column(t, c);
  }
  Result<std::vector<std::string>> primary_key_columns(std::string_view t) const override {
    VK_TRY(record(line("primary_key_columns", t)));
    return inner_.primary_key_columns(t);
  }
  Result<std::vector<SourceForeignKey>> foreign_keys(std::string_view t) const override {
    VK_TRY(record(line("foreign_keys", t)));
    return inner_.foreign_keys(t);
  }
  Result<std::vector<std::string>> sample_values(std::string_view t, std::string_view c,
                                                 std::uint64_t limit) const override {
    VK_TRY(record(line("sample_values", t, c, std::to_string(limit))));
    return inner_.sample_values(t, c, limit);
  }
  Result<std::vector<ValueCount>> top_values(std::string_view t, std::string_view c,
                                             std::uint64_t limit) const override {
    return values("top_values", t, c, limit, [&] { return inner_.top_values(t, c, limit); });
  }
  Result<std::vector<ValueCount>> top_values_and_next(std::string_view t, std::string_view c,
                                                      std::uint64_t limit) const override {
    return values("top_values_and_next", t, c, limit,
                  [&] { return inner_.top_values_and_next(t, c, limit); });
  }
  Result<std::optional<std::uint64_t>> distinct_count(std::string_view t,
                                                      std::string_view c) const override {
    VK_TRY(record(line("distinct_count", t, c)));
    return inner_.distinct_count(t, c);
  }
  Result<std::optional<FieldCounts>> field_counts(std::string_view t,
                                                  std::string_view c) const override {
    VK_TRY(record(line("field_counts", t, c)));
    return inner_.field_counts(t, c);
  }
  Result<std::vector<ValueAliasCount>> value_alias_pairs(std::string_view t, std::string_view v,
                                                         std::string_view a,
                                                         std::uint64_t limit) const override {
    VK_TRY(record(line("value_alias_pairs", t, v, a, std::to_string(limit))));
    return inner_.value_alias_pairs(t, v, a, limit);
  }
  std::size_t concurrent_reads() const override {
    return side_by_side ? inner_.concurrent_reads() : 1;
  }

 private:
  template <class... Parts>
  static std::string line(std::string_view op, const Parts&... parts) {
    std::string out(op);
    ((out += ' ', out += parts), ...);
    return out;
  }

  // A call that answers values: recorded, then answered with none where no_values says so, else
  // by `ask`.
  template <class Ask>
  Result<std::vector<ValueCount>> values(std::string_view op, std::string_view t,
                                         std::string_view c, std::uint64_t limit,
                                         const Ask& ask) const {
    const std::string call = line(op, t, c, std::to_string(limit));
    VK_TRY(record(call));
    if (no_values) {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (no_values(call)) return std::vector<ValueCount>{};
    }
    return ask();
  }

  Result<Ok> record(std::string call) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t number = calls.size();
    calls.push_back(std::move(call));
    if (fail) {
      if (std::optional<DbError> error = fail(calls.back(), number)) return *error;
    }
    return Ok{};
  }

  const TableSource& inner_;
  mutable std::mutex mutex_;  // guards `calls` and the hooks' calls
};

}  // namespace vk::db::testing
