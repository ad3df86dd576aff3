#include "core/normalize/qualifier_numbers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vk {
namespace {

using Text = std::optional<std::string>;

TEST(QualifierNumbers, WordTables) {
  EXPECT_EQ(kRomanNumerals[17], "xviii");
  EXPECT_EQ(kNumberWords[20], "twenty");
}

TEST(QualifierNumbers, CanonicalWord) {
  const std::pair<std::string, std::optional<std::string_view>> cases[] = {
      {"tier", "tier"},        {"tiers", "tier"},   {"classes", "class"},   {"series", "series"},
      {"versions", "version"}, {"levels", "level"}, {"Tier", std::nullopt}, {"tierz", std::nullopt},
      {"serie", std::nullopt}, {"", std::nullopt}};
  for (const auto& [token, word] : cases) EXPECT_EQ(canonical_qualifier_word(token), word) << token;
}

TEST(QualifierNumbers, ParseNumberToken) {
  const std::pair<std::string, Text> cases[] = {
      {"007", "7"},
      {"000", "0"},
      {"0", "0"},
      {"X", "10"},
      {"xviii", "18"},
      {"XX", "20"},
      {"iv", "4"},
      {"Twelve", "12"},
      {"twenty", "20"},
      {"zero", "0"},
      {"SEVENTEEN", "17"},
      {"xxi", std::nullopt},
      {"iiii", std::nullopt},
      {"iiv", std::nullopt},
      {"twentyone", std::nullopt},
      {"1.5", std::nullopt},
      {"-3", std::nullopt},
      {"", std::nullopt},
      {"\u0661", std::nullopt},
      {"seventeens", std::nullopt},
      {"0000000000000000000001234567890123456789012345678901234567890",
       "1234567890123456789012345678901234567890"},
  };
  for (const auto& [token, number] : cases) EXPECT_EQ(parse_number_token(token), number) << token;
}

TEST(QualifierNumbers, SplitFusedToken) {
  const std::pair<std::string, std::optional<QualifierNumber>> cases[] = {
      {"tier2", QualifierNumber{"tier", "2"}},
      {"tiers2", QualifierNumber{"tier", "2"}},
      {"phaseiii", QualifierNumber{"phase", "3"}},
      {"levelten", QualifierNumber{"level", "10"}},
      {"class007", QualifierNumber{"class", "7"}},
      {"versions12345678901234567890", QualifierNumber{"version", "12345678901234567890"}},
      {"tier", std::nullopt},
      {"2tier", std::nullopt},
      {"tier2b", std::nullopt},
      {"t", std::nullopt},
      {"", std::nullopt},
      {"tier\u00E9", std::nullopt},
  };
  for (const auto& [token, split] : cases) EXPECT_EQ(split_qualifier_number(token), split) << token;
}

TEST(QualifierNumbers, Canonicalize) {
  const std::pair<std::string, Text> cases[] = {
      {"phase two", "phase 2"},
      {"tier ii hotel", "tier 2 hotel"},
      {"two tier", "2 tier"},
      {"grade 05 class iv", "grade 5 class 4"},
      {"tier2 rooms", "tier 2 rooms"},
      {"tier 2", "tier 2"},  // a rule applied, even though nothing changed
      {"levels 03", "levels 3"},
      {"levels03", "level 3"},
      {"  tier\tii  ", "tier 2"},
      {"type a", std::nullopt},
      {"room 12", std::nullopt},
      {"tier", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, result] : cases)
    EXPECT_EQ(canonicalize_qualifier_numbers(text), result) << text;
}

TEST(QualifierNumbers, Pairs) {
  using Pairs = std::vector<QualifierNumber>;
  const std::pair<std::string, Pairs> cases[] = {
      {"tier 2 class iii", {{"tier", "2"}, {"class", "3"}}},
      {"2 tier 3", {{"tier", "2"}, {"tier", "3"}}},
      {"levels4", {{"level", "4"}}},
      {"tier 2 class", {{"tier", "2"}}},
      {"tiers 2 classes", {{"tier", "2"}}},  // between two words: paired with the one before
      {"tier 2 tier2", {{"tier", "2"}, {"tier", "2"}}},
      {"type b", {}},
      {"", {}},
  };
  for (const auto& [text, pairs] : cases) EXPECT_EQ(qualifier_number_pairs(text), pairs) << text;
}

}  // namespace
}  // namespace vk
