/*
 * Tests the three single-punctuation variants (apostrophes dropped, joining punctuation dropped,
 * ampersands spelled out), the split into parenthetical pieces and white-space trimming. It then
 * compares the byte-scanning variant functions on random strings against a reference that works on
 * decoded text. Finally it checks that each generator gives the same result from a precomputed
 * ValueForms as from the raw value. Every random test uses a fixed seed, so a failing text can be
 * reproduced.
 */
#include "core/normalize/punctuation_variants.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/base/utf8.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/legal_forms.hpp"
#include "core/normalize/name_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/transliterate.hpp"
#include "core/normalize/trim.hpp"
#include "core/unicode/unicode.hpp"
#include "tests/cpp/reference/value_variants.hpp"

namespace vk {
namespace {

using Text = std::optional<std::string>;
// Shorthand for "this function gives no variant" in the case table.
const Text kNone = std::nullopt;

// The expected output of each of the three single-variant functions for one input text.
struct SingleVariantCase {
  std::string text;
  Text apostrophe, joined, ampersand;
};

TEST(PunctuationVariants, CharacterSets) {
  EXPECT_EQ(kApostrophes.size(), 5u);
  EXPECT_EQ(kJoiningPunctuation.size(), 15u);
  // Each apostrophe is also joining punctuation, so an apostrophe between alphanumerics is dropped
  // by both variants, as "O'Neil" shows below.
  for (char32_t c : kApostrophes)
    EXPECT_NE(std::find(kJoiningPunctuation.begin(), kJoiningPunctuation.end(), c),
              kJoiningPunctuation.end());
}

TEST(PunctuationVariants, SingleVariants) {
  // "'Tis" gives no variant because its apostrophe has no alphanumeric on the left. In "a--b" each
  // dash has a dash as one neighbour. "R&D" shows that "&" is joining punctuation too. "&&" spells
  // out every ampersand.
  const SingleVariantCase cases[] = {
      {"O'Neil", "oneil", "oneil", kNone},
      {"O\u2019Neil", "oneil", "oneil", kNone},
      {"'Tis", kNone, kNone, kNone},
      {"rock 'n' roll", kNone, kNone, kNone},
      {"Saint-Denis", kNone, "saintdenis", kNone},
      {"Saint\u2013Denis", kNone, "saintdenis", kNone},
      {"a--b", kNone, kNone, kNone},
      {"a-b-c", kNone, "abc", kNone},
      {"A.B.C.", kNone, "abc", kNone},
      {"AB-1234", kNone, kNone, kNone},   // a code: served by the code keys
      {"X-00042Y", kNone, kNone, kNone},  // zero-stripped code key only ("x42y")
      {"R&D", kNone, "rd", "r and d"},
      {"Smith & Sons", kNone, kNone, "smith and sons"},
      {"&", kNone, kNone, "and"},
      {"&&", kNone, kNone, "and and"},
      {"--", kNone, kNone, kNone},
      {"a'''b", kNone, kNone, kNone},
      {"\u0434'\u0434", "\u0434\u0434", "\u0434\u0434",
       kNone},  // Cyrillic letters are alphanumeric
      {"", kNone, kNone, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(apostrophe_dropped_variant(c.text), c.apostrophe);
    EXPECT_EQ(punctuation_joined_variant(c.text), c.joined);
    EXPECT_EQ(ampersand_to_and_variant(c.text), c.ampersand);
  }
}

TEST(PunctuationVariants, ParentheticalPieces) {
  using Pieces = std::optional<std::vector<std::string>>;
  // The outside text comes first, then each top-level piece, trimmed; nested parentheses stay
  // inside their piece. Removing a piece leaves a double space, and empty outside text is left
  // out. An empty pair or unbalanced parentheses give nullopt, and square brackets are never
  // split.
  const std::pair<std::string, Pieces> cases[] = {
      {"(ABH)", Pieces({"ABH"})},
      {"Alpha Beta Holdings (ABH)", Pieces({"Alpha Beta Holdings", "ABH"})},
      {"Foo (Bar (Baz)) Qux", Pieces({"Foo  Qux", "Bar (Baz)"})},
      {"A (b) c (d)", Pieces({"A  c", "b", "d"})},
      {"( x )\u3000(\ty )", Pieces({"x", "y"})},
      {"Foo (Bar) [Baz]", Pieces({"Foo  [Baz]", "Bar"})},
      {"Foo () Bar", std::nullopt},
      {"a)b(c", std::nullopt},
      {"(a", std::nullopt},
      {"(a))", std::nullopt},
      {"plain text", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, pieces] : cases) EXPECT_EQ(parenthetical_variants(text), pieces) << text;
}

TEST(PunctuationVariants, TrimWhiteSpace) {
  // Trimming covers Unicode White_Space such as the no-break space, ideographic space and line
  // separator, not only ASCII.
  EXPECT_EQ(trim_white_space(" \t\u00A0a b\u3000\n"), "a b");
  EXPECT_EQ(trim_trailing_white_space(" a\u2028 "), " a");
  EXPECT_EQ(trim_white_space("\u00A0"), "");
  EXPECT_EQ(trim_white_space(""), "");
}

// The plain reading of "left out when it stands between two alphanumerics", over a decoded
// copy of the text; the variant functions scan bytes and decode only where they must.
template <std::size_t N>
std::optional<std::string> reference_drop(std::string_view text,
                                          const std::array<char32_t, N>& set) {
  const std::u32string chars = decode_utf8(text);
  std::u32string kept;
  bool dropped = false;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    // Neighbours are read from the original sequence, not the kept one. In "a''b" each apostrophe
    // has another apostrophe as a neighbour, so neither is dropped.
    const bool member = std::find(set.begin(), set.end(), chars[i]) != set.end();
    if (member && i > 0 && i + 1 < chars.size() && unicode::is_alphanumeric(chars[i - 1]) &&
        unicode::is_alphanumeric(chars[i + 1])) {
      dropped = true;
      continue;
    }
    kept.push_back(chars[i]);
  }
  // A text where nothing was dropped gives no variant, even if normalising would change it.
  if (!dropped) return std::nullopt;
  std::string normal = normalize_text(encode_utf8(kept));
  if (normal.empty()) return std::nullopt;
  return normal;
}

TEST(PunctuationVariants, DroppingMatchesThePlainDefinition) {
  const char* pieces[] = {"a",      "Z", "1",      "'",      "`",      "\u02BC", "\u2018",
                          "\u2019", "-", "\u2010", "\u2013", "\u2212", ".",      "/",
                          "&",      " ", "\u00E9", "\u0434", "\u3000", "\u0301", "\u00B2",
                          "!",      "0", "\u2011", "\u2014", "12",     "\u00A0"};
  std::mt19937 rng(11);
  // Each text joins 0 to 10 random pieces, so it can be empty or start or end with punctuation.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(0, 10);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int i = length(rng); i > 0; --i) text += pieces[pick(rng)];
    ASSERT_EQ(apostrophe_dropped_variant(text), reference_drop(text, kApostrophes)) << text;
    auto joined = reference_drop(text, kJoiningPunctuation);
    const std::string normal = normalize_text(text);
    // No joined variant is expected when the normal form is a code, matching the "AB-1234" case
    // above.
    if (alphanumeric_code_key(normal) || zero_stripped_code_key(normal)) joined.reset();
    ASSERT_EQ(punctuation_joined_variant(text), joined) << text;
  }
}

// The generators given a value's forms against the same generators given the raw value (which
// normalise it and make its single variants themselves), and the doing-business-as splits
// against their plain definition, on values made of legal forms (punctuated ones too),
// doing-business-as phrases, parentheses, apostrophes, ampersands, joining punctuation,
// qualifiers, codes and Cyrillic, Greek and accented words.
TEST(ValueForms, GeneratorsGiveWhatTheyGiveForTheRawValue) {
  const std::vector<std::string> words = {"Acme",
                                          "o'brien",
                                          "R&D",
                                          "Saint-Denis",
                                          "inc",
                                          "Inc.",
                                          "GmbH",
                                          "S.A.",
                                          "s a",
                                          "de",
                                          "c v",
                                          "pty",
                                          "ltd",
                                          "Co.",
                                          "company",
                                          "A/S",
                                          "S.p.A.",
                                          "a.\u015F.",
                                          "a.s",
                                          "the",
                                          "The",
                                          "dba",
                                          "d/b/a",
                                          "d b a",
                                          "doing",
                                          "business",
                                          "as",
                                          "also",
                                          "known",
                                          "aka",
                                          "a.k.a.",
                                          "fka",
                                          "formerly",
                                          "previously",
                                          "trading",
                                          "(ABH)",
                                          "(",
                                          ")",
                                          "&",
                                          "tier",
                                          "ii",
                                          "tier2",
                                          "x",
                                          "AB-1234",
                                          "0042",
                                          "2024",
                                          "\u041C\u043E\u0441\u043A\u0432\u0430",
                                          "\u0391\u03B8\u03AE\u03BD\u03B1",
                                          "\u00C9cole",
                                          "Z\u00FCrich",
                                          "O\u2019Neill",
                                          "\u00C6R\u00D8",
                                          "holdings",
                                          "b",
                                          "k",
                                          "a"};
  std::mt19937 rng(2029);
  std::size_t found[4] = {};
  for (int round = 0; round < 30000; ++round) {
    std::string value;
    for (std::size_t n = 1 + rng() % 7; n > 0; --n) {
      // One join in eight adds no space, so fused words such as "AcmeInc" or "xA/S" occur too.
      if (!value.empty()) value += rng() % 8 == 0 ? "" : " ";
      value += words[rng() % words.size()];
    }
    const std::string normal_form = normalize_text(value);
    // The forms are built once from the value and its normal form. The three single variants
    // stored in them must equal the functions run on the raw value.
    const ValueForms forms = value_forms(value, normal_form);
    SCOPED_TRACE(value);
    ASSERT_EQ(forms.apostrophe_dropped, apostrophe_dropped_variant(value));
    ASSERT_EQ(forms.punctuation_joined, punctuation_joined_variant(value));
    ASSERT_EQ(forms.ampersand_to_and, ampersand_to_and_variant(value));
    const std::vector<std::string> legal = legal_form_variants(forms);
    const std::vector<std::string> aliases = value_alias_variants(forms);
    const std::vector<std::string> sides = split_dba_phrases(forms);
    const std::vector<std::string> latin = transliterate_to_latin(forms);
    ASSERT_EQ(legal, legal_form_variants(value));
    ASSERT_EQ(aliases, value_alias_variants(value));
    // The doing-business-as sides are checked against the plain reference as well as against the
    // call on the raw value.
    ASSERT_EQ(sides, reference::plain_split_dba_phrases(value));
    ASSERT_EQ(split_dba_phrases(value), sides);
    ASSERT_EQ(latin, transliterate_to_latin(value));
    found[0] += !legal.empty();
    found[1] += !aliases.empty();
    found[2] += !sides.empty();
    found[3] += !latin.empty();
  }
  // Each generator must give output in more than 1000 of the 30000 rounds, so the comparisons are
  // not passing on empty lists alone.
  for (const std::size_t count : found) EXPECT_GT(count, 1000u);
}

}  // namespace
}  // namespace vk
