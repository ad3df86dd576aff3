/*
 * Derives shorter forms of organisation names and hands them to the alias collector. A value is
 * cut into tokens that each carry their normal form. Trailing legal forms are stripped first, then
 * organisation-type words as well. Each remaining run of words is joined by push_joined and
 * screened by push_normalized before it lands in a VariantList. organization_variant_list builds
 * that list for one value, and organization_candidate_map runs it over every value using its
 * precomputed entity shape, after which only the unambiguous candidates are kept. The word tables
 * are fixed at compile time, and the static_asserts pin their sizes to the counts the header
 * states.
 */
#include "db/aliases/organization_aliases.hpp"

#include <array>
#include <iterator>

#include "absl/container/inlined_vector.h"
#include "core/base/utf8.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"
#include "db/aliases/candidate_checks.hpp"
#include "db/profile/entity_values.hpp"
#include "db/profile/organization_words.hpp"
#include "db/profile/text_util.hpp"
#include "db/profile/word_lists.hpp"

namespace vk::db {
namespace {

// clang-format off
constexpr auto kLegalFormTokens = std::to_array<std::string_view>({
    "ab", "ag", "as", "bv", "co", "hf", "kk", "lp", "nv", "oy", "sa", "se",
    "inc", "llc", "llp", "ltd", "oyj", "plc", "pte", "pty", "sas", "spa", "a s", "b v", "k k",
    "n v", "s a",
    "corp", "gmbh", "sarl", "s a s", "s p a", "public", "company", "limited", "s a r l",
    "liability", "corporation", "incorporated",
});
// Multi-letter forms appear with spaces ("s a r l") because a dotted form such as 'S.A.' has the
// spaced normal form "s a", and every lookup compares normal forms.
static_assert(kLegalFormTokens.size() == 39);

// These words are stripped only in the second pass, after the legal forms, so 'Acme Bank Ltd'
// first offers 'Acme Bank' and then 'Acme'.
constexpr auto kOrganizationTypeWords = std::to_array<std::string_view>({
    "bank", "fund", "trust", "group", "clinic", "traders", "systems", "capital", "partners",
    "hospital", "holdings", "logistics", "institute", "university", "industries", "foundation",
    "association", "technologies",
});
static_assert(kOrganizationTypeWords.size() == 18);

// A particle anywhere in W1 blocks the last-word-alone variant, so 'Bank of America' never offers
// 'America' by itself.
constexpr auto kNameParticles = std::to_array<std::string_view>({
    "of", "de", "da", "do", "la", "le", "du", "di", "for", "and", "del", "dos", "das", "van",
    "von",
});
static_assert(kNameParticles.size() == 15);
// clang-format on

constexpr profile_text::WordSet kLegalFormTokenSet(kLegalFormTokens);
// These sets are queried with a token's normal form, never with its raw text.
constexpr profile_text::WordSet kOrganizationTypeWordSet(kOrganizationTypeWords);
constexpr profile_text::WordSet kNameParticleSet(kNameParticles);

// These are the thresholds of push_normalized: characters and alphanumerics are counted on the
// normal form, and 3 is the one length at which a single word needs an Uppercase letter in the
// candidate as written; kMinTokens is the number of tokens a value needs before it gets any
// variant.
constexpr std::size_t kMinAliasChars = 2;
constexpr std::size_t kMinAlphanumericChars = 3;
constexpr std::size_t kCapitalNeededChars = 3;
constexpr std::size_t kMinTokens = 2;

// Legal forms are always strippable, but organisation-type words only when the caller asks; this
// flag is all that separates the W0 pass from the W1 pass.
bool is_strippable(std::string_view normal, bool include_type_words) noexcept {
  return is_legal_form_token(normal) || (include_type_words && is_organization_type_word(normal));
}

// This scans the candidate as written, one decoded character at a time, and stops at the first
// Uppercase one.
bool has_uppercase(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    if (unicode::is_uppercase(decode_utf8_at(text, i))) return true;
  }
  return false;
}

std::string join_tokens(std::span<const OrganizationToken> words) {
  std::string joined;
  for (const OrganizationToken& word : words) {
    if (!joined.empty()) joined += ' ';
    joined += word.text;
  }
  return joined;
}

// Any byte at or above 0x80 belongs to a multi-byte UTF-8 sequence, so pure ASCII text has no such
// byte.
bool is_ascii(std::string_view text) noexcept {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// push_organization_variant of a candidate already trimmed, whose normal form is `normal`.
void push_normalized(VariantList& variants, std::string_view normalized_value,
                     std::string_view trimmed, std::string normal) {
  // The refusals run in the order the header lists; an empty or unchanged normal form would offer
  // nothing new.
  if (normal.empty() || normal == normalized_value) return;
  const std::size_t chars = utf8_length(normal);
  if (chars < kMinAliasChars) return;  // is_alias_worthy
  if (detail::count_alphanumeric(normal).alphanumeric < kMinAlphanumericChars) return;
  // The words of a normal form are joined by single spaces.
  std::size_t words = 0;
  std::string_view only_word;
  bool all_generic = true;
  // The callback returns false so the walk visits every word, counting them and remembering the
  // last one, which is the only one when the count is 1.
  detail::any_word(normal, [&](std::string_view word) {
    ++words;
    only_word = word;
    all_generic = all_generic && is_generic_organization_word(word);
    return false;
  });
  if (words == 0) return;
  if (words == 1) {
    if (is_generic_organization_word(only_word)) return;
    // A three-character single word needs an uppercase letter, so 'IBM' passes and 'ibm' does not;
    // words of four or more characters need none.
    if (chars == kCapitalNeededChars && !has_uppercase(trimmed)) return;
  }
  // This catches several words that are all generic; a single generic word was already refused
  // above.
  if (all_generic) return;
  variants.push(std::string(trimmed), std::move(normal));
}

// Offers the words joined with single spaces. ASCII words normalise one by one, so the normal
// form of their join is the join of their normal forms (none of which is empty).
void push_joined(VariantList& variants, std::string_view normalized_value,
                 std::span<const OrganizationToken> words) {
  const std::string joined = join_tokens(words);
  const std::string_view trimmed = profile_text::trim(joined);
  // The word-by-word path is taken only when the join needs no trimming and is plain ASCII;
  // otherwise normalize_text runs over the whole joined text.
  if (trimmed.size() != joined.size() || !is_ascii(joined)) {
    push_normalized(variants, normalized_value, trimmed, normalize_text(trimmed));
    return;
  }
  std::string normal;
  normal.reserve(joined.size());
  for (const OrganizationToken& word : words) {
    if (!normal.empty()) normal += ' ';
    normal += word.normal;
  }
  // For example, tokens 'Acme' and 'Widgets' with normal forms acme and widgets give the text
  // 'Acme Widgets' with the normal form 'acme widgets', with no call to normalize_text.
  push_normalized(variants, normalized_value, joined, std::move(normal));
}

// The next token with its normal form, or nothing at the end of the text.
std::optional<OrganizationToken> next_token(PieceCursor& cursor) {
  while (const std::optional<std::string_view> piece =
             next_trimmed_token(cursor, kOrganizationTokenTrim)) {
    std::string normal = profile_text::normal_form_of_word(*piece);
    // Skipping pieces whose normal form is empty (a lone '&') or "and" makes 'Smith & Sons' and
    // 'Smith and Sons' produce the same two tokens.
    if (normal.empty() || normal == "and") continue;
    return OrganizationToken{*piece, std::move(normal)};
  }
  return std::nullopt;
}

// The tokens of one value, kept in place: a value has a few.
using TokenList = absl::InlinedVector<OrganizationToken, 8>;

TokenList token_list(std::string_view value) {
  TokenList tokens;
  PieceCursor cursor(value);
  while (std::optional<OrganizationToken> token = next_token(cursor)) {
    tokens.push_back(std::move(*token));
  }
  return tokens;
}

}  // namespace

bool is_legal_form_token(std::string_view word) noexcept {
  return kLegalFormTokenSet.contains(word);
}

bool is_organization_type_word(std::string_view word) noexcept {
  return kOrganizationTypeWordSet.contains(word);
}

bool has_letter(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    if (unicode::is_alphabetic(decode_utf8_at(text, i))) return true;
  }
  return false;
}

