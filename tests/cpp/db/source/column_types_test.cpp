/*
 * Checks the shape predicates that classify one cell's text, the way ColumnTypeCounts turns a
 * column's cells into a declared type, and how trim_cell strips white space. The shape tests are
 * table driven, and each row lists what all four predicates should answer for one text. Several
 * shapes can hold at once, so the type test also pins down which shape wins.
 */
#include "db/source/column_types.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk::db {
namespace {

// Shapes overlap. "0" and "1" are integer, real and boolean, and "20240105" is integer, real and
// date. Integers stop at the signed 64-bit range, so one past either end is real only. Real needs
// a finite value: 1e400 fails, while 1e-400 and 0.000001e309 (that is, 1e303) pass. Dates accept
// year-month-day with '-' or '/', month/day/year, and one-digit parts, but not times, two-digit
// years or mixed separators.
TEST(ColumnTypes, CellShapes) {
  struct Row {
    std::string text;
    bool integer, real, boolean, date;
  } rows[] = {
      {"0", true, true, true, false},
      {"1", true, true, true, false},
      {"+5", true, true, false, false},
      {"-0", true, true, false, false},
      {"9223372036854775807", true, true, false, false},
      {"-9223372036854775808", true, true, false, false},
      {"9223372036854775808", false, true, false, false},
      {"-9223372036854775809", false, true, false, false},
      {"1.0", false, true, false, false},
      {"1e3", false, true, false, false},
      {"1.", false, true, false, false},
      {".5", false, true, false, false},
      {"-2.5E-3", false, true, false, false},
      {"1e-400", false, true, false, false},  // underflows to 0: finite
      {"1e400", false, false, false, false},  // overflows: not finite
      {"0.000001e309", false, true, false, false},
      {"inf", false, false, false, false},
      {"-Infinity", false, false, false, false},
      {"NaN", false, false, false, false},
      {"1_000", false, false, false, false},
      {"0x10", false, false, false, false},
      {".", false, false, false, false},
      {"1e", false, false, false, false},
      {"e5", false, false, false, false},
      {"-", false, false, false, false},
      {"+-1", false, false, false, false},
      {"Yes", false, false, true, false},
      {"TRUE", false, false, true, false},
      {"n", false, false, true, false},
      {"t", false, false, false, false},
      {"f", false, false, false, false},
      {"yess", false, false, false, false},
      {"20240105", true, true, false, true},
      {"2024-1-5", false, false, false, true},
      {"2024/01/05", false, false, false, true},
      {"1/5/2024", false, false, false, true},
      {"2024-13-45", false, false, false, true},  // no range test
      {"05-01-2024", false, false, false, false},
      {"2024-01-05T10:00", false, false, false, false},
      {"2024-01", false, false, false, false},
      {"2024-01-05-01", false, false, false, false},
      {"1/5/24", false, false, false, false},
      {"2024-1/5", false, false, false, false},
  };
  for (const Row& r : rows) {
    // Names the failing text in any report, since every row shares the same four checks.
    SCOPED_TRACE(r.text);
    EXPECT_EQ(is_integer_cell(r.text), r.integer);
    EXPECT_EQ(is_finite_real_cell(r.text), r.real);
    EXPECT_EQ(is_boolean_cell(r.text), r.boolean);
    EXPECT_EQ(is_date_cell(r.text), r.date);
  }
}

// The winning type is the first shape that all non-empty cells share. BOOLEAN and DATE come before
// INTEGER, INTEGER comes before REAL, and TEXT is the fallback, even when a column has no
// non-empty cell.
TEST(ColumnTypes, DeclaredTypeIsTheFirstShapeEveryCellHas) {
  struct Row {
    const char* name;
    std::vector<std::string> cells;
    const char* type;
  } rows[] = {
      {"0 and 1 are booleans before integers", {"0", "1", "1"}, "BOOLEAN"},
      {"eight digits are dates before integers", {"20240105", "19991231"}, "DATE"},
      {"integers", {"1", "2", "-3"}, "INTEGER"},
      {"an integer and a real", {"1", "2.5"}, "REAL"},
      {"one text cell", {"1", "x"}, "TEXT"},
      {"no non-empty cell", {"", "", ""}, "TEXT"},
      {"empty cells count for nothing", {"", "yes", "", "no"}, "BOOLEAN"},
      {"mixed date forms", {"2024-1-5", "1/5/2024", "20240105"}, "DATE"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ColumnTypeCounts counts;
    // Each cell is added in turn, and the type is read only after the last add.
    for (const std::string& c : r.cells) counts.add(c);
    EXPECT_EQ(counts.declared_type(), r.type);
  }
}

// Space, tab, newline, no-break space and ideographic space are stripped from both ends while
// inner spaces stay. A text of white space alone trims to empty.
TEST(ColumnTypes, TrimCellRemovesUnicodeWhiteSpace) {
  EXPECT_EQ(trim_cell("  x\t"), "x");
  EXPECT_EQ(trim_cell("\u00a0x y\u3000"), "x y");
  EXPECT_EQ(trim_cell("x"), "x");
  EXPECT_EQ(trim_cell(" \n "), "");
  EXPECT_EQ(trim_cell("\u200bx"), "\u200bx");  // ZERO WIDTH SPACE is not White_Space
}

}  // namespace
}  // namespace vk::db
