#include <gtest/gtest.h>

#include "core/base/utf8.hpp"
#include "core/unicode/unicode.hpp"
#include "tests/cpp/core/unicode/ucd_files.hpp"

namespace vk::unicode {
namespace {

using vk::ucd::split;

std::u32string uppercase(char32_t c) {
  std::u32string out;
  append_uppercase(c, out);
  return out;
}

// The full uppercase mapping of every code point: the unconditional SpecialCasing entry where
// there is one, else the simple mapping of UnicodeData, else the code point itself.
TEST(Uppercase, MatchesTheCharacterDatabaseForEveryCodePoint) {
  const auto data = vk::ucd::read_unicode_data();
  std::vector<std::u32string> special(vk::ucd::kCodePointCount);
  for (const std::string& line : vk::ucd::ucd_lines("SpecialCasing.txt")) {
    const auto f = split(line, ';');
    if (f.size() > 4 && !f[4].empty()) continue;  // conditional
    special[std::stoul(f[0], nullptr, 16)] = vk::ucd::hex_sequence(f[3]);
  }
  int failures = 0;
  for (char32_t c = 0; c < vk::ucd::kCodePointCount && failures < 20; ++c) {
    std::u32string expected = special[c];
    if (expected.empty()) {
      expected.assign(1, data.simple_uppercase[c] != 0 ? data.simple_uppercase[c] : c);
    }
    if (uppercase(c) != expected) {
      ++failures;
      ADD_FAILURE() << "uppercase of U+" << std::hex << static_cast<unsigned>(c);
    }
  }
}

TEST(Uppercase, OneToThreeCharacters) {
  EXPECT_EQ(uppercase(U'e'), U"E");
  EXPECT_EQ(uppercase(U'É'), U"É");
  EXPECT_EQ(uppercase(U'é'), U"É");
  EXPECT_EQ(uppercase(U'ß'), U"SS");
  EXPECT_EQ(uppercase(0x0390), U"\u0399\u0308\u0301");  // ΐ
  EXPECT_EQ(uppercase(U'7'), U"7");
  EXPECT_EQ(uppercase(0x110000), std::u32string(1, 0x110000));  // not a scalar value
}

}  // namespace
}  // namespace vk::unicode
