// db/aliases/organization_aliases.hpp
//
// Shorter forms of organisation names ('Acme Widgets, Inc.' -> 'Acme Widgets', 'Widgets'; 'The
// Boston Consulting Group' -> 'Boston Consulting Group', 'The Boston Consulting', 'Boston
// Consulting', 'Consulting') and the generator that proposes them as aliases.
//
// Organisation tokens: the value's White_Space-separated pieces trimmed of kOrganizationTokenTrim
// (trimmed_tokens.hpp), except pieces that are then empty, whose normal form is empty (a lone
// "&" or "-") or is "and". Every word test compares a token's normal form (normalize_text,
// every step on) with a list of lower-case words, whole words only; a multi-word normal form
// such as "s a" (from 'S.A.') matches an entry with a space.
//
// The variants of one value, each offered to push_organization_variant in this order:
//   1. W0 = the tokens without their trailing legal forms; all of W0, and W0 without a leading
//      "the";
//   2. W1 = W0 without its trailing organisation-type words as well; the same two forms;
//   3. the last word of W1 alone, when W1 has 2 or more words, none of them a name particle
//      ("of", "de", "van", ...), and the last word is no legal form, organisation-type word or
//      generic organisation word, holds no ASCII digit and holds a letter.
// The first word is never stripped. A value that is not is_entity_like, or has fewer than two
// tokens, has no variants.
//
// Pure functions; none fails.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/aliases/candidates.hpp"
#include "db/aliases/trimmed_tokens.hpp"
#include "db/aliases/unambiguous.hpp"
#include "db/profile/entity_values.hpp"

namespace vk::db {

// 39 legal forms: "ab", "ag", ..., "inc", "llc", ..., "s a", "b v", ..., "gmbh", "s a r l",
// "limited", "incorporated".
bool is_legal_form_token(std::string_view word) noexcept;

// 18 words that say what kind of body an organisation is: "bank", "fund", "trust", "group",
// "clinic", ..., "technologies".
bool is_organization_type_word(std::string_view word) noexcept;

// True when the text holds an Alphabetic character.
bool has_letter(std::string_view text) noexcept;

// One organisation token and its normal form.
struct OrganizationToken {
  std::string_view text;
  std::string normal;
};

// The next organisation token of the cursor's text, or nothing at its end.
std::optional<std::string_view> next_organization_token(PieceCursor& cursor);

// Every organisation token of `value`, with its normal form.
std::vector<OrganizationToken> organization_tokens(std::string_view value);

// `words` without the trailing words whose normal form is a legal form (or, with
// `include_type_words`, an organisation-type word), keeping at least the first word: a prefix
// of `words`.
std::span<const OrganizationToken> strip_trailing_organization_words(
    std::span<const OrganizationToken> words, bool include_type_words) noexcept;

// Offers the words joined with single spaces and, when there are two or more and the first
// normalises to "the", the words after it joined the same way.
void push_joined_organization_variant(VariantList& variants, std::string_view normalized_value,
                                      std::span<const OrganizationToken> words);

// Appends `candidate`, trimmed of White_Space, when its normal form K passes, in order: K is
// not empty and differs from `normalized_value`; K has at least 2 characters, at least 3
// alphanumeric ones and a word; a single-word K is not a generic organisation word and, when
// of 3 characters, the candidate holds an Uppercase letter ('IBM' passes, 'ibm' does not); not
// every word of K is a generic organisation word; K was not taken before.
void push_organization_variant(VariantList& variants, std::string_view normalized_value,
                               std::string_view candidate);

// The variants of one value as stored, in the order accepted (see above).
std::vector<std::string> organization_name_variants(std::string_view value);

// The variants of every value, collected by the unambiguous-alias rule with the wider value
// test: count 1 each, in ascending order of the aliases' normal forms.
std::vector<GeneratedAlias> generate_organization_aliases(std::span<const ValueCount> value_counts);
std::vector<GeneratedAlias> generate_organization_aliases(std::span<const ValueCount> value_counts,
                                                          const ValueSet& value_set);
// The same with the values' entity_shapes judged beforehand (`shapes[i]` of value i), as the
// generator chain has them from the share gates.
std::vector<GeneratedAlias> generate_organization_aliases(std::span<const ValueCount> value_counts,
                                                          const ValueSet& value_set,
                                                          std::span<const EntityShapes> shapes);
// The candidate map behind generate_organization_aliases, before its emitting step: the generator
// chain drains it itself.
AliasCollector organization_candidate_map(std::span<const ValueCount> value_counts,
                                          const ValueSet& value_set,
                                          std::span<const EntityShapes> shapes);

}  // namespace vk::db
