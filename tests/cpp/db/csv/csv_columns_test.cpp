/*
 * Checks the CSV column helpers and resolver_from_csv, which reads a CSV file into a Resolver. The
 * helpers name headerless columns and find a requested column among the headers. resolver_from_csv
 * is run over temporary files, and each case must either build with a given value count or fail
 * with an exact message, so these tests also fix the order in which options, file, rows and
 * settings are checked. The later tests cover how priors come from a score column or a frequency
 * column, and the errors for a missing file.
 */
#include "db/csv/csv_columns.hpp"

#include <gtest/gtest.h>

#include "db/csv/csv_resolver.hpp"
#include "tests/cpp/db/csv/csv_test_util.hpp"

namespace vk::db {
namespace {

using testing::TempFile;

// Headerless names count from 1, and zero columns give no names.
TEST(CsvColumns, HeaderlessNames) {
  EXPECT_EQ(headerless_column_names(3),
            (std::vector<std::string>{"column_1", "column_2", "column_3"}));
  EXPECT_TRUE(headerless_column_names(0).empty());
  EXPECT_EQ(headerless_without_rows_text("a.csv"),
            "headerless CSV 'a.csv' requires at least one data row to infer columns");
  EXPECT_EQ(headerless_without_columns_text("a.csv"),
            "headerless CSV 'a.csv' requires at least one data column");
}

// " Name " at index 1 matches "Name" before the exact "Name" at index 2, so the first header that
// is equal once trimmed wins. A leading no-break space is trimmed too. The not-found text lists
// the headers untrimmed, joined by ", ".
TEST(CsvColumns, FindsTheFirstEqualOrTrimmedEqualHeader) {
  const std::vector<std::string> headers = {"id", " Name ", "Name", "\u00A0x"};
  EXPECT_EQ(find_csv_column(headers, "Name", "value_column", "f").value(), 1u);
  EXPECT_EQ(find_csv_column(headers, " Name ", "value_column", "f").value(), 1u);
  EXPECT_EQ(find_csv_column(headers, "x", "value_column", "f").value(), 3u);
  EXPECT_EQ(find_csv_column(headers, "nam", "prior_column", "f.csv").error().message,
            "prior_column 'nam' was not found in CSV 'f.csv'; available columns: id,  Name , "
            "Name, \u00A0x");
  EXPECT_EQ(find_csv_column({}, "v", "value_column", "e.csv").error().message,
            "value_column 'v' was not found in CSV 'e.csv'; available columns: ");
}

// A case expects success when `error` is nullptr; any "{}" in `error` stands for the temporary
// file's path.
struct ResolverCase {
  const char* name;
  const char* csv;
  CsvResolverOptions options;
  ResolverSettings settings;
  const char* error;  // nullptr: built, with `values` values
  std::uint64_t values;
};

TEST(CsvResolver, BuildsOrReportsTheFirstFailure) {
  // The failure cases show the order of checks: option texts first (empty column name, both prior
  // and frequency, delimiter length), then columns and rows, and settings last, after the rows are
  // read. A blank value row is skipped before its prior cell is parsed, so "abc" there does not
  // fail the build.
  const ResolverCase cases[] = {
      {"plain",
       "name,alias\nParis,Lutetia|PAR\nLyon,\n",
       {.value_column = " name "},
       {},
       nullptr,
       2},
      {"headerless",
       "Paris;x\nLyon;y\n",
       {.value_column = "column_1", .delimiter = "AUTO", .has_headers = false},
       {},
       nullptr,
       2},
      {"blank values skipped before the prior cell is read",
       "v,p\n ,abc\nParis,0.5\n",
       {.value_column = "v", .prior_column = "p"},
       {},
       nullptr,
       1},
      {"empty value column name",
       "v\nx\n",
       {.value_column = " "},
       {},
       "value_column must not be empty",
       0},
      {"prior and frequency",
       "v\nx\n",
       {.value_column = "v", .prior_column = "p", .frequency_column = "f"},
       {},
       "provide either a prior score key/column or a frequency key/column, not both",
       0},
      {"two-byte delimiter",
       "v\nx\n",
       {.value_column = "v", .delimiter = ";;"},
       {},
       "delimiter must be exactly one UTF-8 byte",
       0},
      {"missing column",
       "v,w\nx,y\n",
       {.value_column = "v", .aliases_column = "a"},
       {},
       "aliases_column 'a' was not found in CSV '{}'; available columns: v, w",
       0},
      {"short row",
       "v,w\nx\n",
       {.value_column = "v"},
       {},
       "failed to read row from CSV '{}': CSV error: record 1 (line: 2, byte: 4): found record "
       "with 1 fields, but the previous record has 2 fields",
       0},
      {"headerless empty file",
       "",
       {.value_column = "column_1", .has_headers = false},
       {},
       "headerless CSV '{}' requires at least one data row to infer columns",
       0},
      {"prior out of range",
       "v,p\nx,1.5\n",
       {.value_column = "v", .prior_column = "p"},
       {},
       "prior score must be between 0.0 and 1.0",
       0},
      {"bad frequency",
       "v,f\nx,abc\n",
       {.value_column = "v", .frequency_column = "f"},
       {},
       "numeric prior/frequency value must parse as a number",
       0},
      {"no values",
       "v\n \n\"\"\n",
       {.value_column = "v"},
       {},
       "CSV '{}' did not contain any non-empty values in column 'v'",
       0},
      {"settings checked after the rows",
       "v\nx\n",
       {.value_column = "v"},
       {.max_candidates = 0},
       "max_candidates must be greater than 0",
       0},
  };
  for (const ResolverCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file(c.csv);
    // The path is filled in per case because each case gets its own temporary file.
    CsvResolverOptions options = c.options;
    options.path = file.path();
    ArgumentResult<Resolver> r = resolver_from_csv(options, c.settings);
    if (c.error == nullptr) {
      ASSERT_TRUE(r.has_value()) << r.error().message;
      EXPECT_EQ(r->pipeline().value_count(), c.values);
      continue;
    }
    ASSERT_FALSE(r.has_value());
    std::string expected = c.error;
    // Only the first "{}" is replaced; each expected text holds at most one.
    if (auto at = expected.find("{}"); at != std::string::npos) {
      expected.replace(at, 2, file.path());
    }
    EXPECT_EQ(r.error().message, expected);
  }
}

// Only Paris has a prior, so one prior is stored. Its aliases " Lutetia|PAR|PAR" give 2 alias
// texts, since the repeated PAR does not add one. With frequencies, 100 scores 1.0 and 10 scores
// 0.5.
TEST(CsvResolver, StoresScorePriorsOrFrequencyPriors) {
  TempFile file("v,a,p,f\nParis, Lutetia|PAR|PAR,0.7,100\nLyon,,,10\n");
  auto scored = resolver_from_csv(
      {.path = file.path(), .value_column = "v", .aliases_column = "a", .prior_column = "p"}, {});
  ASSERT_TRUE(scored.has_value());
  ASSERT_NE(scored->stored_context(), nullptr);
  ASSERT_EQ(scored->stored_context()->priors.size(), 1u);
  EXPECT_EQ(scored->stored_context()->priors[0].score, 0.7);
  EXPECT_EQ(scored->pipeline().index.alias_index.alias_texts().size(), 2u);

  auto weighted =
      resolver_from_csv({.path = file.path(), .value_column = "v", .frequency_column = "f"}, {});
  ASSERT_TRUE(weighted.has_value());
  ASSERT_NE(weighted->stored_context(), nullptr);
  const auto& priors = weighted->stored_context()->priors;
  ASSERT_EQ(priors.size(), 2u);
  EXPECT_EQ(priors[0].score, 1.0);
  EXPECT_EQ(priors[1].score, 0.5);
}

// A fixed delimiter fails when the file is opened for reading. " auto " is accepted despite its
// spaces and fails earlier, while sniffing, with a plain io error.
TEST(CsvResolver, MissingFile) {
  auto opened = resolver_from_csv({.path = "/nonexistent/a.csv", .value_column = "v"}, {});
  EXPECT_EQ(opened.error().message,
            "failed to open CSV '/nonexistent/a.csv': No such file or directory (os error 2)");
  auto sniffed = resolver_from_csv(
      {.path = "/nonexistent/a.csv", .value_column = "v", .delimiter = " auto "}, {});
  EXPECT_EQ(sniffed.error().message, "io error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vk::db
