// core/base/ascii.hpp
//
// ASCII character tests, written once for the whole core. Each takes a byte (a char, or an
// unsigned char read from UTF-8 text) or a code point; every byte of a multi-byte UTF-8
// sequence is >= 0x80, so a byte-wise walk over UTF-8 text sees exactly its ASCII characters.
//
// White space here is the ASCII part of White_Space: U+0009..U+000D and U+0020 (the full
// property is unicode::is_white_space).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vk {

// Each test takes a code point; a char converts to one as is, and a char holding a byte >= 0x80
// becomes a value >= 0x80 either way (a negative char wraps to one beyond U+FFFF), so no byte of
// a multi-byte sequence passes for an ASCII character.
constexpr bool is_ascii_digit(char32_t c) noexcept {
  return c - U'0' < 10;
}
constexpr bool is_ascii_upper(char32_t c) noexcept {
  return c - U'A' < 26;
}
constexpr bool is_ascii_lower(char32_t c) noexcept {
  return c - U'a' < 26;
}
constexpr bool is_ascii_letter(char32_t c) noexcept {
  return (c | 0x20) - U'a' < 26;
}
constexpr bool is_ascii_hex_digit(char32_t c) noexcept {
  return is_ascii_digit(c) || (c | 0x20) - U'a' < 6;
}
constexpr bool is_ascii_alnum(char32_t c) noexcept {
  return is_ascii_digit(c) || is_ascii_letter(c);
}
constexpr bool is_ascii_white_space(char32_t c) noexcept {
  return c == U' ' || c - U'\t' < 5;  // U+0009..U+000D
}

// The lower-case form of an ASCII upper-case letter; any other character as it is.
constexpr char ascii_lower(char c) noexcept {
  return is_ascii_upper(c) ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The text with ASCII letters A to Z turned to a to z; every other byte unchanged.
inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// Whether `text` starts with `lower_prefix` (given in lower case) when ASCII letters of the text
// are read lower-cased.
inline bool starts_with_ascii_ci(std::string_view text, std::string_view lower_prefix) noexcept {
  if (text.size() < lower_prefix.size()) return false;
  for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
    if (ascii_lower(text[i]) != lower_prefix[i]) return false;
  }
  return true;
}

// Whether every byte of s is below 0x80.
inline bool is_ascii(std::string_view s) noexcept {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Whether s is not empty and made only of ASCII digits, or only of ASCII letters.
inline bool is_ascii_digits(std::string_view s) noexcept {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_ascii_digit(c)) return false;
  return true;
}
inline bool is_ascii_letters(std::string_view s) noexcept {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_ascii_letter(c)) return false;
  return true;
}

}  // namespace vk
