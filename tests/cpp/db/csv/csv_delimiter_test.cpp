#include "db/csv/csv_delimiter.hpp"

#include <gtest/gtest.h>

#include "db/base/file_io.hpp"
#include "tests/cpp/db/csv/csv_test_util.hpp"

namespace vk::db {
namespace {

TEST(CsvDelimiter, Sniffs) {
  struct Row {
    const char* name;
    std::string head;
    char expected;
  } rows[] = {
      {"semicolons", "a;b;c\n1;2;3\n", ';'},
      {"semicolons inside quotes", "name,notes\nx,\"a;b;c\"\n", ','},
      {"tie goes to preference", "a,b|c", ','},
      {"more delimiters win", "a|b|c\nd,e\n", '|'},
      {"tabs", "a\tb\n1\t2\n", '\t'},
      {"nothing outside quotes", "\"a,b\"\n\"c;d\"\n", ','},
      {"empty window", "", ','},
      {"blank lines only", "\n \r\n\t\n", ','},
      {"doubled quotes stay quoted", "\"a\"\"|b\";x;y\n", ';'},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(sniff_csv_delimiter(row.head), row.expected);
  }
}

TEST(CsvDelimiter, ScoresMembersInOrder) {
  const std::vector<std::string> records = {"a|b|c", "d,e"};
  const DelimiterScore pipe = score_csv_delimiter(records, '|');
  const DelimiterScore comma = score_csv_delimiter(records, ',');
  EXPECT_EQ(pipe, (DelimiterScore{1, 1, 2, 2}));
  EXPECT_EQ(comma, (DelimiterScore{1, 1, 1, 4}));
  EXPECT_GT(pipe, comma);
  EXPECT_EQ(score_csv_delimiter({"abc", "def"}, ',').consistent_records, 0u);
}

TEST(CsvDelimiter, WindowIsBounded) {
  // A record cut by the end of the 64 KiB window is still sampled; bytes beyond are ignored.
  std::string head = "a;b\n" + std::string(kSniffWindowBytes, 'x') + ",,,,\n";
  EXPECT_EQ(sniff_csv_delimiter(head), ';');
  // Only the first 32 records count.
  std::string many;
  for (int i = 0; i < 32; ++i) many += "a|b\n";
  for (int i = 0; i < 100; ++i) many += "a,b,c\n";
  EXPECT_EQ(sniff_csv_delimiter(many), '|');
}

TEST(CsvDelimiter, OpensTheFileOnceAndDetectsFromItsHead) {
  // Past the sniffing window a line of semicolons would win; only the head decides.
  testing::TempFile file("a|b\n" + std::string(kSniffWindowBytes, 'z') + "\n;;;;\n");
  const auto detected = open_csv_file(file.path(), " AUTO ");
  ASSERT_TRUE(detected.has_value());
  EXPECT_EQ(detected->delimiter, '|');
  ASSERT_TRUE(detected->file.has_value());
  EXPECT_EQ(detected->file->path(), file.path());

  const auto given = open_csv_file(file.path(), ";");
  ASSERT_TRUE(given.has_value());
  EXPECT_EQ(given->delimiter, ';');

  // The delimiter text is checked before the file; an open failure is an error only when the
  // delimiter must be read from the file.
  const std::string missing = "/nonexistent/x.csv";
  EXPECT_EQ(open_csv_file(missing, ",,").error().message,
            "delimiter must be exactly one UTF-8 byte");
  EXPECT_EQ(open_csv_file(missing, "auto").error().message,
            "io error: No such file or directory (os error 2)");
  const auto unopened = open_csv_file(missing, ",");
  ASSERT_TRUE(unopened.has_value());
  ASSERT_FALSE(unopened->file.has_value());
  EXPECT_EQ(unopened->file.error().detail(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vk::db
