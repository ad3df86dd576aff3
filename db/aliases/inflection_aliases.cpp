/*
 * Proposes, for a name of two to six tokens, the same name with its last word switched between
 * singular and plural. inflection_alias_candidate gathers the tokens, checks the last one's normal
 * form with is_inflectable_word, and rewrites the raw token through toggle_plural's ordered suffix
 * rules. inflection_candidate_map runs it per value through normalized_candidate_map, and the
 * generators drain that map with take_unambiguous_aliases.
 */
#include "db/aliases/inflection_aliases.hpp"

#include <array>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/base/word_list.hpp"
#include "core/normalize/normalize.hpp"
#include "db/aliases/organization_aliases.hpp"
#include "db/aliases/trimmed_tokens.hpp"
#include "db/profile/entity_values.hpp"
#include "db/profile/text_util.hpp"
#include "db/profile/word_lists.hpp"

namespace vk::db {
namespace {

// clang-format off
constexpr auto kInvariantWords = std::to_array<std::string_view>({
    "news", "xray", "series", "status", "species", "diabetes", "analytics",
});
static_assert(kInvariantWords.size() == 7);

// A "y" after one of these letters takes a plain "s" ("day" -> "days"); after any other letter it
// becomes "ies".
constexpr auto kVowels = std::to_array<char>({'a', 'e', 'i', 'o', 'u'});
static_assert(kVowels.size() == 5);
// clang-format on

constexpr std::size_t kMinTokens = 2;
constexpr std::size_t kMaxTokens = 6;
constexpr std::size_t kMinWordChars = 3;
constexpr std::size_t kMinAliasChars = 2;
// The "ies" -> "y" rule needs 5 bytes, so "parties" (7) gives "party", while "dies" (4) falls
// through to the plain cut and gives "die".
constexpr std::size_t kMinIesBytes = 5;

bool ends_with(std::string_view w, std::string_view suffix) noexcept {
  return w.ends_with(suffix);
}

bool is_vowel(char c) noexcept {
  for (char v : kVowels) {
    if (c == v) return true;
  }
  return false;
}

// Drops the last `bytes` bytes of the given word and appends `suffix`; callers never cut more
// bytes than the suffix they matched on the lower-cased copy, so the stem keeps the word's own
// letters.
std::string cut(std::string_view word, std::size_t bytes, std::string_view suffix) {
  std::string out(word.substr(0, word.size() - bytes));
  out += suffix;
  return out;
}

}  // namespace

bool is_inflectable_word(std::string_view l) noexcept {
  if (l.empty()) return false;
  for (char c : l) {
    if (!is_ascii_lower(c)) return false;
  }
  return l.size() >= kMinWordChars && !has_digit_or_roman_numeral(l) &&
         !is_category_value_word(l) && !is_legal_form_token(l) && !is_organization_type_word(l);
}

std::optional<std::string> toggle_plural(std::string_view word) {
  const std::string w = ascii_lower(word);
  const std::size_t m = w.size();
  // Checked before any suffix rule, so "series" is never cut to "serie".
  if (is_one_of(w, kInvariantWords)) return std::nullopt;
  if (ends_with(w, "s")) {
    if (m >= kMinIesBytes && ends_with(w, "ies")) return cut(word, 3, "y");
    if (ends_with(w, "ches") || ends_with(w, "shes")) return cut(word, 2, "");
    if (ends_with(w, "xes") || ends_with(w, "zes")) return cut(word, 2, "");
    // Tested after the "es" rules and before the plain cut, so "glass", "campus" and "basis" give
    // nothing instead of losing their final "s".
    if (ends_with(w, "ss") || ends_with(w, "us") || ends_with(w, "is")) return std::nullopt;
    return cut(word, 1, "");
  }
  if (ends_with(w, "x") || ends_with(w, "z")) return cut(word, 0, "es");
  if (ends_with(w, "y")) {
    // The m >= 2 test keeps w[m - 2] in range for a lone "y"; "Day" gives "Days" and "City" gives
    // "Cities".
    if (m >= 2 && is_vowel(w[m - 2])) return cut(word, 0, "s");
    return cut(word, 1, "ies");
  }
  if (ends_with(w, "ch") || ends_with(w, "sh")) return cut(word, 0, "es");
  return cut(word, 0, "s");
}

std::optional<NormalizedCandidate> inflection_alias_candidate(std::string_view value,
                                                              std::string_view normalized_value) {
  if (!is_named_thing_like(value)) return std::nullopt;
  // Views into `value`; a seventh token returns nothing at once, before it would overrun the
  // array.
  std::array<std::string_view, kMaxTokens> tokens;
  std::size_t count = 0;
  PieceCursor cursor(value);
  while (const std::optional<std::string_view> token = next_inflection_token(cursor)) {
    if (count == kMaxTokens) return std::nullopt;
    tokens[count++] = *token;
  }
  if (count < kMinTokens) return std::nullopt;
  const std::string_view last = tokens[count - 1];
  // Only the test uses the normal form; toggle_plural gets the raw token, so its capitals and a
  // trailing full stop reach the alias.
  if (!is_inflectable_word(profile_text::normal_form_of_word(last))) return std::nullopt;
  std::optional<std::string> toggled = toggle_plural(last);
  if (!toggled) return std::nullopt;

  std::string alias;
  for (std::size_t i = 0; i + 1 < count; ++i) (alias += tokens[i]) += ' ';
  alias += *toggled;
  std::string normal = normalize_text(alias);
  // A proposal that normalises to the value's own normal form would name the value itself.
  if (normal.empty() || normal == normalized_value) return std::nullopt;
  if (utf8_length(normal) < kMinAliasChars) return std::nullopt;  // is_alias_worthy
  return NormalizedCandidate{std::move(alias), std::move(normal)};
}

std::vector<GeneratedAlias> generate_inflection_aliases(std::span<const ValueCount> value_counts) {
  return generate_inflection_aliases(value_counts, ValueSet(value_counts));
}

std::vector<GeneratedAlias> generate_inflection_aliases(std::span<const ValueCount> value_counts,
                                                        const ValueSet& value_set) {
  return inflection_candidate_map(value_counts, value_set).take_unambiguous_aliases();
}

AliasCollector inflection_candidate_map(std::span<const ValueCount> value_counts,
                                        const ValueSet& value_set) {
  return normalized_candidate_map(
      value_counts, value_set, ValueTest::kPlain,
      [](std::size_t, auto value, auto normal, auto&& add) {
        if (const auto candidate = inflection_alias_candidate(value, normal)) {
          add(candidate->text, candidate->normal);
        }
      });
}

}  // namespace vk::db
