/*
 * Tests the SQLite-backed schema and value reader, and the backtick quoting it relies on, against
 * a fresh database file per test. Each fixture test creates tables through the pool with `exec`,
 * then checks what `SqliteTableSource` reports: table lists, column metadata, keys, value
 * frequencies and counts. Results come back as expected-style values, read with `.value()` on
 * success and `.error()` on failure. The last tests cover the lower-level `query_rows` and
 * `get_row_value` helpers on the same pool.
 */
#include "db/source/sqlite_source.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "tests/cpp/db/source/source_test_util.hpp"

namespace vk::db {
namespace {

using testing::exec;
using testing::TempFile;
using testing::test_pool;

class SqliteSource : public ::testing::Test {
 protected:
  // Members are built in declaration order, and that order is needed: `pool_` opens a file inside
  // `dir_`, and `source_` reads through `pool_`. Reordering the fields would use them before they
  // exist.
  SqliteSource() : dir_(""), pool_(test_pool(dir_.dir() + "/db.sqlite")), source_(pool_) {}
  TempFile dir_;
  SqlitePool pool_;
  SqliteTableSource source_;
};

// The quoted form wraps the name in backticks and doubles each inner backtick. So "``" becomes six
// backticks: two outer and four inner. Double quotes pass through unchanged.
TEST(QuoteIdentifier, DoublesBackticks) {
  EXPECT_EQ(quote_identifier("a`b"), "`a``b`");
  EXPECT_EQ(quote_identifier(""), "``");
  EXPECT_EQ(quote_identifier("``"), "``````");
  EXPECT_EQ(quote_identifier("x\"y"), "`x\"y`");
}

// Names reach SQL only quoted: each is read back as exactly that name, as a table and as a
// column, and nothing else in the database changes.
TEST_F(SqliteSource, AwkwardNamesReadCorrectly) {
  // The names cover SQL keywords, brace placeholders, quote and bracket styles, a statement
  // separator, spaces, non-ASCII text and a name in the source's own alias style.
  const std::vector<std::string> names = {"a`b",
                                          "`",
                                          "{table}",
                                          "x{text}",
                                          "say \"hi\"",
                                          "x; DROP TABLE keep; --",
                                          "two words",
                                          "Zürich Straße",
                                          "select",
                                          "order",
                                          "'quoted'",
                                          "[bracket]",
                                          "_velkorin_value",
                                          "名前"};
  // `keep` shows that no name, including the one that looks like `DROP TABLE keep`, ran as
  // separate SQL: it must still be listed at the end.
  exec(pool_, "CREATE TABLE keep (k TEXT)");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string t = quote_identifier(name);
    // The table and its first column share the same name, and the second column is that name plus
    // "2".
    const std::string c = quote_identifier(name);
    const std::string a = quote_identifier(name + "2");
    exec(pool_, "CREATE TABLE " + t + " (" + c + " TEXT, " + a + " TEXT)");
    // The first column holds v1, v1, v2 and NULL, giving two distinct values, top counts v1=2 and
    // v2=1, and field counts of 4 rows, 1 null, 0 empty and 3 non-empty. Among the value/alias
    // pairs, (v2, v2) drops out because the two are equal and (NULL, x) because of the null,
    // leaving (v1, w) twice.
    exec(pool_, "INSERT INTO " + t + " VALUES ('v1', 'w'), ('v1', 'w'), ('v2', 'v2'), (NULL, 'x')");

    const SourceTable table = source_.columns(name).value();
    ASSERT_EQ(table.columns.size(), 2u);
    EXPECT_EQ(table.columns[0].name, name);
    EXPECT_EQ(table.columns[1].name, name + "2");
    EXPECT_TRUE(source_.has_column(name, name).value());
    EXPECT_EQ(source_.top_values(name, name, 10).value(),
              (std::vector<ValueCount>{{"v1", 2}, {"v2", 1}}));
    EXPECT_EQ(source_.distinct_count(name, name).value(), std::optional<std::uint64_t>(2));
    EXPECT_EQ(source_.field_counts(name, name).value(), (FieldCounts{4, 1, 0, 3}));
    EXPECT_EQ(source_.value_alias_pairs(name, name, name + "2", 10).value(),
              (std::vector<ValueAliasCount>{{"v1", "w", 2}}));
    EXPECT_EQ(source_.foreign_keys(name).value(), std::vector<SourceForeignKey>{});
  }
  std::vector<std::string> expected = names;
  expected.push_back("keep");
  std::sort(expected.begin(), expected.end());
  // `list_tables` leaves out the table named "_velkorin_value". `std::sort` gives byte order,
  // which the listed names must match.
  expected.erase(std::find(expected.begin(), expected.end(), "_velkorin_value"));
  EXPECT_EQ(source_.list_tables().value(), expected);
}

// Sqlite1, xvelkorin_data and XVELKORIN_ are dropped, while sqlite, XVELKORIN, _velkorin and
// velkorin_x are kept. The view is never listed. In byte order, uppercase sorts before "_", which
// sorts before lowercase.
TEST_F(SqliteSource, ListTablesLeavesOutInternalNamesAndViews) {
  // LIKE ignores ASCII case and reads "_" as any one character.
  for (const char* name : {"b", "Sqlite1", "sqlite", "xvelkorin_data", "XVELKORIN_", "XVELKORIN",
                           "a", "velkorin_x", "_velkorin"})
    exec(pool_, "CREATE TABLE " + quote_identifier(name) + " (x)");
  exec(pool_, "CREATE VIEW v AS SELECT 1");
  EXPECT_EQ(source_.list_tables().value(),
            (std::vector<std::string>{"XVELKORIN", "_velkorin", "a", "b", "sqlite", "velkorin_x"}));
}

TEST_F(SqliteSource, ValuesAreCastToTextAndNeverTrimmed) {
  exec(pool_, "CREATE TABLE t (v)");
  exec(pool_,
       "INSERT INTO t VALUES ('Paris'), ('Paris'), (' Paris'), (NULL), (x'00ff'), (''), ('   '), "
       "(5), (1.5), (CAST(x'41ff42' AS TEXT))");
  // Nulls, the blob, "" and the all-space value are left out. The remaining values sort by count,
  // then by text: " Paris" comes first because a space sorts before digits. The invalid byte in
  // the cast text comes back as U+FFFD.
  EXPECT_EQ(source_.top_values("t", "v", 10).value(),
            (std::vector<ValueCount>{
                {"Paris", 2}, {" Paris", 1}, {"1.5", 1}, {"5", 1}, {"A\uFFFDB", 1}}));
  // A limit of 1 keeps only the row with the highest count.
  EXPECT_EQ(source_.top_values("t", "v", 1).value(), (std::vector<ValueCount>{{"Paris", 2}}));
  // 10 rows: 1 null, 2 empty, 6 non-empty, and the blob counted in row_count only.
  EXPECT_EQ(source_.field_counts("t", "v").value(), (FieldCounts{10, 1, 2, 6}));
  EXPECT_EQ(source_.distinct_count("t", "v").value(), std::optional<std::uint64_t>(5));
}

// Under NOCASE, b/B and A/a each group into one value of count 2. Which spelling stands for each
// group, and the order of the two tied groups, are not asserted.
TEST_F(SqliteSource, EqualCountsFollowTheColumnCollation) {
  exec(pool_, "CREATE TABLE t (v TEXT COLLATE NOCASE)");
  exec(pool_, "INSERT INTO t VALUES ('b'), ('A'), ('a'), ('B'), ('c')");
  const auto top = source_.top_values("t", "v", 10).value();
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0].count, 2u);
  EXPECT_EQ(top[1].count, 2u);
  EXPECT_EQ(top[2], (ValueCount{"c", 1}));
}

