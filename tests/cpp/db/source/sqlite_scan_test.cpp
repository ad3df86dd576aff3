// The value questions answered from plain scans, against the SQL that defines them: the same
// source with scans off runs exactly that SQL. Every answer of the source must be the SQL's;
// where a scan answers at all, its answer must be the SQL's too.
#include "db/source/sqlite_scan.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "db/source/sqlite_collation.hpp"
#include "tests/cpp/db/source/source_test_util.hpp"
#include "tests/cpp/db/source/sqlite_test_util.hpp"

namespace vk::db {
namespace {

using testing::exec;
using testing::TempFile;
using testing::test_pool;
using namespace std::string_literals;

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

// Two answers are the same when both hold equal values, or both fail with the same message.
template <class T>
::testing::AssertionResult same(const Result<T>& a, const Result<T>& b) {
  if (a.has_value() && b.has_value()) {
    if (a.value() == b.value()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << ::testing::PrintToString(a.value()) << " vs " << ::testing::PrintToString(b.value());
  }
  if (!a.has_value() && !b.has_value() && a.error().message() == b.error().message())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << (a.has_value() ? "a value" : a.error().message()) << " vs "
         << (b.has_value() ? "a value" : b.error().message());
}

// ---- Collations -----------------------------------------------------------------------------

// Every text of up to three characters over an alphabet that holds both cases of a letter, a
// space, a NUL and bytes above 0x7F, compared by SQLite under each collation and here.
TEST(SqliteCollationTest, ComparesAsTheDatabaseOnEveryShortText) {
  const std::string alphabet = {'a', 'A', 'b', ' ', '\0', '\xc3', '['};
  std::vector<std::string> texts = {""};
  for (std::size_t from = 0, len = 1; len <= 3; ++len) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i)
      for (char c : alphabet) texts.push_back(texts[i] + c);
    from = to;
  }
  TempFile dir("");
  const SqlitePool pool = test_pool(dir.dir() + "/db.sqlite");
  exec(pool, "CREATE TABLE s (id INTEGER PRIMARY KEY, v TEXT)");
  {
    const SqlitePool::Connection batch = pool.checkout().value();
    exec(batch, "BEGIN");
    for (std::size_t i = 0; i < texts.size(); ++i)
      exec(batch, "INSERT INTO s VALUES (?, ?)", {static_cast<std::int64_t>(i), texts[i]});
    exec(batch, "COMMIT");
  }