std::optional<std::string_view> next_organization_token(PieceCursor& cursor) {
  if (std::optional<OrganizationToken> token = next_token(cursor)) return token->text;
  return std::nullopt;
}

std::vector<OrganizationToken> organization_tokens(std::string_view value) {
  const TokenList tokens = token_list(value);
  // The tokens are moved out of the inline buffer into a std::vector for callers outside this
  // file.
  return {std::make_move_iterator(tokens.begin()), std::make_move_iterator(tokens.end())};
}

std::span<const OrganizationToken> strip_trailing_organization_words(
    std::span<const OrganizationToken> words, bool include_type_words) noexcept {
  // The size() > 1 test keeps the first word even when it is strippable itself, so 'Inc Ltd' is
  // left as 'Inc'.
  while (words.size() > 1 && is_strippable(words.back().normal, include_type_words)) {
    words = words.first(words.size() - 1);
  }
  return words;
}

void push_joined_organization_variant(VariantList& variants, std::string_view normalized_value,
                                      std::span<const OrganizationToken> words) {
  if (words.empty()) return;
  push_joined(variants, normalized_value, words);
  // "the" is dropped only when at least one word is left after it.
  if (words.size() >= 2 && words.front().normal == "the") {
    push_joined(variants, normalized_value, words.subspan(1));
  }
}