TEST_F(SqliteSource, SchemaFromTheDatabase) {
  // The key is declared as (b, a), b is a non-integer key column without NOT NULL, and c has no
  // declared type.
  exec(pool_, "CREATE TABLE p (a INTEGER NOT NULL, b TEXT DEFAULT 'x y', c, PRIMARY KEY (b, a))");
  exec(pool_,
       "CREATE TABLE ch (id INTEGER PRIMARY KEY, pa INTEGER, pb TEXT, "
       "FOREIGN KEY (pa, pb) REFERENCES p (a, b))");
  const SourceTable p = source_.columns("p").value();
  ASSERT_EQ(p.columns.size(), 3u);
  // The fields are name, declared type, default, nullable and primary-key flag. The default keeps
  // its SQL quotes, and b stays nullable despite being in the key.
  EXPECT_EQ(p.columns[0], (SourceColumn{"a", "INTEGER", std::nullopt, false, true}));
  EXPECT_EQ(p.columns[1], (SourceColumn{"b", "TEXT", "'x y'", true, true}));
  EXPECT_EQ(p.columns[2], (SourceColumn{"c", "", std::nullopt, true, false}));
  // a comes before b even though the key is declared as (b, a).
  EXPECT_EQ(source_.primary_key_columns("p").value(), (std::vector<std::string>{"a", "b"}));
  // A two-column foreign key is reported as one entry per column pair.
  EXPECT_EQ(source_.foreign_keys("ch").value(),
            (std::vector<SourceForeignKey>{{"ch", "pa", "p", "a"}, {"ch", "pb", "p", "b"}}));

  // An unknown table is not an error: it yields its name with no columns.
  const SourceTable missing = source_.columns("nope").value();
  EXPECT_EQ(missing.name, "nope");
  EXPECT_TRUE(missing.columns.empty());
  EXPECT_FALSE(source_.has_column("nope", "a").value());

  // A foreign key naming no column of the referenced table cannot be read.
  exec(pool_, "CREATE TABLE loose (x REFERENCES p)");
  const auto loose = source_.foreign_keys("loose");
  ASSERT_FALSE(loose.has_value());
  EXPECT_EQ(loose.error().kind(), DbErrorKind::kSchema);
}

