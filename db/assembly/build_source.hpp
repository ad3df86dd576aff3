// db/assembly/build_source.hpp
//
// BuildSource: the source as one catalog build reads it. The build walks its tables and fields
// in one fixed order on the calling thread and asks the source one question after another;
// BuildSource answers each exactly as the source it wraps would, and adds two things.
//
//   Recall. A source does not change while a build reads it, so a column's distinct count is
//   asked once per build: profiling asks for it when a sample is cut, and the resolver stage
//   asks again for the same column when it samples further; the second answer (a value or an
//   error) is the first one recalled. On a large table each such count is a full scan.
//
//   Asking ahead. Each per-column question (field_counts, top_values, top_values_and_next,
//   distinct_count, value_alias_pairs) is a full scan of its table, so a walk that waits for one
//   before asking the next can never be faster than their sum. The walk names the questions it is
//   about to ask (ask_ahead, in the order it will ask them); they start at once on the build's
//   reader threads, and when the walk then asks one, it takes that answer (waiting while it is
//   still running). An answer is handed out once and freed; one never taken is dropped with the
//   BuildSource. A top_values_and_next answer longer than its limit is a cut sample, whose
//   column's distinct count (which sample_distinct_values asks next) is asked ahead too.
//
// Readers: min(threads, source.concurrent_reads()), or fewer when no more can start
// (worker_group.hpp). With one (or none started) there are no reader threads: ask_ahead does
// nothing, and every question is asked on the calling thread when the walk asks it (the serial
// build). With more, every call the walk makes, asked ahead or not, runs on a
// reader, its own calls before those asked ahead, so no more operations run at once than the
// source allows (a SQLite pool never makes one wait for a connection). Questions asked ahead
// start in order, and only while the rows their limits allow, summed over those running or
// answered and not yet taken, stay within 100,000 per reader (a count counts as one row; one
// question alone may always start): the answers held are bounded by that, whatever is asked.
// A reader that starts a question wakes another while one more can start, so the room that a
// taken answer frees starts every question that fits in it, side by side.
//
// The readers hold no worker seats (core/base/parallel.hpp): they are the build's own threads
// beside its resolver builders, started by the calling thread and not inside a team, and they
// sleep while no question waits.
//
// The walk sees exactly the answers a serial build sees, since the same question gets the same
// answer on any thread, and so meets the same first error, whatever ran ahead. A question asked
// ahead that the walk never reaches (after an error) costs time only. An exception thrown by
// the source on a reader is rethrown to the walk that takes its answer.
#pragma once

#include <compare>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/base/worker_group.hpp"
#include "db/source/table_source.hpp"

namespace vk::db {

// One per-column question of a build to its source, with its arguments.
struct SourceQuestion {
  enum class Kind : std::uint8_t {
    kFieldCounts,
    kTopValues,
    kTopValuesAndNext,
    kDistinctCount,
    kValueAliasPairs,
  };

  Kind kind = Kind::kFieldCounts;
  std::string table;
  std::string column;        // the value column of value_alias_pairs
  std::string alias_column;  // value_alias_pairs only
  std::uint64_t limit = 0;   // top_values, top_values_and_next and value_alias_pairs only

  friend auto operator<=>(const SourceQuestion&, const SourceQuestion&) = default;
  friend bool operator==(const SourceQuestion&, const SourceQuestion&) = default;
};

// A source that answers no question and keeps the per-column ones it was asked, in order:
// what a step asks first is learnt by running the step against it (every call fails with a
// query error, so a step that goes on after a failure shows what it asks next as well).
class QuestionProbe final : public TableSource {
 public:
  const std::vector<SourceQuestion>& asked() const noexcept { return asked_; }

  Result<std::vector<std::string>> list_tables() const override;
  Result<SourceTable> columns(std::string_view table) const override;
  Result<bool> has_column(std::string_view table, std::string_view column) const override;
  Result<std::vector<std::string>> primary_key_columns(std::string_view table) const override;
  Result<std::vector<SourceForeignKey>> foreign_keys(std::string_view table) const override;
  Result<std::vector<ValueCount>> top_values(std::string_view table, std::string_view column,
                                             std::uint64_t limit) const override;
  Result<std::vector<ValueCount>> top_values_and_next(std::string_view table,
                                                      std::string_view column,
                                                      std::uint64_t limit) const override;
  Result<std::optional<std::uint64_t>> distinct_count(std::string_view table,
                                                      std::string_view column) const override;
  Result<std::optional<FieldCounts>> field_counts(std::string_view table,
                                                  std::string_view column) const override;
  Result<std::vector<ValueAliasCount>> value_alias_pairs(std::string_view table,
                                                         std::string_view value_column,
                                                         std::string_view alias_column,
                                                         std::uint64_t limit) const override;

