// db/json/swar.hpp
//
// Eight bytes at a time: whether a block of a JSON string holds a byte that ends the plain run
// of a string (a double quote, a backslash or a control byte below 0x20). The tests are the
// classic exact "has zero byte" and "has byte less than n" forms (Hacker's Delight, 6-1): the
// answer for the block is exact, though it does not say which byte.
#pragma once

#include <cstdint>
#include <cstring>

namespace vk::db::json::detail {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

constexpr std::uint64_t has_zero_byte(std::uint64_t v) noexcept {
  return (v - kOnes) & ~v & kHighs;
}

// True when one of the 8 bytes at p is '"', '\\' or below 0x20.
inline bool block_needs_attention(const char* p) noexcept {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  const std::uint64_t control = (w - kOnes * 0x20) & ~w & kHighs;
  const std::uint64_t quote = has_zero_byte(w ^ (kOnes * '"'));
  const std::uint64_t backslash = has_zero_byte(w ^ (kOnes * '\\'));
  return (control | quote | backslash) != 0;
}

inline bool byte_needs_attention(unsigned char c) noexcept {
  return c < 0x20 || c == '"' || c == '\\';
}

}  // namespace vk::db::json::detail
