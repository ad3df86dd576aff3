// db/aliases/candidate_checks.hpp
//
// The candidate checks that the delimiter and spelling variant generators apply to each
// candidate before the unambiguous-alias rule sees it. Internal to db/aliases.
#pragma once

#include <cstddef>
#include <string_view>

namespace vk::db::detail {

// Whether a candidate text, whose normal form is `normal`, may stand as an alias of a value
// whose normal form is `value_normal`. The checks, in order: `normal` is not empty and differs
// from `value_normal`; is_alias_worthy; `normal` has at least `min_alphanumeric` alphanumeric
// characters and a letter; the text is neither boolean-, numeric- nor date-like; and some word
// of `normal` is neither a placeholder word nor has_digit_or_roman_numeral. (Duplicates among
// one value's candidates are the caller's to drop.)
bool passes_candidate_checks(std::string_view text, std::string_view normal,
                             std::string_view value_normal, std::size_t min_alphanumeric);

// The number of alphanumeric characters of a text and whether one of them is a letter.
struct AlphanumericCount {
  std::size_t alphanumeric = 0;
  bool letter = false;
};
AlphanumericCount count_alphanumeric(std::string_view text) noexcept;

// Calls f(word) for every word of a normal form (words are joined by single spaces); stops and
// returns true as soon as f does.
template <class F>
bool any_word(std::string_view normal, F&& f) {
  for (std::size_t start = 0; start < normal.size();) {
    std::size_t end = normal.find(' ', start);
    if (end == std::string_view::npos) end = normal.size();
    if (f(normal.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace vk::db::detail
