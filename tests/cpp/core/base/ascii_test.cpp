/*
 * Tests the ASCII classifiers and case folding on every byte value and on whole texts. Bytes above
 * 0x7F and code points beyond ASCII must never fall into an ASCII class.
 */
#include "core/base/ascii.hpp"

#include <gtest/gtest.h>

namespace vk {
namespace {

// Every byte, read as a char (negative above 0x7F) and as an unsigned char, and a few code
// points beyond ASCII, against the ranges spelt out.
TEST(Ascii, ClassifiesEveryByteAndNoCodePointBeyond) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const bool digit = b >= '0' && b <= '9';
    const bool upper = b >= 'A' && b <= 'Z';
    const bool lower = b >= 'a' && b <= 'z';
    // White space is the space plus 0x09 to 0x0D: tab, line feed, vertical tab, form feed and
    // carriage return.
    const bool space = b == ' ' || (b >= 0x09 && b <= 0x0D);
    const bool hex = digit || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
    // A byte above 0x7F read through a signed char is negative, and converting it to char32_t
    // gives a huge value. Both readings of a byte must classify alike.
    for (const char32_t c : {static_cast<char32_t>(static_cast<char>(b)),
                             static_cast<char32_t>(static_cast<unsigned char>(b))}) {
      EXPECT_EQ(is_ascii_digit(c), digit);
      EXPECT_EQ(is_ascii_upper(c), upper);
      EXPECT_EQ(is_ascii_lower(c), lower);
      EXPECT_EQ(is_ascii_letter(c), upper || lower);
      EXPECT_EQ(is_ascii_alnum(c), digit || upper || lower);
      EXPECT_EQ(is_ascii_white_space(c), space);
      EXPECT_EQ(is_ascii_hex_digit(c), hex);
    }
    // Only 'A' to 'Z' move by 32 to lower case; every other byte, including those above 0x7F,
    // comes back unchanged.
    EXPECT_EQ(ascii_lower(static_cast<char>(b)), static_cast<char>(upper ? b + 32 : b));
  }
  // Accented Latin, dotted capital I, fullwidth and mathematical letters must not count as
  // letters.
  for (const char32_t c : {U'\u00C1', U'\u0130', U'\u0161', U'\uFF21', U'\U0001D400'}) {
    EXPECT_FALSE(is_ascii_letter(c));
    EXPECT_FALSE(is_ascii_alnum(c));
  }
}

TEST(Ascii, WholeTexts) {
  EXPECT_TRUE(is_ascii(""));
  EXPECT_TRUE(is_ascii("abc 12"));
  EXPECT_FALSE(is_ascii("caf\xC3\xA9"));
  EXPECT_TRUE(is_ascii_digits("0042"));
  // The empty text is ASCII, yet it is not a run of digits.
  EXPECT_FALSE(is_ascii_digits(""));
  EXPECT_FALSE(is_ascii_digits("42a"));
  EXPECT_TRUE(is_ascii_letters("Acme"));
  EXPECT_FALSE(is_ascii_letters("ac me"));
  EXPECT_FALSE(is_ascii_letters("\xC3\xA9"));
  // Only ASCII letters fold, so the two-byte É sequences pass through unchanged.
  EXPECT_EQ(ascii_lower("Acme GmbH \xC3\x89T\xC3\x89 42"), "acme gmbh \xC3\x89t\xC3\x89 42");
  EXPECT_TRUE(starts_with_ascii_ci("HTTP://x", "http:"));
  EXPECT_TRUE(starts_with_ascii_ci("www", ""));
  EXPECT_FALSE(starts_with_ascii_ci("htt", "http"));
  EXPECT_FALSE(starts_with_ascii_ci("\xC3\x89t", "\xC3\xA9"));  // only ASCII letters fold
}

}  // namespace
}  // namespace vk
