// db/aliases/inflection_aliases.hpp
//
// Names of things with the other grammatical number of their last word: 'Gold Cup' -> 'Gold
// Cups', 'Blue Parties' -> 'Blue Party', 'Holy Day' -> 'Holy Days'.
//
// A value that is_named_thing_like, of 2 to 6 inflection tokens (trimmed_tokens.hpp: a full stop
// at a token's end stays), whose last token passes is_inflectable_word, proposes its tokens
// joined with single spaces with the last one replaced by toggle_plural of it, when the
// proposal's normal form differs from the value's and has at least 2 characters. Proposals are
// collected by the unambiguous-alias rule with the plain value test, count 1 each, in ascending
// order of their normal forms.
//
// The suffix rules look at the token with ASCII letters lower-cased and cut bytes from the
// token itself, so the stem keeps the value's capitals while an added suffix is lower case:
// 'GRAND CHURCH' -> 'GRAND CHURCHes', and 'Acme Bros.' -> 'Acme Bros.s' (the full stop stays,
// so the last rule appends "s"). Both are built as the rules give them.
//
// Pure functions; none fails.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/aliases/candidates.hpp"
#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// The normal form of a last word may change number: 3 or more ASCII letters only, not a roman
// numeral, a category-value word, a legal form or an organisation-type word.
bool is_inflectable_word(std::string_view normalized_word) noexcept;

// The word in the other number, or nothing. Rules in order, on the ASCII-lower-cased word w of
// m bytes: a word that keeps its number ("news", "xray", "series", "status", "species",
// "diabetes", "analytics") gives nothing; w ending in "s": "ies" with m >= 5 -> "y", "ches" or
// "shes" -> cut "es", "xes" or "zes" -> cut "es", "ss", "us" or "is" -> nothing, else cut "s";
// w ending in "x" or "z" -> add "es"; in "y" -> add "s" after a vowel, else "y" -> "ies"; in
// "ch" or "sh" -> add "es"; else add "s".
std::optional<std::string> toggle_plural(std::string_view word);

// The inflection alias one value proposes, with its normal form, or nothing; `normalized_value`
// is the value's normal form (not empty).
std::optional<NormalizedCandidate> inflection_alias_candidate(std::string_view value,
                                                              std::string_view normalized_value);

std::vector<GeneratedAlias> generate_inflection_aliases(std::span<const ValueCount> value_counts);
std::vector<GeneratedAlias> generate_inflection_aliases(std::span<const ValueCount> value_counts,
                                                        const ValueSet& value_set);
// The candidate map behind generate_inflection_aliases, before its emitting step: the generator
// chain drains it itself.
AliasCollector inflection_candidate_map(std::span<const ValueCount> value_counts,
                                        const ValueSet& value_set);

}  // namespace vk::db
