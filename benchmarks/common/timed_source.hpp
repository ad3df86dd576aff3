// A TableSource that forwards every operation to another and adds up the time each takes: the
// time spent in the source (for SQLite: preparing, stepping and reading rows) plus turning its
// rows into records. It lets as many operations run at once as the source it wraps, and then
// sums their times over the threads that ran them. For the timing programs only.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/source/table_source.hpp"

namespace vk::db::bench {

class TimedSource final : public TableSource {
  using Clock = std::chrono::steady_clock;

 public:
  // Keeps only a reference to `inner`, so the wrapped source must outlive this wrapper and every
  // call made through it.
  explicit TimedSource(const TableSource& inner) : inner_(inner) {}

  // Adds up each call's own duration, so when calls overlap on several threads the total can
  // exceed the wall-clock time that passed. These totals are written under `mutex_` but read
  // without it, so read them once the calls have finished.
  mutable double source_ms = 0.0;
  mutable int calls = 0;
  // Milliseconds and calls by operation.
  mutable std::map<std::string, std::pair<double, int>> by_operation;
  // When set, prints one line per call while the lock is held, so concurrent calls print whole
  // lines one at a time.
  bool verbose = false;

  Result<std::vector<std::string>> list_tables() const override {
    return timed("list_tables", "", [&] { return inner_.list_tables(); });
  }
  Result<SourceTable> columns(std::string_view t) const override {
    return timed("columns", t, [&] { return inner_.columns(t); });
  }
  Result<bool> has_column(std::string_view t, std::string_view c) const override {
    // Labels the call by the column name alone; the table name does not appear in verbose lines.
    return timed("has_column", c, [&] { return inner_.has_column(t, c); });
  }
  Result<std::vector<std::string>> primary_key_columns(std::string_view t) const override {
    return timed("primary_key_columns", t, [&] { return inner_.primary_key_columns(t); });
  }
  Result<std::vector<SourceForeignKey>> foreign_keys(std::string_view t) const override {
    return timed("foreign_keys", t, [&] { return inner_.foreign_keys(t); });
  }
  Result<std::vector<std::string>> sample_values(std::string_view t, std::string_view c,
                                                 std::uint64_t limit) const override {
    return timed("sample_values", c, [&] { return inner_.sample_values(t, c, limit); });
  }
  Result<std::vector<ValueCount>> top_values(std::string_view t, std::string_view c,
                                             std::uint64_t limit) const override {
    return timed("top_values", c, [&] { return inner_.top_values(t, c, limit); });
  }
  Result<std::vector<ValueCount>> top_values_and_next(std::string_view t, std::string_view c,
                                                      std::uint64_t limit) const override {
    // Recorded under the "top_values" key, so `by_operation` merges these calls with plain
    // `top_values` calls.
    return timed("top_values", c, [&] { return inner_.top_values_and_next(t, c, limit); });
  }
  Result<std::optional<std::uint64_t>> distinct_count(std::string_view t,
                                                      std::string_view c) const override {
    return timed("distinct_count", c, [&] { return inner_.distinct_count(t, c); });
  }
  Result<std::optional<FieldCounts>> field_counts(std::string_view t,
                                                  std::string_view c) const override {
    return timed("field_counts", c, [&] { return inner_.field_counts(t, c); });
  }
  Result<std::vector<ValueAliasCount>> value_alias_pairs(std::string_view t, std::string_view v,
                                                         std::string_view a,
                                                         std::uint64_t limit) const override {
    return timed("value_alias_pairs", v, [&] { return inner_.value_alias_pairs(t, v, a, limit); });
  }
  // Reports the wrapped source's concurrency, so callers run as many timed calls at once as they
  // would on the inner source.
  std::size_t concurrent_reads() const override { return inner_.concurrent_reads(); }

 private:
  template <class F>
  std::invoke_result_t<F&> timed(const char* op, std::string_view what, F&& f) const {
    const Clock::time_point start = Clock::now();
    auto result = f();
    // The call is timed before the lock is taken, so concurrent calls never wait on each other
    // while being measured; only the accounting is serialised.
    const double spent = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const std::lock_guard<std::mutex> lock(mutex_);
    source_ms += spent;
    ++calls;
    auto& [op_ms, op_calls] = by_operation[op];
    op_ms += spent;
    ++op_calls;
    if (verbose) {
      // Start offset from when this wrapper was built, so verbose lines show overlap between
      // calls: a call begun 120.5 ms after construction prints "from 120.5 ms".
      const double began = std::chrono::duration<double, std::milli>(start - created_).count();
      // The precision argument bounds the `%s` output, because a `string_view` need not end in a
      // null character.
      std::printf("    %-18s %-16.*s %9.1f ms, from %8.1f ms\n", op, static_cast<int>(what.size()),
                  what.data(), spent, began);
    }
    return result;
  }

  const TableSource& inner_;
  const Clock::time_point created_ = Clock::now();
  mutable std::mutex mutex_;  // guards the totals
};

}  // namespace vk::db::bench
