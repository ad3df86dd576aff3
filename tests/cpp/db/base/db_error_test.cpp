/*
 * Checks how DbError builds its message: each kind prints a fixed label, a colon and a space, then
 * the detail text. An empty detail still leaves the space after the colon. It also checks that
 * VK_TRY and VK_ASSIGN_OR_RETURN, inside a function that returns Result<int>, turn core, codec and
 * CSV errors into a DbError. When no error occurs, the value passes through unchanged.
 */
#include "db/base/db_error.hpp"

#include <gtest/gtest.h>

#include "db/base/os_error.hpp"

namespace vk::db {
namespace {

TEST(DbError, DisplayIsLabelThenDetail) {
  // One expectation per kind of error: the error as built, and the exact text message() must give
  // for it.
  struct Row {
    DbError error;
    const char* display;
  } rows[] = {
      {DbError::connection("timed out waiting for connection"),
       "connection error: timed out waiting for connection"},
      {DbError::query(""), "query error: "},
      {DbError::schema("unsupported dataset catalog snapshot version 7"),
       "schema error: unsupported dataset catalog snapshot version 7"},
      {DbError::migration("m"), "migration error: m"},
      {DbError::invalid_identifier("i"), "invalid identifier: i"},
      {DbError::serialization("io error: unexpected end of file"),
       "serialization error: io error: unexpected end of file"},
      {DbError::json("expected value at line 1 column 1"),
       "json error: expected value at line 1 column 1"},
      {DbError::io(os_error_text(2)), "io error: No such file or directory (os error 2)"},
      {DbError::csv("c"), "csv error: c"},
      {DbError::from_core(CoreError::pipeline("D")), "schema error: pipeline error: D"},
  };
  // Only message() is compared, so each row's kind is checked through its label alone.
  for (const auto& row : rows) EXPECT_EQ(row.error.message(), row.display);
}

// VK_TRY and VK_ASSIGN_OR_RETURN pass lower errors on through the one conversion.
Result<int> passes_on(int which) {
  switch (which) {
    case 0:
      // The core error keeps its own label inside the detail, becoming a schema error that wraps
      // 'pipeline error: p'.
      VK_TRY(core::Result<int>(CoreError::pipeline("p")));
      break;
    case 1:
      VK_TRY(CodecResult<int>(CodecError{"io error: unexpected end of file"}));
      break;
    case 2: {
      using CsvResultInt = BasicResult<int, CsvError>;
      // The CSV error's own 'CSV error' prefix survives inside the detail, under the db layer's
      // 'csv error' label.
      VK_ASSIGN_OR_RETURN(int v, CsvResultInt(CsvError{"CSV error: record 1"}));
      return v;
    }
  }
  // Reached only when no case returns early, as for which = 3, so the caller sees the value 7.
  return 7;
}

TEST(DbError, OneConversionOfLowerErrors) {
  EXPECT_EQ(passes_on(0).error().message(), "schema error: pipeline error: p");
  EXPECT_EQ(passes_on(1).error().message(),
            "serialization error: io error: unexpected end of file");
  EXPECT_EQ(passes_on(2).error().message(), "csv error: CSV error: record 1");
  EXPECT_EQ(passes_on(3).value(), 7);
}

}  // namespace
}  // namespace vk::db
