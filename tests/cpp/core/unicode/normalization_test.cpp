#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <vector>

#include "core/unicode/unicode.hpp"
#include "tests/cpp/core/unicode/ucd_files.hpp"

namespace vk::unicode {
namespace {

using vk::ucd::hex_sequence;
using vk::ucd::split;
using vk::ucd::ucd_lines;

std::string hex(std::u32string_view s) {
  std::string out;
  char buf[16];
  for (char32_t c : s) {
    std::snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

// Every line of NormalizationTest.txt, with the conformance rules of its header:
//   c2 == NFC(c1) == NFC(c2) == NFC(c3),  c4 == NFC(c4) == NFC(c5)
//   c3 == NFD(c1) == NFD(c2) == NFD(c3),  c5 == NFD(c4) == NFD(c5)
//   c4 == NFKC(c1..c5),                   c5 == NFKD(c1..c5)
// and, for Part 1, every code point not listed there is its own NFC, NFD, NFKC and NFKD.
TEST(Normalization, ConformsToNormalizationTest) {
  std::vector<bool> listed(vk::ucd::kCodePointCount);
  bool in_part1 = false;
  std::size_t lines = 0;
  for (const std::string& line : ucd_lines("NormalizationTest.txt")) {
    if (line.starts_with("@Part")) {
      in_part1 = line.starts_with("@Part1");
      continue;
    }
    const auto f = split(line, ';');
    ASSERT_GE(f.size(), 5u) << line;
    std::u32string c[5];
    for (int i = 0; i < 5; ++i) c[i] = hex_sequence(f[i]);
    if (in_part1) listed[c[0][0]] = true;
    ++lines;
    SCOPED_TRACE(line);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(hex(nfc(c[i])), hex(c[1]));
      EXPECT_EQ(hex(nfd(c[i])), hex(c[2]));
    }
    for (int i = 3; i < 5; ++i) {
      EXPECT_EQ(hex(nfc(c[i])), hex(c[3]));
      EXPECT_EQ(hex(nfd(c[i])), hex(c[4]));
    }
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(hex(nfkc(c[i])), hex(c[3]));
      EXPECT_EQ(hex(nfkd(c[i])), hex(c[4]));
    }
    if (HasFailure()) return;  // one broken rule would otherwise repeat thousands of times
  }
  EXPECT_GT(lines, 19000u);

  for (char32_t c = 0; c < vk::ucd::kCodePointCount; ++c) {
    if (listed[c] || (c >= 0xD800 && c <= 0xDFFF)) continue;
    const std::u32string one(1, c);
    if (nfd(one) != one || nfkd(one) != one || nfc(one) != one || nfkc(one) != one) {
      ADD_FAILURE() << "U+" << hex(one) << " is not its own normal form";
      return;
    }
  }
}

TEST(Normalization, UnicodeSixteenAdditions) {
  // U+1CCD6 OUTLINED LATIN CAPITAL LETTER A gained a <font> decomposition in 16.0.
  EXPECT_EQ(nfkd(U"\U0001CCD6"), U"A");
  EXPECT_EQ(nfd(U"\U0001CCD6"), U"\U0001CCD6");
}

TEST(Normalization, HangulRoundTrip) {
  EXPECT_EQ(nfd(U"\uD55C"), U"\u1112\u1161\u11AB");  // 한
  EXPECT_EQ(nfkd(U"\uAC00"), U"\u1100\u1161");       // LV syllable, no trailing consonant
  for (char32_t s = 0xAC00; s <= 0xD7A3; ++s) {
    const std::u32string one(1, s);
    ASSERT_EQ(nfc(nfd(one)), one) << static_cast<unsigned>(s);
  }
  // A trailing consonant does not attach to an LVT syllable or to a bare leading consonant.
  EXPECT_EQ(nfc(U"\uD55C\u11AB"), U"\uD55C\u11AB");
  EXPECT_EQ(nfc(U"\u1112\u11AB"), U"\u1112\u11AB");
}

// Long runs of combining marks take the merge-sort branch of canonical ordering; the result
// must still be the stable order by combining class.
TEST(Normalization, LongRunsOfMarksStayStable) {
  std::mt19937 rng(7);
  const char32_t marks[] = {0x0301, 0x0316, 0x0300, 0x0327, 0x05B0, 0x0344, 0x1DCE, 0x0345};
  for (int round = 0; round < 50; ++round) {
    std::u32string text = U"a";
    const std::size_t n = 1 + rng() % 200;
    for (std::size_t i = 0; i < n; ++i) text.push_back(marks[rng() % std::size(marks)]);
    std::u32string decomposed;
    for (char32_t c : text) append_decomposition(c, Decomposition::kCanonical, decomposed);
    std::u32string expected = decomposed;
    std::stable_sort(expected.begin() + 1, expected.end(), [](char32_t x, char32_t y) {
      return canonical_combining_class(x) < canonical_combining_class(y);
    });
    EXPECT_EQ(hex(nfd(text)), hex(expected));
  }
}

}  // namespace
}  // namespace vk::unicode
