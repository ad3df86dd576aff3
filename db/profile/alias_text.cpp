/*
 * Implements the alias text tests of alias_text.hpp by walking text one UTF-8 character at a time
 * and classifying each character through the unicode helpers. None of the character loops advances
 * its own index: each relies on decode_utf8_at moving the index past the character it reads, or
 * the loop would never end. Both all_tokens_generic overloads go through one template, so
 * string_view and string tokens follow the same rule.
 */
#include "db/profile/alias_text.hpp"

#include "core/base/utf8.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"
#include "db/profile/value_shapes.hpp"
#include "db/profile/word_lists.hpp"

namespace vk::db {
namespace {

bool is_generic_token(std::string_view token) noexcept {
  return is_placeholder_or_lifecycle_word(token) || has_digit_or_roman_numeral(token);
}

// Returns true for an empty span, so a text with no tokens counts as all generic.
template <class Token>
bool all_generic(std::span<const Token> tokens) noexcept {
  for (const Token& token : tokens) {
    if (!is_generic_token(token)) return false;
  }
  return true;
}

}  // namespace

bool is_alias_worthy(std::string_view text) {
  return utf8_length(normalize_text(text)) >= 2;
}

std::optional<std::string> trim_to_alphanumeric(std::string_view text) {
  // begin starts at text.size() as a "nothing found yet" mark, and end keeps the byte just past
  // the latest alphanumeric character. For "--Acme, Inc.--" that gives begin 2 and end 11, so the
  // result is "Acme, Inc".
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    if (unicode::is_alphanumeric(decode_utf8_at(text, i))) {
      if (begin == text.size()) begin = at;
      end = i;
    }
  }
  if (begin == text.size()) return std::nullopt;
  return std::string(text.substr(begin, end - begin));
}

std::vector<ByteSpan> split_on_whitespace(std::string_view text) {
  std::vector<ByteSpan> spans;
  bool in_token = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const bool white = unicode::is_white_space(decode_utf8_at(text, i));
    // A non-whitespace character after whitespace, or at the start, opens a new span; every
    // non-whitespace character then moves that span's end past itself.
    if (!white && !in_token) spans.push_back({at, at});
    if (!white) spans.back().end = i;
    in_token = !white;
  }
  return spans;
}

bool is_plausible_alias_text(std::string_view text) {
  const std::string normal = normalize_text(text);
  if (normal.empty()) return false;
  std::size_t alphanumeric = 0;
  bool letter = false;
  for (std::size_t i = 0; i < normal.size();) {
    const char32_t c = decode_utf8_at(normal, i);
    alphanumeric += unicode::is_alphanumeric(c);
    letter = letter || unicode::is_alphabetic(c);
  }
  if (alphanumeric < 4 || !letter) return false;
  if (is_boolean_like_value(text) || is_numeric_like_value(text) || is_temporal_like_value(text)) {
    return false;
  }
  return !all_tokens_generic(unicode::whitespace_tokens(normal));
}

bool all_tokens_generic(std::span<const std::string_view> tokens) noexcept {
  return all_generic(tokens);
}

bool all_tokens_generic(std::span<const std::string> tokens) noexcept {
  return all_generic(tokens);
}

}  // namespace vk::db
