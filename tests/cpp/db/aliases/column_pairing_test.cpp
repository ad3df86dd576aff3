#include "db/aliases/column_pairing.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

FieldProfile field(std::string name, SemanticType type, double location_ratio = 0.0) {
  FieldProfile f = testing::field_named(std::move(name), type);
  f.stats.location_like_ratio = location_ratio;
  return f;
}

std::string ascii_lower_copy(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

constexpr SemanticType kCode = SemanticType::kCode;
constexpr SemanticType kLocation = SemanticType::kLocation;
constexpr SemanticType kEntity = SemanticType::kEntityName;
constexpr SemanticType kCategory = SemanticType::kCategory;

TEST(PairAliasColumns, Decisions) {
  struct Row {
    std::string code_name;
    SemanticType code_type;
    std::string other_name;
    SemanticType other_type;
    double location_ratio;
    bool paired;
  } rows[] = {
      // Shared distinctive token "country".
      {"country_code", kCode, "country_name", kLocation, 0.0, true},
      // No shared token; the location fallback finds "iso".
      {"iso_code", kCode, "nation", kLocation, 0.0, true},
      // No shared token; the entity fallback finds "sku" and "name".
      {"sku", kCode, "product name", kEntity, 0.0, true},
      // A plural meets its singular: "product" from both sides.
      {"product codes", kCode, "products", kEntity, 0.0, true},
      // Category has no fallback.
      {"sku", kCode, "product_type", kCategory, 0.0, false},
      {"status_code", kCode, "status_label", kCategory, 0.0, true},
      // The code field must be a Code field with a code-like name.
      {"country_code", kCategory, "country_name", kLocation, 0.0, false},
      {"country_id", kCode, "country_name", kLocation, 0.0, false},
      // Alias-column names on either side.
      {"short_code", kCode, "short_name", kEntity, 0.0, false},
      {"country_code", kCode, "country_alias", kLocation, 0.0, false},
      // A Location field without a location name: the ratio decides, on the threshold inclusive.
      {"zip_code", kCode, "area", kLocation, 0.8, true},
      {"zip_code", kCode, "area", kLocation, 0.79, false},
      {"zip_code", kCode, "area", kLocation, std::numeric_limits<double>::quiet_NaN(), false},
      // Other semantic types are never paired.
      {"country_code", kCode, "country_name", SemanticType::kIdentifier, 1.0, false},
      {"country_code", kCode, "country_name", SemanticType::kLongText, 1.0, false},
      // The fields swapped.
      {"country_name", kLocation, "country_code", kCode, 1.0, false},
  };
  const CatalogBuildConfig config;
  for (const Row& row : rows) {
    EXPECT_EQ(pair_alias_columns(field(row.code_name, row.code_type),
                                 field(row.other_name, row.other_type, row.location_ratio), config),
              row.paired)
        << row.code_name << " / " << row.other_name;
  }
}

// Capitalised headers pair exactly as lower-case ones (docs/design.md, item 10).
TEST(PairAliasColumns, NamesAreComparedLowerCased) {
  const CatalogBuildConfig config;
  struct Row {
    std::string code_name, other_name;
    SemanticType other_type;
  } rows[] = {
      {"Country_Code", "Country_Name", kLocation},
      {"SKU", "Product Name", kEntity},
      {"Status_Code", "Status_Label", kCategory},
  };
  for (const Row& row : rows) {
    const bool lower =
        pair_alias_columns(field(ascii_lower_copy(row.code_name), kCode),
                           field(ascii_lower_copy(row.other_name), row.other_type), config);
    EXPECT_TRUE(lower) << row.code_name;
    EXPECT_EQ(pair_alias_columns(field(row.code_name, kCode), field(row.other_name, row.other_type),
                                 config),
              lower)
        << row.code_name;
  }
  EXPECT_FALSE(pair_alias_columns(field("Short_Code", kCode), field("Name", kEntity), config));
}

TEST(ColumnNameTokens, Sides) {
  using Set = std::set<std::string>;
  EXPECT_EQ(column_name_tokens("country_code", true), Set{"country"});
  EXPECT_EQ(column_name_tokens("country_name", false), Set{"country"});
  EXPECT_EQ(column_name_tokens("iso_code", true), Set{});
  // "cd" expands to "code" before the generic words are dropped.
  EXPECT_EQ(column_name_tokens("ctry_cd", true), Set{"country"});
  EXPECT_EQ(column_name_tokens("product codes", true), (Set{"code", "codes", "product"}));
  EXPECT_EQ(column_name_tokens("x_name", false), Set{});
}

TEST(ColumnNameTokens, Filter) {
  using Texts = std::vector<std::string>;
  EXPECT_EQ(column_name_token_filter("codes", true), (Texts{"codes", "code"}));
  EXPECT_EQ(column_name_token_filter("status", true), (Texts{"status", "statu"}));
  EXPECT_EQ(column_name_token_filter("address", false), (Texts{"address", "addre"}));
  EXPECT_EQ(column_name_token_filter("ids", true), Texts{"ids"});                 // 3 bytes
  EXPECT_EQ(column_name_token_filter("names", false), (Texts{"names", "name"}));  // not re-tested
  EXPECT_EQ(column_name_token_filter("code", true), Texts{});
  EXPECT_EQ(column_name_token_filter("code", false), Texts{"code"});
  EXPECT_EQ(column_name_token_filter("é", true), Texts{});  // one character, two bytes
  EXPECT_EQ(column_name_token_filter("ée", true), Texts{"ée"});
}

}  // namespace
}  // namespace vk::db
