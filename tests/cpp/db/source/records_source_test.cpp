/*
 * Checks RecordRowsBuilder, which gathers row-by-row cell settings into columns of optional text.
 * It also checks sniff_record_columns, which types each column and marks it nullable over every
 * row, and the source built from such rows. start_row must come before any set in a row. finish
 * takes the column count, which must cover every column that was set.
 */
#include "db/source/records_source.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/cpp/db/source/source_test_util.hpp"

namespace vk::db {
namespace {

using testing::Cell;
using testing::TableData;

// Copies each cell of one column into an owned string, or a missing cell, row by row.
std::vector<Cell> column_cells(const RecordRows& rows, std::size_t column) {
  std::vector<Cell> out;
  for (std::size_t r = 0; r < rows.row_count(); ++r) {
    const auto cell = rows.cell(column, r);
    out.push_back(cell ? Cell(std::string(*cell)) : std::nullopt);
  }
  return out;
}

// Within a row, the last set for a column wins, whether it sets text or marks the cell missing. A
// cell never set stays missing. The empty text "" is a value, not a missing cell. Column 3 is
// never set, yet finish(4) still gives it four missing cells.
TEST(RecordRows, CellsAreMissingUntilSetAndALaterSetReplaces) {
  RecordRowsBuilder b;
  b.start_row();
  b.set_text(0, "a");
  b.set_text(1, "x");
  b.set_text(0, "A");  // replaces "a"
  b.start_row();
  b.set_text(1, "y");  // column 0 missing
  b.start_row();
  b.set_text(0, "b");
  b.set_missing(0);  // a later None replaces the text
  b.set_text(2, "");
  b.start_row();
  b.set_missing(1);
  b.set_text(1, " z ");
  const RecordRows rows = std::move(b).finish(4);
  ASSERT_EQ(rows.row_count(), 4u);
  ASSERT_EQ(rows.column_count(), 4u);
  EXPECT_EQ(column_cells(rows, 0),
            (std::vector<Cell>{"A", std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(column_cells(rows, 1), (std::vector<Cell>{"x", "y", std::nullopt, " z "}));
  EXPECT_EQ(column_cells(rows, 2),
            (std::vector<Cell>{std::nullopt, std::nullopt, "", std::nullopt}));
  EXPECT_EQ(column_cells(rows, 3), (std::vector<Cell>(4, std::nullopt)));
}

// A record whose first key holds None sets its second column before any row has set the first.
TEST(RecordRows, AColumnMayBeSetBeforeTheColumnsNumberedBelowIt) {
  RecordRowsBuilder b;
  b.start_row();
  // Column 2 is set while columns 0 and 1 have never been touched in any row.
  b.set_text(2, "x");
  b.start_row();
  b.set_text(0, "a");
  b.set_missing(4);
  // Columns 1 and 3 are never set, yet they still exist with a missing cell in each row.
  const RecordRows rows = std::move(b).finish(5);
  ASSERT_EQ(rows.column_count(), 5u);
  EXPECT_EQ(column_cells(rows, 0), (std::vector<Cell>{std::nullopt, "a"}));
  EXPECT_EQ(column_cells(rows, 1), (std::vector<Cell>(2, std::nullopt)));
  EXPECT_EQ(column_cells(rows, 2), (std::vector<Cell>{"x", std::nullopt}));
  EXPECT_EQ(column_cells(rows, 4), (std::vector<Cell>(2, std::nullopt)));
}

// A set before the first start_row throws, and so does finishing with a column count smaller than
// a column that was set.
TEST(RecordRows, BrokenInvariantsThrow) {
  RecordRowsBuilder b;
  EXPECT_THROW(b.set_text(0, "x"), std::out_of_range);  // before start_row
  b.start_row();
  b.set_text(0, "x");
  b.set_text(1, "y");
  EXPECT_THROW(std::move(b).finish(1), std::out_of_range);
}

// A column is nullable only when some cell is missing. Empty and blank texts do not make it
// nullable, and they do not shape its type. A column with nothing else becomes TEXT.
TEST(RecordColumns, TypesAndNullabilityOverEveryRow) {
  struct Row {
    const char* name;
    std::vector<Cell> cells;
    const char* type;
    bool nullable;
  } rows[] = {
      {"numbers 1 and 0 read as boolean words", {"1", "0"}, "BOOLEAN", false},
      {"1 and 2", {"1", "2"}, "INTEGER", false},
      {"True and False", {"True", "False"}, "BOOLEAN", false},
      {"a date's text", {"2024-01-02"}, "DATE", false},
      {"1 and 1.5", {"1", "1.5"}, "REAL", false},
      {"None and empty only", {std::nullopt, "", " "}, "TEXT", true},
      {"an empty text is not null", {"x", ""}, "TEXT", false},
      {"a missing key is null", {"x", std::nullopt}, "TEXT", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    testing::Rows table;
    for (const Cell& c : r.cells) table.push_back({c});
    const auto columns = sniff_record_columns({"c"}, testing::record_rows(table, 1));
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0], (RecordColumn{"c", r.type, r.nullable}));
  }
  // Every row counts: the last of 2000 rows makes the column TEXT.
  testing::Rows many(2000, {Cell("7")});
  many.back() = {Cell("seven")};
  EXPECT_EQ(sniff_record_columns({"c"}, testing::record_rows(many, 1))[0].data_type, "TEXT");
}

TEST(RecordsSource, NullsComeFromMissingCells) {
  TableData data;
  data.columns = {"v", "partial"};
  // Short rows leave their trailing cells missing. Column v holds one missing cell, one empty text
  // and two others, matching {4, 1, 1, 2}, and partial has three missing cells.
  data.rows = {{"x", "p"}, {"", std::nullopt}, {std::nullopt}, {" y "}};
  const auto source = testing::make_records_source(data);
  const SourceTable table = source->columns("t").value();
  EXPECT_TRUE(table.columns[0].is_nullable);
  EXPECT_TRUE(table.columns[1].is_nullable);
  EXPECT_EQ(source->field_counts("t", "v").value(), (FieldCounts{4, 1, 1, 2}));
  EXPECT_EQ(source->field_counts("t", "partial").value(), (FieldCounts{4, 3, 0, 1}));
  // Samples trim " y " to "y" and skip the empty and missing cells.
  EXPECT_EQ(source->sample_values("t", "v", 5).value(), (std::vector<std::string>{"x", "y"}));
}

}  // namespace
}  // namespace vk::db
