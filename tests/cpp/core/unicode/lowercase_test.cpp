#include <gtest/gtest.h>

#include <random>

#include "core/base/utf8.hpp"
#include "core/unicode/unicode.hpp"
#include "tests/cpp/core/unicode/ucd_files.hpp"

namespace vk::unicode {
namespace {

using vk::ucd::split;

// The full lowercase mapping of every single code point: the unconditional SpecialCasing entry
// where there is one, else the simple mapping of UnicodeData, else the code point itself.
TEST(Lowercase, MatchesTheCharacterDatabaseForEveryCodePoint) {
  const auto data = vk::ucd::read_unicode_data();
  std::vector<std::u32string> special(vk::ucd::kCodePointCount);
  for (const std::string& line : vk::ucd::ucd_lines("SpecialCasing.txt")) {
    const auto f = split(line, ';');
    if (f.size() > 4 && !f[4].empty()) continue;  // conditional
    special[std::stoul(f[0], nullptr, 16)] = vk::ucd::hex_sequence(f[1]);
  }
  int failures = 0;
  for (char32_t c = 0; c < vk::ucd::kCodePointCount && failures < 20; ++c) {
    std::u32string expected = special[c];
    if (expected.empty()) {
      expected.assign(1, data.simple_lowercase[c] != 0 ? data.simple_lowercase[c] : c);
    }
    if (to_lowercase(std::u32string(1, c)) != expected) {
      ++failures;
      ADD_FAILURE() << "lowercase of U+" << std::hex << static_cast<unsigned>(c);
    }
  }
}

TEST(Lowercase, FinalSigma) {
  struct Row {
    std::u32string in, out;
  } rows[] = {
      {U"ΟΔΟΣ", U"οδος"},
      {U"Σ", U"σ"},  // nothing cased before it
      {U"ΣΑ", U"σα"},
      {U"ΟΔΟΣ ΟΔΟΣ", U"οδος οδος"},
      {U"ΑΣ.", U"ας."},
      {U"ΑΣΑ", U"ασα"},            // a cased letter follows
      {U"Α'Σ", U"α'ς"},            // case-ignorable apostrophe skipped before
      {U"ΑΣ'Α", U"ασ'α"},          // and after
      {U"ΑΣ\u0301", U"ας\u0301"},  // a combining mark is case-ignorable
      {U"1Σ", U"1σ"},              // a digit is not cased
      {U"ΑΣΣ", U"ασς"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(to_lowercase(row.in), row.out) << encode_utf8(row.in);
    EXPECT_EQ(to_lowercase(encode_utf8(row.in)), encode_utf8(row.out));
  }
}

TEST(Lowercase, MultiCharacterAndUnicodeSixteenMappings) {
  EXPECT_EQ(to_lowercase(std::string("\u0130stanbul")), "i\u0307stanbul");
  // CYRILLIC CAPITAL LETTER TJE and its lowercase are new in 16.0.
  EXPECT_EQ(to_lowercase(U"\U00001C89"), U"\U00001C8A");
  EXPECT_EQ(to_lowercase(std::string("ABC xyz 09!")), "abc xyz 09!");
  EXPECT_EQ(to_lowercase(std::string("a\xFF"
                                     "B")),
            "a\uFFFDb");
}

// The ASCII shortcut of the UTF-8 form against the decoded form.
TEST(Lowercase, Utf8FormEqualsDecodedForm) {
  std::mt19937 rng(11);
  const char32_t pool[] = {U'A',  U'z',  U'Q',   U' ',    U'.', 0x3A3,
                           0x391, 0x130, 0x1E9E, 0x10400, 0x301};
  for (int round = 0; round < 2000; ++round) {
    std::u32string text;
    const std::size_t n = rng() % 12;
    for (std::size_t i = 0; i < n; ++i) text.push_back(pool[rng() % std::size(pool)]);
    EXPECT_EQ(to_lowercase(encode_utf8(text)), encode_utf8(to_lowercase(text)));
  }
}

// A piece lowercased with the context of its surroundings equals the same stretch of the whole
// text lowercased.
TEST(Lowercase, PieceWithContextEqualsTheWholeText) {
  std::mt19937 rng(12);
  const char32_t pool[] = {U'A',  U'z',  U' ',  U'.',  U'\'', 0x3A3,  0x3A3, 0x391,
                           0x3C3, 0x130, 0x301, 0x2BC, 0x2C0, 0x4E00, 0x00AD};
  const auto nearest_cased = [](std::u32string_view s, bool backwards) {
    for (std::size_t n = 0; n < s.size(); ++n) {
      const char32_t c = backwards ? s[s.size() - 1 - n] : s[n];
      if (!is_case_ignorable(c)) return is_cased(c);
    }
    return false;
  };
  for (int round = 0; round < 4000; ++round) {
    std::u32string text;
    const std::size_t n = rng() % 12;
    for (std::size_t i = 0; i < n; ++i) text.push_back(pool[rng() % std::size(pool)]);
    const std::size_t first = rng() % (n + 1);
    const std::size_t last = first + rng() % (n - first + 1);
    const std::u32string_view whole = text;
    const CaseContext context{nearest_cased(whole.substr(0, first), true),
                              nearest_cased(whole.substr(last), false)};
    std::u32string piece;
    append_lowercase(whole.substr(first, last - first), piece, context);
    const std::size_t at = to_lowercase(whole.substr(0, first)).size();
    EXPECT_EQ(encode_utf8(piece), encode_utf8(to_lowercase(whole).substr(at, piece.size())))
        << encode_utf8(text) << " [" << first << ", " << last << ")";
  }
}

}  // namespace
}  // namespace vk::unicode
