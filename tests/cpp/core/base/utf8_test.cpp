/*
 * Checks validate_utf8 against hand-made rows and against a byte-by-byte reference loop on random
 * mostly-ASCII strings. It also round-trips every scalar value through encode_utf8 and
 * decode_utf8, and feeds random bytes to the decoder. A Utf8Check reports ok, valid_up_to (bytes
 * before the first bad sequence, the whole size when ok) and error_len (bytes of the bad
 * sequence's accepted prefix).
 */
#include "core/base/utf8.hpp"

#include <gtest/gtest.h>

#include <random>

namespace vk {
namespace {

TEST(Utf8, ValidateFindsMaximalSubparts) {
  struct Row {
    std::string bytes;
    bool ok;
    std::size_t valid_up_to;
    int error_len;  // 0 = incomplete when !ok
  } rows[] = {
      {"", true, 0, 0},
      {"abc", true, 3, 0},
      {"h\xC3\xA9", true, 3, 0},
      {"\xF0\x9F\x98\x80", true, 4, 0},
      {"a\x80", false, 1, 1},         // stray continuation
      {"a\xC0\x80", false, 1, 1},     // overlong lead
      {"a\xE2\x82", false, 1, 0},     // cut-off 3-byte sequence
      {"\xE2\x82x", false, 0, 2},     // valid 2-byte prefix, then a bad byte
      {"\xED\xA0\x80", false, 0, 1},  // surrogate: second byte out of range
      {"\xF0\x9F\x98x", false, 0, 3},
      {"\xF5\x80\x80\x80", false, 0, 1},  // beyond U+10FFFF
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bytes);
    const Utf8Check c = validate_utf8(row.bytes);
    EXPECT_EQ(c.ok, row.ok);
    EXPECT_EQ(c.valid_up_to, row.valid_up_to);
    EXPECT_EQ(c.error_len, row.error_len);
  }
}

// Byte by byte, straight from the well-formed sequences table (Unicode 16.0, table 3-7).
Utf8Check plain_validate(std::string_view s) {
  // i always sits at the start of a sequence; lo and hi bound only the byte right after the lead.
  std::size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    int len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    // Leads 0x80 to 0xC1 and above 0xF4 leave len at 0, which the check below reports with
    // error_len 1.
    if (lead < 0x80)
      len = 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
      len = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
      len = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
      len = 4;
    // Only these four leads narrow the second-byte range: lead 0xE0 with 0x80 next fails at k 1,
    // giving error_len 1.
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
    if (len == 0) return Utf8Check{false, i, 1};
    for (int k = 1; k < len; ++k) {
      // Running out of input mid-sequence gives error_len 0, however many continuation bytes came
      // first.
      if (i + k >= s.size()) return Utf8Check{false, i, 0};
      const auto b = static_cast<unsigned char>(s[i + k]);
      const bool ok = k == 1 ? b >= lo && b <= hi : (b & 0xC0) == 0x80;
      // Failing at k counts the lead and the k-1 bytes accepted before it: 0xE2 0x82 then 'x'
      // fails at k 2, so error_len is 2.
      if (!ok) return Utf8Check{false, i, static_cast<std::uint8_t>(k)};
    }
    i += static_cast<std::size_t>(len);
  }
  return Utf8Check{true, s.size(), 0};
}

// Mostly ASCII runs of every length around the word size, with a rare other byte anywhere.
TEST(Utf8, ValidateAgreesWithPlainByteLoop) {
  std::mt19937 rng(11);
  // Pieces are appended whole, so a cut-off piece followed by ASCII fails on a bad byte rather
  // than as incomplete input.
  const std::string others[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80",
                                "\xC3",     "\xE2\x82",     "\xED\xA0\x80",     "\xF4\x90\x80\x80"};
  for (int round = 0; round < 20000; ++round) {
    std::string s;
    // The string may end a few bytes past len, since one piece adds up to 4 bytes.
    const std::size_t len = rng() % 40;
    while (s.size() < len) {
      if (rng() % 16 == 0)
        s += others[rng() % std::size(others)];
      else
        s.push_back(static_cast<char>(rng() % 0x80));
    }
    SCOPED_TRACE(testing::PrintToString(s));
    const Utf8Check want = plain_validate(s);
    const Utf8Check got = validate_utf8(s);
    ASSERT_EQ(got.ok, want.ok);
    ASSERT_EQ(got.valid_up_to, want.valid_up_to);
    ASSERT_EQ(got.error_len, want.error_len);
  }
}

TEST(Utf8, RoundTripsEveryScalarValue) {
  std::u32string all;
  // Surrogates 0xD800 to 0xDFFF are skipped, leaving 1,114,112 - 2,048 = 1,112,064 values.
  for (char32_t c = 0; c <= 0x10FFFF; ++c)
    if (c < 0xD800 || c > 0xDFFF) all.push_back(c);
  const std::string bytes = encode_utf8(all);
  EXPECT_TRUE(validate_utf8(bytes).ok);
  EXPECT_EQ(decode_utf8(bytes), all);
  EXPECT_EQ(utf8_length(bytes), all.size());
}

TEST(Utf8, DecodingRandomBytesNeverOverreads) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    // Up to 11 fully random bytes, so most strings are invalid.
    std::string s(rng() % 12, '\0');
    for (char& ch : s) ch = static_cast<char>(rng());
    const std::u32string d = decode_utf8(s);
    EXPECT_LE(d.size(), s.size());
    // utf8_length must count as many characters as decode_utf8 produces, on invalid input too.
    EXPECT_EQ(utf8_length(s), d.size());
    // Re-encoding must reproduce the bytes only when they were valid.
    if (validate_utf8(s).ok) {
      EXPECT_EQ(encode_utf8(d), s);
    }
  }
}

}  // namespace
}  // namespace vk
