// What the three table sources answer alike, and where they differ on purpose, over one table
// built as a CSV file, as records and as a SQLite database.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tests/cpp/db/source/source_test_util.hpp"

namespace vk::db {
namespace {

using testing::Cell;
using testing::TableData;
using testing::TempFile;

enum class Kind { kCsv, kRecords, kSqlite };

// Each test runs once per Kind; source() may be called more than once in a test, and every source
// it builds is kept with its file until the fixture is destroyed.
class SourceSemantics : public ::testing::TestWithParam<Kind> {
 protected:
  // The source over `data`; the CSV file or database lives as long as the test.
  const TableSource& source(const TableData& data) {
    switch (GetParam()) {
      case Kind::kCsv:
        // The TempFile is held by unique_ptr, so growing files_ never moves a file that a source
        // was built from; it is pushed before make_csv_source opens its path.
        files_.push_back(std::make_unique<TempFile>(testing::csv_text(data)));
        sources_.push_back(testing::make_csv_source(*files_.back(), data));
        break;
      case Kind::kRecords:
        sources_.push_back(testing::make_records_source(data));
        break;
      case Kind::kSqlite:
        // An empty TempFile serves only for its folder: make_sqlite_source creates db.sqlite
        // inside it.
        files_.push_back(std::make_unique<TempFile>(""));
        sources_.push_back(testing::make_sqlite_source(files_.back()->dir(), data));
        break;
    }
    // The reference points at the heap object, not the vector slot, so it stays valid when later
    // calls grow sources_.
    return *sources_.back();
  }

