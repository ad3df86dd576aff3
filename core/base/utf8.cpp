#include "core/base/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace vk {
namespace {

// Length of the sequence a lead byte starts, 0 for a byte that cannot start one.
inline int sequence_length(unsigned char c) noexcept {
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// Range allowed for the second byte after the given lead byte (Unicode table 3-7).
inline bool second_byte_ok(unsigned char lead, unsigned char b) noexcept {
  switch (lead) {
    case 0xE0:
      return b >= 0xA0 && b <= 0xBF;
    case 0xED:
      return b >= 0x80 && b <= 0x9F;
    case 0xF0:
      return b >= 0x90 && b <= 0xBF;
    case 0xF4:
      return b >= 0x80 && b <= 0x8F;
    default:
      return b >= 0x80 && b <= 0xBF;
  }
}

inline bool is_continuation(unsigned char b) noexcept {
  return (b & 0xC0) == 0x80;
}

// Examines the sequence at s[i]. Returns its length when valid; otherwise 0 and sets
// `bad` to the maximal subpart length (0 when the input ends inside a valid prefix).
inline int check_sequence(std::string_view s, std::size_t i, int& bad) noexcept {
  const auto lead = static_cast<unsigned char>(s[i]);
  const int len = sequence_length(lead);
  if (len == 1) return 1;
  if (len == 0) {
    bad = 1;
    return 0;
  }
  for (int k = 1; k < len; ++k) {
    if (i + k >= s.size()) {
      bad = 0;
      return 0;
    }
    const auto b = static_cast<unsigned char>(s[i + k]);
    const bool ok = k == 1 ? second_byte_ok(lead, b) : is_continuation(b);
    if (!ok) {
      bad = k;
      return 0;
    }
  }
  return len;
}

}  // namespace

Utf8Check validate_utf8(std::string_view s) noexcept {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    // Eight ASCII bytes at a time: no byte of the word has its high bit set.
    if (n - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + i, sizeof word);
      if ((word & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    int bad = 0;
    const int len = check_sequence(s, i, bad);
    if (len == 0) return Utf8Check{false, i, static_cast<std::uint8_t>(bad)};
    i += static_cast<std::size_t>(len);
  }
  return Utf8Check{true, n, 0};
}

char32_t decode_utf8_at(std::string_view s, std::size_t& i) noexcept {
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int bad = 0;
  const int len = check_sequence(s, i, bad);
  if (len == 0) {
    // An incomplete tail is one maximal subpart reaching to the end.
    i += bad == 0 ? s.size() - i : static_cast<std::size_t>(bad);
    return U'\uFFFD';
  }
  char32_t c;
  switch (len) {
    case 2:
      c = lead & 0x1F;
      break;
    case 3:
      c = lead & 0x0F;
      break;
    default:
      c = lead & 0x07;
      break;
  }
  for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += static_cast<std::size_t>(len);
  return c;
}

void decode_utf8_into(std::string_view s, std::u32string& out) {
  out.clear();
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) out.push_back(decode_utf8_at(s, i));
}

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  decode_utf8_into(s, out);
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append_utf8(out, c);
  return out;
}

std::size_t utf8_length(std::string_view s) noexcept {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
    } else {
      decode_utf8_at(s, i);
    }
    ++count;
  }
  return count;
}

}  // namespace vk
