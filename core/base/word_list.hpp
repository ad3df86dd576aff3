// core/base/word_list.hpp
//
// Membership in a fixed list of words, written once for the whole library. Lists are short
// tables of the library (stop words, legal forms, code words), so a plain scan in list order is
// the whole algorithm; callers that test many words against a long list build a filter first
// (db/profile/text_util.hpp's WordSet answers as this scan does).
#pragma once

#include <string_view>

namespace vk {

// Whether `word` equals, byte for byte, one entry of `words`: any range of std::string_view (a
// std::array, a std::span, a std::vector).
template <class Words>
constexpr bool is_one_of(std::string_view word, const Words& words) noexcept {
  for (std::string_view entry : words) {
    if (entry == word) return true;
  }
  return false;
}

}  // namespace vk
