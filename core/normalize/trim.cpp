/*
 * Trims by stepping over whole UTF-8 characters, forward from the start and backward from the end,
 * testing each with detail::white_space_at.
 */
#include "core/normalize/trim.hpp"

#include "core/normalize/key_variants.hpp"

namespace vk {

std::string_view trim_trailing_white_space(std::string_view text) noexcept {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t i = start;
    // The character read from its lead byte must end exactly at end, so a truncated or stray
    // sequence stops the trim.
    if (!detail::white_space_at(text, i) || i != end) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_white_space(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t i = begin;
    if (!detail::white_space_at(text, i)) break;
    begin = i;
  }
  return trim_trailing_white_space(text.substr(begin));
}

}  // namespace vk
