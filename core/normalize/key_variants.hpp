// core/normalize/key_variants.hpp
//
// Lookup key variants: functions from a (normally already normalised) text to another string
// under which the text is filed in the lookup tables and under which queries are looked up, so
// that a query still finds its value when it differs in word order, in the punctuation inside
// a code, or in the zeros before a number.
//
// Every function is pure and accepts any UTF-8 text. "Digit" and "letter" mean ASCII only
// (0-9, A-Z, a-z); digits and letters of other scripts count as neither. Tokens are the
// maximal runs of non-White_Space characters. Every key made here is non-empty; a text that
// has no such key gives an empty optional.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/inlined_vector.h"
#include "core/base/ascii.hpp"

namespace vk {

// The common shape of the key functions handed to the lookup passes: text in, optional key out.
using KeyFunction = std::optional<std::string> (*)(std::string_view text);

// The text itself; absent for the empty text.
std::optional<std::string> identity_key(std::string_view text);

// The word-order key: the tokens other than "the", sorted byte-wise (repeats kept) and joined
// with single spaces. Absent unless 2 to 8 tokens remain, each of at least 2 characters and
// without a digit.
std::optional<std::string> sorted_token_key(std::string_view text);

// The letters (lower-cased) and digits of the text, in order, everything else dropped. Present
// only with at least one letter, at least 3 digits and at least 4 characters in all.
std::optional<std::string> alphanumeric_code_key(std::string_view text);

// As alphanumeric_code_key, but each maximal digit run is written without its leading zeros
// (a run of zeros only gives "0"). Present only when the text has a letter and a digit run of
// at least 4 digits (counted before stripping), and the key has at least 4 characters.
std::optional<std::string> zero_stripped_code_key(std::string_view text);

// A text made only of digits, without its leading zeros ("0" for zeros only). Absent for the
// empty text and for any text holding a non-digit.
std::optional<std::string> strip_leading_zeros(std::string_view text);
// The same text appended to `out`; false, with nothing appended, where it is absent.
bool append_stripped_leading_zeros(std::string_view text, std::string& out);

// A token is code-like when it has more than 3 digits, or at least 2 digits, a letter and more
// than 3 characters (Unicode scalar values). Callers pass non-empty tokens.
bool is_code_like_token(std::string_view token) noexcept;

// The code-like tokens of the text as written (case and punctuation kept), sorted byte-wise,
// without repeats.
std::vector<std::string> code_tokens(std::string_view text);

// The same keys written into a caller's buffer, for a caller that makes many (the lookup-table
// build) without a string per key: each appends the key to `out` and returns true, or returns
// false and leaves `out` as it was when the text has no key.
bool append_sorted_token_key(std::string_view text, std::string& out);
bool append_alphanumeric_code_key(std::string_view text, std::string& out);
bool append_zero_stripped_code_key(std::string_view text, std::string& out);

// code_tokens as views of `text`.
using CodeTokenViews = absl::InlinedVector<std::string_view, 4>;
CodeTokenViews code_token_views(std::string_view text);

namespace detail {

// Whether the character at text[i] is White_Space; advances i past it. ASCII bytes are tested
// inline; other characters go through the Unicode property.
bool is_white_space_slow(std::string_view text, std::size_t& i) noexcept;
inline bool white_space_at(std::string_view text, std::size_t& i) noexcept {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x80) {
    ++i;
    return is_ascii_white_space(byte);
  }
  return is_white_space_slow(text, i);
}

// The tokens of a text, one at a time and without allocating: the maximal runs of characters
// that are not White_Space, in order (the same tokens as unicode::whitespace_tokens).
class TokenCursor {
 public:
  explicit TokenCursor(std::string_view text) noexcept : text_(text) {}

  // The next token; an empty view once the text is used up.
  std::string_view next() noexcept {
    const std::size_t n = text_.size();
    while (pos_ < n) {
      std::size_t after = pos_;
      if (!white_space_at(text_, after)) break;
      pos_ = after;
    }
    const std::size_t start = pos_;
    while (pos_ < n) {
      std::size_t after = pos_;
      if (white_space_at(text_, after)) break;
      pos_ = after;
    }
    return text_.substr(start, pos_ - start);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The digits of `digits` (all ASCII digits, non-empty) without leading zeros, "0" for zeros only.
inline constexpr std::string_view without_leading_zeros(std::string_view digits) noexcept {
  const auto first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? digits.substr(digits.size() - 1) : digits.substr(first);
}

}  // namespace detail
}  // namespace vk
