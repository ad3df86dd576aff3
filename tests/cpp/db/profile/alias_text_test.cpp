#include "db/profile/alias_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/profile/organization_words.hpp"
#include "db/profile/word_lists.hpp"

namespace vk::db {
namespace {

TEST(AliasText, AliasWorthyNeedsTwoCharactersOfNormalForm) {
  EXPECT_FALSE(is_alias_worthy("A"));
  EXPECT_FALSE(is_alias_worthy("!!"));
  EXPECT_FALSE(is_alias_worthy(""));
  EXPECT_FALSE(is_alias_worthy(" \u00E9 "));  // one character, though two bytes
  EXPECT_TRUE(is_alias_worthy("AB"));
  EXPECT_TRUE(is_alias_worthy("\u00E91"));
}

TEST(AliasText, DigitOrRomanNumeral) {
  for (const char* yes : {"a2", "2nd", "ix", "i", "viii", "x"}) {
    EXPECT_TRUE(has_digit_or_roman_numeral(yes)) << yes;
  }
  for (const char* no : {"xi", "IV", "xii", "v.", "", "\u0663"}) {  // Arabic-Indic three
    EXPECT_FALSE(has_digit_or_roman_numeral(no)) << no;
  }
}

TEST(AliasText, TrimToAlphanumeric) {
  const struct {
    std::string text;
    std::optional<std::string> expected;
  } cases[] = {
      {"--Acme, Inc.--", "Acme, Inc"}, {"(x)", "x"},       {"   ", std::nullopt},
      {"...", std::nullopt},           {"", std::nullopt}, {"\u00AB\u00C9cole\u00BB", "\u00C9cole"},
      {"\u2167.", "\u2167"},  // ROMAN NUMERAL EIGHT is a letter number
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_to_alphanumeric(c.text), c.expected) << c.text;
  }
}

TEST(AliasText, SplitOnWhitespaceGivesByteOffsets) {
  EXPECT_EQ(split_on_whitespace("  ab  cd"), (std::vector<ByteSpan>{{2, 4}, {6, 8}}));
  EXPECT_EQ(split_on_whitespace("a\u00A0b"), (std::vector<ByteSpan>{{0, 1}, {3, 4}}));
  EXPECT_EQ(split_on_whitespace("\u00E9t\u00E9 x"), (std::vector<ByteSpan>{{0, 5}, {6, 7}}));
  EXPECT_TRUE(split_on_whitespace("").empty());
  EXPECT_TRUE(split_on_whitespace(" \t\u3000").empty());
}

TEST(AliasText, PlausibleAliasText) {
  for (const char* rejected : {"N/A", "2021-01-01", "TRUE", "12.5%", "Test Plan 2", "abc", "1234",
                               "the new plan", "Unknown", "  ", "v2 iii"}) {
    EXPECT_FALSE(is_plausible_alias_text(rejected)) << rejected;
  }
  for (const char* plausible : {"Legacy Gold Plan", "Acme", "Gold 2", "Zürich"}) {
    EXPECT_TRUE(is_plausible_alias_text(plausible)) << plausible;
  }
}

TEST(AliasText, PlaceholderAndLifecycleWords) {
  // Each source of a placeholder word: determiner, category value, generic organisation word,
  // the test's own words; lifecycle words only in the wider test.
  for (const char* w : {"unknown", "misc", "the", "segment", "international", "default"}) {
    EXPECT_TRUE(is_placeholder_word(w)) << w;
    EXPECT_TRUE(is_placeholder_or_lifecycle_word(w)) << w;
  }
  for (const char* w : {"archived", "internal", "draft"}) {
    EXPECT_FALSE(is_placeholder_word(w)) << w;
    EXPECT_TRUE(is_placeholder_or_lifecycle_word(w)) << w;
  }
  for (const char* w : {"gold", "Unknown", "acme", ""}) {
    EXPECT_FALSE(is_placeholder_or_lifecycle_word(w)) << w;
  }
  EXPECT_TRUE(is_generic_organization_word("holdings"));
  EXPECT_FALSE(is_generic_organization_word("Holdings"));
}

TEST(AliasText, AllTokensGeneric) {
  const std::vector<std::string> generic = {"new", "plan", "2"};
  const std::vector<std::string> specific = {"new", "phoenix"};
  const std::vector<std::string_view> none;
  EXPECT_TRUE(all_tokens_generic(generic));
  EXPECT_FALSE(all_tokens_generic(specific));
  EXPECT_TRUE(all_tokens_generic(none));
}

}  // namespace
}  // namespace vk::db
