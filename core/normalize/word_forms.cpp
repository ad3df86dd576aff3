/*
 * Derives English singulars from word endings alone; part_word_singular adds an "ves" rule and
 * otherwise falls back to english_singular.
 */
#include "core/normalize/word_forms.hpp"

#include <cstddef>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
std::optional<std::string> english_singular(std::string_view word) {
  if (unicode::has_white_space(word)) return std::nullopt;
  // This check runs before the one-character check, so "ies" alone gives "y".
  if (word.size() > 2 && word.ends_with("ies")) {
    std::string out(word.substr(0, word.size() - 3));
    out += 'y';
    return out;
  }
  if (utf8_length(word) == 1) return std::nullopt;
  // "boxes" leaves "box". "axes" leaves "ax", which is too short, so it falls through to the
  // final-s rule and gives "axe".
  if (word.size() > 2 && word.ends_with("es")) {
    const std::string_view stem = word.substr(0, word.size() - 2);
    if (utf8_length(stem) > 2 &&
        std::string_view("hsxz").find(stem.back()) != std::string_view::npos) {
      return std::string(stem);
    }
  }
  if (!word.ends_with('s') || word.ends_with("ss") || word.ends_with("us") ||
      word.ends_with("is")) {
    return std::nullopt;
  }
  const std::string_view stem = word.substr(0, word.size() - 1);
  // "gas" leaves "ga" and yields nothing.
  if (utf8_length(stem) < 3) return std::nullopt;
  return std::string(stem);
}

std::optional<std::string> part_word_singular(std::string_view word) {
  // The word needs five or more bytes, so "elves" gives "elf", while "eves" goes to
  // english_singular and gives "eve".
  if (word.size() > 4 && word.ends_with("ves") && is_ascii_letters(word)) {
    std::string out(word.substr(0, word.size() - 3));
    out += 'f';
    return out;
  }
  return english_singular(word);
}

}  // namespace vk