void push_organization_variant(VariantList& variants, std::string_view normalized_value,
                               std::string_view candidate) {
  const std::string_view trimmed = profile_text::trim(candidate);
  push_normalized(variants, normalized_value, trimmed, normalize_text(trimmed));
}

namespace {

// The variants of one value whose normal form is `normalized_value` and whose is_entity_like
// answer is `entity_like`.
VariantList organization_variant_list(std::string_view value, std::string_view normalized_value,
                                      bool entity_like) {
  VariantList variants;
  // The entity-like answer comes from the caller, so the generator chain can pass in shapes it has
  // already judged.
  if (!entity_like) return variants;
  const TokenList tokens = token_list(value);
  if (tokens.size() < kMinTokens) return variants;

  const auto w0 = strip_trailing_organization_words(tokens, false);
  push_joined_organization_variant(variants, normalized_value, w0);
  // W1 is a prefix of W0, so equal sizes mean equal words.
  const auto w1 = strip_trailing_organization_words(w0, true);
  // The same words again would offer the same candidates, which are taken or refused already.
  if (w1.size() != w0.size()) push_joined_organization_variant(variants, normalized_value, w1);

  // For example, 'The Boston Consulting Group' gives W0 as all four words and W1 as 'The Boston
  // Consulting'; W1 holds no particle and 'Consulting' passes the tests below, so 'Consulting' is
  // offered alone after the joined forms.
  if (w1.size() >= 2) {
    bool has_particle = false;
    for (const OrganizationToken& word : w1) {
      has_particle = has_particle || kNameParticleSet.contains(word.normal);
    }
    const std::string& last = w1.back().normal;
    // A digit, or the lack of any letter, keeps number-like or symbol-like last words from being
    // offered alone.
    if (!has_particle && !last.empty() && !is_legal_form_token(last) &&
        !is_organization_type_word(last) && !is_generic_organization_word(last) &&
        !has_ascii_digit(last) && has_letter(last)) {
      // The raw token text is passed here, so push_organization_variant trims and normalises it
      // again.
      push_organization_variant(variants, normalized_value, w1.back().text);
    }
  }
  return variants;
}

}  // namespace

std::vector<std::string> organization_name_variants(std::string_view value) {
  return organization_variant_list(value, normalize_text(value), is_entity_like(value))
      .take_texts();
}

std::vector<GeneratedAlias> generate_organization_aliases(
    std::span<const ValueCount> value_counts) {
  return generate_organization_aliases(value_counts, ValueSet(value_counts));
}

std::vector<GeneratedAlias> generate_organization_aliases(std::span<const ValueCount> value_counts,
                                                          const ValueSet& value_set) {
  std::vector<EntityShapes> shapes;
  shapes.reserve(value_counts.size());
  for (std::size_t i = 0; i < value_counts.size(); ++i) {
    // Shapes are judged against each value's normal form in value_set, one shape per value and in
    // the same order, for the overload below.
    shapes.push_back(entity_shapes(value_counts[i].value, value_set.normal_form(i)));
  }
  return generate_organization_aliases(value_counts, value_set, shapes);
}

std::vector<GeneratedAlias> generate_organization_aliases(std::span<const ValueCount> value_counts,
                                                          const ValueSet& value_set,
                                                          std::span<const EntityShapes> shapes) {
  return organization_candidate_map(value_counts, value_set, shapes).take_unambiguous_aliases();
}

AliasCollector organization_candidate_map(std::span<const ValueCount> value_counts,
                                          const ValueSet& value_set,
                                          std::span<const EntityShapes> shapes) {
  // shapes must hold exactly one entry per value of value_set.
  check_value_set_input(value_set, shapes.size());
  return normalized_candidate_map(value_counts, value_set, ValueTest::kWider,
                                  [shapes](std::size_t i, auto value, auto normal, auto&& add) {
                                    const VariantList variants =
                                        organization_variant_list(value, normal, shapes[i].entity);
                                    for (std::size_t v = 0; v < variants.texts().size(); ++v) {
                                      add(variants.texts()[v], variants.normal_forms()[v]);
                                    }
                                  });
}

}  // namespace vk::db
