// core/base/word_list.hpp
//
// Membership in a fixed list of words, written once for the whole library. Lists are short
// tables of the library (stop words, legal forms, code words), so a plain scan in list order is
// the whole algorithm; a list kept in byte order is searched by halves (is_one_of_sorted), and
// callers that test many words against a long list build a filter first (db/profile/
// text_util.hpp's WordSet answers as this scan does).
#pragma once

#include <algorithm>
#include <iterator>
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

// is_one_of for `words` in strict byte order (which the list's owner checks at compile time):
// a binary search.
template <class Words>
constexpr bool is_one_of_sorted(std::string_view word, const Words& words) noexcept {
  return std::binary_search(std::begin(words), std::end(words), word);
}

}  // namespace vk
