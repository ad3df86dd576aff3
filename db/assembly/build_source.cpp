/*
 * Wraps a TableSource so that one build's walk can read it through reader threads, or on the
 * calling thread when there are none. Every call on the walk's thread becomes a Task on urgent_
 * and waits for it. Per-column questions live in memo_ keyed by the question, and ask_ahead queues
 * them on ahead_, so a later take finds them running or answered. Readers pick urgent tasks first,
 * and start queued-ahead tasks only while held_ stays within most_held_. All queue, memo and count
 * state is guarded by mutex_; answers and failures are written by the reader and read by the taker
 * once done_ shows the task finished.
 */
#include "db/assembly/build_source.hpp"

#include <algorithm>
#include <utility>

#include "core/base/parallel.hpp"

namespace vk::db {
namespace {

// Caps only the default picked when threads is 0; an explicit request is used as given.
constexpr unsigned kMaxThreads = 8;
// Rows that the answers asked ahead, running or answered and not yet taken, may hold, per
// reader: a question counts the rows its limit allows (a count or a distinct count, 1).
constexpr std::uint64_t kHeldRowsPerReader = 100'000;

using Kind = SourceQuestion::Kind;

// Count questions pass no limit, so it stays 0 and kind, table and column alone tell them apart as
// memo keys.
SourceQuestion question(Kind kind, std::string_view table, std::string_view column,
                        std::string_view alias_column = {}, std::uint64_t limit = 0) {
  return SourceQuestion{kind, std::string(table), std::string(column), std::string(alias_column),
                        limit};
}

// std::get throws if the answer holds another alternative, so each caller names the type that ask
// returns for its question's kind.
template <class T, class Answer>
Result<T> answer_of(Answer answer) {
  return std::get<Result<T>>(std::move(answer));
}

// Whether an answer to the question holds up to `limit` rows.
bool holds_rows(Kind kind) {
  return kind == Kind::kTopValues || kind == Kind::kTopValuesAndNext ||
         kind == Kind::kValueAliasPairs;
}

}  // namespace

// For example, 0 on a 16-processor machine gives 8, while 3 gives 3 whatever the processor count.
unsigned build_threads(unsigned requested) {
  return requested != 0 ? requested
                        : static_cast<unsigned>(std::min<std::size_t>(task_threads(), kMaxThreads));
}

namespace {

// Reader threads to start: none when the walk would be the only reader.
std::size_t reader_count(const TableSource& source, unsigned threads) {
  // For example, 4 threads over a source with concurrent_reads() of 1 gives 1, so no reader starts
  // and the build is serial.
  const std::size_t readers =
      std::min<std::size_t>(build_threads(threads), source.concurrent_reads());
  return readers <= 1 ? 0 : readers;
}

}  // namespace

// ---- QuestionProbe --------------------------------------------------------------------------

DbError QuestionProbe::note(SourceQuestion question) const {
  // Records the question before failing, so a step that goes on after the error shows its next
  // question too; asked_ is mutable because the source interface is const.
  asked_.push_back(std::move(question));
  return DbError::query("not answered");
}

// Schema calls are not per-column questions, so they fail without being recorded.
Result<std::vector<std::string>> QuestionProbe::list_tables() const {
  return DbError::query("not answered");
}
Result<SourceTable> QuestionProbe::columns(std::string_view) const {
  return DbError::query("not answered");
}
Result<bool> QuestionProbe::has_column(std::string_view, std::string_view) const {
  return DbError::query("not answered");
}
Result<std::vector<std::string>> QuestionProbe::primary_key_columns(std::string_view) const {
  return DbError::query("not answered");
}
Result<std::vector<SourceForeignKey>> QuestionProbe::foreign_keys(std::string_view) const {
  return DbError::query("not answered");
}
Result<std::vector<ValueCount>> QuestionProbe::top_values(std::string_view table,
                                                          std::string_view column,
                                                          std::uint64_t limit) const {
  return note(question(Kind::kTopValues, table, column, {}, limit));
}
Result<std::vector<ValueCount>> QuestionProbe::top_values_and_next(std::string_view table,
                                                                   std::string_view column,
                                                                   std::uint64_t limit) const {
  return note(question(Kind::kTopValuesAndNext, table, column, {}, limit));
}
Result<std::optional<std::uint64_t>> QuestionProbe::distinct_count(std::string_view table,
                                                                   std::string_view column) const {
  return note(question(Kind::kDistinctCount, table, column));
}
Result<std::optional<FieldCounts>> QuestionProbe::field_counts(std::string_view table,
                                                               std::string_view column) const {
  return note(question(Kind::kFieldCounts, table, column));
}
Result<std::vector<ValueAliasCount>> QuestionProbe::value_alias_pairs(std::string_view table,
                                                                      std::string_view value_column,
                                                                      std::string_view alias_column,
                                                                      std::uint64_t limit) const {
  return note(question(Kind::kValueAliasPairs, table, value_column, alias_column, limit));
}

// ---- BuildSource ----------------------------------------------------------------------------

BuildSource::BuildSource(const TableSource& source, unsigned threads)
    : source_(source), readers_(reader_count(source, threads), [this] { read(); }) {
  // The readers are already started by the member initializer and call can_start, which reads
  // most_held_, so the budget is written under the lock; for example, 4 readers allow 400,000
  // rows.
  const std::lock_guard<std::mutex> lock(mutex_);
  most_held_ = kHeldRowsPerReader * readers_.size();
}

BuildSource::~BuildSource() {
  {
    // Queued tasks are dropped unstarted; a task already running finishes before join returns, so
    // no reader touches memo_ after it goes.
    const std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    urgent_.clear();
    ahead_.clear();
  }
  work_.notify_all();
  readers_.join();
}

void BuildSource::read() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // closing_ wins over pending work, so readers stop even while urgent tasks remain.
    work_.wait(lock, [&] { return closing_ || can_start(); });
    if (closing_) return;
    Task* task;
    if (!urgent_.empty()) {
      task = urgent_.front();
      urgent_.pop_front();
    } else {
      task = ahead_.front();
      ahead_.pop_front();
      // Only tasks started ahead count toward held_; the walk's own calls are taken at once and
      // never count.
      task->held = true;
      held_ += task->rows;
    }
    task->state = State::kRunning;
    // One wake-up can stand for several tasks (a taken answer frees room that fits more than
    // one question asked ahead): the next waiting reader is woken while another can start.
    if (can_start()) work_.notify_one();
    // The task runs without the lock, so other readers and the walk proceed meanwhile.
    lock.unlock();
    try {
      task->run();
    } catch (...) {
      // A thrown exception is kept and rethrown by wait_done on the thread that takes the answer.
      task->failure = std::current_exception();
    }
    lock.lock();
    task->state = State::kDone;
    // Every waiter rechecks its own task's state, so all of them are woken.
    done_.notify_all();
  }
}

