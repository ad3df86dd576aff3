/*
 * Tests UTF-8 validation, encoding, decoding and length on a table of well- and ill-formed byte
 * strings, a round trip of every scalar value, and random byte strings.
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
    // The number of bytes in the well-formed prefix before the first error.
    std::size_t valid_up_to;
    int error_len;  // 0 = incomplete when !ok
  } rows[] = {
      {"", true, 0, 0},
      {"abc", true, 3, 0},
      {"h\xC3\xA9", true, 3, 0},
      {"\xF0\x9F\x98\x80", true, 4, 0},
      {"a\x80", false, 1, 1},             // stray continuation
      {"a\xC0\x80", false, 1, 1},         // overlong lead
      {"a\xE2\x82", false, 1, 0},         // cut-off 3-byte sequence
      {"\xE2\x82x", false, 0, 2},         // valid 2-byte prefix, then a bad byte
      {"\xED\xA0\x80", false, 0, 1},      // surrogate: second byte out of range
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

TEST(Utf8, RoundTripsEveryScalarValue) {
  std::u32string all;
  // Surrogates 0xD800 to 0xDFFF are skipped because they are not scalar values and UTF-8 may not
  // encode them.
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
    // Lengths 0 to 11 with arbitrary bytes; the fixed seed makes every run the same.
    std::string s(rng() % 12, '\0');
    for (char& ch : s) ch = static_cast<char>(rng());
    const std::u32string d = decode_utf8(s);
    // Each decoded code point uses at least one byte, so decoding never grows the count, and
    // utf8_length must agree with decoding even on invalid input.
    EXPECT_LE(d.size(), s.size());
    EXPECT_EQ(utf8_length(s), d.size());
    // Only valid input is required to re-encode to the same bytes.
    if (validate_utf8(s).ok) {
      EXPECT_EQ(encode_utf8(d), s);
    }
  }
}

}  // namespace
}  // namespace vk
