/*
 * Tests RecordColumnNames, which gives each trimmed column name an index by its first appearance
 * across records, and whose finish returns the names in index order. With normalization on,
 * spellings such as 'Country Code' and 'country_code' share one column. A name repeated within one
 * record, or one that trims or normalizes to nothing, is refused with a message naming the record.
 */
#include "db/catalog/catalog_construction.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace vk::db {
namespace {

std::size_t column_of(RecordColumnNames& names, std::size_t record, std::string_view key) {
  const ArgumentResult<std::size_t> column = names.column(record, key);
  EXPECT_TRUE(column.has_value()) << column.error().message;
  // Falls back to 0 when the name is refused; the EXPECT above has already recorded that failure.
  return column.has_value() ? *column : 0;
}

std::string refusal(RecordColumnNames& names, std::size_t record, std::string_view key) {
  const ArgumentResult<std::size_t> column = names.column(record, key);
  EXPECT_FALSE(column.has_value());
  return column.has_value() ? std::string() : column.error().message;
}

TEST(RecordColumnNames, ColumnsAreNumberedByFirstAppearanceOfTheirTrimmedNames) {
  RecordColumnNames names(false);
  EXPECT_EQ(column_of(names, 0, " City "), 0u);
  EXPECT_EQ(column_of(names, 0, "Country Code"), 1u);
  // The same name in a later record reuses the index it got first.
  EXPECT_EQ(column_of(names, 1, "Country Code"), 1u);
  EXPECT_EQ(column_of(names, 1, "City"), 0u);
  EXPECT_EQ(column_of(names, 2, "Capital?"), 2u);
  EXPECT_EQ(std::move(names).finish(),
            (std::vector<std::string>{"City", "Country Code", "Capital?"}));
}

TEST(RecordColumnNames, NormalizedNamesShareTheirColumn) {
  RecordColumnNames names(true);
  EXPECT_EQ(column_of(names, 0, "Country Code"), 0u);
  EXPECT_EQ(column_of(names, 1, "country_code"), 0u);
  EXPECT_EQ(column_of(names, 1, "City Name"), 1u);
  EXPECT_EQ(refusal(names, 1, "COUNTRY_CODE"),
            "record 1 has duplicate column 'country_code' after normalization");
  EXPECT_EQ(std::move(names).finish(), (std::vector<std::string>{"country_code", "city_name"}));
}

TEST(RecordColumnNames, Refusals) {
  RecordColumnNames plain(false);
  EXPECT_EQ(refusal(plain, 0, " \t"), "record 0 has an empty column name");
  EXPECT_EQ(column_of(plain, 3, "a"), 0u);
  // ' a' trims to 'a', which record 3 already used, so it counts as a duplicate even without
  // normalization.
  EXPECT_EQ(refusal(plain, 3, " a"), "record 3 has duplicate column 'a' after normalization");
  // The refusal does not spoil later records: record 4 gets 'a' again at index 0.
  EXPECT_EQ(column_of(plain, 4, "a"), 0u);

  RecordColumnNames normalized(true);
  // The message quotes the trimmed name, not its empty normalized form.
  EXPECT_EQ(refusal(normalized, 2, " !! "), "record 2 column '!!' normalizes to an empty name");
  // A refused name is never added, so the list is empty.
  EXPECT_EQ(std::move(normalized).finish(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vk::db
