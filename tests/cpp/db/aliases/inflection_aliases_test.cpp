#include "db/aliases/inflection_aliases.hpp"

#include <gtest/gtest.h>

#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

using Aliases = std::vector<GeneratedAlias>;
using testing::values_of;

TEST(TogglePlural, Rules) {
  struct Row {
    std::string_view word;
    std::optional<std::string> toggled;
  } rows[] = {
      {"Cup", "Cups"},          {"Cups", "Cup"},
      {"Party", "Parties"},     {"Parties", "Party"},
      {"Pies", "Pie"},          {"Churches", "Church"},
      {"Dishes", "Dish"},       {"Boxes", "Box"},
      {"Quizzes", "Quizz"},     {"Box", "Boxes"},
      {"Buzz", "Buzzes"},       {"Day", "Days"},
      {"Toy", "Toys"},          {"Church", "Churches"},
      {"Brush", "Brushes"},     {"CHURCH", "CHURCHes"},
      {"Bros.", "Bros.s"},      {"Boss", std::nullopt},
      {"Campus", std::nullopt}, {"Analysis", std::nullopt},
      {"News", std::nullopt},   {"SERIES", std::nullopt},
      {"Café", "Cafés"},        {"Cafény", "Cafénies"},
  };
  for (const Row& row : rows) EXPECT_EQ(toggle_plural(row.word), row.toggled) << row.word;
}

TEST(TogglePlural, InflectableWords) {
  for (std::string_view word : {"cup", "parties", "bros"}) {
    EXPECT_TRUE(is_inflectable_word(word)) << word;
  }
  for (std::string_view word : {"", "ox", "cup2", "cafe s", "café", "Cup", "iii", "viii", "class",
                                "status", "holdings", "inc", "group"}) {
    EXPECT_FALSE(is_inflectable_word(word)) << word;
  }
}

TEST(GenerateInflectionAliases, SingleValues) {
  struct Row {
    const char* value;
    std::string_view alias;  // empty: none
  } rows[] = {
      {"CRM Suite", "CRM Suites"},
      {"CRM Suites", "CRM Suite"},
      {"CT Scan Party", "CT Scan Parties"},
      {"CRM Box", "CRM Boxes"},
      {"CRM Church", "CRM Churches"},
      // The full stop stays on the last token.
      {"Acme CRM Bros.", "Acme CRM Bros.s"},
      // Tokens are joined with single spaces.
      {"cloud   [server]", "cloud servers"},
      {"CRM Analytics", ""},           // keeps its number
      {"CRM Suite III", ""},           // roman numeral
      {"CRM Boss", ""},                // ends in "ss"
      {"crm suite 2", ""},             // digit
      {"Gold Cup", ""},                // person-like, so not a named thing
      {"cloud server a b c d e", ""},  // seven tokens
  };
  for (const Row& row : rows) {
    const Aliases expected = row.alias.empty()
                                 ? Aliases{}
                                 : Aliases{{std::string(row.value), std::string(row.alias), 1}};
    EXPECT_EQ(generate_inflection_aliases(values_of({row.value})), expected) << row.value;
  }
}

TEST(GenerateInflectionAliases, OtherValuesOfTheField) {
  // Each alias is the other value.
  EXPECT_EQ(generate_inflection_aliases(values_of({"CRM Suite", "CRM Suites"})), Aliases{});
  // One normal form, one key: the first value's texts.
  EXPECT_EQ(generate_inflection_aliases(values_of({"The CRM Suite", "THE CRM SUITE"})),
            (Aliases{{"The CRM Suite", "The CRM Suites", 1}}));
  // A value that proposes nothing (it is person-like) still counts as a value.
  EXPECT_EQ(generate_inflection_aliases(values_of({"CRM Suite", "Crm Suites"})), Aliases{});
  // The plain value test: a value that begins with the alias is no conflict.
  EXPECT_EQ(generate_inflection_aliases(values_of({"CT Scan", "CT Scans Pro"})),
            (Aliases{{"CT Scan", "CT Scans", 1}, {"CT Scans Pro", "CT Scans Pros", 1}}));
}

}  // namespace
}  // namespace vk::db