bool BuildSource::can_start() const {
  // A task asked ahead starts when nothing is held, or when it fits; with a budget of 200,000 and
  // 150,000 held, a 60,000-row question waits until a take frees rows.
  return !urgent_.empty() ||
         (!ahead_.empty() && (held_ == 0 || held_ + ahead_.front()->rows <= most_held_));
}

BuildSource::Memo::iterator BuildSource::add_entry(const SourceQuestion& question_asked) const {
  const Memo::iterator added = memo_.try_emplace(question_asked).first;
  Entry& entry = added->second;
  const bool has_rows = holds_rows(question_asked.kind);
  // A row question counts min(limit, most_held_) rows, at least 1; with 2 readers a limit of
  // 1,000,000 counts 200,000, so no single question exceeds the whole budget.
  entry.task.rows =
      has_rows ? std::max<std::uint64_t>(1, std::min(question_asked.limit, most_held_)) : 1;
  // The captured key and entry references stay valid because std::map nodes do not move, and an
  // entry is erased only after its task is done.
  entry.task.run = [this, &q = added->first, &entry] {
    Answer answer = ask(q);
    // A cut sample: the distinct count of its total is the profiler's next question.
    const auto* values = std::get_if<Result<std::vector<ValueCount>>>(&answer);
    // An answer longer than its limit carries the extra, next value, which marks the sample as
    // cut.
    const bool cut = q.kind == Kind::kTopValuesAndNext && values != nullptr &&
                     values->has_value() && (*values)->size() > q.limit;
    entry.answer = std::move(answer);
    // Called on the reader without the lock held; ask_ahead takes it and puts the count at the
    // front, ahead of other queued questions.
    if (cut) ask_ahead(question(Kind::kDistinctCount, q.table, q.column), /*first=*/true);
  };
  return added;
}

void BuildSource::wait_done(std::unique_lock<std::mutex>& lock, Task& task) const {
  // Once state is kDone the reader has finished writing answer and failure, and the lock orders
  // those writes before this read.
  done_.wait(lock, [&] { return task.state == State::kDone; });
  if (task.failure) std::rethrow_exception(task.failure);
}

void BuildSource::ask_ahead(SourceQuestion q, bool first) const {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A question already in memo_ (queued, running, answered, or a kept count) is not queued
    // twice.
    if (closing_ || memo_.contains(q)) return;
    Task& task = add_entry(q)->second.task;
    if (first) {
      ahead_.push_front(&task);
    } else {
      ahead_.push_back(&task);
    }
  }
  work_.notify_one();
}

void BuildSource::ask_ahead(std::span<const SourceQuestion> questions) const {
  // Without readers nothing could run ahead, so the questions are ignored and asked when taken.
  if (!reads_ahead()) return;
  for (const SourceQuestion& q : questions) ask_ahead(q, /*first=*/false);
}

