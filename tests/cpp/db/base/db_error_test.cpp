#include "db/base/db_error.hpp"

#include <gtest/gtest.h>

#include "db/base/os_error.hpp"

namespace vk::db {
namespace {

TEST(DbError, DisplayIsLabelThenDetail) {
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
  for (const auto& row : rows) EXPECT_EQ(row.error.message(), row.display);
}

}  // namespace
}  // namespace vk::db
