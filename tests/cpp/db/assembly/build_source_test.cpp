#include "db/assembly/build_source.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/cpp/db/source/source_test_util.hpp"

namespace vk::db {
namespace {

using Kind = SourceQuestion::Kind;
using namespace std::chrono_literals;

// Forwards to a records table and keeps count: the calls by line, and the most that ran at
// once. With `meet` set, per-column calls wait (up to 2 s) until two have run at once, so that
// calls able to run side by side are seen doing so.
class GaugeSource final : public TableSource {
 public:
  GaugeSource(const TableSource& inner, std::size_t reads) : inner_(inner), reads_(reads) {}

  bool meet = false;
  std::function<void(std::string_view column)> before_top_values;

  int calls(const std::string& line) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const std::string& c : lines_) n += c == line;
    return n;
  }
  std::size_t total_calls() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lines_.size();
  }
  int most_at_once() const { return most_; }

  Result<std::vector<std::string>> list_tables() const override { return inner_.list_tables(); }
  Result<SourceTable> columns(std::string_view t) const override { return inner_.columns(t); }
  Result<bool> has_column(std::string_view t, std::string_view c) const override {
    return inner_.has_column(t, c);
  }
  Result<std::vector<std::string>> primary_key_columns(std::string_view t) const override {
    return inner_.primary_key_columns(t);
  }
  Result<std::vector<SourceForeignKey>> foreign_keys(std::string_view t) const override {
    return inner_.foreign_keys(t);
  }
  Result<std::vector<ValueCount>> top_values(std::string_view t, std::string_view c,
                                             std::uint64_t limit) const override {
    const Running running(*this, "top_values " + std::string(c) + " " + std::to_string(limit));
    if (before_top_values) before_top_values(c);
    return inner_.top_values(t, c, limit);
  }
  Result<std::vector<ValueCount>> top_values_and_next(std::string_view t, std::string_view c,
                                                      std::uint64_t limit) const override {
    const Running running(*this,
                          "top_values_and_next " + std::string(c) + " " + std::to_string(limit));
    return inner_.top_values_and_next(t, c, limit);
  }
  Result<std::optional<std::uint64_t>> distinct_count(std::string_view t,
                                                      std::string_view c) const override {
    const Running running(*this, "distinct_count " + std::string(c));
    return inner_.distinct_count(t, c);
  }
  Result<std::optional<FieldCounts>> field_counts(std::string_view t,
                                                  std::string_view c) const override {
    const Running running(*this, "field_counts " + std::string(c));
    return inner_.field_counts(t, c);
  }
  Result<std::vector<ValueAliasCount>> value_alias_pairs(std::string_view t, std::string_view v,
                                                         std::string_view a,
                                                         std::uint64_t limit) const override {
    const Running running(*this, "value_alias_pairs " + std::string(v) + " " + std::string(a));
    return inner_.value_alias_pairs(t, v, a, limit);
  }
  std::size_t concurrent_reads() const override { return reads_; }

 private:
  class Running {
   public:
    Running(const GaugeSource& s, std::string line) : s_(s) {
      std::unique_lock<std::mutex> lock(s_.mutex_);
      s_.lines_.push_back(std::move(line));
      s_.most_ = std::max(s_.most_, ++s_.running_);
      s_.changed_.notify_all();
      if (s_.meet) s_.changed_.wait_for(lock, 2s, [&] { return s_.most_ >= 2; });
    }
    ~Running() {
      const std::lock_guard<std::mutex> lock(s_.mutex_);
      --s_.running_;
    }

   private:
    const GaugeSource& s_;
  };

  const TableSource& inner_;
  std::size_t reads_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::vector<std::string> lines_;
  mutable int running_ = 0;
  mutable int most_ = 0;
};

testing::TableData letters_table() {
  testing::TableData data;
  data.columns = {"a", "b", "c", "d", "e", "f", "g", "h"};
  for (int r = 0; r < 30; ++r) {
    std::vector<std::optional<std::string>> row;
    for (std::size_t c = 0; c < data.columns.size(); ++c) {
      row.push_back(std::string(1, static_cast<char>('a' + (r * (c + 1)) % 26)));
    }
    data.rows.push_back(std::move(row));
  }
  return data;
}

SourceQuestion field_counts_of(const std::string& column) {
  return {Kind::kFieldCounts, "t", column, "", 0};
}

