// core/phonetic/soundex.cpp
#include "core/phonetic/soundex.hpp"

#include <array>

#include "core/base/ascii.hpp"

namespace vk {
namespace {

// Digit of each letter, indexed by (letter | 0x20) - 'a'. 0 marks a letter without a digit;
// vowels are told apart from h and w by is_separator.
constexpr auto kDigits = std::to_array<char>({
    0,   '1', '2', '3', 0,   '1', '2', 0, 0,   '2', '2', '4', '5',  // a..m
    '5', 0,   '1', '2', '6', '2', '3', 0, '1', 0,   '2', 0,   '2',  // n..z
});
static_assert(kDigits.size() == 26);

constexpr bool is_separator(char lower) noexcept {
  return lower == 'a' || lower == 'e' || lower == 'i' || lower == 'o' || lower == 'u' ||
         lower == 'y';
}

}  // namespace

std::string soundex_code(std::string_view text) {
  // Bytes of multi-byte UTF-8 sequences are all >= 0x80, so scanning bytes for ASCII letters
  // reads exactly the ASCII letters among the scalar values.
  std::string code;
  char last = 0;  // digit of the last written consonant, 0 after a vowel or none yet
  for (unsigned char c : text) {
    if (!is_ascii_letter(c)) continue;
    const char lower = static_cast<char>(c | 0x20);
    const char digit = kDigits[lower - 'a'];
    if (code.empty()) {
      code.push_back(static_cast<char>(lower - 'a' + 'A'));
      last = digit;
      continue;
    }
    if (is_separator(lower)) {
      last = 0;
    } else if (digit != 0 && digit != last) {
      code.push_back(digit);
      last = digit;
      if (code.size() == 4) return code;
    }
  }
  if (!code.empty()) code.resize(4, '0');
  return code;
}

}  // namespace vk
