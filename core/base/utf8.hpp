// core/base/utf8.hpp
//
// UTF-8 helpers shared by the whole core. Texts inside the system are valid UTF-8 (they come
// from Python str objects or have passed validate_utf8); decode_utf8 still never reads past
// its input and turns any malformed sequence into U+FFFD, one per maximal subpart.
//
// validate_utf8 follows the Unicode "maximal subpart" rule (Unicode 16.0, section 3.9): a
// bad lead or stray continuation byte is an invalid sequence of length 1; a valid k-byte
// prefix followed by a byte that cannot continue it is an invalid sequence of length k; a
// valid prefix cut off by the end of the input is "incomplete".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

struct Utf8Check {
  bool ok = true;
  std::size_t valid_up_to = 0;  // bytes before the first error (the whole size when ok)
  std::uint8_t error_len = 0;   // 1..3 for an invalid sequence; 0 when ok or incomplete
  bool incomplete() const noexcept { return !ok && error_len == 0; }
};

Utf8Check validate_utf8(std::string_view bytes) noexcept;

// Decodes one scalar value at s[i], advancing i; malformed input gives U+FFFD.
char32_t decode_utf8_at(std::string_view s, std::size_t& i) noexcept;

std::u32string decode_utf8(std::string_view s);
void decode_utf8_into(std::string_view s, std::u32string& out);

void append_utf8(std::string& out, char32_t c);
std::string encode_utf8(std::u32string_view s);

// Number of scalar values (a malformed subpart counts as one).
std::size_t utf8_length(std::string_view s) noexcept;

}  // namespace vk
