/*
 * Builds alias candidates by cutting a qualifier off each value and hands them to an
 * AliasCollector that uses the wider value test. For each value with a non-empty normal form,
 * qualifier_candidate_map runs bracket_rule, dash_or_colon_rule and token_rule on the trimmed
 * value in that order and keeps only the first text one of them yields; on location fields it also
 * runs location_rule on its own. Every candidate passes through push_qualifier_variant, which
 * filters it and removes duplicates within the value. generate_qualifier_aliases then drains the
 * collector with take_unambiguous_aliases.
 */
#include "db/aliases/qualifier_aliases.hpp"

#include <algorithm>
#include <array>

#include "core/base/ascii.hpp"
#include "core/base/word_list.hpp"
#include "core/normalize/normalize.hpp"
#include "db/aliases/candidate_checks.hpp"
#include "db/profile/alias_text.hpp"
#include "db/profile/text_util.hpp"
#include "db/profile/value_shapes.hpp"
#include "db/profile/word_lists.hpp"

namespace vk::db {
namespace {

constexpr std::string_view kSeparatorChars = " (,-/:;[{|";
constexpr std::string_view kPunctuationChars = "(),.:;[]{}";
constexpr std::string_view kPrefixSeparators = " ,-/:;|";
// These assertions pin the sizes of the three sets, so an edit that adds or drops a character
// fails to compile instead of quietly changing which texts get trimmed.
static_assert(kSeparatorChars.size() == 10 && kPunctuationChars.size() == 10 &&
              kPrefixSeparators.size() == 7);

// clang-format off
constexpr auto kQualifierWords = std::to_array<std::string_view>({
    "qa",
    "dev", "new", "old", "uat",
    "beta", "prod", "test",
    "draft", "trial",
    "active", "legacy", "public",
    "current", "edition", "preview", "private", "release", "retired", "sandbox", "staging",
    "version",
    "archived", "external", "inactive", "internal", "obsolete",
    "deprecated", "production",
    "development",
    "experimental",
});
static_assert(kQualifierWords.size() == 31);

constexpr auto kLeadingVersionKeywords = std::to_array<std::string_view>({
    "rev", "revision", "edition", "release", "version",
});
static_assert(kLeadingVersionKeywords.size() == 5);

// "version" leads a number ('Version 2') but does not follow one.
constexpr auto kTrailingVersionKeywords = std::to_array<std::string_view>({
    "rev", "revision", "edition", "release",
});
static_assert(kTrailingVersionKeywords.size() == 4);

constexpr auto kRomanNumerals = std::to_array<std::string_view>({
    "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix", "x",
});
static_assert(kRomanNumerals.size() == 10);

constexpr auto kOrdinalEndings = std::to_array<std::string_view>({"st", "nd", "rd", "th"});
static_assert(kOrdinalEndings.size() == 4);
// is_version_qualifier compares the last two bytes of a token with each ending, so every ending
// must be exactly two bytes long.
static_assert(std::all_of(kOrdinalEndings.begin(), kOrdinalEndings.end(),
                          [](std::string_view e) { return e.size() == 2; }));
// clang-format on

constexpr std::size_t kMaxSuffixWords = 3;
constexpr std::size_t kMaxNumberPieces = 4;
constexpr std::size_t kMaxNumberPieceDigits = 4;
// This caps the length of a location_rule tail, counted as words of its normal form.
constexpr std::size_t kMaxLocationTailWords = 4;

// `text` without characters of the ASCII set `chars` at both ends. Bytes of multi-byte UTF-8
// sequences are never ASCII, so cutting bytes keeps whole characters.
std::string_view trim_chars(std::string_view text, std::string_view chars) noexcept {
  const std::size_t first = text.find_first_not_of(chars);
  // Empty text, or text made only of `chars`, gives an empty view. Otherwise find_last_not_of
  // cannot return npos, because position `first` already qualifies.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(chars) + 1 - first);
}

bool all_ascii_digits(std::string_view text) noexcept {
  return std::all_of(text.begin(), text.end(), is_ascii_digit);
}

std::size_t word_count(std::string_view normal) {
  std::size_t n = 0;
  // The callback returns false after each word so the visit keeps going and every word is counted.
  detail::any_word(normal, [&n](std::string_view) {
    ++n;
    return false;
  });
  return n;
}

// Rule 1: the text before a trailing "[...]" with non-blank content.
std::optional<std::string_view> bracket_rule(std::string_view t) {
  const std::size_t open = t.rfind('[');
  // When rfind finds a '[', t is non-empty, so t.back() is valid. Only the last '[' counts: 'Orion
  // [Beta]' has open 6 and content 'Beta'.
  if (open == std::string_view::npos || t.back() != ']') return std::nullopt;  // t holds '['
  // The content lies strictly between that '[' and the final ']'. 'Orion []' and 'Orion [ ]' give
  // nothing.
  if (profile_text::trim(t.substr(open + 1, t.size() - 1 - (open + 1))).empty())
    return std::nullopt;
  // The prefix separators are cut first, then white space, so 'Orion - [Beta]' gives 'Orion'.
  const std::string_view prefix =
      profile_text::trim(trim_chars(t.substr(0, open), kPrefixSeparators));
  if (prefix.empty()) return std::nullopt;
  return prefix;
}

// Rule 2: the text before the last " - " or ":" when what follows is 1 to 3 qualifier or
// number words.
std::optional<std::string_view> dash_or_colon_rule(std::string_view t) {
  const std::size_t dash = t.rfind(" - ");
  const std::size_t colon = t.rfind(':');
  if (dash == std::string_view::npos && colon == std::string_view::npos) return std::nullopt;
  // Whichever separator starts later wins. In 'Orion: Gateway - Beta' the dash at 14 beats the
  // colon at 5. Only that one separator is tried, with no fallback to an earlier one.
  const bool at_dash =
      dash != std::string_view::npos && (colon == std::string_view::npos || dash > colon);
  const std::size_t at = at_dash ? dash : colon;
  const std::size_t length = at_dash ? 3 : 1;
  const std::string_view prefix =
      profile_text::trim(trim_chars(t.substr(0, at), kPrefixSeparators));
  const std::string_view suffix = profile_text::trim(t.substr(at + length));
  if (prefix.empty()) return std::nullopt;
  // Words are compared through the normal form of the suffix, while the returned prefix stays a
  // piece of the original text.
  const std::string suffix_normal = normalize_text(suffix);
  const std::size_t words = word_count(suffix_normal);
  if (words < 1 || words > kMaxSuffixWords) return std::nullopt;
  // any_word stops at the first word that is neither a qualifier word nor holds a digit or roman
  // numeral. 'Orion - Staging' passes; 'Orion - Big Thing' fails on 'big'.
  const bool all_qualifiers = !detail::any_word(suffix_normal, [](std::string_view word) {
    return !is_one_of(word, kQualifierWords) && !has_digit_or_roman_numeral(word);
  });
  if (!all_qualifiers) return std::nullopt;
  return prefix;
}

// Rule 3: the text before a trailing version token, or before a version keyword and its
// number in either order.
std::optional<std::string_view> token_rule(std::string_view t) {
  // The last two White_Space-separated tokens.
  std::string_view p;
  std::string_view l;
  std::size_t count = 0;
  profile_text::for_each_whitespace_token(t, [&](std::string_view token) {
    // Only the last two tokens are kept: p trails l by one. A value of a single token gives
    // nothing, since stripping it would leave no text.
    p = l;
    l = token;
    ++count;
  });
  if (count < 2) return std::nullopt;
  // These offsets come from pointer differences, which holds only because the tokens are views
  // into t.
  const std::size_t last_start = static_cast<std::size_t>(l.data() - t.data());
  const std::size_t before_last_start = static_cast<std::size_t>(p.data() - t.data());
  // 'Orion Gateway v2.1' gives 'Orion Gateway'. When the text before the token is only separators,
  // as in '- v2', trim_qualifier_separators gives nothing.
  if (is_version_token(l)) return trim_qualifier_separators(t.substr(0, last_start));
  const bool keyword_then_number =
      is_version_qualifier(l) && is_one_of(normalize_text(p), kLeadingVersionKeywords);
  const bool number_then_keyword = !keyword_then_number && is_version_qualifier(p) &&
                                   is_one_of(normalize_text(l), kTrailingVersionKeywords);
  if (keyword_then_number || number_then_keyword) {
    return trim_qualifier_separators(t.substr(0, before_last_start));
  }
  return std::nullopt;
}

// The location rule: the text before the last comma when what follows is a known location of
// 1 to 4 words.
std::optional<std::string_view> location_rule(std::string_view t) {
  const std::size_t comma = t.rfind(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // The head is only trimmed of white space, not of separators, so 'Springfield, Illinois' gives
  // 'Springfield'.
  const std::string_view head = profile_text::trim(t.substr(0, comma));
  const std::string_view tail = profile_text::trim(t.substr(comma + 1));
  if (head.empty()) return std::nullopt;
  // The cheap word-count bound of 1 to 4 runs before is_known_location does.
  const std::size_t words = word_count(normalize_text(tail));
  if (words < 1 || words > kMaxLocationTailWords || !is_known_location(tail)) {
    return std::nullopt;
  }
  return head;
}

}  // namespace

bool is_qualifier_separator_char(char32_t c) noexcept {
  // The c < 0x80 guard stops a non-ASCII code point from truncating onto an ASCII byte. U+0128
  // would otherwise cast to '('.
  return c < 0x80 && kSeparatorChars.find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_qualifier_punctuation_char(char32_t c) noexcept {
  return c < 0x80 && kPunctuationChars.find(static_cast<char>(c)) != std::string_view::npos;
}

std::optional<std::string_view> trim_qualifier_separators(std::string_view text) {
  const std::string_view trimmed = profile_text::trim(trim_chars(text, kSeparatorChars));
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

std::string_view trim_qualifier_punctuation(std::string_view text) noexcept {
  return trim_chars(text, kPunctuationChars);
}

bool is_version_token(std::string_view token) {
  const std::string_view s = trim_qualifier_punctuation(token);
  // s[1] is read only after the size check, so 'v' and an empty s fail safely.
  if (s.size() < 2 || (s[0] != 'v' && s[0] != 'V') || !is_ascii_digit(s[1])) return false;
  return std::all_of(s.begin() + 1, s.end(),
                     [](char c) { return is_ascii_digit(c) || c == '.' || c == '-' || c == '_'; });
}

bool is_version_qualifier(std::string_view token) {
  const std::string_view s = trim_qualifier_punctuation(token);
  if (is_version_token(s)) return true;

  std::size_t pieces = 0;
  // The number form splits s at '.', '-' and '_' and skips empty pieces. It stops at the first
  // piece that is not at most 4 digits, and an index past the end ends the loop. An s made only of
  // punctuation ends with 0 pieces and fails every form.
  bool number = true;
  for (std::size_t start = 0; start < s.size() && number;) {
    std::size_t end = s.find_first_of(".-_", start);
    if (end == std::string_view::npos) end = s.size();
    const std::string_view piece = s.substr(start, end - start);
    if (!piece.empty()) {
      ++pieces;
      number = all_ascii_digits(piece) && piece.size() <= kMaxNumberPieceDigits;
    }
    start = end + 1;
  }
  if (number && pieces >= 1 && pieces <= kMaxNumberPieces) return true;

  // The ordinal and roman forms compare with ASCII letters lower-cased.
  const auto equals_ascii_ci = [](std::string_view text, std::string_view lower) {
    // Requiring equal sizes turns the case-insensitive prefix test into whole-string equality.
    return text.size() == lower.size() && starts_with_ascii_ci(text, lower);
  };
  // The size > 2 test leaves at least one byte before the ending: '3rd' passes, while 'th' alone
  // fails.
  if (s.size() > 2 && all_ascii_digits(s.substr(0, s.size() - 2))) {
    for (std::string_view ending : kOrdinalEndings) {  // two letters each
      if (equals_ascii_ci(s.substr(s.size() - 2), ending)) return true;
    }
  }
  for (std::string_view numeral : kRomanNumerals) {
    if (equals_ascii_ci(s, numeral)) return true;
  }
  return false;
}

void push_qualifier_variant(std::vector<std::string>& variants, std::vector<std::string>& seen,
                            std::string_view value_normal, std::string_view candidate) {
  std::string normal = normalize_text(candidate);
  // The cheap tests, empty or equal to the value's own normal form, run before the alias checks.
  if (normal.empty() || normal == value_normal) return;
  if (!is_alias_worthy(candidate) || !is_plausible_alias_text(candidate)) return;
  if (std::find(seen.begin(), seen.end(), normal) != seen.end()) return;
  // variants keeps the candidate text as it appears in the value, with its case and accents, and
  // seen keeps its normal form at the same index. add_normalized later relies on that pairing.
  seen.push_back(std::move(normal));
  variants.emplace_back(candidate);
}

AliasCollector qualifier_candidate_map(std::span<const ValueCount> value_counts, bool location,
                                       const ValueSet& value_set) {
  // normal_form(i) is indexed by position in value_counts, which is why the value set is checked
  // against the number of values first.
  check_value_set_input(value_set, value_counts.size());
  AliasCollector collector(ValueTest::kWider, &value_set);
  std::vector<std::string> variants;
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < value_counts.size(); ++i) {
    const std::string_view normal = value_set.normal_form(i);
    if (normal.empty()) continue;
    const std::string_view value = value_counts[i].value;
    const std::string_view t = profile_text::trim(value);
    // The two buffers are reused across values; clearing them here keeps duplicate removal to this
    // value only.
    variants.clear();
    seen.clear();
    std::optional<std::string_view> candidate = bracket_rule(t);
    if (!candidate) candidate = dash_or_colon_rule(t);
    if (!candidate) candidate = token_rule(t);
    if (candidate) push_qualifier_variant(variants, seen, normal, *candidate);
    // The location rule runs whether or not the chain found a candidate. If its head has the same
    // normal form as the chain's candidate, seen drops it.
    if (location) {
      if (const std::optional<std::string_view> head = location_rule(t)) {
        push_qualifier_variant(variants, seen, normal, *head);
      }
    }
    for (std::size_t v = 0; v < variants.size(); ++v) {
      // The already computed normal form is passed with each variant so the collector does not
      // normalise it again.
      collector.add_normalized(value, normal, variants[v], seen[v]);
    }
  }
  return collector;
}

std::vector<GeneratedAlias> generate_qualifier_aliases(std::span<const ValueCount> value_counts,
                                                       bool location, const ValueSet& value_set) {
  return qualifier_candidate_map(value_counts, location, value_set).take_unambiguous_aliases();
}

std::vector<GeneratedAlias> generate_qualifier_aliases(std::span<const ValueCount> value_counts,
                                                       bool location) {
  // Callers without a ValueSet get one built from the same value_counts, which meets the
  // requirement that the set match the values.
  return generate_qualifier_aliases(value_counts, location, ValueSet(value_counts));
}

}  // namespace vk::db
