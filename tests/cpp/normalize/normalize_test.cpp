#include "core/normalize/normalize.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/base/utf8.hpp"
#include "core/normalize/stripped_marks.hpp"
#include "core/unicode/unicode.hpp"
#include "tests/cpp/unicode/ucd_files.hpp"

namespace vk {
namespace {

TEST(NormalizeText, EdgeCases) {
  struct Row {
    std::string in, out;
  } rows[] = {
      {"", ""},
      {" .,;!? \t", ""},
      {"Straße", "strasse"},
      {"ẞ", "ss"},
      {"Œuvre", "oeuvre"},
      {"Ærøskøbing", "aeroskobing"},
      {"Łódź", "lodz"},
      {"Þór", "thor"},
      {"Đorđe", "dorde"},
      {"İstanbul", "istanbul"},            // the U+0307 of the decomposition is dropped
      {"\uFB01", "fi"},
      {"①", "1"},
      {"™", "tm"},
      {"ＡＢＣ", "abc"},
      {"Ⅻ", "xii"},
      {"½", "1 2"},                        // U+2044 FRACTION SLASH is punctuation
      {"Việt Nam", "viet nam"},
      {"A.B.C.", "a b c"},
      {"O'Brien & Sons", "o brien sons"},
      {"한", "한"},                         // decomposed, then recomposed
      {"\u1D2D", "æ"},                     // decomposes to Æ after the letter folding
      {"\u0ABC", ""},                      // survives the mark set, not alphanumeric
      {"\u102D", "\u102D"},                // survives the mark set, Alphabetic
      {"a\u0ABCb", "a b"},
      {"\u0BC6\u0BBE", "\u0BCA"},          // two-part vowel sign recomposed
      {"ΟΔΟΣ", "οδος"},
      {"Σ", "σ"},
      {"  a \t\n b  ", "a b"},
      {"a\u00A0b\u3000c\u2029d\u0085e", "a b c d e"},
      {"\U0001CCD6", "a"},                 // <font> decomposition added in Unicode 16.0
      {"\u1C89", "\u1C8A"},                // lowercase mapping added in Unicode 16.0
      {"\U0001D400\U0001D41B", "ab"},      // mathematical bold letters
      {"x\xFFy", "x y"},                   // malformed UTF-8 reads as U+FFFD, a symbol
      {"a\U00011001", "a\U00011001"},      // marks outside the BMP are kept: this one is Alphabetic
      {"e\U0001D167.", "e"},                // and this one is not, so it becomes a space
      // Dropping U+0941 (class 0) leaves the virama (9) before the nukta (7): reordered, the
      // nukta composes with its letter.
      {"\U00011099\U000110B9\u0941\U000110BA", "\U0001109A"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(normalize_text(row.in), row.out) << row.in;
  }
}

TEST(NormalizeText, EachStepHasItsOwnFlag) {
  const std::string text = " Ærø-Straße\tΣ ";
  struct Row {
    NormalizeOptions options;
    std::string out;
  } rows[] = {
      {{false, false, false, false}, text},
      {{true, false, false, false}, " AEro-Strasse\tΣ "},
      {{false, true, false, false}, " ærø-straße\tσ "},
      {{false, false, true, false}, " Ærø Straße\tΣ "},
      {{false, false, false, true}, "Ærø-Straße Σ"},
      {{true, true, false, false}, " aero-strasse\tσ "},
      {{true, true, true, false}, " aero strasse\tσ "},
      {{true, true, true, true}, "aero strasse σ"},
  };
  for (const Row& row : rows) {
    const NormalizeOptions& o = row.options;
    SCOPED_TRACE(testing::Message() << o.strip_accents << o.lowercase << o.punctuation_to_space
                                    << o.collapse_whitespace);
    EXPECT_EQ(normalize_text(text, o), row.out);
  }
  // The ASCII path honours the flags the same way.
  EXPECT_EQ(normalize_text(" A-b\t", {true, false, false, true}), "A-b");
  EXPECT_EQ(normalize_text(" A-b\t", {true, true, true, false}), " a b\t");
  // Marks left adjacent by the dropped ones are canonically ordered again.
  EXPECT_EQ(normalize_text("a\u07EB\u0941\u07F2", {true, false, false, false}), "a\u07F2\u07EB");
}

// The mark set is fixed data, checked here against UnicodeData.txt: 187 ranges of 1,000 BMP
// nonspacing or enclosing marks, and the BMP nonspacing marks it leaves out are exactly the
// ones known to survive.
TEST(StrippedMarks, MatchTheCharacterDatabase) {
  const auto data = vk::ucd::read_unicode_data();
  using detail::kStrippedMarkRanges;
  ASSERT_EQ(kStrippedMarkRanges.size(), 187u);
  std::size_t members = 0;
  for (std::size_t i = 0; i < kStrippedMarkRanges.size(); ++i) {
    const auto [first, last] = kStrippedMarkRanges[i];
    ASSERT_LE(first, last);
    if (i > 0) {
      ASSERT_GT(first, kStrippedMarkRanges[i - 1].last + 1) << "ranges must not touch";
    }
    for (char32_t c = first; c <= last; ++c) {
      ++members;
      EXPECT_TRUE(data.category[c] == "Mn" || data.category[c] == "Me") << std::hex << +c;
    }
  }
  EXPECT_EQ(members, 1000u);

  const std::vector<std::pair<char32_t, char32_t>> survivors = {
      {0x07EB, 0x07F3}, {0x07FD, 0x07FD}, {0x0897, 0x089F}, {0x08CA, 0x08D2}, {0x09FE, 0x09FE},
      {0x0A81, 0x0A82}, {0x0ABC, 0x0ABC}, {0x0AC1, 0x0AC5}, {0x0AC7, 0x0AC8}, {0x0ACD, 0x0ACD},
      {0x0AE2, 0x0AE3}, {0x0AFA, 0x0AFF}, {0x0B55, 0x0B55}, {0x0B82, 0x0B82}, {0x0BC0, 0x0BC0},
      {0x0BCD, 0x0BCD}, {0x0C04, 0x0C04}, {0x0C3C, 0x0C3C}, {0x0C81, 0x0C81}, {0x0D81, 0x0D81},
      {0x102D, 0x1030}, {0x109D, 0x109D}, {0x180F, 0x180F}, {0x1ABF, 0x1ACE}, {0xA82C, 0xA82C}};
  std::vector<bool> survives(0x10000);
  for (auto [first, last] : survivors) {
    for (char32_t c = first; c <= last; ++c) survives[c] = true;
  }
  for (char32_t c = 0; c < 0x10000; ++c) {
    const bool mark = data.category[c] == "Mn" || data.category[c] == "Me";
    const bool stripped = detail::is_stripped_mark(c);
    if (stripped) continue;
    EXPECT_EQ(mark, static_cast<bool>(survives[c])) << std::hex << +c;
    if (survives[c]) {
      EXPECT_EQ(data.category[c], "Mn") << std::hex << +c;
    }
  }
}

// The plain definition, one step after the other over whole strings.
std::string reference_normalize(std::string_view text, const NormalizeOptions& o) {
  std::u32string s = decode_utf8(text);
  if (o.strip_accents) {
    std::u32string folded;
    for (char32_t c : s) {
      switch (c) {
        case 0xC6: folded += U"AE"; break;
        case 0xD0: case 0x110: folded += U"D"; break;
        case 0xD8: folded += U"O"; break;
        case 0xDE: folded += U"Th"; break;
        case 0xDF: folded += U"ss"; break;
        case 0xE6: folded += U"ae"; break;
        case 0xF0: case 0x111: folded += U"d"; break;
        case 0xF8: folded += U"o"; break;
        case 0xFE: folded += U"th"; break;
        case 0x141: folded += U"L"; break;
        case 0x142: folded += U"l"; break;
        case 0x152: folded += U"OE"; break;
        case 0x153: folded += U"oe"; break;
        case 0x1E9E: folded += U"SS"; break;
        default: folded += c;
      }
    }
    std::u32string kept;
    for (char32_t c : unicode::nfkd(folded)) {
      if (!detail::is_stripped_mark(c)) kept += c;
    }
    s = unicode::nfc(kept);
  }
  if (o.lowercase) s = unicode::to_lowercase(s);
  if (o.punctuation_to_space) {
    for (char32_t& c : s) {
      if (!unicode::is_alphanumeric(c) && !unicode::is_white_space(c)) c = U' ';
    }
  }
  if (o.collapse_whitespace) {
    std::u32string out;
    bool space = false;
    for (char32_t c : s) {
      if (unicode::is_white_space(c)) {
        space = true;
        continue;
      }
      if (space && !out.empty()) out += U' ';
      space = false;
      out += c;
    }
    s = out;
  }
  return encode_utf8(s);
}

// The ASCII pass and the fused general path against the plain definition, on random texts
// drawn from a pool that mixes ASCII with letters, marks, spaces and compatibility forms.
TEST(NormalizeText, FastPathsEqualThePlainDefinition) {
  const std::vector<std::u32string> pool = {
      U"a", U"Z", U"7", U" ", U"\t", U"\n", U".", U"'", U"-", U"&", U"\x1F", U"\x7F",
      U"\u00C6", U"\u00DF", U"\u0130", U"\u03A3", U"\u0391", U"\u0301", U"\u0327", U"\u0345",
      U"\u00A0", U"\u3000", U"\u0085", U"\uFB01", U"\u00BD", U"\u2163", U"\uAC00", U"\u11A8",
      U"\u1100", U"\u1161", U"\u0BC6", U"\u0BBE", U"\u0ABC", U"\u102D", U"\u1D2D", U"\u1E9E",
      U"\U0001D167", U"\U0001CCD6", U"\u0941", U"\u07EB", U"\u07F2", U"\u1C89", U"\u0F73", U"\u0344", U"\uFFFD", U"\u00E9"};
  std::mt19937 rng(2024);
  for (int round = 0; round < 20000; ++round) {
    const bool ascii_only = round % 4 == 0;
    std::u32string text;
    const std::size_t n = rng() % 16;
    for (std::size_t i = 0; i < n; ++i) {
      if (ascii_only) {
        text += static_cast<char32_t>(rng() % 128);
      } else {
        text += pool[rng() % pool.size()];
      }
    }
    const unsigned bits = rng() % 16;
    const NormalizeOptions o{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
    const std::string utf8 = encode_utf8(text);
    ASSERT_EQ(normalize_text(utf8, o), reference_normalize(utf8, o))
        << "text " << utf8 << " options " << bits;
  }
}

}  // namespace
}  // namespace vk