TEST(BuildSource, AnswersAskedAheadAreTheSourcesAndRunSideBySideWithinItsLimit) {
  const auto records = testing::make_records_source(letters_table());
  const std::vector<std::string> columns = letters_table().columns;
  for (const std::size_t reads : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(reads);
    GaugeSource gauge(*records, reads);
    gauge.meet = reads > 1;
    const BuildSource source(gauge, 8);
    EXPECT_EQ(source.reads_ahead(), reads > 1);
    std::vector<SourceQuestion> questions;
    for (const std::string& c : columns) questions.push_back(field_counts_of(c));
    for (const std::string& c : columns) {
      questions.push_back({Kind::kTopValuesAndNext, "t", c, "", 5});
    }
    source.ask_ahead(questions);
    for (const std::string& c : columns) {
      EXPECT_EQ(source.field_counts("t", c).value(), records->field_counts("t", c).value());
      EXPECT_EQ(source.top_values_and_next("t", c, 5).value(),
                records->top_values_and_next("t", c, 5).value());
      EXPECT_EQ(gauge.calls("field_counts " + c), 1);
      EXPECT_EQ(gauge.calls("top_values_and_next " + c + " 5"), 1);
    }
    // Each of the eight samples was cut at 5, so each column's distinct count was asked ahead.
    for (const std::string& c : columns) {
      EXPECT_EQ(source.distinct_count("t", c).value(), records->distinct_count("t", c).value());
      EXPECT_EQ(source.distinct_count("t", c).value(), records->distinct_count("t", c).value());
      EXPECT_EQ(gauge.calls("distinct_count " + c), 1) << "asked once, then recalled";
    }
    EXPECT_LE(gauge.most_at_once(), static_cast<int>(reads));
    if (reads > 1) {
      EXPECT_GE(gauge.most_at_once(), 2);
    }
  }
}

TEST(BuildSource, AnAnswerIsHandedOutOnceAndQuestionsNotAskedAheadRunToo) {
  const auto records = testing::make_records_source(letters_table());
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    GaugeSource gauge(*records, 8);
    const BuildSource source(gauge, threads);
    source.ask_ahead(std::vector<SourceQuestion>{field_counts_of("a")});
    EXPECT_TRUE(source.field_counts("t", "a").has_value());
    EXPECT_TRUE(source.field_counts("t", "a").has_value());
    EXPECT_EQ(gauge.calls("field_counts a"), 2);
    // A sample that is not cut, or a plain list that fills its limit, asks nothing further.
    EXPECT_EQ(source.top_values_and_next("t", "a", 100).value(),
              records->top_values_and_next("t", "a", 100).value());
    EXPECT_EQ(source.top_values("t", "a", 5).value(), records->top_values("t", "a", 5).value());
    EXPECT_EQ(source.value_alias_pairs("t", "a", "b", 3).value(),
              records->value_alias_pairs("t", "a", "b", 3).value());
    EXPECT_EQ(source.columns("t").value(), records->columns("t").value());
    EXPECT_EQ(gauge.calls("distinct_count a"), 0);
    EXPECT_EQ(gauge.total_calls(), 5u);
  }
}

// Answers asked ahead and not yet taken are bounded by the rows their limits allow (100,000 per
// reader), so memory is bounded whatever is asked ahead; the rest start as answers are taken.
TEST(BuildSource, AnswersHeldAheadAreBounded) {
  const auto records = testing::make_records_source(letters_table());
  GaugeSource gauge(*records, 2);
  const BuildSource source(gauge, 2);
  std::vector<SourceQuestion> questions;
  for (std::uint64_t rows = 90'000; rows < 90'010; ++rows) {
    questions.push_back({Kind::kValueAliasPairs, "t", "a", "b", rows});
  }
  source.ask_ahead(questions);
  std::this_thread::sleep_for(100ms);
  EXPECT_LE(gauge.total_calls(), 2u);
  for (const SourceQuestion& q : questions) {
    EXPECT_EQ(source.value_alias_pairs("t", "a", "b", q.limit).value(),
              records->value_alias_pairs("t", "a", "b", q.limit).value());
  }
  EXPECT_EQ(gauge.total_calls(), 10u);

  // Counts weigh one row each: many run ahead at once.
  GaugeSource counts(*records, 2);
  const BuildSource counted(counts, 2);
  std::vector<SourceQuestion> small;
  for (const std::string& c : letters_table().columns) small.push_back(field_counts_of(c));
  counted.ask_ahead(small);
  for (int waited = 0; waited < 200 && counts.total_calls() < small.size(); ++waited) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(counts.total_calls(), small.size());
}

