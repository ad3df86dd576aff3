#include "db/source/csv_source.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/cpp/db/source/source_test_util.hpp"

namespace vk::db {
namespace {

using testing::open_file;
using testing::TableData;
using testing::TempFile;

TableData two_columns() {
  TableData data;
  data.columns = {"v", "a"};
  return data;
}

// Every value query reads the open file again from its start: a change written into that file
// is seen, while a file renamed over its path, or the path's removal, changes nothing.
TEST(CsvSource, EveryValueQueryReadsTheOpenFileAsItIsNow) {
  TableData data = two_columns();
  TempFile file("v,a\nx,1\n");
  const auto source = testing::make_csv_source(file, data);
  EXPECT_EQ(source->top_values("t", "v", 5).value(), (std::vector<ValueCount>{{"x", 1}}));

  std::ofstream(file.path(), std::ios::binary) << "v,a\ny,1\ny,2\n";
  EXPECT_EQ(source->top_values("t", "v", 5).value(), (std::vector<ValueCount>{{"y", 2}}));
  EXPECT_EQ(source->field_counts("t", "a").value(), (FieldCounts{2, 0, 0, 2}));

  const std::string other = file.dir() + "/other.csv";
  std::ofstream(other, std::ios::binary) << "v,a\nz,1\n";
  ASSERT_EQ(std::rename(other.c_str(), file.path().c_str()), 0);
  EXPECT_EQ(source->top_values("t", "v", 5).value(), (std::vector<ValueCount>{{"y", 2}}));
  std::filesystem::remove(file.path());
  EXPECT_EQ(source->distinct_count("t", "v").value(), std::optional<std::uint64_t>(1));
  // Schema operations answer from what was settled at construction.
  EXPECT_EQ(source->columns("t").value().columns.size(), 2u);
}

TEST(CsvSource, ABadRecordAnywhereFailsEveryValueQuery) {
  TableData data = two_columns();
  struct Row {
    const char* name;
    std::string content;
    std::string message_start;
  } rows[] = {
      {"a short record at the end", "v,a\nx,1\ny,2\nz\n", "csv error: CSV error: record "},
      {"a record that is not UTF-8", "v,a\nx,1\n\xff,2\n", "csv error: CSV error: record "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempFile file(r.content);
    // Build the source from a good file's header, then point it at the bad one.
    TempFile good("v,a\n");
    const auto from_good = testing::make_csv_source(good, data);
    const SourceTable table = from_good->columns("t").value();
    const CsvTableSource source(open_file(file.path()), "t", {"v", "a"}, table, ',', true,
                                std::nullopt);
    const std::vector<std::string> messages = {
        source.top_values("t", "a", 10).error().message(),
        source.distinct_count("t", "a").error().message(),
        source.field_counts("t", "a").error().message(),
        source.value_alias_pairs("t", "v", "a", 10).error().message(),
    };
    for (const std::string& m : messages) EXPECT_TRUE(m.starts_with(r.message_start)) << m;
  }
}

TEST(CsvSource, AHeaderlessFileIsAllData) {
  TempFile file("x,1\ny,2\n");
  const CsvTableSource source(open_file(file.path()), "t", {"column_1", "column_2"},
                              SourceTable{"t", {}}, ',', false, std::nullopt);
  EXPECT_EQ(source.field_counts("t", "column_1").value(), (FieldCounts{2, 0, 0, 2}));
  EXPECT_EQ(source.sample_values("t", "column_1", 5).value(), (std::vector<std::string>{"x", "y"}));
}

// A file far larger than the read buffer and the limits: each query keeps only what its limit
// allows and still counts over every record.
TEST(CsvSource, AFileLargerThanTheLimits) {
  constexpr int kRows = 300'000;
  constexpr int kDistinct = 30'000;
  std::string content = "id,city,code\n";
  content.reserve(kRows * 24);
  for (int i = 0; i < kRows; ++i) {
    const int city = static_cast<int>((i * 7919LL) % kDistinct);
    content += std::to_string(i) + ", City " + std::to_string(city) + " ,C" +
               std::to_string(city % 10) + "\n";
  }
  TempFile file(content);
  TableData data;
  data.columns = {"id", "city", "code"};
  const auto source = testing::make_csv_source(file, data, 1000);

  // The first two distinct cities met are City 0 and City 7919, each on every 30000th row.
  EXPECT_EQ(source->top_values("t", "city", 2).value(),
            (std::vector<ValueCount>{{"City 0", 10}, {"City 7919", 10}}));
  EXPECT_EQ(source->distinct_count("t", "city").value(), std::nullopt);
  EXPECT_EQ(source->distinct_count("t", "code").value(), std::optional<std::uint64_t>(10));
  EXPECT_EQ(source->field_counts("t", "city").value(), (FieldCounts{kRows, 0, 0, kRows}));
  EXPECT_EQ(source->value_alias_pairs("t", "code", "city", 1).value(),
            (std::vector<ValueAliasCount>{{"C0", "City 0", 10}}));

  const CsvTableSource unlimited(open_file(file.path()), "t", {"id", "city", "code"},
                                 source->columns("t").value(), ',', true, std::nullopt);
  EXPECT_EQ(unlimited.distinct_count("t", "city").value(), std::optional<std::uint64_t>(kDistinct));
  EXPECT_EQ(unlimited.distinct_count("t", "id").value(), std::optional<std::uint64_t>(kRows));
}

}  // namespace
}  // namespace vk::db
