// db/aliases/spelling_aliases.hpp
//
// Spelling variant aliases: a value holding words that American and British spelling write
// differently gets its other spellings ('Color Theory' gets 'colour theory'). The built-in
// table has 49 pairs (American form, British form) of lower-case words; no word is in two
// pairs.
#pragma once

#include <span>
#include <vector>

#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// For each value whose normal form has 1 to 10 words, of which s (1 to 4) are in the table:
// the 2^s - 1 variants of the normal form with every non-empty subset of those words swapped
// for the other form of their pair (mask 1 to 2^s - 1, bit j swapping the j-th such word), each
// kept when it passes the candidate checks (at least 4 alphanumeric characters; see
// candidate_checks.hpp) and goes to the unambiguous-alias rule with the wider value test. A
// value with five or more swappable words gets nothing. The aliases are in normal form (lower
// case, single spaces); output in ascending order of them, count 1. `value_set`, when given,
// must have been built from `value_counts`.
std::vector<GeneratedAlias> generate_spelling_variant_aliases(
    std::span<const ValueCount> value_counts);
std::vector<GeneratedAlias> generate_spelling_variant_aliases(
    std::span<const ValueCount> value_counts, const ValueSet& value_set);
// The candidate map behind generate_spelling_variant_aliases, before its emitting step: the
// generator chain drains it itself.
AliasCollector spelling_variant_candidate_map(std::span<const ValueCount> value_counts,
                                              const ValueSet& value_set);

}  // namespace vk::db
