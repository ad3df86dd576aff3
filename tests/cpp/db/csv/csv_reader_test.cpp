/*
 * Checks CsvReader on temporary files: how records split into fields with quotes, line ends, blank
 * lines and a leading BOM. It also checks that fields longer than the buffer read whole and that
 * errors give their record, line and byte. Several readers can share one open file, each reading
 * from its start.
 */
#include "db/csv/csv_reader.hpp"

#include <gtest/gtest.h>

#include "tests/cpp/db/csv/csv_test_util.hpp"

namespace vk::db {
namespace {

using testing::TempFile;
using Records = std::vector<std::vector<std::string>>;

// Calls next_record until it returns false, reusing one field vector. The first error is returned
// as is, without the records read before it.
CsvResult<Records> read_all(const std::string& content, char delimiter = ',') {
  TempFile file(content);
  const ReadOnlyFile opened = testing::open_file(file.path());
  CsvReader reader(opened, delimiter);
  Records out;
  std::vector<std::string> fields;
  for (;;) {
    auto more = reader.next_record(fields);
    if (!more) return more.error();
    if (!*more) return out;
    out.push_back(fields);
  }
}

TEST(CsvReader, ReadsRecords) {
  struct Row {
    const char* name;
    std::string content;
    char delimiter;
    Records expected;
  } rows[] = {
      {"plain", "a,b\n1,2\n", ',', {{"a", "b"}, {"1", "2"}}},
      {"no final newline", "a,b\n1,2", ',', {{"a", "b"}, {"1", "2"}}},
      {"crlf and lone cr", "a,b\r\n1,2\r3,4", ',', {{"a", "b"}, {"1", "2"}, {"3", "4"}}},
      {"empty lines give no record", "\n\na\n\r\n\nb\n", ',', {{"a"}, {"b"}}},
      {"spaces are a record", "a\n  \n", ',', {{"a"}, {"  "}}},
      {"quoted delimiter and newline", "\"x,y\",\"l1\nl2\"\n", ',', {{"x,y", "l1\nl2"}}},
      {"doubled quote", "\"say \"\"hi\"\"\",z\n", ',', {{"say \"hi\"", "z"}}},
      {"quote inside unquoted field", "a\"b,c\n", ',', {{"a\"b", "c"}}},
      {"no trimming", " a , b \n", ',', {{" a ", " b "}}},
      {"bom skipped", "\xEF\xBB\xBFid;name\n1;x\n", ';', {{"id", "name"}, {"1", "x"}}},
      {"empty fields", ",\n,\n", ',', {{"", ""}, {"", ""}}},
      {"tab delimiter", "a\tb\n", '\t', {{"a", "b"}}},
      {"empty file", "", ',', {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto got = read_all(row.content, row.delimiter);
    ASSERT_TRUE(got.has_value()) << got.error().text;
    EXPECT_EQ(*got, row.expected);
  }
}

// Fields of 3 buffers plus 17 bytes, quoted and unquoted, make both kinds of field cross several
// buffer boundaries.
TEST(CsvReader, LongRecordsCrossTheBuffer) {
  const std::string big(3 * CsvReader::kBufferSize + 17, 'x');
  auto got = read_all("h\n\"" + big + "\"\n" + big + "\n");
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->size(), 3u);
  EXPECT_EQ((*got)[1][0], big);
  EXPECT_EQ((*got)[2][0], big);
}

TEST(CsvReader, ReportsFailuresWithTheirPosition) {
  auto wrong_count = read_all("a,b\n1,2\n\n3\n");
  ASSERT_FALSE(wrong_count.has_value());
  EXPECT_EQ(wrong_count.error().text,
            "CSV error: record 2 (line: 4, byte: 9): found record with 1 fields, but the "
            "previous record has 2 fields");

  auto bad_utf8 = read_all("a,b\n1,\xFF\n");
  ASSERT_FALSE(bad_utf8.has_value());
  // Only the message's prefix is compared, so the rest of the UTF-8 error text may change; "field
  // 1" is the second field, counting from 0.
  EXPECT_EQ(bad_utf8.error().text.rfind("CSV error: record 1 (line: 2, byte: 4): field 1", 0), 0u)
      << bad_utf8.error().text;
}

// Readers of one open file each read it from its start, one after another or interleaved.
TEST(CsvReader, ReadersShareOneOpenFile) {
  std::string content = "n\n";
  for (int i = 0; i < 5000; ++i) content += std::to_string(i) + "\n";  // several buffers
  TempFile file(content);
  const ReadOnlyFile opened = testing::open_file(file.path());
  CsvReader first(opened, ',');
  CsvReader second(opened, ',');
  std::vector<std::string> a, b;
  // 5001 records: the header plus 5000 numbers. Interleaving the two readers shows that neither
  // one moves the other's position in the file.
  for (int i = 0; i < 5001; ++i) {
    ASSERT_TRUE(first.next_record(a).value());
    ASSERT_TRUE(second.next_record(b).value());
    ASSERT_EQ(a, b);
  }
  EXPECT_FALSE(first.next_record(a).value());
  // A reader made after another has reached the end still starts from the first record.
  CsvReader again(opened, ',');
  ASSERT_TRUE(again.next_record(a).value());
  EXPECT_EQ(a, std::vector<std::string>{"n"});
}

}  // namespace
}  // namespace vk::db
