/*
 * Checks the character-property functions of vk::unicode against the Unicode Character Database
 * files, which the ucd helpers read directly. Every code point below kCodePointCount is checked.
 * Separate tests cover values past the code space and the whitespace tokenizer. Each exhaustive
 * loop stops after 20 failures, so one broken table reports a bounded list of code points rather
 * than hundreds of thousands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unicode/unicode.hpp"
#include "tests/cpp/core/unicode/ucd_files.hpp"

namespace vk::unicode {
namespace {

using vk::ucd::kCodePointCount;
using vk::ucd::ucd_property;

// Every lookup against the data files, for every code point.
TEST(Properties, MatchTheCharacterDatabaseForEveryCodePoint) {
  const auto data = vk::ucd::read_unicode_data();
  const auto white_space = ucd_property("PropList.txt", "White_Space");
  const auto alphabetic = ucd_property("DerivedCoreProperties.txt", "Alphabetic");
  const auto cased = ucd_property("DerivedCoreProperties.txt", "Cased");
  const auto case_ignorable = ucd_property("DerivedCoreProperties.txt", "Case_Ignorable");
  const auto uppercase = ucd_property("DerivedCoreProperties.txt", "Uppercase");
  int failures = 0;
  // The loop condition ends the scan at the twentieth mismatch. A failure names only the code
  // point, not which of the compared properties differed.
  for (char32_t c = 0; c < kCodePointCount && failures < 20; ++c) {
    const std::string& gc = data.category[c];
    // Numeric has no property file here; it is derived from the general category, so any of Nd, Nl
    // or No counts.
    const bool numeric = gc == "Nd" || gc == "Nl" || gc == "No";
    // Alphanumeric is checked as the union of Alphabetic and the derived numeric flag. The
    // combining class is compared with the third field of UnicodeData, which defaults to 0 for
    // unlisted code points.
    const bool ok = is_white_space(c) == white_space[c] && is_alphabetic(c) == alphabetic[c] &&
                    is_cased(c) == cased[c] && is_case_ignorable(c) == case_ignorable[c] &&
                    is_uppercase(c) == uppercase[c] && is_numeric(c) == numeric &&
                    is_alphanumeric(c) == (alphabetic[c] || numeric) &&
                    canonical_combining_class(c) == data.combining_class[c];
    if (!ok) {
      ++failures;
      ADD_FAILURE() << "properties of U+" << std::hex << static_cast<unsigned>(c);
    }
  }
}

// The flag that lets normalize_text copy a character through, against its definition in
// tables.hpp, for every code point.
TEST(Properties, StableFlagMatchesItsDefinition) {
  const auto data = vk::ucd::read_unicode_data();
  const auto excluded = ucd_property("DerivedNormalizationProps.txt", "Full_Composition_Exclusion");
  // Marks every code point that is the second half of a canonical pair decomposition that is not
  // excluded from composition, i.e. a character that composes with the one before it.
  std::vector<bool> second(kCodePointCount);
  for (char32_t c = 0; c < kCodePointCount; ++c) {
    const std::string& d = data.decomposition[c];
    // Skips empty decompositions, compatibility ones (which start with a '<' tag) and excluded
    // ones. Every remaining decomposition must be exactly two code points, otherwise ASSERT_EQ
    // ends the test.
    if (d.empty() || d[0] == '<' || excluded[c]) continue;
    const std::u32string parts = vk::ucd::hex_sequence(d);
    ASSERT_EQ(parts.size(), 2u) << std::hex << static_cast<unsigned>(c);
    second[parts[1]] = true;
  }
  const auto hangul_vowel_or_trailing = [](char32_t c) {
    return (c >= 0x1161 && c <= 0x1175) || (c >= 0x11A8 && c <= 0x11C2);
  };
  const auto word = [](char32_t c) { return is_alphanumeric(c) && !is_white_space(c); };
  std::size_t stable_count = 0;
  int failures = 0;
  for (char32_t c = 0; c < kCodePointCount && failures < 20; ++c) {
    // 0xD800..0xDFFF are not Unicode scalar values, so they are left out of both the expectation
    // and the count.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::u32string one(1, c);
    const std::u32string lower = to_lowercase(one);
    // A character keeps its own decomposition when NFKD leaves it unchanged. The 0xAC00..0xD7A3
    // block is accepted even though NFKD splits it.
    const bool own_decomposition = nfkd(one) == one || (c >= 0xAC00 && c <= 0xD7A3);
    // Expected stable: not a nonspacing or enclosing mark, combining class 0, its own
    // decomposition, never a pair's second half, not in the jamo ranges, not 0x3A3, lowercasing to
    // exactly one character, and both it and that lowercase being alphanumeric and not white
    // space.
    const bool expected = data.category[c] != "Mn" && data.category[c] != "Me" &&
                          canonical_combining_class(c) == 0 && own_decomposition && !second[c] &&
                          !hangul_vowel_or_trailing(c) && c != 0x3A3 && lower.size() == 1 &&
                          word(c) && word(lower[0]);
    // The flag under test is the kStable bit of the generated record's normalize_flags.
    const bool stable = (detail::char_record(c).normalize_flags & detail::kStable) != 0;
    stable_count += stable;
    if (stable != expected) {
      ++failures;
      ADD_FAILURE() << "stable flag of U+" << std::hex << static_cast<unsigned>(c);
    }
  }
  // Letters and digits of most scripts, the CJK ideographs and Hangul syllables among them.
  EXPECT_GT(stable_count, 130000u);
}

// Two values past the code space, 0x110000 and the largest char32_t, must have no properties,
// combining class 0, and map to themselves through nfkd and to_lowercase.
TEST(Properties, ValuesBeyondTheCodeSpaceHaveNone) {
  for (char32_t c : {char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
    EXPECT_FALSE(is_white_space(c) || is_alphabetic(c) || is_numeric(c) || is_cased(c) ||
                 is_case_ignorable(c) || is_uppercase(c));
    EXPECT_EQ(canonical_combining_class(c), 0);
    EXPECT_EQ(nfkd(std::u32string(1, c)), std::u32string(1, c));
    EXPECT_EQ(to_lowercase(std::u32string(1, c)), std::u32string(1, c));
  }
}

// Each row pairs an input with its expected tokens. Separators are only White_Space characters
// such as NO-BREAK SPACE, IDEOGRAPHIC SPACE, LINE SEPARATOR and NEXT LINE; empty or all-space
// input yields no tokens.
TEST(WhitespaceTokens, SplitsOnUnicodeWhiteSpaceOnly) {
  struct Row {
    std::string text;
    std::vector<std::string> tokens;
  } rows[] = {
      {"", {}},
      {" \t\n", {}},
      {"a", {"a"}},
      {"  alpha  beta ", {"alpha", "beta"}},
      {"a\u00A0b\u3000c\u2028d\u0085e", {"a", "b", "c", "d", "e"}},
      {"a\u200Bb", {"a\u200Bb"}},  // ZERO WIDTH SPACE is not White_Space
      {"a\x1F"
       "b",
       {"a\x1F"
        "b"}},                      // nor is the unit separator
      {"x\xFF y", {"x\xFF", "y"}},  // malformed bytes stay inside their token
      {"na\u00EFve caf\u00E9", {"na\u00EFve", "caf\u00E9"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::vector<std::string> got;
    // The tokens are views into row.text; copying them into strings lets them compare against the
    // expected vector.
    for (std::string_view t : whitespace_tokens(row.text)) got.emplace_back(t);
    EXPECT_EQ(got, row.tokens);
  }
}

}  // namespace
}  // namespace vk::unicode