// Every connection of the pool read the schema when it opened, before these tables were made:
// whichever connection answers, it answers from the schema as it is now.
TEST_F(SqliteSource, SchemaReadsSeeTablesMadeAfterTheConnectionsOpened) {
  exec(pool_, "CREATE TABLE p (id INTEGER PRIMARY KEY)");
  exec(pool_, "CREATE TABLE ch (id INTEGER, pid INTEGER REFERENCES p (id))");
  // In the second pass the test holds one connection, so the source must answer from a different
  // connection.
  for (int held = 0; held < 2; ++held) {
    SCOPED_TRACE(held);
    std::optional<SqlitePool::Connection> busy;  // the last-used connection, kept out of reach
    if (held == 1) busy.emplace(pool_.checkout().value());
    EXPECT_EQ(source_.foreign_keys("ch").value(),
              (std::vector<SourceForeignKey>{{"ch", "pid", "p", "id"}}));
    EXPECT_EQ(source_.columns("ch").value().columns.size(), 2u);
  }
}

TEST_F(SqliteSource, FailuresCarrySqliteMessages) {
  exec(pool_, "CREATE TABLE t (v)");
  // A missing table fails when the query is run, and the error carries SQLite's own text after the
  // "query error: " prefix.
  const auto no_table = source_.top_values("nope", "v", 5);
  ASSERT_FALSE(no_table.has_value());
  EXPECT_TRUE(no_table.error().message().starts_with("query error: no such table: nope"))
      << no_table.error().message();

  // A name the database rejects while preparing: its message, the whole SQL text, and where in
  // it the database stopped.
  struct Row {
    const char* name;
    DbError error;
    std::string sql;
  } rows[] = {
      {"top_values", source_.top_values("t", "w", 0).error(),
       "SELECT CAST(`w` AS TEXT) AS `_velkorin_value`, COUNT(*) AS `_velkorin_count` FROM `t` "
       "WHERE `w` IS NOT NULL AND typeof(`w`) != 'blob' AND trim(CAST(`w` AS TEXT)) <> '' GROUP "
       "BY CAST(`w` AS TEXT) ORDER BY `_velkorin_count` DESC, `_velkorin_value` ASC LIMIT ?"},
      {"distinct_count", source_.distinct_count("t", "w").error(),
       "SELECT COUNT(DISTINCT CAST(`w` AS TEXT)) AS `_velkorin_distinct_count` FROM `t` WHERE "
       "`w` IS NOT NULL AND typeof(`w`) != 'blob' AND trim(CAST(`w` AS TEXT)) <> ''"},
      {"field_counts", source_.field_counts("t", "w").error(),
       "SELECT COUNT(*) AS `_velkorin_row_count`, SUM(CASE WHEN `w` IS NULL THEN 1 ELSE 0 END) "
       "AS `_velkorin_null_count`, SUM(CASE WHEN `w` IS NOT NULL AND typeof(`w`) != 'blob' AND "
       "trim(CAST(`w` AS TEXT)) = '' THEN 1 ELSE 0 END) AS `_velkorin_empty_count`, SUM(CASE "
       "WHEN `w` IS NOT NULL AND typeof(`w`) != 'blob' AND trim(CAST(`w` AS TEXT)) <> '' THEN 1 "
       "ELSE 0 END) AS `_velkorin_non_empty_count` FROM `t`"},
      {"value_alias_pairs", source_.value_alias_pairs("t", "w", "v", 5).error(),
       "SELECT CAST(`w` AS TEXT) AS `_velkorin_value`, CAST(`v` AS TEXT) AS `_velkorin_alias`, "
       "COUNT(*) AS `_velkorin_count` FROM `t` WHERE `w` IS NOT NULL AND `v` IS NOT NULL AND "
       "typeof(`w`) != 'blob' AND typeof(`v`) != 'blob' AND trim(CAST(`w` AS TEXT)) <> '' AND "
       "trim(CAST(`v` AS TEXT)) <> '' AND CAST(`w` AS TEXT) <> CAST(`v` AS TEXT) GROUP BY "
       "CAST(`w` AS TEXT), CAST(`v` AS TEXT) ORDER BY `_velkorin_count` DESC, `_velkorin_value` "
       "ASC, `_velkorin_alias` ASC LIMIT ?"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.error.kind(), DbErrorKind::kQuery);
    const std::string message = r.error.message();
    const std::string head = "query error: no such column: w in " + r.sql + " at offset ";
    ASSERT_TRUE(message.starts_with(head)) << message;
    // `stoul` reads the digits after "at offset ", and those must point at the first `w` reference
    // in the SQL text.
    EXPECT_EQ(r.sql.substr(std::stoul(message.substr(head.size())), 3), "`w`");
  }
  // On a table with no rows the counts are an empty optional rather than an error.
  EXPECT_EQ(source_.field_counts("t", "v").value(), std::nullopt);  // no rows

  // One placeholder with no parameters supplied is rejected as a query error.
  const auto wrong_count = query_rows(pool_, "SELECT ?");
  ASSERT_FALSE(wrong_count.has_value());
  EXPECT_EQ(wrong_count.error().kind(), DbErrorKind::kQuery);
}