 private:
  DbError note(SourceQuestion question) const;

  mutable std::vector<SourceQuestion> asked_;
};

// The threads a build uses for `threads` as BuildOptions gives them: 0 picks the processor
// count (task_threads(), core/base/parallel.hpp), at most 8.
unsigned build_threads(unsigned threads);

class BuildSource final : public TableSource {
 public:
  // Reads with min(build_threads(threads), source.concurrent_reads()) readers.
  BuildSource(const TableSource& source, unsigned threads);
  ~BuildSource() override;

  BuildSource(const BuildSource&) = delete;
  BuildSource& operator=(const BuildSource&) = delete;

  // Whether questions asked ahead run ahead: false for a one-reader build, where the walk need
  // not work out which questions it will ask.
  bool reads_ahead() const noexcept { return readers_.size() != 0; }

  // Starts the questions not yet asked, in order, after those already waiting.
  void ask_ahead(std::span<const SourceQuestion> questions) const;

  Result<std::vector<std::string>> list_tables() const override;
  Result<SourceTable> columns(std::string_view table) const override;
  Result<bool> has_column(std::string_view table, std::string_view column) const override;
  Result<std::vector<std::string>> primary_key_columns(std::string_view table) const override;
  Result<std::vector<SourceForeignKey>> foreign_keys(std::string_view table) const override;
  Result<std::vector<std::string>> sample_values(std::string_view table, std::string_view column,
                                                 std::uint64_t limit) const override;
  Result<std::vector<ValueCount>> top_values(std::string_view table, std::string_view column,
                                             std::uint64_t limit) const override;
  Result<std::vector<ValueCount>> top_values_and_next(std::string_view table,
                                                      std::string_view column,
                                                      std::uint64_t limit) const override;
  Result<std::optional<std::uint64_t>> distinct_count(std::string_view table,
                                                      std::string_view column) const override;
  Result<std::optional<FieldCounts>> field_counts(std::string_view table,
                                                  std::string_view column) const override;
  Result<std::vector<ValueAliasCount>> value_alias_pairs(std::string_view table,
                                                         std::string_view value_column,
                                                         std::string_view alias_column,
                                                         std::uint64_t limit) const override;

 private:
  using Answer = std::variant<std::monostate, Result<std::optional<FieldCounts>>,
                              Result<std::vector<ValueCount>>, Result<std::optional<std::uint64_t>>,
                              Result<std::vector<ValueAliasCount>>>;

  enum class State : std::uint8_t { kWaiting, kRunning, kDone };

  // One call run on a reader.
  struct Task {
    std::function<void()> run;
    State state = State::kWaiting;
    std::uint64_t rows = 1;  // the most rows its answer holds, as counted in held_
    bool held = false;       // started ahead and not yet taken: counts in held_
    std::exception_ptr failure;
  };

  struct Entry {
    Task task;
    Answer answer;
  };

  Answer ask(const SourceQuestion& question) const;
  Answer take(SourceQuestion question) const;
  // Runs `call` on a reader (or here, without readers) and returns what it returns.
  template <class Call>
  auto run_read(Call call) const -> decltype(call());
  void ask_ahead(SourceQuestion question, bool first) const;

  using Memo = std::map<SourceQuestion, Entry>;

  // Under mutex_.
  // Whether a reader may start a task now: one of the walk's own, or the next asked ahead while
  // the rows held leave room for it.
  bool can_start() const;
  Memo::iterator add_entry(const SourceQuestion& question) const;
  void wait_done(std::unique_lock<std::mutex>& lock, Task& task) const;
  void read();

  const TableSource& source_;

  mutable std::mutex mutex_;
  mutable std::condition_variable work_;  // a task to run, or closing
  mutable std::condition_variable done_;  // a task finished
  mutable Memo memo_;                     // node-based: a running task's entry stays where it is
  mutable std::deque<Task*> urgent_;      // the walk's own calls
  mutable std::deque<Task*> ahead_;       // asked ahead, in order
  mutable std::uint64_t held_ = 0;  // rows of those asked ahead, running or answered, not taken
  std::uint64_t most_held_ = 0;
  bool closing_ = false;
  WorkerGroup readers_;  // last: started once everything they use is in place
};

}  // namespace vk::db
