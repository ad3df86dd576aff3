// db/profile/alias_text.hpp
//
// Small text operations that alias generation and catalog building share: whether a text is
// worth keeping as an alias, whether it can stand as an alias of its own, and how a text is cut
// into whitespace tokens or trimmed to its alphanumeric core. Pure functions; none fails.
//
// Terms: a character is a Unicode scalar value; whitespace is White_Space; a letter is
// Alphabetic; an alphanumeric character is a letter or of General_Category Nd, Nl or No; the
// normal form is normalize_text with every step on, and its tokens are the normal form split at
// whitespace.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vk::db {

// The byte offsets of one token: `start` of its first byte, `end` just past its last.
struct ByteSpan {
  std::size_t start = 0;
  std::size_t end = 0;

  friend bool operator==(const ByteSpan&, const ByteSpan&) = default;
};

// True when the normal form has at least 2 characters.
bool is_alias_worthy(std::string_view text);

// The text without its leading and trailing non-alphanumeric characters ("--Acme, Inc.--" gives
// "Acme, Inc"); nothing when no character is left.
std::optional<std::string> trim_to_alphanumeric(std::string_view text);

// The maximal runs of non-whitespace characters, in text order, as offsets into `text`; an
// empty or all-whitespace text gives none.
std::vector<ByteSpan> split_on_whitespace(std::string_view text);

// True when the text can serve as an alias of its own: its normal form has at least 4
// alphanumeric characters and a letter; the text is not boolean-, numeric- or date-like
// (value_shapes.hpp); and some token of the normal form is neither a placeholder-or-lifecycle
// word nor passes has_digit_or_roman_numeral (word_lists.hpp).
bool is_plausible_alias_text(std::string_view text);

// True when every token is a placeholder-or-lifecycle word or passes
// has_digit_or_roman_numeral; true for no tokens.
bool all_tokens_generic(std::span<const std::string_view> tokens) noexcept;
bool all_tokens_generic(std::span<const std::string> tokens) noexcept;

}  // namespace vk::db
