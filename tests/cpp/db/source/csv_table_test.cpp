/*
 * Checks how a CSV source names its table and columns and infers column types. csv_table_name
 * picks the table name, and unique_header_names makes field names non-empty and distinct.
 * read_csv_headers takes those names from the file's first record, or numbers them when there is
 * no header. infer_csv_columns then reads up to a row limit of data records and types each column
 * with the cell shapes.
 */
#include "db/source/csv_table.hpp"

#include <gtest/gtest.h>

#include "tests/cpp/db/csv/csv_test_util.hpp"

namespace vk::db {
namespace {

using testing::open_file;
using testing::TempFile;
using Names = std::vector<std::string>;

// A non-blank option is trimmed and used. Otherwise the name is the path's stem, dropping a
// trailing '/' or "/." and only the last extension, so "sales.2024.csv" gives "sales.2024". A
// leading-dot name such as ".csv" stays whole. The name falls back to "csv" when the stem is
// blank, "..", absent or not UTF-8, or when normalising leaves nothing. Normalising lowercases and
// joins words with '_', and it can also rewrite words, as Cust Addr becomes customer_address.
TEST(CsvTableName, ChoosesOptionThenFileStemThenCsv) {
  struct Row {
    std::optional<std::string> table_name;
    std::string path;
    bool normalize;
    std::string expected;
  } rows[] = {
      {" Sales ", "/data/x.csv", false, "Sales"},
      {"   ", "/data/sales.2024.csv", false, "sales.2024"},
      {std::nullopt, "/data/.csv", false, ".csv"},
      {std::nullopt, "/data/sales", false, "sales"},
      {std::nullopt, "/data/sales.csv/", false, "sales"},
      {std::nullopt, "/data/sales.csv/.", false, "sales"},
      {std::nullopt, "data/ q .csv", false, "q"},
      {std::nullopt, "/data/..", false, "csv"},
      {std::nullopt, "/", false, "csv"},
      {std::nullopt, "", false, "csv"},
      {std::nullopt, "/data/ .csv", false, "csv"},
      {std::nullopt, "/data/\xff\xfe.csv", false, "csv"},  // stem not UTF-8
      {"Sales Data", "/x.csv", true, "sales_data"},
      {std::nullopt, "/data/Cust Addr.csv", true, "customer_address"},
      {"!!!", "/x.csv", true, "csv"},
  };
  for (const Row& r : rows) {
    // The path is traced; when the option is set, the option decides the name instead.
    SCOPED_TRACE(r.path);
    EXPECT_EQ(csv_table_name(r.table_name, r.path, r.normalize), r.expected);
  }
}

// Names are trimmed first. An empty field, or one that normalises to nothing, becomes column_N
// with N its 1-based position. A repeat gets the lowest suffix not yet taken. For a, a, a_2, the
// second a takes a_2, so the field spelt a_2 becomes a_2_2. For a, a_2, a, the third becomes a_3.
// Repeats are found after normalising.
TEST(CsvHeaders, NamesAreNonEmptyAndUnique) {
  struct Row {
    const char* name;
    Names fields;
    bool normalize;
    Names expected;
  } rows[] = {
      {"repeats get rising suffixes", {"id", " id ", "id"}, false, {"id", "id_2", "id_3"}},
      {"empty fields get their position",
       {"", "name", " "},
       false,
       {"column_1", "name", "column_3"}},
      {"punctuation normalises to nothing",
       {"Customer Name", "?!"},
       true,
       {"customer_name", "column_2"}},
      // A suffixed name that a later field spells out keeps rising (docs/design.md, item 6).
      {"a, a, a_2", {"a", "a", "a_2"}, false, {"a", "a_2", "a_2_2"}},
      {"a, a_2, a", {"a", "a_2", "a"}, false, {"a", "a_2", "a_3"}},
      {"column_2 spelled out", {"", "column_1", ""}, false, {"column_1", "column_1_2", "column_3"}},
      {"repeats after normalising", {"Cust", "customer"}, true, {"customer", "customer_2"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Names headers = unique_header_names(r.fields, r.normalize);
    EXPECT_EQ(headers, r.expected);
  }
}

// Three leading bytes before "id" are not part of the first name. Without a header, the first
// record only counts fields, giving column_1 and column_2.
TEST(CsvHeaders, ReadFromTheFile) {
  {
    TempFile file("\xEF\xBB\xBFid;Name\n1;x\n");
    EXPECT_EQ(read_csv_headers(open_file(file.path()), ';', true, false).value(),
              (Names{"id", "Name"}));
    EXPECT_EQ(read_csv_headers(open_file(file.path()), ';', false, true).value(),
              (Names{"column_1", "column_2"}));
  }
  {
    // An empty file yields no names when it has a header. Without a header it is an error naming
    // the path, because there is no record to count fields from.
    TempFile file("");
    EXPECT_EQ(read_csv_headers(open_file(file.path()), ',', true, false).value(), Names{});
    const auto headerless = read_csv_headers(open_file(file.path()), ',', false, false);
    ASSERT_FALSE(headerless.has_value());
    EXPECT_EQ(headerless.error().message(),
              "schema error: headerless CSV '" + file.path() +
                  "' requires at least one data row to infer columns");
  }
  {
    // Blank lines are not data rows. The path's invalid byte shows as U+FFFD in the message.
    TempFile file("\n\n", "bad\xff.csv");
    const auto headerless = read_csv_headers(open_file(file.path()), ',', false, false);
    ASSERT_FALSE(headerless.has_value());
    EXPECT_EQ(headerless.error().message(),
              "schema error: headerless CSV '" + file.dir() +
                  "/bad\uFFFD.csv' requires at least one data row to infer columns");
  }
}

// Every inferred column must be nullable, not a primary key and without a default. Only the types
// are returned, in column order.
std::vector<std::string> types_of(const Result<std::vector<SourceColumn>>& columns) {
  std::vector<std::string> out;
  for (const SourceColumn& c : columns.value()) {
    EXPECT_TRUE(c.is_nullable);
    EXPECT_FALSE(c.is_primary_key);
    EXPECT_FALSE(c.default_value.has_value());
    out.push_back(c.data_type);
  }
  return out;
}

// Row by row: flag 0,1,1 is BOOLEAN, day mixes date forms, and x mixes 1 and 2.5. t holds "x", and
// blank holds only empty or space cells, so both fall to TEXT.
TEST(CsvColumns, InferTypesFromDataRecords) {
  TempFile file(
      "flag,day,n,x,t,blank\n"
      "0,20240105,1,1,1,\n"
      "1,2024-1-5,2,2.5,x, \n"
      "1,1/5/2024,-3,3,2,\n");
  const Names headers = read_csv_headers(open_file(file.path()), ',', true, false).value();
  EXPECT_EQ(types_of(infer_csv_columns(open_file(file.path()), ',', true, headers, 1000)),
            (Names{"BOOLEAN", "DATE", "INTEGER", "REAL", "TEXT", "TEXT"}));
  // Without a header the header record is data: every column turns TEXT.
  EXPECT_EQ(types_of(infer_csv_columns(open_file(file.path()), ',', false, headers, 1000)),
            (Names{"TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT"}));
  // A row limit of 0 reads nothing.
  EXPECT_EQ(types_of(infer_csv_columns(open_file(file.path()), ',', true, headers, 0)),
            (Names{"TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT"}));
}

// The limit counts data records after the header. With 1000 it reads exactly the numbers 2 to
// 1001, so the column stays INTEGER.
TEST(CsvColumns, RowLimitBoundsWhatIsRead) {
  std::string content = "n\n";
  for (int i = 0; i < 1000; ++i) content += std::to_string(i + 2) + "\n";
  content += "not a number\n";
  content += "a,b\n";  // a bad record past the limit is never read
  TempFile file(content);
  EXPECT_EQ(types_of(infer_csv_columns(open_file(file.path()), ',', true, {"n"}, 1000)),
            Names{"INTEGER"});
  // The 1001st record is "not a number", which turns the column TEXT.
  const auto all = infer_csv_columns(open_file(file.path()), ',', true, {"n"}, 1001);
  EXPECT_EQ(types_of(all), Names{"TEXT"});
  // A limit past the end reaches the two-field record, which fails the whole inference with a csv
  // error.
  const auto bad = infer_csv_columns(open_file(file.path()), ',', true, {"n"}, 2000);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().kind(), DbErrorKind::kCsv);
  const std::string message = bad.error().message();
  EXPECT_TRUE(message.starts_with("csv error: CSV error: record ")) << message;
  EXPECT_TRUE(message.ends_with("found record with 2 fields, but the previous record has 1 fields"))
      << message;
}

}  // namespace
}  // namespace vk::db
