/*
 * Implements the shared candidate filter and the character count it relies on.
 * passes_candidate_checks counts alphanumerics of the normal form with count_alphanumeric and ends
 * with an any_word test over its words.
 */
#include "db/aliases/candidate_checks.hpp"

#include "core/base/utf8.hpp"
#include "core/unicode/unicode.hpp"
#include "db/profile/value_shapes.hpp"
#include "db/profile/word_lists.hpp"

namespace vk::db::detail {

AlphanumericCount count_alphanumeric(std::string_view text) noexcept {
  AlphanumericCount count;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // ASCII bytes advance i by one here. Otherwise i moves only through decode_utf8_at, which must
    // step past the whole sequence for the loop to end.
    const char32_t c = byte < 0x80 ? (++i, byte) : decode_utf8_at(text, i);
    count.alphanumeric += unicode::is_alphanumeric(c);
    // Once a letter is seen the flag stays true.
    count.letter = count.letter || unicode::is_alphabetic(c);
  }
  return count;
}

bool passes_candidate_checks(std::string_view text, std::string_view normal,
                             std::string_view value_normal, std::size_t min_alphanumeric) {
  if (normal.empty() || normal == value_normal) return false;
  // is_alias_worthy(text) is two characters of this same normal form.
  if (utf8_length(normal) < 2) return false;
  const AlphanumericCount count = count_alphanumeric(normal);
  // A normal form of digits only, such as '1234', fails here for want of a letter.
  if (count.alphanumeric < min_alphanumeric || !count.letter) return false;
  // is_boolean_like_value(text) is is_boolean_word of its normal form.
  if (is_boolean_word(normal) || is_numeric_like_value(text) || is_temporal_like_value(text)) {
    return false;
  }
  // One surviving word is enough. A normal form made only of placeholder or numbered words fails.
  return any_word(normal, [](std::string_view word) {
    return !is_placeholder_word(word) && !has_digit_or_roman_numeral(word);
  });
}

}  // namespace vk::db::detail
