/*
 * Decides whether a bare number in free text mentions a hyphenated code of one field.
 * code_mention_context normalises the text and the number and collects the distinct non-stop words
 * near each occurrence of the number. match_code_suffix then checks that the stored value holds
 * the number as a token and scores the cues those words give against the field's table and name
 * words. Words are compared through code_words_match, which may singularise one side, and no state
 * is kept between calls.
 */
#include "core/ner/code_suffix/code_suffix.hpp"

#include <algorithm>
#include <cstddef>

#include "core/base/ascii.hpp"
#include "core/base/hash_table.hpp"
#include "core/base/utf8.hpp"
#include "core/base/word_list.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/word_forms.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

bool is_code_field_word(std::string_view w) noexcept {
  return is_one_of(w, kCodeFieldWords);
}
bool is_code_system_word(std::string_view w) noexcept {
  return is_one_of(w, kCodeSystemWords);
}

bool matches_any(std::string_view word, const std::vector<std::string>& words) {
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& w) { return code_words_match(word, w); });
}

// Whether a token of the value's normal form is the code.
bool value_holds_code(std::string_view code, std::string_view value_norm) {
  // Only codes of at least 4 characters may also match once leading zeros are dropped; a shorter
  // code must appear as a token exactly.
  const bool long_code = utf8_length(code) >= 4;
  const std::optional<std::string> code_digits =
      long_code ? strip_leading_zeros(code) : std::nullopt;
  detail::TokenCursor tokens(value_norm);
  for (std::string_view token = tokens.next(); !token.empty(); token = tokens.next()) {
    if (token == code) return true;
    // Tokens shorter than 4 characters are compared only exactly, so "12" never matches the code
    // "0012".
    if (!code_digits || utf8_length(token) < 4) continue;
    const std::optional<std::string> token_digits = strip_leading_zeros(token);
    if (token_digits && *token_digits == *code_digits) return true;
  }
  return false;
}

}  // namespace

bool looks_like_code(std::string_view token) noexcept {
  return token.size() >= 3 && is_ascii_digits(token);
}

std::optional<std::string> singular_form(std::string_view word) {
  // "us" ends Latin singulars ("status", "campus"), but "skus" is the plural of the code system
  // word "sku" and must name a field called "sku".
  if (word.ends_with("us")) {
    const std::string_view stem = word.substr(0, word.size() - 1);
    // Only one trailing "s" is dropped, and the stem must itself be a code system word of at least
    // 3 characters: "skus" gives "sku", while "status" falls through to english_singular.
    if (is_code_system_word(stem) && utf8_length(stem) >= 3) return std::string(stem);
  }
  return english_singular(word);
}

bool code_words_match(std::string_view a, std::string_view b) {
  // Symmetric: either side may be the plural, so ("skus", "sku") matches through a_singular; the
  // two sides are never singularised together.
  if (a == b) return true;
  const std::optional<std::string> a_singular = singular_form(a);
  if (a_singular && *a_singular == b) return true;
  const std::optional<std::string> b_singular = singular_form(b);
  return b_singular && *b_singular == a;
}

std::vector<std::string> code_mention_context(std::string_view text, std::string_view code) {
  const std::string code_norm = normalize_text(code);
  if (!looks_like_code(code_norm)) return {};
  const std::string text_norm = normalize_text(text);
  const std::vector<std::string_view> words = unicode::whitespace_tokens(text_norm);
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == code_norm) positions.push_back(i);
  }
  return code_mention_context(words, positions);
}

std::vector<std::string> code_mention_context(const std::vector<std::string_view>& words,
                                              std::span<const std::size_t> positions) {
  std::vector<std::string> context;
  HashSet<std::string_view> seen;
  const std::size_t n = words.size();
  for (const std::size_t i : positions) {
    // The window is [i-5, i+4) clamped to the text: for i = 2 in 10 words it covers words 0, 1, 3,
    // 4 and 5.
    const std::size_t first = i >= 5 ? i - 5 : 0;
    const std::size_t end = std::min(n, i + 4);
    for (std::size_t j = first; j < end; ++j) {
      if (j == i || is_one_of(words[j], kCodeContextStopWords)) continue;
      // seen removes repeats by content across all windows, so each word keeps the place of its
      // first appearance.
      if (seen.insert(words[j]).second) context.emplace_back(words[j]);
    }
  }
  return context;
}

std::optional<double> match_code_suffix(std::string_view code, std::string_view value,
                                        std::string_view value_norm,
                                        const std::vector<std::string>& table_tokens,
                                        std::string_view normalized_field,
                                        const std::vector<std::string>& field_tokens,
                                        const std::vector<std::string>& context_words) {
  const bool hyphen = value.find('-') != std::string_view::npos;
  const bool letter =
      std::any_of(value.begin(), value.end(), [](char c) { return is_ascii_letter(c); });
  const bool digit =
      std::any_of(value.begin(), value.end(), [](char c) { return is_ascii_digit(c); });
  // The raw value, not its normal form, must hold a hyphen, an ASCII letter and an ASCII digit:
  // "ORD-004512" qualifies, a plain "004512" does not.
  if (!hyphen || !letter || !digit) return std::nullopt;
  if (!value_holds_code(code, value_norm)) return std::nullopt;

  bool table_match = false;
  bool field_match = false;
  bool system_match = false;
  bool code_word = false;
  // The cues accumulate over all context words, so the table word and the code word may be
  // different words: context ["order", "no"] with table token "order" gives a table match and a
  // code word.
  for (const std::string& word : context_words) {
    const bool field_word = is_code_field_word(word);
    const bool system_word = is_code_system_word(word);
    table_match = table_match || matches_any(word, table_tokens);
    // A code field word such as "id" never counts as a field match, even when the field's own name
    // holds it.
    field_match = field_match || (!field_word && matches_any(word, field_tokens));
    system_match = system_match || (system_word && (code_words_match(word, normalized_field) ||
                                                    matches_any(word, field_tokens)));
    code_word = code_word || field_word || system_word;
  }

  const double bonus = table_match ? kTableMentionBonus : 0.0;
  // Context ["sku", "products"] for field "sku" of table "products" gives 4 plus the table bonus,
  // 5; the bonus never reaches the table-only strength 2.
  if (system_match) return kSystemCodeMention + bonus;
  if (field_match && code_word) return kFieldCodeMention + bonus;
  if (!field_match && code_word && table_match) return kTableCodeMention;
  return std::nullopt;
}

}  // namespace vk
