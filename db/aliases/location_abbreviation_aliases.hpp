// db/aliases/location_abbreviation_aliases.hpp
//
// Location name abbreviation aliases: a place name whose first word is "saint", "mount" or
// "fort" gets the short form "st", "mt" or "ft" of that word, and the other way round ('Saint
// Louis' gets 'st louis', 'St. Louis' gets 'saint louis'). No other word is recognised
// ('sainte', 'santa', 'san', 'mountain', 'fortress', 'mont', 'pt').
#pragma once

#include <span>
#include <vector>

#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// For each value whose normal form has no ASCII digit and 2 to 6 words, the first of them one
// of the six forms: the normal form with that word replaced by its other form, kept when it is
// alias-worthy, has at least 4 alphanumeric characters, a letter, is neither boolean-, numeric-
// nor date-like, and not all_tokens_generic. Candidates go to the unambiguous-alias rule with
// the wider value test; aliases are in normal form; output in ascending order of them, count 1.
// `value_set`, when given, must have been built from `values`.
std::vector<GeneratedAlias> generate_location_name_abbreviation_aliases(
    std::span<const ValueCount> values);
std::vector<GeneratedAlias> generate_location_name_abbreviation_aliases(
    std::span<const ValueCount> values, const ValueSet& value_set);
// The candidate map behind generate_location_name_abbreviation_aliases, before its emitting step:
// the generator chain drains it itself.
AliasCollector location_name_abbreviation_candidate_map(std::span<const ValueCount> values,
                                                        const ValueSet& value_set);

}  // namespace vk::db