  for (const auto& [name, collation] : {std::pair{"BINARY", SqliteCollation::kBinary},
                                        std::pair{"NOCASE", SqliteCollation::kNocase},
                                        std::pair{"RTRIM", SqliteCollation::kRtrim}}) {
    SCOPED_TRACE(name);
    const std::string sql = std::string("SELECT a.id, b.id, a.v < b.v COLLATE ") + name +
                            ", a.v = b.v COLLATE " + name + " FROM s a, s b";
    const std::vector<QueryRow> rows = query_rows(pool, sql).value();
    ASSERT_EQ(rows.size(), texts.size() * texts.size());
    std::string scratch_a;
    std::string scratch_b;
    int wrong = 0;
    for (const QueryRow& row : rows) {
      const std::string& a = texts[static_cast<std::size_t>(std::get<std::int64_t>(row.values[0]))];
      const std::string& b = texts[static_cast<std::size_t>(std::get<std::int64_t>(row.values[1]))];
      const bool less = std::get<std::int64_t>(row.values[2]) != 0;
      const bool equal = std::get<std::int64_t>(row.values[3]) != 0;
      const int c = compare_collated(collation, a, b);
      const bool hashes_agree = !equal || hash_collated(collation, a, scratch_a) ==
                                              hash_collated(collation, b, scratch_b);
      if ((c < 0) != less || (c == 0) != equal || equal_collated(collation, a, b) != equal ||
          !hashes_agree) {
        if (++wrong <= 5)
          ADD_FAILURE() << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(SqliteCollationTest, NamesInAnyCase) {
  EXPECT_EQ(builtin_collation("NoCase"), SqliteCollation::kNocase);
  EXPECT_EQ(builtin_collation("binary"), SqliteCollation::kBinary);
  EXPECT_EQ(builtin_collation("RTRIM"), SqliteCollation::kRtrim);
  EXPECT_EQ(builtin_collation("nocase "), std::nullopt);
  EXPECT_EQ(builtin_collation("UNICODE"), std::nullopt);
}

// ---- Value questions ------------------------------------------------------------------------

class SqliteScanTest : public ::testing::Test {
 protected:
  SqliteScanTest()
      : dir_(""),
        pool_(test_pool(dir_.dir() + "/db.sqlite")),
        sql_(pool_, sql_only()),
        scanned_(pool_, settings(kTiny)) {}

  // Bytes the scans may share, and bytes each may hold by itself.
  struct Bound {
    std::size_t shared;
    std::size_t own;
  };
  // So small that every column of more than a few values is spilled to parts.
  static constexpr Bound kTiny = {0, 2048};

  static SqliteSourceSettings sql_only() {
    SqliteSourceSettings s;
    s.scan_values = false;
    return s;
  }
  static SqliteSourceSettings settings(Bound bound) {
    SqliteSourceSettings s;
    s.scan_shared_bytes = bound.shared;
    s.scan_own_bytes = bound.own;
    return s;
  }

  // Every question about `column` (and its pairs with `others`), asked of the source with scans
  // and of the SQL: the answers must agree, and so must every answer a scan gives on its own
  // (within `bound`). Returns how many questions the scans answered.
  int expect_same_answers(const std::string& table, const std::string& column,
                          const std::vector<std::string>& others = {}) {
    return expect_same_answers(table, column, others, kTiny);
  }
  int expect_same_answers(const std::string& table, const std::string& column,
                          const std::vector<std::string>& others, Bound bound) {
    SCOPED_TRACE(table + "." + column);
    const SqliteTableSource scanned(pool_, settings(bound));
    ScanMemory memory(bound.shared, bound.own);
    int answered = 0;
    const SqlitePool::Connection connection = pool_.checkout().value();
    sqlite3* db = connection.get();

    const auto counts = sql_.field_counts(table, column);
    EXPECT_TRUE(same(scanned.field_counts(table, column), counts));
    if (const auto direct = scan_field_counts(db, table, column)) {
      ++answered;
      EXPECT_EQ(*direct, counts.value());
    }
    const auto distinct = sql_.distinct_count(table, column);
    EXPECT_TRUE(same(scanned.distinct_count(table, column), distinct));
    if (const auto direct = scan_distinct_count(db, table, column, memory)) {
      ++answered;
      EXPECT_EQ(std::optional<std::uint64_t>(*direct), distinct.value());
    }
    for (const std::uint64_t limit : {std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{1000},
                                      kNoLimit, std::uint64_t{1} << 63}) {
      SCOPED_TRACE(limit);
      const auto top = sql_.top_values(table, column, limit);
      EXPECT_TRUE(same(scanned.top_values(table, column, limit), top));
      if (const auto direct = scan_top_values(db, table, column, limit, memory)) {
        ++answered;
        EXPECT_EQ(*direct, top.value());
      }
      for (const std::string& alias : others) {
        SCOPED_TRACE(alias);
        const auto pairs = sql_.value_alias_pairs(table, column, alias, limit);
        EXPECT_TRUE(same(scanned.value_alias_pairs(table, column, alias, limit), pairs));
        if (const auto direct = scan_value_alias_pairs(db, table, column, alias, limit, memory)) {
          ++answered;
          EXPECT_EQ(*direct, pairs.value());
        }
      }
    }
    return answered;
  }

  TempFile dir_;
  SqlitePool pool_;
  SqliteTableSource sql_;
  SqliteTableSource scanned_;
};

// One random cell: every storage class, numbers whose text SQLite renders (reals included),
// texts that are blank, padded, spelt in two cases, hold a NUL or bytes that are not UTF-8.
SqlValue random_cell(std::mt19937& rng, bool one_spelling) {
  static const std::vector<std::string> kTexts = {
      "apple", "Banana", "cherry", "b",  "C",   "a b",   " x",   "y ",       "  z  ",
      "",      " ",      "   ",    "\t", " \n", "a\0b"s, "q\0"s, "\xff\xfe", "\xc3\xa9t\xc3\xa9",
      "\xc3",  "[",      "_",      "z",  "10",  "9"};
  static const std::vector<std::string> kOtherSpellings = {
      "APPLE", "banana", "B", "c", "A B", " X", "y", "  z", "a\0c"s, "Q\0"s, "\xc3\xa9T\xc3\xa9",
      "Z",     "x  "};
  static const std::vector<double> kReals = {0.0,
                                             -0.0,
                                             0.1,
                                             1.0,
                                             2.5,
                                             -1e300,
                                             1e-7,
                                             123456789.125,
                                             1.0 / 3,
                                             1e15,
                                             1e16,
                                             1e100,
                                             std::numeric_limits<double>::infinity(),
                                             -std::numeric_limits<double>::infinity(),
                                             9007199254740993.0,
                                             5e-324};
  switch (rng() % 16) {
    case 0:
      return SqlNull{};
    case 1:
      return std::int64_t(static_cast<int>(rng() % 21) - 10);
    case 2: {
      static const std::int64_t kInts[] = {std::numeric_limits<std::int64_t>::min(),
                                           std::numeric_limits<std::int64_t>::max(), 1000000, -42};
      return kInts[rng() % 4];
    }
    case 3:
      return kReals[rng() % kReals.size()];
    case 4:
      return std::ldexp(static_cast<double>(rng() % 100000) - 50000,
                        static_cast<int>(rng() % 40) - 20);
    case 5:
      return SqlBlob{rng() % 2 ? std::string("ab") : std::string()};
    default:
      if (!one_spelling && rng() % 3 == 0) return kOtherSpellings[rng() % kOtherSpellings.size()];
      return kTexts[rng() % kTexts.size()];
  }
}

TEST_F(SqliteScanTest, AnswersAsTheSqlOnGeneratedTables) {
  std::mt19937 rng(20261215);
  int answered = 0;
  for (int t = 0; t < 24; ++t) {
    const std::string table = std::string("t").append(std::to_string(t));
    // Columns of each collation; in every other table one spelling per NOCASE or RTRIM group,
    // so that the scans can answer top questions there too.
    const bool one_spelling = t % 2 == 0;
    exec(pool_, "CREATE TABLE " + table +
                    " (b, b2 TEXT, n TEXT COLLATE NOCASE, n2 COLLATE nocase, r TEXT COLLATE "
                    "RTRIM, i INTEGER, f REAL)");
    {
      const SqlitePool::Connection batch = pool_.checkout().value();
      exec(batch, "BEGIN");
      const int rows = static_cast<int>(rng() % 120);
      for (int row = 0; row < rows; ++row) {
        std::vector<SqlValue> cells;
        for (int c = 0; c < 7; ++c) cells.push_back(random_cell(rng, one_spelling));
        exec(batch, "INSERT INTO " + table + " VALUES (?, ?, ?, ?, ?, ?, ?)", cells);
      }
      exec(batch, "COMMIT");
    }
    answered += expect_same_answers(table, "b", {"b2", "n", "i"});
    answered += expect_same_answers(table, "n", {"n2", "b"});
    answered += expect_same_answers(table, "r", {"r", "b"});
    answered += expect_same_answers(table, "i", {"f"});
    answered += expect_same_answers(table, "f");
  }
  // Of the 1,800 questions the scans answered most: they leave to the SQL a pair of columns of
  // different collations (360 questions) and a top holding a group of mixed spellings.
  EXPECT_GT(answered, 1200);
}

// Thousands of values with skewed counts, spilled to parts that are split again when they are
// read back.
TEST_F(SqliteScanTest, PartsAddUpToTheSqlsAnswer) {
  exec(pool_, "CREATE TABLE big (v TEXT, a TEXT, n TEXT COLLATE NOCASE)");
  {
    const SqlitePool::Connection batch = pool_.checkout().value();
    exec(batch, "BEGIN");
    std::mt19937 rng(7);
    for (int i = 0; i < 6000; ++i) {
      const int v = static_cast<int>(rng() % (1 + rng() % 3000));
      exec(batch, "INSERT INTO big VALUES (?, ?, ?)",
           {"value " + std::to_string(v), "alias " + std::to_string(v % 97),
            (v % 2 ? "Name " : "name ") + std::to_string(v)});
    }
    exec(batch, "COMMIT");
  }
  const Bound small = {0, 4096};
  EXPECT_EQ(expect_same_answers("big", "v", {"a"}, small), 12);
  EXPECT_EQ(expect_same_answers("big", "n", {}, small), 7);
}

// The bytes this process has written so far (the wchar line of /proc/self/io), or none where
// the system does not count them.
std::optional<std::uint64_t> bytes_written() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return std::nullopt;
}

// A column of distinct values followed by many rows of a few values, as a city column of one
// town (issue 40 saw 859 MB written for 62 MB): past the memory bound a scan writes the distinct
// values it cannot hold, and the frequent ones a few times, not once per row, however long they
// are and whichever of them share the bits of their hashes that choose a part and a slot in its
// buffer.
TEST_F(SqliteScanTest, FrequentValuesAreNotSpilledOncePerRow) {
  // Texts whose hashes agree in their top 6 and low 8 bits: one part at the first split (at most
  // 64 parts) and one slot of its buffer (at most 256 slots at this bound).
  std::vector<std::string> sharing;
  {
    std::map<std::uint32_t, std::vector<std::string>> by_bits;
    std::string scratch;
    for (int i = 0; sharing.empty(); ++i) {
      std::string t = "heavy value " + std::to_string(i);
      const std::uint32_t h = group_hash(SqliteCollation::kBinary, false, t, "", scratch);
      std::vector<std::string>& same_bits = by_bits[(h >> 26) << 8 | (h & 0xFF)];
      same_bits.push_back(std::move(t));
      if (same_bits.size() == 8) sharing = same_bits;
    }
  }
  struct Case {
    const char* name;
    std::vector<std::string> values;
    int rounds;
  };
  const Case cases[] = {
      {"one town", {"Springfield"}, 300'000},
      {"one text longer than a part's buffer", {std::string(600, 'x')}, 20'000},
      {"texts sharing part and slot", sharing, 50'000},
  };
  int t = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string table = "k" + std::to_string(t++);
    exec(pool_, "CREATE TABLE " + table + " (v TEXT)");
    exec(pool_,
         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) INSERT "
         "INTO " +
             table +
             " SELECT 'distinct value number ' || i || ' ' || replace(hex(zeroblob(30)), '0', "
             "'.') FROM n");
    exec(pool_, "CREATE TABLE h_" + table + " (i INTEGER PRIMARY KEY, v TEXT)");
    for (const std::string& v : c.values)
      exec(pool_, "INSERT INTO h_" + table + " (v) VALUES (?)", {v});
    exec(pool_, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                    std::to_string(c.rounds) + ") INSERT INTO " + table + " SELECT h.v FROM n " +
                    "CROSS JOIN h_" + table + " h ORDER BY n.i, h.i");
    const std::uint64_t distinct_bytes = std::get<std::int64_t>(
        query_rows(pool_, "SELECT sum(length(v)) FROM (SELECT DISTINCT v FROM " + table + ")")
            .value()[0]
            .values[0]);
    ScanMemory memory(0, 256 << 10);
    const SqlitePool::Connection connection = pool_.checkout().value();
    sqlite3* db = connection.get();
    const std::optional<std::uint64_t> before = bytes_written();
    if (!before) GTEST_SKIP() << "no /proc/self/io";
    EXPECT_EQ(scan_distinct_count(db, table, "v", memory),
              std::optional<std::uint64_t>(20'000 + c.values.size()));
    const auto top = scan_top_values(db, table, "v", 2, memory);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(top->front().count, static_cast<std::uint64_t>(c.rounds));
    // Two questions, each spilled.
    const std::uint64_t written = *bytes_written() - *before;
    EXPECT_GT(written, 0u);
    EXPECT_LE(written, 2 * 3 * distinct_bytes);
  }
}

// Writing to files fails while this lives, as on a full disk: the process may write no byte to
// a file (RLIMIT_FSIZE 0), and the signal that limit raises is ignored, so a write returns an
// error instead.
class NoFileWrites {
 public:
  NoFileWrites() {
    getrlimit(RLIMIT_FSIZE, &old_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, old_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &none);
  }
  NoFileWrites(const NoFileWrites&) = delete;
  NoFileWrites& operator=(const NoFileWrites&) = delete;
  ~NoFileWrites() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit old_{};
  void (*previous_)(int) = nullptr;
};

// A scan whose groups outgrow its memory spills them to a file; when the file cannot be
// written, the scan leaves the question to the SQL, and the source still gives the SQL's answer.
// A column whose groups fit needs no file.
TEST_F(SqliteScanTest, AFailedSpillLeavesTheQuestionToTheSql) {
  exec(pool_, "CREATE TABLE s (many TEXT, few TEXT)");
  exec(pool_,
       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) INSERT "
       "INTO s SELECT 'value number ' || i, 'few ' || (i % 3) FROM n");
  const Bound small = {0, 4096};
  const SqliteTableSource scanned(pool_, settings(small));
  {
    const NoFileWrites full_disk;
    EXPECT_TRUE(same(scanned.distinct_count("s", "many"), sql_.distinct_count("s", "many")));
    EXPECT_TRUE(same(scanned.top_values("s", "many", 10), sql_.top_values("s", "many", 10)));
    ScanMemory memory(small.shared, small.own);
    const SqlitePool::Connection connection = pool_.checkout().value();
    sqlite3* db = connection.get();
    EXPECT_EQ(scan_distinct_count(db, "s", "many", memory), std::nullopt);
    EXPECT_EQ(scan_top_values(db, "s", "many", 10, memory), std::nullopt);
    EXPECT_EQ(scan_value_alias_pairs(db, "s", "many", "few", 10, memory), std::nullopt);
    EXPECT_EQ(scan_distinct_count(db, "s", "few", memory), std::optional<std::uint64_t>(3));
  }
  EXPECT_EQ(expect_same_answers("s", "many", {"few"}, small), 12);
}

// Each question reads one state of the database, however its groups are spilled. A writer on
// another connection keeps committing: each transaction removes the oldest of 3,000 distinct
// values (the first rows a scan reads) and adds a new one after the last row, beside three
// values of 30, 20 and 10 rows. Every committed state has the same counts, and so must every
// answer.
TEST_F(SqliteScanTest, EachAnswerIsOneStateWhileAWriterCommits) {
  constexpr int kValues = 3000;
  exec(pool_, "CREATE TABLE w (id INTEGER PRIMARY KEY, v TEXT)");
  exec(pool_, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  std::to_string(kValues) +
                  ") INSERT INTO w SELECT i, 'distinct value ' || i FROM n");
  exec(pool_,
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) INSERT INTO "
       "w SELECT -i, CASE WHEN i <= 30 THEN 'heavy a' WHEN i <= 50 THEN 'heavy b' ELSE 'heavy c' "
       "END FROM n");

  std::atomic<bool> stop{false};
  std::atomic<int> commits{0};
  std::string writer_failure;
  std::thread writer([&] {
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2((dir_.dir() + "/db.sqlite").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> w(raw, sqlite3_close);
    if (opened != SQLITE_OK) {
      writer_failure = "open failed";
      return;
    }
    sqlite3_busy_timeout(raw, 5000);
    for (int next = kValues + 1; !stop; ++next) {
      const std::string sql =
          "BEGIN IMMEDIATE; DELETE FROM w WHERE id = " + std::to_string(next - kValues) +
          "; INSERT INTO w VALUES (" + std::to_string(next) + ", 'distinct value " +
          std::to_string(next) + "'); COMMIT;";
      if (sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        writer_failure = sqlite3_errmsg(raw);
        return;
      }
      ++commits;
    }
  });
  while (commits == 0 && writer_failure.empty()) std::this_thread::yield();

  const SqliteTableSource scanned(pool_, settings({0, 4096}));
  const int before = commits;
  const std::vector<std::uint64_t> top_counts = {30, 20, 10, 1, 1};
  for (int round = 0; round < 200 && (round < 5 || commits < before + 50); ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(scanned.distinct_count("w", "v").value(), std::optional<std::uint64_t>(kValues + 3));
    EXPECT_EQ(scanned.field_counts("w", "v").value(),
              (FieldCounts{kValues + 60, 0, 0, kValues + 60}));
    const auto top = scanned.top_values("w", "v", 5);
    ASSERT_TRUE(top.has_value());
    std::vector<std::uint64_t> counts;
    for (const ValueCount& v : top.value()) counts.push_back(v.count);
    EXPECT_EQ(counts, top_counts);
  }
  const int during = commits - before;
  stop = true;
  writer.join();
  EXPECT_EQ(writer_failure, "");
  EXPECT_GT(during, 0);  // the writer did commit while the questions were read
}

// Every storage class and the texts that trim, CAST and the collation make awkward.
TEST_F(SqliteScanTest, AwkwardCellsAsTheSqlReadsThem) {
  exec(pool_, "CREATE TABLE t (v, a)");
  exec(pool_,
       "INSERT INTO t VALUES ('Paris', 'P'), ('Paris', 'P'), (' Paris', 'P'), (NULL, 'P'), "
       "(x'00ff', x'00'), ('', 'x'), ('   ', 'x'), (5, '5'), (1.5, 1.5), (1e300, 'big'), "
       "(CAST(x'41ff42' AS TEXT), 'bad'), (CAST(x'610062' AS TEXT), 'nul'), (char(9), 'tab'), "
       "(' ' || char(10), 'nl'), (-0.0, 'zero'), (9223372036854775807, 'max')");
  // 16 rows: 1 null, 2 blank, 1 blob, and 11 values of which Paris is held twice.
  EXPECT_EQ(scanned_.field_counts("t", "v").value(), (FieldCounts{16, 1, 2, 12}));
  EXPECT_EQ(scanned_.distinct_count("t", "v").value(), std::optional<std::uint64_t>(11));
  // Tabs and line breaks are not blank; equal counts go in byte order.
  EXPECT_EQ(scanned_.top_values("t", "v", 3).value(),
            (std::vector<ValueCount>{{"Paris", 2}, {"\t", 1}, {" \n", 1}}));
  EXPECT_GT(expect_same_answers("t", "v", {"a"}), 0);
}

// Where only the database knows the answer, the scans leave it to the SQL, and the source still
// gives the SQL's answer.
TEST_F(SqliteScanTest, LeavesToTheSqlWhatOnlyTheDatabaseDecides) {
  exec(pool_, "CREATE TABLE m (v TEXT COLLATE NOCASE, w TEXT COLLATE RTRIM, b TEXT)");
  exec(pool_,
       "INSERT INTO m VALUES ('Apple', 'x', 'k'), ('APPLE', 'x ', 'k'), ('pear', 'y', 'k'), "
       "('pear', 'y', 'k'), ('pear', 'y', 'k')");
  const SqlitePool::Connection connection = pool_.checkout().value();
  sqlite3* db = connection.get();
  ScanMemory memory;
  // The Apple group is spelt two ways: which spelling the database reports is its sorter's
  // choice. A top without it is answered, and so is its count.
  EXPECT_EQ(scan_top_values(db, "m", "v", 1, memory), (std::vector<ValueCount>{{"pear", 3}}));
  EXPECT_EQ(scan_top_values(db, "m", "v", 2, memory), std::nullopt);
  EXPECT_EQ(scan_distinct_count(db, "m", "v", memory), std::optional<std::uint64_t>(2));
  EXPECT_EQ(scan_top_values(db, "m", "w", 5, memory), std::nullopt);  // 'x' and 'x '
  // A value and an alias of different collations.
  EXPECT_EQ(scan_value_alias_pairs(db, "m", "v", "b", 5, memory), std::nullopt);
  // A limit of 0 still has the database check the names.
  EXPECT_EQ(scan_top_values(db, "m", "v", 0, memory), std::nullopt);
  // Names the database does not know: the SQL reports them.
  EXPECT_EQ(scan_distinct_count(db, "m", "nope", memory), std::nullopt);
  EXPECT_EQ(scan_field_counts(db, "nope", "v"), std::nullopt);
  EXPECT_EQ(scan_top_values(db, std::string("m\0x", 3), "v", 5, memory), std::nullopt);
  // A memory bound no class can keep, however far it is split.
  ScanMemory none(0, 1);
  EXPECT_EQ(scan_distinct_count(db, "m", "b", none), std::nullopt);

  EXPECT_TRUE(same(scanned_.top_values("m", "v", 2), sql_.top_values("m", "v", 2)));
  EXPECT_TRUE(same(scanned_.top_values("m", "w", 5), sql_.top_values("m", "w", 5)));
  EXPECT_TRUE(
      same(scanned_.value_alias_pairs("m", "v", "b", 5), sql_.value_alias_pairs("m", "v", "b", 5)));
  EXPECT_TRUE(same(scanned_.distinct_count("m", "nope"), sql_.distinct_count("m", "nope")));
  EXPECT_FALSE(sql_.distinct_count("m", "nope").has_value());
  EXPECT_TRUE(same(scanned_.field_counts("nope", "v"), sql_.field_counts("nope", "v")));
  EXPECT_FALSE(sql_.field_counts("nope", "v").has_value());
}

// A database made by another program: its columns may declare a collation this process does
// not have, and its texts may be stored as UTF-16.
TEST(SqliteScanForeignTest, LeavesOtherCollationsAndEncodingsToTheSql) {
  TempFile dir("");
  for (const bool utf16 : {false, true}) {
    SCOPED_TRACE(utf16);
    const std::string path = dir.dir() + (utf16 ? "/utf16.sqlite" : "/collation.sqlite");
    {
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
      std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(raw, sqlite3_close);
      const auto reversed = [](void*, int n1, const void* p1, int n2, const void* p2) {
        return -std::string_view(static_cast<const char*>(p1), static_cast<std::size_t>(n1))
                    .compare(std::string_view(static_cast<const char*>(p2),
                                              static_cast<std::size_t>(n2)));
      };
      ASSERT_EQ(sqlite3_create_collation(raw, "mine", SQLITE_UTF8, nullptr, +reversed), SQLITE_OK);
      const std::string script =
          std::string(utf16 ? "PRAGMA encoding='UTF-16le';" : "") + "CREATE TABLE t (v TEXT" +
          (utf16 ? "" : " COLLATE mine") +
          ", a TEXT);"
          "INSERT INTO t VALUES ('b', 'x'), ('a', 'y'), ('\xc3\xa9', 'x'), ('~', 'y'), "
          "('a', 'y'), ('Z', 'z');";
      ASSERT_EQ(sqlite3_exec(raw, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
          << sqlite3_errmsg(raw);
    }
    const SqlitePool pool = test_pool(path);
    const SqlitePool::Connection connection = pool.checkout().value();
    ScanMemory memory;
    EXPECT_EQ(scan_top_values(connection.get(), "t", "v", 10, memory), std::nullopt);
    EXPECT_EQ(scan_distinct_count(connection.get(), "t", "v", memory), std::nullopt);
    // Counting blanks needs no collation.
    EXPECT_EQ(scan_field_counts(connection.get(), "t", "v").has_value(), !utf16);
    SqliteSourceSettings sql_only;
    sql_only.scan_values = false;
    const SqliteTableSource sql(pool, sql_only);
    const SqliteTableSource scanned(pool);
    EXPECT_TRUE(same(scanned.top_values("t", "v", 10), sql.top_values("t", "v", 10)));
    EXPECT_TRUE(same(scanned.distinct_count("t", "v"), sql.distinct_count("t", "v")));
    EXPECT_TRUE(same(scanned.field_counts("t", "v"), sql.field_counts("t", "v")));
    EXPECT_TRUE(same(scanned.value_alias_pairs("t", "v", "a", 10),
                     sql.value_alias_pairs("t", "v", "a", 10)));
    if (!utf16) {
      const auto top = scanned.top_values("t", "v", 10);
      ASSERT_FALSE(top.has_value());
      EXPECT_TRUE(
          top.error().message().starts_with("query error: no such collation sequence: mine"))
          << top.error().message();
    }
  }
}

// An extension that a process loads into every connection (sqlite3_auto_extension) may redefine
// NOCASE and trim(). The SQL then follows the redefinitions; the scans keep SQLite's built-in
// ones (docs/design.md, item 25). Here NOCASE becomes a reversed byte order and trim() leaves
// its argument as it is, so that blank texts are no longer empty.
int redefine_nocase_and_trim(sqlite3* db, char** /*error*/, const sqlite3_api_routines*) {
  const auto reversed = [](void*, int n1, const void* p1, int n2, const void* p2) {
    return -std::string_view(static_cast<const char*>(p1), static_cast<std::size_t>(n1))
                .compare(
                    std::string_view(static_cast<const char*>(p2), static_cast<std::size_t>(n2)));
  };
  const auto unchanged = [](sqlite3_context* context, int, sqlite3_value** argv) {
    sqlite3_result_value(context, argv[0]);
  };
  if (sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, +reversed) != SQLITE_OK)
    return SQLITE_ERROR;
  return sqlite3_create_function(db, "trim", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                 +unchanged, nullptr, nullptr);
}

TEST(SqliteScanBuiltinsTest, ScansKeepTheBuiltinCollationsAndTrim) {
  TempFile dir("");
  const std::string path = dir.dir() + "/db.sqlite";
  const SqlitePool plain = test_pool(path);
  exec(plain, "CREATE TABLE c (v TEXT COLLATE NOCASE, w TEXT COLLATE NOCASE)");
  // Under the built-in NOCASE, fig and FIG are one value spelt two ways: a top that reaches it
  // is left to the SQL.
  exec(plain,
       "INSERT INTO c VALUES ('apple', 'x'), ('apple', 'x'), ('apple', 'x'), ('Banana', 'y'), "
       "('Banana', 'y'), ('cherry', 'y'), ('cherry', 'y'), ('Date', 'y'), ('Date', 'y'), "
       "('fig', 'y'), ('FIG', 'y'), ('  ', 'y'), (' ', 'y')");
  SqliteSourceSettings sql_only;
  sql_only.scan_values = false;
  const SqliteTableSource builtin(plain, sql_only);

  const auto entry = reinterpret_cast<void (*)()>(&redefine_nocase_and_trim);
  ASSERT_EQ(sqlite3_auto_extension(entry), SQLITE_OK);
  const SqlitePool redefined = test_pool(path);
  sqlite3_cancel_auto_extension(entry);
  const SqliteTableSource scanned(redefined);
  const SqliteTableSource sql(redefined, sql_only);

  // The built-in answers, which the scans give and the redefined SQL does not.
  const auto counts = builtin.field_counts("c", "v");
  EXPECT_EQ(counts.value(), (std::optional<FieldCounts>(FieldCounts{13, 0, 2, 11})));
  EXPECT_TRUE(same(scanned.field_counts("c", "v"), counts));
  EXPECT_FALSE(same(sql.field_counts("c", "v"), counts));
  const auto distinct = builtin.distinct_count("c", "v");
  EXPECT_EQ(distinct.value(), std::optional<std::uint64_t>(5));
  EXPECT_TRUE(same(scanned.distinct_count("c", "v"), distinct));
  EXPECT_FALSE(same(sql.distinct_count("c", "v"), distinct));
  const auto top = builtin.top_values("c", "v", 4);
  EXPECT_EQ(top.value(),
            (std::vector<ValueCount>{{"apple", 3}, {"Banana", 2}, {"cherry", 2}, {"Date", 2}}));
  EXPECT_TRUE(same(scanned.top_values("c", "v", 4), top));
  EXPECT_FALSE(same(sql.top_values("c", "v", 4), top));
  const auto pairs = builtin.value_alias_pairs("c", "v", "w", 3);
  EXPECT_TRUE(same(scanned.value_alias_pairs("c", "v", "w", 3), pairs));
  EXPECT_FALSE(same(sql.value_alias_pairs("c", "v", "w", 3), pairs));
  // A top that reaches fig is left to the SQL, and so to the redefinition.
  EXPECT_TRUE(same(scanned.top_values("c", "v", 10), sql.top_values("c", "v", 10)));
}

}  // namespace
}  // namespace vk::db