// Room freed by a taken answer starts every question asked ahead that now fits, not just one:
// with three readers (300,000 rows), a question of 300,000 rows held alone and then taken lets
// the two of 100,000 waiting behind it run side by side. Each of them waits (up to 10 s) for
// the other to start, so a reader left asleep shows as the two running one after the other.
TEST(BuildSource, RoomFreedByATakenAnswerStartsEveryQuestionThatFits) {
  const auto records = testing::make_records_source(letters_table());
  GaugeSource gauge(*records, 3);
  std::mutex mutex;
  std::condition_variable changed;
  bool big_started = false;
  int small_started = 0;
  gauge.before_top_values = [&](std::string_view column) {
    std::unique_lock<std::mutex> lock(mutex);
    if (column == "a") {
      big_started = true;
    } else {
      ++small_started;
      changed.wait_for(lock, 10s, [&] { return small_started == 2; });
    }
    changed.notify_all();
  };
  const BuildSource source(gauge, 3);
  ASSERT_TRUE(source.reads_ahead());
  const std::vector<SourceQuestion> questions = {{Kind::kTopValues, "t", "a", "", 300'000},
                                                 {Kind::kTopValues, "t", "b", "", 100'000},
                                                 {Kind::kTopValues, "t", "c", "", 100'000}};
  source.ask_ahead(questions);
  {
    // Taken only once it runs ahead, so that its rows are held until then.
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return big_started; }));
  }
  // The readers woken by asking ahead go back to sleep first: one still on its way back would
  // find the freed room without being woken for it.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(source.top_values("t", "a", 300'000).has_value());
  {
    // The walk asks for the next answer only once a reader has started it, as a walk that
    // reads the answer it took first does; asking for one not yet started would wake a reader
    // of its own.
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return small_started >= 1; }));
  }
  for (const SourceQuestion& q : std::span(questions).subspan(1)) {
    EXPECT_EQ(source.top_values("t", q.column, q.limit).value(),
              records->top_values("t", q.column, q.limit).value());
  }
  EXPECT_EQ(gauge.most_at_once(), 2);
}

// A source that throws on a reader: the exception reaches the walk that takes the answer, and
// the build's source can still be dropped with questions waiting.
TEST(BuildSource, AnExceptionOnAReaderReachesTheWalk) {
  const auto records = testing::make_records_source(letters_table());
  GaugeSource gauge(*records, 4);
  gauge.before_top_values = [](std::string_view column) {
    if (column == "b") throw std::runtime_error("no memory for b");
  };
  const BuildSource source(gauge, 4);
  std::vector<SourceQuestion> questions;
  for (const std::string& c : letters_table().columns) {
    questions.push_back({Kind::kTopValues, "t", c, "", 1000});
  }
  source.ask_ahead(questions);
  EXPECT_TRUE(source.top_values("t", "a", 1000).has_value());
  EXPECT_THROW((void)source.top_values("t", "b", 1000), std::runtime_error);
}

// The probe learns what a step asks without reading anything.
TEST(QuestionProbe, KeepsThePerColumnQuestionsItFails) {
  const QuestionProbe probe;
  EXPECT_EQ(probe.field_counts("t", "a").error().message(), "query error: not answered");
  EXPECT_FALSE(probe.top_values("t", "a", 7).has_value());
  EXPECT_FALSE(probe.top_values_and_next("t", "a", 8).has_value());
  EXPECT_FALSE(probe.distinct_count("t", "a").has_value());
  EXPECT_FALSE(probe.value_alias_pairs("t", "a", "b", 9).has_value());
  EXPECT_FALSE(probe.columns("t").has_value());
  EXPECT_EQ(probe.asked(), (std::vector<SourceQuestion>{
                               field_counts_of("a"),
                               {Kind::kTopValues, "t", "a", "", 7},
                               {Kind::kTopValuesAndNext, "t", "a", "", 8},
                               {Kind::kDistinctCount, "t", "a", "", 0},
                               {Kind::kValueAliasPairs, "t", "a", "b", 9},
                           }));
}

}  // namespace
}  // namespace vk::db
