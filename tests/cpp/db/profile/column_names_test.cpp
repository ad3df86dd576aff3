#include "db/profile/column_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cpp/db/profile/text_cases.hpp"

namespace vk::db {
namespace {

using testing::expect_all;

TEST(ColumnNames, CodeLikeName) {
  expect_all(is_code_like_name, {{"zip_code", true},
                                 {"country_iso", true},
                                 {"classic", true},  // "sic"
                                 {"protein", true},  // "ein"
                                 {"unit_number", true},
                                 {"phone_number", true},
                                 {"Phone Number", true},  // the token test normalises
                                 {"number_of_units", false},
                                 {"Code", false},  // substrings are case-sensitive
                                 {"code", true},
                                 {"customer_name", false},
                                 {"", false}});
}

TEST(ColumnNames, EntityNameWordsAndNouns) {
  expect_all(has_entity_name_word, {{"supplier_id", true},  // noun token "supplier"
                                    {"player", true},
                                    {"customer_name", true},
                                    {"Cust_Nm", true},  // expansions: "customer name"
                                    {"orgs", true},     // substring "org"
                                    {"region", false}});
  expect_all(has_entity_noun_token,
             {{"supplier_id", true}, {"Hospital", true}, {"hospitals", false}, {"org", true}});
}

TEST(ColumnNames, TypeAndNameFlags) {
  const struct {
    std::string type;
    std::string name;
    bool boolean;
    bool temporal;
  } cases[] = {
      {"boolean", "anything", true, false},    {"text", "is_", true, false},
      {"text", "has", false, false},           {"text", "hash_key", false, false},
      {"text", "has_children", true, false},   {"text", "is_active", true, false},
      {"text", "deleted", true, false},        {"text", "created_at", false, true},
      {"text", "birth_date", false, true},     {"text", "start_time", false, true},
      {"text", "year", false, true},           {"text", "at", false, false},
      {"text", "date_of_birth", false, false}, {"datetime", "date_of_birth", false, true},
      {"timestamp", "x", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_boolean_column(c.type, c.name), c.boolean) << c.type << " " << c.name;
    EXPECT_EQ(is_temporal_column(c.type, c.name), c.temporal) << c.type << " " << c.name;
  }
  expect_all(is_numeric_type, {{"integer", true},
                               {"bigint", true},
                               {"double precision", true},
                               {"decimal(10,2)", true},
                               {"money", true},
                               {"text", false},
                               {"", false}});
}

TEST(ColumnNames, SubstringNameTests) {
  expect_all(
      is_long_text_column_name,
      {{"product_description", true}, {"biography", true}, {"notes", true}, {"name", false}});
  expect_all(is_category_column_name, {{"prototype", true},
                                       {"classroom", true},
                                       {"customer_tier", true},
                                       {"Status", false},
                                       {"name", false}});
}

TEST(ColumnNames, LocationNameIsWholeTokens) {
  expect_all(is_location_column_name, {{"billing_city", true},
                                       {"city_code", true},
                                       {"Country", true},
                                       {"cntry_cd", true},  // expanded to "country code"
                                       {"locality", false},
                                       {"geocode", false},
                                       {"", false}});
}

TEST(ColumnNames, AliasColumnName) {
  expect_all(is_alias_column_name, {{"Also Known As", true},
                                    {"AKA", true},
                                    {"previous_name", true},
                                    {"doing_business_as", true},
                                    {"legal_entity", true},
                                    {"short_code", true},
                                    {"DisplayName", true},
                                    {"name", false},
                                    {"customer_name", false}});
}

TEST(ColumnNames, SecretColumnName) {
  expect_all(is_secret_column_name, {{"password", true},
                                     {"api_token", true},
                                     {"Client Secret", true},
                                     {"session_cookie", true},
                                     {"SSN", true},
                                     {"social_security_number", true},
                                     {"security_social", false},
                                     {"tokens", false},
                                     {"customer_name", false}});
}

// Secrets by other names: whole words of the name, camelCase and digits split off, and the
// longer secret words run together; the short words only whole.
TEST(ColumnNames, SecretColumnNameByWordsAndRuns) {
  expect_all(is_secret_column_name,
             {// whole words and pairs
              {"passwd", true},
              {"pwd", true},
              {"user_pwd", true},
              {"api_key", true},
              {"X-API-Key", true},
              {"private_key", true},
              {"access_key_id", true},
              {"credit_card", true},
              {"card_number", true},
              {"cvv", true},
              {"CVV2", true},
              {"cvc", true},
              {"pin", true},
              {"PIN", true},
              {"atm_pin", true},
              {"iban", true},
              {"IBAN", true},
              // camelCase
              {"apiToken", true},
              {"APIToken", true},
              {"userPassword", true},
              {"AccessToken", true},
              {"passwordHash", true},
              {"SessionCookie", true},
              {"mySecret", true},
              {"clientSecretKey", true},
              {"apiKey", true},
              {"userSSN", true},
              {"userPin", true},
              {"cardNumber", true},
              {"socialSecurityNo", true},
              // run together
              {"apikey", true},
              {"APIKEY", true},
              {"apitoken", true},
              {"userpassword", true},
              {"USERPASSWORD", true},
              {"passwordhash", true},
              {"clientsecretkey", true},
              {"sessioncookie", true},
              {"creditcard", true},
              {"cardnumber", true},
              {"privatekey", true},
              {"socialsecuritynumber", true},
              {"password2", true},
              // ordinary names
              {"shipping", false},
              {"shipping_address", false},
              {"spinner", false},
              {"pinyin", false},
              {"opinion", false},
              {"pinned", false},
              {"caribbean", false},
              {"taliban_region", false},
              {"secretary", false},
              {"secretary_name", false},
              {"tokenizer", false},
              {"tokens_count", false},
              {"cookies", false},
              {"api_version", false},
              {"key_account", false},
              {"card_type", false},
              {"customerssn", false},
              {"userpwd", false},
              {"pincode", false},
              {"", false}});
}

FieldProfile field(std::string name, SemanticType type, std::vector<std::string> values = {}) {
  FieldProfile f;
  f.name = std::move(name);
  f.semantic_type = type;
  for (std::string& v : values) f.value_counts.push_back({std::move(v), 1});
  return f;
}

TEST(ColumnNames, EntityNameColumn) {
  const CatalogBuildConfig config;
  EXPECT_TRUE(is_entity_name_column(field("Company_Name", SemanticType::kUnknown), config));
  EXPECT_TRUE(is_entity_name_column(field("hospital", SemanticType::kUnknown), config));
  EXPECT_TRUE(is_entity_name_column(field("org", SemanticType::kUnknown), config));
  EXPECT_FALSE(is_entity_name_column(field("legal_name", SemanticType::kUnknown), config));
  // Words of has_entity_name_word that this test leaves out.
  EXPECT_FALSE(is_entity_name_column(field("contact", SemanticType::kUnknown), config));
  EXPECT_FALSE(is_entity_name_column(field("department", SemanticType::kUnknown), config));
  // Otherwise the value shares decide, with at least two sampled values.
  FieldProfile by_values = field("who", SemanticType::kEntityName);
  by_values.stats.sampled_distinct_values = 2;
  by_values.stats.person_like_ratio = 0.8;
  EXPECT_TRUE(is_entity_name_column(by_values, config));
  by_values.stats.sampled_distinct_values = 1;
  EXPECT_FALSE(is_entity_name_column(by_values, config));
}

TEST(ColumnNames, ContactColumnName) {
  EXPECT_TRUE(is_contact_column_name(field("website", SemanticType::kIdentifier)));
  EXPECT_TRUE(is_contact_column_name(field("Email Address", SemanticType::kIdentifier)));
  EXPECT_TRUE(is_contact_column_name(field("company_domain", SemanticType::kIdentifier)));
  EXPECT_FALSE(is_contact_column_name(field("website", SemanticType::kCategory)));
  EXPECT_TRUE(is_contact_column_name(
      field("contact", SemanticType::kIdentifier, {"(555) 123-4567", "jane@acme.com"})));
  EXPECT_FALSE(is_contact_column_name(
      field("contact", SemanticType::kIdentifier, {"(555) 123-4567", "192.168.0.1"})));
  EXPECT_FALSE(is_contact_column_name(field("contact", SemanticType::kIdentifier)));
}

}  // namespace
}  // namespace vk::db
