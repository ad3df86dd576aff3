// db/profile/text_util.hpp
//
// Small text helpers shared by the profiling tests: a filtered word list, substring search over
// a list, word pairs, whitespace tokens, one word's normal form and the Unicode white-space trim
// (the ASCII tests are core/base/ascii.hpp's, list membership core/base/word_list.hpp's).
// Internal to db/profile, the alias code and catalog building's name tests; not part of any
// contract.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/base/ascii.hpp"
#include "core/base/word_list.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/trim.hpp"
#include "core/unicode/unicode.hpp"

namespace vk::db::profile_text {

// A fixed list of words for exact membership tests on hot paths. Beside the list it keeps which
// lengths the words of each first byte have, so that most other words are refused by one table
// look-up before any comparison; the answer is always that of is_one_of on the list.
template <std::size_t N>
class WordSet {
 public:
  constexpr explicit WordSet(const std::array<std::string_view, N>& words) : words_(words) {
    for (std::string_view word : words) {
      if (word.empty()) {
        has_empty_ = true;
      } else {
        lengths_[static_cast<unsigned char>(word.front())] |= length_bit(word.size());
      }
    }
  }

  constexpr bool contains(std::string_view word) const noexcept {
    if (word.empty()) return has_empty_;
    if ((lengths_[static_cast<unsigned char>(word.front())] & length_bit(word.size())) == 0) {
      return false;
    }
    return is_one_of(word, words_);
  }

 private:
  // Lengths of 31 bytes and more share one bit.
  static constexpr std::uint32_t length_bit(std::size_t length) noexcept {
    return std::uint32_t{1} << (length < 31 ? length : 31);
  }

  std::array<std::string_view, N> words_;
  std::array<std::uint32_t, 256> lengths_{};
  bool has_empty_ = false;
};

// Whether one entry of `words` occurs anywhere in `text`; the entries are tried in list order
// and the search stops at the first hit.
inline bool contains_any(std::string_view text, std::span<const std::string_view> words) noexcept {
  for (std::string_view word : words) {
    if (text.find(word) != std::string_view::npos) return true;
  }
  return false;
}

// Two words that count only together, first then second.
struct WordPair {
  std::string_view first;
  std::string_view second;
};

// Whether two neighbouring tokens, in order, form one of `pairs`.
inline bool has_adjacent_pair(std::span<const std::string_view> tokens,
                              std::span<const WordPair> pairs) noexcept {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    for (const WordPair& p : pairs) {
      if (tokens[i] == p.first && tokens[i + 1] == p.second) return true;
    }
  }
  return false;
}

// Calls f(token) for every White_Space-separated token of `text`, in order: the tokens of
// unicode::whitespace_tokens, without making the list.
using unicode::for_each_whitespace_token;

// normalize_text of one word. A word of ASCII letters and digits alone, the common case, is only
// lower-cased, which is all normalize_text does to it; any other text is normalised.
inline std::string normal_form_of_word(std::string_view word) {
  bool letters_and_digits = !word.empty();
  for (char c : word)
    letters_and_digits = letters_and_digits && (is_ascii_letter(c) || is_ascii_digit(c));
  return letters_and_digits ? ascii_lower(word) : normalize_text(word);
}

// The text without leading and trailing Unicode White_Space.
inline std::string_view trim(std::string_view text) noexcept {
  return vk::trim_white_space(text);
}

}  // namespace vk::db::profile_text
