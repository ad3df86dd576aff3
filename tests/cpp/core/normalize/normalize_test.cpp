#include "core/normalize/normalize.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/base/utf8.hpp"
#include "core/normalize/stripped_marks.hpp"
#include "core/unicode/unicode.hpp"
#include "tests/cpp/core/unicode/ucd_files.hpp"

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
      {"İstanbul", "istanbul"},  // the U+0307 of the decomposition is dropped
      {"\uFB01", "fi"},
      {"①", "1"},
      {"™", "tm"},
      {"ＡＢＣ", "abc"},
      {"Ⅻ", "xii"},
      {"½", "1 2"},  // U+2044 FRACTION SLASH is punctuation
      {"Việt Nam", "viet nam"},
      {"A.B.C.", "a b c"},
      {"O'Brien & Sons", "o brien sons"},
      {"한", "한"},          // decomposed, then recomposed
      {"\u1D2D", "æ"},       // decomposes to Æ after the letter folding
      {"\u0ABC", ""},        // survives the mark set, not alphanumeric
      {"\u102D", "\u102D"},  // survives the mark set, Alphabetic
      {"a\u0ABCb", "a b"},
      {"\u0BC6\u0BBE", "\u0BCA"},  // two-part vowel sign recomposed
      {"ΟΔΟΣ", "οδος"},
      {"Σ", "σ"},
      {"  a \t\n b  ", "a b"},
      {"a\u00A0b\u3000c\u2029d\u0085e", "a b c d e"},
      {"\U0001CCD6", "a"},             // <font> decomposition added in Unicode 16.0
      {"\u1C89", "\u1C8A"},            // lowercase mapping added in Unicode 16.0
      {"\U0001D400\U0001D41B", "ab"},  // mathematical bold letters
      {"x\xFFy", "x y"},               // malformed UTF-8 reads as U+FFFD, a symbol
      {"a\U00011001", "a\U00011001"},  // marks outside the BMP are kept: this one is Alphabetic
      {"e\U0001D167.", "e"},           // and this one is not, so it becomes a space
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
        case 0xC6:
          folded += U"AE";
          break;
        case 0xD0:
        case 0x110:
          folded += U"D";
          break;
        case 0xD8:
          folded += U"O";
          break;
        case 0xDE:
          folded += U"Th";
          break;
        case 0xDF:
          folded += U"ss";
          break;
        case 0xE6:
          folded += U"ae";
          break;
        case 0xF0:
        case 0x111:
          folded += U"d";
          break;
        case 0xF8:
          folded += U"o";
          break;
        case 0xFE:
          folded += U"th";
          break;
        case 0x141:
          folded += U"L";
          break;
        case 0x142:
          folded += U"l";
          break;
        case 0x152:
          folded += U"OE";
          break;
        case 0x153:
          folded += U"oe";
          break;
        case 0x1E9E:
          folded += U"SS";
          break;
        default:
          folded += c;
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

