/*
 * Tests country_demonym, which maps a country text to at most one lower-case demonym, and
 * generate_location_demonym_aliases, which offers that demonym as an alias of the location value.
 * Full names, native names and abbreviations with or without dots reach the same demonym. Texts it
 * does not know give an empty result.
 */
#include "db/aliases/demonym_aliases.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

TEST(DemonymAliases, CountryDemonym) {
  const struct {
    const char* text;
    const char* demonym;  // null: none
  } cases[] = {
      {"Germany", "german"},
      {"Deutschland", "german"},
      {"FRG", "german"},
      {"U.S.A.", "american"},
      {"U.S.", "american"},
      {"US", "american"},
      {"United States of America", "american"},
      {"Estados Unidos", "american"},
      {"Estados Unidos Mexicanos", "mexican"},
      {"People's Republic of China", "chinese"},
      {"T\u00FCrkiye", "turkish"},
      {"Espa\u00F1a", "spanish"},
      {"South Korea", "south korean"},
      {"Republic of Korea", "south korean"},
      {"ROK", "south korean"},
      {"DPRK", "north korean"},
      {"United Kingdom of Great Britain and Northern Ireland", "british"},
      {"Korea", nullptr},
      {"Germany (West)", nullptr},
      {"England", nullptr},
      {"Scotland", nullptr},
      {"Canada", nullptr},
      {"GB", nullptr},
      {"", nullptr},
      {"...", nullptr},
      {"United Kingdom of Great Britain and Northern Ireland x", nullptr},  // 54 characters
  };
  for (const auto& c : cases) {
    // The result is a range of texts. Copying it into a vector of string_view lets one EXPECT_EQ
    // check both its size and its content.
    const auto result = country_demonym(c.text);
    const std::vector<std::string_view> expected =
        c.demonym ? std::vector<std::string_view>{c.demonym} : std::vector<std::string_view>{};
    EXPECT_EQ(std::vector<std::string_view>(result.begin(), result.end()), expected) << c.text;
  }
}

// A demonym is withheld when another value shares the key ('USA' and 'United States' both give
// 'american'), equals it, or starts with it. 'East German Border' has 'german' only after its
// first word and blocks nothing. Of values with one normal form, the first keeps the alias.
TEST(DemonymAliases, Generator) {
  testing::expect_cases(
      {
          {{"Germany"}, {{"Germany", "german"}}},
          {{"USA", "United States"}, {}},
          {{"USA", "usa"}, {{"USA", "american"}}},
          {{"Germany", "German"}, {}},
          {{"Mexico", "Mexican Riviera"}, {}},
          {{"Germany", "East German Border"}, {{"Germany", "german"}}},
          {{"Spain", "France", "Italy"},
           {{"France", "french"}, {"Italy", "italian"}, {"Spain", "spanish"}}},
          {{"Korea", "Paris", ""}, {}},
      },
      [](const std::vector<ValueCount>& values) {
        return generate_location_demonym_aliases(values);
      });
}

}  // namespace
}  // namespace vk::db
