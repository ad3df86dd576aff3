/*
 * Checks the qualifier-number normaliser from the small pieces up to the full reading. The pieces
 * are the number tables, the canonical qualifier word, number-token parsing and fused-token
 * splitting. Above them sit text canonicalisation, word–number pairing, and the reading that adds
 * unpaired numbers and led pairs. The last test builds random texts and requires
 * `read_qualifier_numbers` to agree with the reference reading for every text, in both the default
 * and the `kLetters` mode.
 */
#include "core/normalize/qualifier_numbers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/base/sort_distinct.hpp"
#include "tests/cpp/reference/qualifier_numbers.hpp"
#include "tests/cpp/reference/seeds.hpp"

namespace vk {
namespace {

using Text = std::optional<std::string>;

// The Roman table starts at one (index 17 holds eighteen) while the word table starts at zero
// (index 20 holds twenty).
TEST(QualifierNumbers, WordTables) {
  EXPECT_EQ(kRomanNumerals[17], "xviii");
  EXPECT_EQ(kNumberWords[20], "twenty");
}

// Only exact lowercase forms are accepted, a plural is reduced to its singular, and "series" is
// its own plural, so "serie" is rejected.
TEST(QualifierNumbers, CanonicalWord) {
  const std::pair<std::string, std::optional<std::string_view>> cases[] = {
      {"tier", "tier"},        {"tiers", "tier"},   {"classes", "class"},   {"series", "series"},
      {"versions", "version"}, {"levels", "level"}, {"Tier", std::nullopt}, {"tierz", std::nullopt},
      {"serie", std::nullopt}, {"", std::nullopt}};
  for (const auto& [token, word] : cases) EXPECT_EQ(canonical_qualifier_word(token), word) << token;
}

// Digit runs lose their leading zeros, and an all-zero run gives "0". Roman numerals and number
// words are case-insensitive but reach only twenty, and non-canonical Roman forms fail. The result
// is a string, so the 61-digit case keeps 40 digits beyond any integer type.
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

// The qualifier word must lead and the whole remainder must be one number token, so "tier2b" and a
// non-ASCII tail fail; a plural word is reduced to its singular in the result.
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

// The result is empty only when no rule applied. Whitespace is trimmed and collapsed, and an apart
// plural stays as written ("levels 03" gives "levels 3") while a fused one is split and reduced
// ("levels03" gives "level 3").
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

// Each pair is a singular qualifier word with its parsed number, listed in text order; duplicates
// are kept.
TEST(QualifierNumbers, Pairs) {
  using Pairs = std::vector<QualifierNumber>;
  const std::pair<std::string, Pairs> cases[] = {
      {"tier 2 class iii", {{"tier", "2"}, {"class", "3"}}},
      // A qualifier word takes the number after it; the number before it only where none
      // follows.
      {"2 tier 3", {{"tier", "3"}}},
      {"2 tier", {{"tier", "2"}}},
      {"two tier hotel", {{"tier", "2"}}},
      {"tower 1 level 2", {{"level", "2"}}},
      {"tower one level ii", {{"level", "2"}}},
      {"boeing 747 series 400", {{"series", "400"}}},
      {"level 2 tower 1", {{"level", "2"}}},
      {"tower 1 level 2b", {}},  // 2b takes the word, and is no qualifier number
      {"tower 1 level2", {{"level", "2"}}},
      {"levels4", {{"level", "4"}}},
      {"tier 2 class", {{"tier", "2"}}},
      {"tiers 2 classes", {{"tier", "2"}}},  // between two words: paired with the one before
      {"tier 2 tier2", {{"tier", "2"}, {"tier", "2"}}},
      {"type b", {}},
      {"", {}},
  };
  for (const auto& [text, pairs] : cases) EXPECT_EQ(qualifier_number_pairs(text), pairs) << text;
  // As a whole query reads a letter written apart after a number, it is the number's, as it is
  // joined; as a sentence does, the number is the qualifier word's.
  const struct {
    std::string text;
    // Expected pairs under `LettersApart::kLetters`.
    Pairs letters;
    // Expected pairs under the default mode.
    Pairs number;
  } apart[] = {
      {"tower 1 level 2 b", {}, {{"level", "2"}}},
      {"level 2 a", {}, {{"level", "2"}}},
      {"level 2 a lot", {{"level", "2"}}, {{"level", "2"}}},  // the article
      {"level 2 ab", {{"level", "2"}}, {{"level", "2"}}},     // one letter only
      {"tier 2 class iii", {{"tier", "2"}, {"class", "3"}}, {{"tier", "2"}, {"class", "3"}}},
  };
  // Under `kLetters`, "level 2 a" reads "2 a" as one token like "2a", so no pair forms; "a lot"
  // and "ab" are not a lone trailing letter and leave the pair intact.
  for (const auto& c : apart) {
    EXPECT_EQ(qualifier_number_pairs(c.text, LettersApart::kLetters), c.letters) << c.text;
    EXPECT_EQ(qualifier_number_pairs(c.text), c.number) << c.text;
  }
}

// A led pair is one whose qualifier word is directly preceded by a number, which is recorded in
// parsed form ("one" or "01" give "1"). Unpaired numbers are sorted as strings and distinct, so
// "12" comes before "7" and the two 7s become one. The digits that start a token such as "4b"
// count as an unpaired number.
TEST(QualifierNumbers, UnpairedNumbersAndLeads) {
  using Numbers = std::vector<std::string>;
  using Led = std::vector<LedPair>;
  const struct {
    std::string text;
    Numbers unpaired;
    Led led;
  } cases[] = {
      {"tower 1 level 2", {"1"}, {{{"level", "2"}, "1"}}},
      // Before a word that takes another: a number in any form.
      {"tower one level 02", {"1"}, {{{"level", "2"}, "1"}}},
      {"level 2 tower 01", {"1"}, {}},
      {"gate 7 tier 2 room 12b", {"12", "7"}, {{{"tier", "2"}, "7"}}},
      {"tier2 hall 7 and 7", {"7"}, {}},
      {"tier 2 class 3", {}, {}},  // 2 is the tier's
      {"2 phases of room 5", {"5"}, {}},
      {"gate 4b level 2", {"4"}, {}},  // 4b is no number
      {"tower 1 level 2b", {}, {}},    // no pairs: nothing is read
      {"room 12", {}, {}},
      {"", {}, {}},
  };
  for (const auto& c : cases) {
    const QualifierReading reading = read_qualifier_numbers(c.text);
    EXPECT_EQ(reading.unpaired_numbers, c.unpaired) << c.text;
    EXPECT_EQ(reading.led_pairs, c.led) << c.text;
    // The reading's pairs must match the standalone pairing exactly.
    EXPECT_EQ(reading.pairs, qualifier_number_pairs(c.text)) << c.text;
  }
}

// The walk of four tokens against the plain reading of tests/cpp/reference, on random texts of
// qualifier words, numbers in every form, digit-led and fused tokens and other words.
void reading_answers_as_the_plain_definition(unsigned seed) {
  // clang-format off
  static const char* const kWords[] = {
      "tier", "tiers", "level", "levels", "series", "class", "2", "02", "3", "400", "two", "ii",
      "i", "one", "2b", "b2", "tier2", "levelii", "tower", "unit", "of", "x", "0", "12345"};
  // clang-format on
  std::mt19937 rng(seed);
  // Rounds whose default reading had any unpaired number.
  int unpaired = 0;
  // Rounds whose default reading had any led pair.
  int led = 0;
  // 20,000 rounds, and on until both readings were met often enough.
  vk::testing::draw_until(
      20000, 200000,
      [&] {
        std::string text;
        // Zero to six tokens, so the empty text is drawn too.
        for (int n = static_cast<int>(rng() % 7); n > 0; --n) {
          if (!text.empty()) text += ' ';
          text += kWords[rng() % std::size(kWords)];
        }
        // The reference lists are brought to sorted distinct form before they are compared with
        // the reading's lists.
        reference::QualifierFacts plain = reference::qualifier_facts(text);
        sort_distinct(plain.unpaired);
        sort_distinct(plain.led);
        const QualifierReading reading = read_qualifier_numbers(text);
        ASSERT_EQ(reading.pairs, plain.pairs) << text;
        ASSERT_EQ(reading.unpaired_numbers, plain.unpaired) << text;
        ASSERT_EQ(reading.led_pairs, plain.led) << text;
        // The second argument `true` gives the reference reading that matches `kLetters`.
        reference::QualifierFacts apart = reference::qualifier_facts(text, true);
        sort_distinct(apart.unpaired);
        sort_distinct(apart.led);
        const QualifierReading letters = read_qualifier_numbers(text, LettersApart::kLetters);
        ASSERT_EQ(letters.pairs, apart.pairs) << text;
        ASSERT_EQ(letters.unpaired_numbers, apart.unpaired) << text;
        ASSERT_EQ(letters.led_pairs, apart.led) << text;
        // Only the default reading counts towards the stop condition.
        unpaired += !reading.unpaired_numbers.empty();
        led += !reading.led_pairs.empty();
      },
      [&] { return unpaired > 2000 && led > 500; });
  // These fail only if the round cap ran out before both counts passed their floors.
  EXPECT_GT(unpaired, 2000);
  EXPECT_GT(led, 500);
}

TEST(QualifierNumbers, ReadingAnswersAsThePlainDefinition) {
  vk::testing::for_each_seed(20261216, reading_answers_as_the_plain_definition);
}

}  // namespace
}  // namespace vk