// Random texts of up to `max_items` fragments of `pool` against the plain definition, with
// random options (all on in every other round, the callers' choice).
void expect_equal_on_random_texts(const std::vector<std::string>& pool, std::size_t max_items,
                                  int rounds, unsigned seed) {
  std::mt19937 rng(seed);
  for (int round = 0; round < rounds; ++round) {
    std::string text;
    const std::size_t n = rng() % (max_items + 1);
    for (std::size_t i = 0; i < n; ++i) text += pool[rng() % pool.size()];
    const unsigned bits = round % 2 == 0 ? 15 : rng() % 16;
    const NormalizeOptions o{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
    ASSERT_EQ(normalize_text(text, o), reference_normalize(text, o))
        << "text " << text << " options " << bits;
  }
}

std::vector<std::string> utf8_pool(const std::vector<std::u32string>& items) {
  std::vector<std::string> pool;
  for (const std::u32string& item : items) pool.push_back(encode_utf8(item));
  return pool;
}

// The ASCII pass, the characters written straight through and the pieces that go through the
// steps one by one, against the plain definition. The pool mixes ASCII with characters that
// are copied through (CJK, Cyrillic, Greek, Hangul syllables and leading jamo, Georgian,
// Cherokee, Arabic, Devanagari, modifier letters that are case-ignorable, some cased too) and
// every kind that is not: accented letters, marks that are dropped and marks that stay,
// Hangul vowels and trailing jamo, capital sigma, U+0130 with its two-character lowercase,
// compatibility forms (some far longer than their input), the special letters, White_Space
// and punctuation, malformed UTF-8.
TEST(NormalizeText, FastPathsEqualThePlainDefinition) {
  std::vector<std::string> pool = utf8_pool(
      {// ASCII
       U"a", U"Z", U"e", U"7", U" ", U"\t", U"\n", U".", U"'", U"-", U"&", U":", U"^", U"<",
       U"\x1F", U"\x7F",
       // copied through
       U"\u6771", U"\u4EAC", U"\u3005", U"\u30FC", U"\u304B", U"\u30AB", U"\u0416", U"\u0436",
       U"\u0415", U"\u0435", U"\u0418", U"\u0438", U"\u0391", U"\u03B1", U"\u03C9", U"\u03C3",
       U"\u03C2", U"\uAC00", U"\uAC01", U"\uD55C", U"\u1100", U"\u10A0", U"\u13A0", U"\u0627",
       U"\u0915", U"\u093E", U"\u0663", U"\u02BC", U"\u02C0", U"\u0640", U"\u2C00", U"\u1C90",
       // not copied through
       U"\u00C6", U"\u00DF", U"\u00D8", U"\u0152", U"\u1E9E", U"\u0130", U"\u03A3", U"\u0301",
       U"\u0306", U"\u0308", U"\u0327", U"\u0345", U"\u3099", U"\u309A", U"\u0439", U"\u0419",
       U"\u0401", U"\u03AC", U"\u0390", U"\u1F88", U"\u304C", U"\u00E9", U"\u00C9", U"\u00A0",
       U"\u3000", U"\u0085", U"\u2028", U"\u00B7", U"\u2019", U"\u00AD", U"\u200B", U"\uFB01",
       U"\u00BD", U"\u2163", U"\uFF21", U"\u02B0", U"\u1D2D", U"\u11A8", U"\u1161", U"\u0BC6",
       U"\u0BBE", U"\u0ABC", U"\u102D", U"\u0941", U"\u07EB", U"\u07F2", U"\u093C", U"\u0F73",
       U"\u0344", U"\u1C89", U"\U0001D167", U"\U0001CCD6", U"\U00011099", U"\U000110B9",
       U"\U000110BA", U"\uFFFD", U"\u2126", U"\u212A",
       // compatibility forms many times longer than their UTF-8 input
       U"\uFDFA", U"\u3300", U"\u33FF"});
  for (const char* bytes :
       {"\xFF", "\xC3", "\xE6\x9D", "\xCE", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
        "\xF0\x9F\x98", "\xE0\x90\x96", "\xF0\x84\xB8\x80"}) {  // overlong forms
    pool.push_back(bytes);
  }
  expect_equal_on_random_texts(pool, 24, 40000, 2024);

  // Final_Sigma needs the text on both sides of a piece: sigmas among cased, uncased and
  // case-ignorable characters, copied through or not.
  const std::vector<std::string> sigma_pool =
      utf8_pool({U"\u03A3", U"\u03A3", U"\u0391", U"\u03B1", U"\u6771", U"\u02BC", U"\u02C0", U"'",
                 U".", U" ", U"a", U"\u0301", U"\u0345", U"\u00AD", U"\u03AC", U"\u0130", U"7"});
  expect_equal_on_random_texts(sigma_pool, 12, 40000, 7);
}

// Every code point, in contexts that put it after and before a capital sigma, before a mark
// it may combine with, and between ASCII letters.
TEST(NormalizeText, EveryCodePointInContextEqualsThePlainDefinition) {
  int failures = 0;
  for (char32_t c = 0; c < 0x110000 && failures < 20; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::u32string one(1, c);
    const std::string text = encode_utf8(U"\u0391\u03A3" + one + U"\u03A3 a" + one + U"\u0301b" +
                                         one + U"\u0308 " + one);
    if (normalize_text(text) != reference_normalize(text, {})) {
      ++failures;
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " in " << text;
    }
  }
}

}  // namespace
}  // namespace vk
