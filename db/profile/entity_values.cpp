/*
 * Classifies one value as organisation-like, person-like or named-thing-like, using word tests on
 * its normalised tokens and casing tests on its raw text. entity_shapes is the one path through
 * the rules. It splits the normal form into whitespace tokens once and tries entity_rule first. It
 * tries person_rule only when that fails, and named_thing_rule only when both fail, so at most one
 * flag is set. The three is_*_like wrappers each read one flag. The person_name_parts templates
 * apply the same non-person and organisation word tests to parts the caller has already split.
 */
#include "db/profile/entity_values.hpp"

#include <array>
#include <vector>

#include "absl/container/inlined_vector.h"
#include "core/base/utf8.hpp"
#include "core/base/word_list.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"
#include "db/profile/text_util.hpp"
#include "db/profile/value_shapes.hpp"
#include "db/profile/word_lists.hpp"

namespace vk::db {
namespace {

using Tokens = std::span<const std::string_view>;

// clang-format off
constexpr auto kCommonFirstNames = std::to_array<std::string_view>({
    "bob", "jane", "john", "jose", "maya", "seth", "alice", "carol", "david", "emily", "maria",
    "sarah", "susan", "robert", "steven", "michael", "stephen", "william", "francois", "patricia",
});
// The assert pins the table at 20 entries, so adding or removing a name without updating the count
// fails to compile.
static_assert(kCommonFirstNames.size() == 20);

using profile_text::WordPair;
// Pairs of normalised tokens checked by profile_text::has_adjacent_pair; in named_thing_rule a
// match takes the place of a thing noun.
constexpr auto kFixedTwoWordPhrases = std::to_array<WordPair>({
    {"ct", "scan"}, {"add", "on"}, {"mri", "screening"}, {"support", "plan"},
    {"diabetes", "panel"},
});
static_assert(kFixedTwoWordPhrases.size() == 5);

// One-letter tokens that spell a legal form written with points ("B.V.", "L.L.C.").
constexpr auto kLegalFormLetterPairs = std::to_array<std::string_view>({"bv", "nv", "lp", "sa"});
// Only form[0] to form[n-1] are compared, so each form's length must equal the n it is passed
// with: 2 for the pairs, 3 for the triples.
constexpr auto kLegalFormLetterTriples = std::to_array<std::string_view>({"llc", "ltd", "plc"});

// Compared with a token's normal form rather than its raw text.
constexpr auto kNamedThingJoiningWords = std::to_array<std::string_view>({
    "of", "on", "and", "for", "the", "with", "without",
});
// A model word together with a token holding a digit or roman numeral lets named_thing_rule accept
// before the meaningful-token count is checked.
constexpr auto kModelWords = std::to_array<std::string_view>({"type", "series", "model"});
// clang-format on

constexpr std::size_t kMaxPersonChars = 64;
// Both limits count characters of the trimmed value, not bytes.
constexpr std::size_t kMinNamedThingChars = 4;
constexpr std::size_t kMaxNamedThingChars = 80;

bool is_common_first_name(std::string_view token) noexcept {
  return is_one_of(token, kCommonFirstNames);
}

bool has_fixed_two_word_phrase(Tokens tokens) noexcept {
  return profile_text::has_adjacent_pair(tokens, kFixedTwoWordPhrases);
}

// An organisation word at any position is enough.
bool has_organization_token(Tokens tokens) noexcept {
  for (std::string_view t : tokens) {
    if (is_organization_word(t)) return true;
  }
  return false;
}

// Whether `n` neighbouring one-letter tokens, from some position, spell one of `forms`.
bool has_spelled_legal_form(Tokens tokens, std::size_t n,
                            std::span<const std::string_view> forms) noexcept {
  // Writing the bound as i + n <= size avoids unsigned underflow when there are fewer than n
  // tokens, so the result is then false. Example: for "acme b v", at i = 1 the tokens 'b' and 'v'
  // spell "bv".
  for (std::size_t i = 0; i + n <= tokens.size(); ++i) {
    for (std::string_view form : forms) {
      bool match = true;
      for (std::size_t k = 0; k < n && match; ++k) {
        match = tokens[i + k].size() == 1 && tokens[i + k][0] == form[k];
      }
      if (match) return true;
    }
  }
  return false;
}

// Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so rejecting any ASCII byte leaves
// exactly the tokens of 1 to 3 non-ASCII characters.
bool is_short_non_ascii(std::string_view token) noexcept {
  const std::size_t length = utf8_length(token);
  if (length < 1 || length > 3) return false;
  for (unsigned char c : token) {
    if (c < 0x80) return false;
  }
  return true;
}

// True on an empty span, but person_rule only reaches it with 2 to 4 tokens.
bool all_tokens_short_non_ascii(Tokens tokens) noexcept {
  for (std::string_view t : tokens) {
    if (!is_short_non_ascii(t)) return false;
  }
  return true;
}

// Gives an empty view when the token holds only characters from `chars`. For example,
// strip("'o'neil.", "'-.") gives "o'neil": it slices from index 1 to the last kept character.
std::string_view strip(std::string_view token, std::string_view chars) noexcept {
  const std::size_t begin = token.find_first_not_of(chars);
  if (begin == std::string_view::npos) return {};
  return token.substr(begin, token.find_last_not_of(chars) + 1 - begin);
}

// The tokens of one value: a value has a few, so they are kept in place.
using TokenList = absl::InlinedVector<std::string_view, 8>;

// The tokens are views into `text`, which must outlive the list.
TokenList whitespace_tokens(std::string_view text) {
  TokenList tokens;
  profile_text::for_each_whitespace_token(text, [&](std::string_view t) { tokens.push_back(t); });
  return tokens;
}

// The raw tokens of `text`, each stripped of `chars` at both ends, empty ones dropped.
TokenList stripped_raw_tokens(std::string_view text, std::string_view chars) {
  TokenList tokens;
  profile_text::for_each_whitespace_token(text, [&](std::string_view raw) {
    const std::string_view t = strip(raw, chars);
    if (!t.empty()) tokens.push_back(t);
  });
  return tokens;
}

bool has_person_casing_token(std::string_view raw) {
  // Surrounding apostrophes, hyphens and points are removed first, so "Smith." is judged as
  // "Smith".
  const std::string_view token = strip(raw, "'-.");
  if (token.empty()) return false;
  if (is_short_non_ascii(token)) return true;
  bool seen_letter = false;
  // decode_utf8_at advances i past one character, so the loop has no increment. Non-letters such
  // as the apostrophe in "O'neil" are skipped without touching seen_letter.
  for (std::size_t i = 0; i < token.size();) {
    const char32_t c = decode_utf8_at(token, i);
    if (!unicode::is_alphabetic(c)) continue;
    const bool upper = unicode::is_uppercase(c);
    if (!seen_letter && !upper) return false;  // the first letter must be uppercase
    if (seen_letter && upper) return false;    // and no later one
    seen_letter = true;
  }
  // A token of digits or symbols only has no letter and fails.
  return seen_letter;
}

bool entity_rule(Tokens tokens) noexcept {
  // A lone organisation word is never entity-like; at least two normalised tokens are needed.
  if (tokens.size() < 2) return false;
  return has_organization_token(tokens) ||
         has_spelled_legal_form(tokens, 2, kLegalFormLetterPairs) ||
         has_spelled_legal_form(tokens, 3, kLegalFormLetterTriples);
}

// is_person_like after the common exclusion and the entity test.
bool person_rule(std::string_view value, Tokens tokens) {
  // Both tests look at the original value, not the normal form.
  if (has_ascii_digit(value) || utf8_length(value) > kMaxPersonChars) return false;
  if (tokens.empty()) return false;
  // Only one leading title is dropped, but any number of trailing suffixes. "dr john smith jr"
  // keeps "john smith", 2 tokens.
  if (is_person_title(tokens.front())) tokens = tokens.subspan(1);
  while (!tokens.empty() && is_person_name_suffix(tokens.back())) {
    tokens = tokens.first(tokens.size() - 1);
  }
  if (tokens.size() < 2 || tokens.size() > 4) return false;
  for (std::string_view t : tokens) {
    if (is_non_person_word(t)) return false;
  }
  if (has_organization_token(tokens)) return false;
  // The first-name check uses the normalised first token after the title is gone. Casing is judged
  // on the raw value, where has_person_name_casing drops the title and suffixes by itself.
  if (is_common_first_name(tokens.front())) return true;
  if (has_person_name_casing(value)) return true;
  return all_tokens_short_non_ascii(tokens);
}

bool is_category_or_number(std::string_view token) noexcept {
  return is_category_value_word(token) || has_digit_or_roman_numeral(token);
}

// is_named_thing_like after the common exclusion and the entity and person tests.
bool named_thing_rule(std::string_view value, Tokens tokens) {
  const std::string_view trimmed = profile_text::trim(value);
  std::size_t chars = 0;
  std::size_t letters = 0;
  // chars counts each decoded character while decode_utf8_at advances i; letters adds 1 for each
  // alphabetic one.
  for (std::size_t i = 0; i < trimmed.size(); ++chars) {
    letters += unicode::is_alphabetic(decode_utf8_at(trimmed, i));
  }
  // "A1 B2" has 5 characters but only 2 letters, so it fails here.
  if (chars < kMinNamedThingChars || chars > kMaxNamedThingChars || letters < 3) return false;
  if (tokens.size() < 2 || tokens.size() > 6) return false;
  bool all_category_or_number = true;
  std::size_t thing_nouns = 0;
  std::size_t meaningful = 0;
  bool model_word = false;
  bool number = false;
  for (std::string_view t : tokens) {
    // One connective word rejects the whole value.
    if (is_connective_word(t)) return false;
    all_category_or_number = all_category_or_number && is_category_or_number(t);
    thing_nouns += is_thing_noun(t);
    // A token such as "v2" counts toward `number` but is not meaningful; "x" is too short to be
    // meaningful.
    meaningful += utf8_length(t) >= 2 && !is_category_or_number(t);
    model_word = model_word || is_one_of(t, kModelWords);
    number = number || has_digit_or_roman_numeral(t);
  }
  if (all_category_or_number) return false;
  if (thing_nouns == 0 && !has_fixed_two_word_phrase(tokens)) return false;
  if (model_word && number) return true;
  if (meaningful < 2) return false;
  // The casing is judged on the trimmed raw text, because the normal form has lost it.
  return has_named_thing_casing(trimmed) || thing_nouns >= 2;
}

bool shape_excluded(std::string_view value, std::string_view normal_form) {
  // The same five tests that value_shape_flags combines into its exclusion, so both routes to
  // entity_shapes agree.
  return is_contact_like(value) || is_boolean_word(normal_form) || is_numeric_like_value(value) ||
         is_temporal_like_value(value) || is_known_location_name(normal_form);
}

// `normal_of(part)` gives a part's normal form.
template <class Part, class NormalOf>
bool person_name_parts(std::span<const Part> parts, NormalOf&& normal_of) {
  // No title or suffix is dropped and no casing is checked here, unlike person_rule.
  if (parts.size() < 2 || parts.size() > 4) return false;
  for (const Part& part : parts) {
    const auto normal = normal_of(part);  // a text, or a view of one that outlives the loop
    const TokenList tokens = whitespace_tokens(normal);
    if (tokens.empty()) return false;
    for (std::string_view t : tokens) {
      if (is_non_person_word(t) || is_organization_word(t)) return false;
    }
  }
  return true;
}

template <class Part>
bool person_name_parts(std::span<const Part> parts) {
  // Each part is normalised with normal_form_of_word, and the result is held in `normal` while its
  // tokens are checked.
  return person_name_parts(
      parts, [](const Part& part) { return profile_text::normal_form_of_word(part); });
}

}  // namespace

EntityShapes entity_shapes(std::string_view value, std::string_view normal_form, bool excluded) {
  EntityShapes shapes;
  // An excluded value returns all three flags false without being tokenised.
  if (excluded) return shapes;
  // The tokens view normal_form, which must outlive this call.
  const TokenList tokens = whitespace_tokens(normal_form);
  shapes.entity = entity_rule(tokens);
  shapes.person = !shapes.entity && person_rule(value, tokens);
  shapes.named_thing = !shapes.entity && !shapes.person && named_thing_rule(value, tokens);
  return shapes;
}

EntityShapes entity_shapes(std::string_view value) {
  // The string from normalize_text lives until the full expression ends, long enough for every
  // view taken inside.
  return entity_shapes(value, normalize_text(value));
}

EntityShapes entity_shapes(std::string_view value, std::string_view normal_form) {
  return entity_shapes(value, normal_form, shape_excluded(value, normal_form));
}

bool is_entity_like(std::string_view value) {
  return entity_shapes(value).entity;
}

bool is_person_like(std::string_view value) {
  return entity_shapes(value).person;
}

bool is_named_thing_like(std::string_view value) {
  return entity_shapes(value).named_thing;
}

bool is_person_name_parts(std::span<const std::string> parts) {
  return person_name_parts(parts);
}

bool is_person_name_parts(std::span<const std::string_view> parts) {
  return person_name_parts(parts);
}

bool are_person_name_normal_parts(std::span<const std::string> normal_parts) {
  // The parts are already normal forms, so each is only viewed, not normalised again.
  return person_name_parts(normal_parts,
                           [](const std::string& normal) -> std::string_view { return normal; });
}

bool has_person_name_casing(std::string_view value) {
  // Stripping commas and points lets "Smith," count; a token of only "." becomes empty and is
  // dropped.
  const TokenList tokens = stripped_raw_tokens(value, ",.");
  std::span<const std::string_view> rest = tokens;
  if (rest.empty()) return false;
  // Title and suffix are judged by the raw token's normal form, while casing is judged on the raw
  // token itself.
  if (is_person_title(profile_text::normal_form_of_word(rest.front()))) rest = rest.subspan(1);
  while (!rest.empty() && is_person_name_suffix(profile_text::normal_form_of_word(rest.back()))) {
    rest = rest.first(rest.size() - 1);
  }
  if (rest.size() < 2 || rest.size() > 4) return false;
  for (std::string_view t : rest) {
    if (!has_person_casing_token(t)) return false;
  }
  return true;
}

bool has_named_thing_casing(std::string_view text) {
  const TokenList tokens = stripped_raw_tokens(text, ",.:;");
  if (tokens.size() < 2 || tokens.size() > 6) return false;
  for (std::string_view t : tokens) {
    if (!is_named_thing_token(t)) return false;
  }
  return true;
}

bool is_named_thing_token(std::string_view token) {
  const std::string_view t = strip(token, "'().");
  if (t.empty()) return false;
  // Joining words pass whatever their casing.
  if (is_one_of(profile_text::normal_form_of_word(t), kNamedThingJoiningWords)) {
    return true;
  }
  if (t.find_first_of("-/") != std::string_view::npos) {
    // Writing the bound as start <= size lets a trailing separator yield a last, empty part that
    // is skipped. "Wi-Fi/" splits into "Wi", "Fi" and "", and each non-empty part is checked
    // recursively.
    for (std::size_t start = 0; start <= t.size();) {
      const std::size_t end = std::min(t.find_first_of("-/", start), t.size());
      const std::string_view part = t.substr(start, end - start);
      if (!part.empty() && !is_named_thing_token(part)) return false;
      start = end + 1;
    }
    return true;
  }
  std::size_t letters = 0;
  std::size_t upper = 0;
  bool first_upper = false;
  for (std::size_t i = 0; i < t.size();) {
    const char32_t c = decode_utf8_at(t, i);
    if (!unicode::is_alphabetic(c)) continue;
    const bool is_upper = unicode::is_uppercase(c);
    if (letters == 0) first_upper = is_upper;
    ++letters;
    upper += is_upper;
  }
  // A token without letters passes only with an ASCII digit, as in "2000".
  if (letters == 0) return has_ascii_digit(t);
  // An acronym such as "ABS" passes.
  if (upper == letters) return true;
  // "McDonald" has 2 uppercase letters out of 8 and passes. "MacDonaldSon" has 3 out of 12 and
  // fails, and "iPhone" fails on its lowercase first letter.
  if (first_upper) return upper < 3 || letters < 6;
  return false;
}

}  // namespace vk::db