BuildSource::Answer BuildSource::ask(const SourceQuestion& q) const {
  switch (q.kind) {
    case Kind::kFieldCounts:
      return source_.field_counts(q.table, q.column);
    case Kind::kTopValues:
      return source_.top_values(q.table, q.column, q.limit);
    case Kind::kTopValuesAndNext:
      return source_.top_values_and_next(q.table, q.column, q.limit);
    case Kind::kDistinctCount:
      return source_.distinct_count(q.table, q.column);
    case Kind::kValueAliasPairs:
      return source_.value_alias_pairs(q.table, q.column, q.alias_column, q.limit);
  }
  return {};
}

BuildSource::Answer BuildSource::take(SourceQuestion q) const {
  // Distinct counts stay in memo_ for the whole build and are recalled; every other answer is
  // handed out once and erased.
  const bool kept = q.kind == Kind::kDistinctCount;
  if (!reads_ahead()) {
    // With no readers only the calling thread touches memo_, so no lock is taken and only distinct
    // counts are stored.
    if (!kept) return ask(q);
    const auto found = memo_.find(q);
    if (found != memo_.end()) return found->second.answer;
    Answer answer = ask(q);
    memo_[std::move(q)].answer = answer;
    return answer;
  }

  std::unique_lock<std::mutex> lock(mutex_);
  Memo::iterator found = memo_.find(q);
  if (found == memo_.end()) found = add_entry(q);
  Entry& entry = found->second;
  // A waiting task is either queued ahead, and moved from there, or was just added, when the erase
  // finds nothing; running or done tasks are only waited for.
  if (entry.task.state == State::kWaiting) {
    // Asked ahead but not started, or not asked: it goes before everything asked ahead.
    std::erase(ahead_, &entry.task);
    urgent_.push_back(&entry.task);
    work_.notify_one();
  }
  wait_done(lock, entry.task);
  // Taking frees the rows it held and wakes a reader, since a queued question may now fit.
  if (entry.task.held) {
    entry.task.held = false;
    held_ -= entry.task.rows;
    work_.notify_one();
  }
  if (kept) return entry.answer;
  // A later identical non-count question finds no entry and is asked again.
  Answer answer = std::move(entry.answer);
  memo_.erase(found);
  return answer;
}

template <class Call>
auto BuildSource::run_read(Call call) const -> decltype(call()) {
  if (!reads_ahead()) return call();
  std::optional<decltype(call())> out;
  // The task lives on this stack frame and outside memo_; wait_done keeps it alive until a reader
  // finishes it, and rethrows before an unset out is read.
  Task task;
  task.run = [&] { out.emplace(call()); };
  std::unique_lock<std::mutex> lock(mutex_);
  urgent_.push_back(&task);
  work_.notify_one();
  wait_done(lock, task);
  return std::move(*out);
}

Result<std::vector<std::string>> BuildSource::list_tables() const {
  return run_read([&] { return source_.list_tables(); });
}
Result<SourceTable> BuildSource::columns(std::string_view table) const {
  return run_read([&] { return source_.columns(table); });
}
Result<bool> BuildSource::has_column(std::string_view table, std::string_view column) const {
  return run_read([&] { return source_.has_column(table, column); });
}
Result<std::vector<std::string>> BuildSource::primary_key_columns(std::string_view table) const {
  return run_read([&] { return source_.primary_key_columns(table); });
}
Result<std::vector<SourceForeignKey>> BuildSource::foreign_keys(std::string_view table) const {
  return run_read([&] { return source_.foreign_keys(table); });
}
Result<std::vector<std::string>> BuildSource::sample_values(std::string_view table,
                                                            std::string_view column,
                                                            std::uint64_t limit) const {
  return run_read([&] { return source_.sample_values(table, column, limit); });
}
Result<std::vector<ValueCount>> BuildSource::top_values(std::string_view table,
                                                        std::string_view column,
                                                        std::uint64_t limit) const {
  // Goes through take, so a question asked ahead is answered from its running or finished task.
  return answer_of<std::vector<ValueCount>>(
      take(question(Kind::kTopValues, table, column, {}, limit)));
}
Result<std::vector<ValueCount>> BuildSource::top_values_and_next(std::string_view table,
                                                                 std::string_view column,
                                                                 std::uint64_t limit) const {
  return answer_of<std::vector<ValueCount>>(
      take(question(Kind::kTopValuesAndNext, table, column, {}, limit)));
}
Result<std::optional<std::uint64_t>> BuildSource::distinct_count(std::string_view table,
                                                                 std::string_view column) const {
  return answer_of<std::optional<std::uint64_t>>(
      take(question(Kind::kDistinctCount, table, column)));
}
Result<std::optional<FieldCounts>> BuildSource::field_counts(std::string_view table,
                                                             std::string_view column) const {
  return answer_of<std::optional<FieldCounts>>(take(question(Kind::kFieldCounts, table, column)));
}
Result<std::vector<ValueAliasCount>> BuildSource::value_alias_pairs(std::string_view table,
                                                                    std::string_view value_column,
                                                                    std::string_view alias_column,
                                                                    std::uint64_t limit) const {
  return answer_of<std::vector<ValueAliasCount>>(
      take(question(Kind::kValueAliasPairs, table, value_column, alias_column, limit)));
}

}  // namespace vk::db
