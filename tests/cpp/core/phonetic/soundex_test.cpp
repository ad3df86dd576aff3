#include "core/phonetic/soundex.hpp"

#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(Soundex, KnownCodes) {
  const struct {
    const char* input;
    const char* code;
  } rows[] = {
      {"", ""},
      {"123", ""},
      {"  ", ""},
      {"a", "A000"},
      {"Robert", "R163"},
      {"Rupert", "R163"},
      {"Rubin", "R150"},
      {"Ashcraft", "A261"},  // s and c around an h are written once
      {"Ashcroft", "A261"},
      {"Tymczak", "T522"},   // a vowel between z and k lets k be written again
      {"Pfister", "P236"},   // f has the first letter's digit
      {"Honeyman", "H555"},  // vowels separate equal digits
      {"Lee", "L000"},
      {"Gutierrez", "G362"},  // the fourth character ends the code
      {"Jackson", "J250"},
      {"Washington", "W252"},
      {"Lloyd", "L300"},
      {"Bbbb", "B000"},
      {"Bhp", "B000"},  // h and w do not separate
      {"Bwp", "B000"},
      {"Byp", "B100"},  // y and a do
      {"Bap", "B100"},
      {"Hhp", "H100"},     // an initial h sets no digit
      {"A1b2c3", "A120"},  // digits are dropped, not separators
      {"\u00e9clair", "C460"},
      {"M\u00fcller", "M460"},
      {"O'Hara", "O600"},
      {"van der Berg", "V536"},
      {"xyzzy", "X200"},
      {"\xFF\xFEpq", "P200"},  // malformed UTF-8 is no letter
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(soundex_code(row.input), row.code);
  }
}

}  // namespace
}  // namespace vk