TEST_F(SqliteSource, QueryRowsReadsEveryStorageClass) {
  const std::vector<SqlValue> parameters = {std::int64_t{7}, std::string("t")};
  // Parameters bind by position: 7 goes to the first ? and "t" to the second. The name "i" appears
  // twice on purpose.
  const auto rows =
      query_rows(pool_, "SELECT NULL AS n, ? AS i, 2.5 AS r, ? AS s, x'0001' AS b, 1 AS i",
                 parameters)
          .value();
  ASSERT_EQ(rows.size(), 1u);
  // `columns` is a pointer, and the names are returned exactly as written, duplicates included.
  EXPECT_EQ(*rows[0].columns, (std::vector<std::string>{"n", "i", "r", "s", "b", "i"}));
  EXPECT_EQ(rows[0].values,
            (std::vector<SqlValue>{SqlNull{}, std::int64_t{7}, 2.5, std::string("t"),
                                   SqlBlob{{'\0', '\1'}}, std::int64_t{1}}));
  // Lookup by name returns the first matching column and is case-sensitive, so "I" finds nothing.
  EXPECT_EQ(*get_row_value(rows[0], "i"), SqlValue(std::int64_t{7}));  // the first "i"
  EXPECT_EQ(get_row_value(rows[0], "I"), nullptr);
}

}  // namespace
}  // namespace vk::db