  // Declared before sources_, so members are destroyed in reverse order: every source goes before
  // the file or folder it reads.
  std::vector<std::unique_ptr<TempFile>> files_;
  std::vector<std::unique_ptr<TableSource>> sources_;
};

// One column "v", one row per cell; a nullopt cell is a null.
TableData column_of(std::vector<Cell> cells) {
  TableData data;
  data.columns = {"v"};
  for (Cell& c : cells) data.rows.push_back({std::move(c)});
  return data;
}

// On error it records a failure with the message and returns an empty list, so the caller's
// comparison still runs.
std::vector<ValueCount> top(const TableSource& s, std::uint64_t limit) {
  auto r = s.top_values("t", "v", limit);
  EXPECT_TRUE(r.has_value()) << r.error().message();
  return r.has_value() ? r.value() : std::vector<ValueCount>{};
}

// Counts are c=3, a=2, b=2; ties go by value, so a comes before b. A limit above the number of
// values changes nothing, and limit 0 gives an empty list.
TEST_P(SourceSemantics, TopValuesByCountThenValue) {
  const TableSource& s = source(column_of({"b", "a", "c", "b", "c", "a", "c"}));
  const std::vector<ValueCount> expected = {{"c", 3}, {"a", 2}, {"b", 2}};
  EXPECT_EQ(top(s, 3), expected);
  EXPECT_EQ(top(s, std::numeric_limits<std::uint64_t>::max()), expected);
  EXPECT_EQ(s.sample_values("t", "v", 3).value(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(top(s, 0), std::vector<ValueCount>{});
  EXPECT_EQ(s.distinct_count("t", "v").value(), std::optional<std::uint64_t>(3));
}

TEST_P(SourceSemantics, WhichValuesALimitKeeps) {
  const TableSource& s = source(column_of({"a", "b", "b"}));
  // SQLite keeps the most frequent; the CSV and records sources the first met in row order.
  const std::vector<ValueCount> expected = GetParam() == Kind::kSqlite
                                               ? std::vector<ValueCount>{{"b", 2}}
                                               : std::vector<ValueCount>{{"a", 1}};
  // With limit 1 over a, b, b: SQLite gives b=2, while the others keep a, the first value met,
  // with its count of 1.
  EXPECT_EQ(top(s, 1), expected);
}

// top_values_and_next is top_values for the limit, then the one entry more that the next limit
// keeps: so the first `limit` entries are what the source keeps, whichever that is.
TEST_P(SourceSemantics, TopValuesAndNextIsTheLimitsListThenTheNextKept) {
  const TableSource& s = source(column_of({"z", "b", "a", "b", "c", "a", "d", "b"}));
  const auto got = [&](std::uint64_t limit) {
    auto r = s.top_values_and_next("t", "v", limit);
    EXPECT_TRUE(r.has_value()) << r.error().message();
    return r.has_value() ? r.value() : std::vector<ValueCount>{};
  };
  // The expected list is top(limit) followed by any entry of top(limit + 1) it lacks. For CSV at
  // limit 2: top(2) is b=3, z=1 and top(3) is b=3, a=2, z=1, so a=2 is added at the end.
  for (std::uint64_t limit = 0; limit <= 6; ++limit) {
    std::vector<ValueCount> want = top(s, limit);
    for (const ValueCount& v : top(s, limit + 1)) {
      if (std::find(want.begin(), want.end(), v) == want.end()) want.push_back(v);
    }
    EXPECT_EQ(got(limit), want) << limit;
  }
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  // At the largest limit there is no next value, so the answer equals plain top_values.
  EXPECT_EQ(got(most), top(s, most));
  // The CSV and records sources keep the first met ('z', 'b'), then the third ('a') comes.
  const std::vector<ValueCount> two = GetParam() == Kind::kSqlite
                                          ? std::vector<ValueCount>{{"b", 3}, {"a", 2}, {"c", 1}}
                                          : std::vector<ValueCount>{{"b", 3}, {"z", 1}, {"a", 2}};
  EXPECT_EQ(got(2), two);
}

TEST_P(SourceSemantics, ByteOrderAmongEqualCounts) {
  const TableSource& s = source(column_of({"b", "\u00e9", "B", "ab", "a", "Z"}));
  // Byte order: uppercase before lowercase, "a" before "ab", and é last because its UTF-8 lead
  // byte 0xC3 is above every ASCII byte.
  const std::vector<ValueCount> expected = {{"B", 1},  {"Z", 1}, {"a", 1},
                                            {"ab", 1}, {"b", 1}, {"\u00e9", 1}};
  EXPECT_EQ(top(s, 10), expected);
}

TEST_P(SourceSemantics, BlankCellsAreNeverReported) {
  // Empty, space-only and null cells are all skipped, and distinct_count still gives 0 rather than
  // nullopt.
  const TableSource& s = source(column_of({"", "   ", "", std::nullopt}));
  EXPECT_EQ(top(s, 10), std::vector<ValueCount>{});
  EXPECT_EQ(s.distinct_count("t", "v").value(), std::optional<std::uint64_t>(0));
}

TEST_P(SourceSemantics, TrimmingAndBlankCharacters) {
  const TableSource& s = source(column_of({"x", " x ", "x", "\tx", "\t", std::nullopt}));
  const FieldCounts counts = s.field_counts("t", "v").value().value();
  if (GetParam() == Kind::kSqlite) {
    // SQLite reports texts as stored and trims only spaces: a lone tab is a value.
    EXPECT_EQ(top(s, 10), (std::vector<ValueCount>{{"x", 2}, {"\t", 1}, {"\tx", 1}, {" x ", 1}}));
    EXPECT_EQ(counts, (FieldCounts{6, 1, 0, 5}));
  } else {
    // The CSV and records sources trim spaces and tabs, so " x " and "\tx" count as x (4 in all),
    // and a lone tab is blank.
    EXPECT_EQ(top(s, 10), (std::vector<ValueCount>{{"x", 4}}));
    // A CSV file has no nulls: its null cell is an empty field.
    EXPECT_EQ(counts,
              GetParam() == Kind::kCsv ? (FieldCounts{6, 0, 2, 4}) : (FieldCounts{6, 1, 1, 4}));
  }
}

TEST_P(SourceSemantics, ValueAliasPairsSkipEqualAndEmptySides) {
  TableData data;
  data.columns = {"value", "alias"};
  data.rows = {{"North", "north"}, {"North", "north"},  {"x", "x"},
               {"", "y"},          {"z", ""},           {"South", "S"},
               {"A", "B"},         {std::nullopt, "n"}, {"m", std::nullopt}};
  const TableSource& s = source(data);
  // Pairs whose sides are equal (x/x) or where a side is empty or null are dropped; North/north
  // stays because the comparison is case-sensitive. Ties in count go by value, so A comes before
  // South.
  const std::vector<ValueAliasCount> expected = {
      {"North", "north", 2}, {"A", "B", 1}, {"South", "S", 1}};
  EXPECT_EQ(s.value_alias_pairs("t", "value", "alias", 10).value(), expected);
  EXPECT_EQ(s.value_alias_pairs("t", "value", "alias", 0).value(), std::vector<ValueAliasCount>{});
}

TEST_P(SourceSemantics, SchemaOperations) {
  TableData data;
  data.columns = {"id", "Name"};
  data.rows = {{"1", "a"}};
  const TableSource& s = source(data);
  EXPECT_EQ(s.list_tables().value(), std::vector<std::string>{"t"});
  const SourceTable table = s.columns("t").value();
  EXPECT_EQ(table.name, "t");
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[0].name, "id");
  EXPECT_EQ(table.columns[1].name, "Name");
  // Column names are matched exactly: "name" does not find "Name".
  EXPECT_TRUE(s.has_column("t", "Name").value());
  EXPECT_FALSE(s.has_column("t", "name").value());
  // None of the three sources reports a primary key or foreign key for this table.
  EXPECT_EQ(s.primary_key_columns("t").value(), std::vector<std::string>{});
  EXPECT_EQ(s.foreign_keys("t").value(), std::vector<SourceForeignKey>{});
}

TEST_P(SourceSemantics, FieldCountsOfATableWithoutRows) {
  TableData data;
  data.columns = {"v"};
  const auto counts = source(data).field_counts("t", "v").value();
  // With no rows, SQLite answers nullopt and the other sources answer all zeros.
  if (GetParam() == Kind::kSqlite) {
    EXPECT_EQ(counts, std::nullopt);
  } else {
    EXPECT_EQ(counts, (FieldCounts{0, 0, 0, 0}));
  }
}

// Every source may be read from several threads at once, up to its concurrent_reads: the same
// questions asked from 6 threads together get the answers they get one at a time (run under
// ThreadSanitizer as well).
TEST_P(SourceSemantics, SideBySideReadsGiveTheSerialAnswers) {
  TableData data;
  data.columns = {"name", "code", "note"};
  // 200 rows: 37 distinct names and 11 codes; every fifth note is null, and the rest start with a
  // space, which tests trimming under load.
  for (int r = 0; r < 200; ++r) {
    data.rows.push_back({"name " + std::to_string(r % 37), "c" + std::to_string(r % 11),
                         r % 5 == 0 ? Cell() : Cell(" note " + std::to_string(r % 3))});
  }
  const TableSource& s = source(data);
  const std::size_t threads = std::min<std::size_t>(6, s.concurrent_reads());
  // At most 6 threads, and at least 2 are needed for the reads to overlap at all.
  EXPECT_GE(threads, 2u);
  // One answer per question, printed; questions by number, so each thread asks all of them.
  const auto answer = [&](int q) -> std::string {
    const std::string& column = data.columns[static_cast<std::size_t>(q) % 3];
    const std::string& alias = data.columns[static_cast<std::size_t>(q + 1) % 3];
    std::string out;
    // q / 3 picks the question and q % 3 the column, with the next column as alias. For example, q
    // = 10 asks value_alias_pairs on "code" with alias "note".
    switch (q / 3) {
      case 0:
        if (auto r = s.field_counts("t", column)) out = std::to_string(r.value()->non_empty_count);
        break;
      case 1:
        if (auto r = s.top_values("t", column, 5)) {
          for (const ValueCount& v : *r) out += v.value + "=" + std::to_string(v.count) + ";";
        }
        break;
      case 2:
        if (auto r = s.distinct_count("t", column)) out = std::to_string(r.value().value_or(0));
        break;
      default:
        if (auto r = s.value_alias_pairs("t", column, alias, 7)) {
          for (const ValueAliasCount& p : *r) out += p.value + ">" + p.alias + ";";
        }
    }
    return out;
  };
  constexpr int kQuestions = 12;
  std::vector<std::string> serial;
  for (int q = 0; q < kQuestions; ++q) {
    serial.push_back(answer(q));
    // Each serial answer must be non-empty, or matching answers would prove nothing.
    EXPECT_FALSE(serial.back().empty()) << q;
  }
  std::vector<std::vector<std::string>> answers(threads);
  std::vector<std::thread> running;
  for (std::size_t t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      // Thread t starts at question t, so the threads ask different questions at the same moment;
      // answers[t][q] is the answer to question (q + t) % 12.
      for (int q = 0; q < kQuestions; ++q) answers[t].push_back(answer((q + int(t)) % kQuestions));
    });
  }
  for (std::thread& t : running) t.join();
  for (std::size_t t = 0; t < threads; ++t) {
    for (int q = 0; q < kQuestions; ++q) {
      EXPECT_EQ(answers[t][q], serial[(q + t) % kQuestions]) << t << " " << q;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllSources, SourceSemantics,
                         ::testing::Values(Kind::kCsv, Kind::kRecords, Kind::kSqlite),
                         [](const auto& info) {
                           switch (info.param) {
                             case Kind::kCsv:
                               return "Csv";
                             case Kind::kRecords:
                               return "Records";
                             default:
                               return "Sqlite";
                           }
                         });

// The CSV and records sources share their name checks; only the catalog word differs.
class FileAndMemorySources : public SourceSemantics {};

TEST_P(FileAndMemorySources, NameChecksAndTheirMessages) {
  TableData data;
  data.columns = {"v", "a"};
  data.rows = {{"x", "y"}};
  const TableSource& s = source(data);
  const std::string kind = GetParam() == Kind::kCsv ? "CSV" : "records";
  const std::string no_table = "schema error: table 't ' not found in " + kind + " catalog";
  const std::string no_column = "schema error: column 'V' not found in " + kind + " table 't'";
  const std::string no_alias = "schema error: column 'A' not found in " + kind + " table 't'";

  // Table names are matched exactly: a trailing space in "t " is enough to miss the table.
  EXPECT_EQ(s.columns("t ").error().message(), no_table);
  EXPECT_EQ(s.has_column("t ", "v").error().message(), no_table);
  EXPECT_EQ(s.primary_key_columns("T").error().message(),
            "schema error: table 'T' not found in " + kind + " catalog");
  EXPECT_EQ(s.foreign_keys("t ").error().message(), no_table);
  // The table is checked before the column, so a bad table and a bad column give the table
  // message.
  EXPECT_EQ(s.top_values("t ", "V", 1).error().message(), no_table);
  EXPECT_EQ(s.top_values("t", "V", 1).error().message(), no_column);
  EXPECT_EQ(s.sample_values("t", "V", 1).error().message(), no_column);
  EXPECT_EQ(s.distinct_count("t", "V").error().message(), no_column);
  EXPECT_EQ(s.field_counts("t ", "v").error().message(), no_table);
  EXPECT_EQ(s.value_alias_pairs("t", "V", "A", 1).error().message(), no_column);
  // The value column is checked before the alias column.
  EXPECT_EQ(s.value_alias_pairs("t", "v", "A", 1).error().message(), no_alias);
  // Limit 0 answers before any name is tested.
  EXPECT_TRUE(s.top_values("nope", "V", 0).value().empty());
  EXPECT_TRUE(s.sample_values("nope", "V", 0).value().empty());
  EXPECT_TRUE(s.value_alias_pairs("nope", "V", "A", 0).value().empty());
}

TEST_P(FileAndMemorySources, FirstDistinctValuesKeepTheirFullCounts) {
  const TableSource& s = source(column_of({"b", "a", "c", "c", "c", "a"}));
  // Limit 2 keeps b and a, the first two values met, each with its full count, then orders them by
  // count. Limit 3 adds c=3 at the front.
  EXPECT_EQ(top(s, 2), (std::vector<ValueCount>{{"a", 2}, {"b", 1}}));
  EXPECT_EQ(top(s, 3), (std::vector<ValueCount>{{"c", 3}, {"a", 2}, {"b", 1}}));

  TableData pairs;
  pairs.columns = {"v", "a"};
  pairs.rows = {{"p", "1"}, {"q", "2"}, {"r", "3"}, {"r", "3"}, {"r", "3"}, {"q", "2"}};
  // Limit 2 keeps p and q; q still gets 2 from its last row, which comes after the r rows.
  EXPECT_EQ(source(pairs).value_alias_pairs("t", "v", "a", 2).value(),
            (std::vector<ValueAliasCount>{{"q", "2", 2}, {"p", "1", 1}}));
}

TEST_P(FileAndMemorySources, ExactDistinctLimit) {
  TableData three = column_of({"a", "b", "a", "c", "c"});
  TableData four = column_of({"a", "b", "c", "d"});
  // Both files are written once and reused for both limits; these sources are built here rather
  // than through the fixture.
  TempFile f3(testing::csv_text(three)), f4(testing::csv_text(four));
  for (const std::optional<std::uint64_t> limit :
       {std::optional<std::uint64_t>(3), std::optional<std::uint64_t>()}) {
    const bool csv = GetParam() == Kind::kCsv;
    const auto s3 = csv ? testing::make_csv_source(f3, three, limit)
                        : testing::make_records_source(three, limit);
    const auto s4 =
        csv ? testing::make_csv_source(f4, four, limit) : testing::make_records_source(four, limit);
    EXPECT_EQ(s3->distinct_count("t", "v").value(), std::optional<std::uint64_t>(3));
    // With an exact distinct limit of 3, three values are counted, but four exceed the limit and
    // give nullopt; with no limit, four are counted.
    EXPECT_EQ(s4->distinct_count("t", "v").value(),
              limit ? std::nullopt : std::optional<std::uint64_t>(4));
  }
}

INSTANTIATE_TEST_SUITE_P(CsvAndRecords, FileAndMemorySources,
                         ::testing::Values(Kind::kCsv, Kind::kRecords), [](const auto& info) {
                           return info.param == Kind::kCsv ? "Csv" : "Records";
                         });

}  // namespace
}  // namespace vk::db
