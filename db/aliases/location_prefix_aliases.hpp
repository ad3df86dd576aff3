// db/aliases/location_prefix_aliases.hpp
//
// Location prefix aliases: a place stored under its formal name, '[the] <place-feature words>
// of <name>', gets the name as an alias ('City of Boston' gets 'Boston', 'The City and County
// of San Francisco' gets 'San Francisco').
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// For each value: its trimmed text cut into whitespace pieces (at least 3), each piece
// normalised on its own into a word; after an optional first word "the", the first word "of"
// must follow 1 to 4 words that are all place-feature words, "metropolitan" or "and", at least
// one of them a place-feature word. The candidate is the trimmed text after that "of" piece,
// through trim_qualifier_separators, kept when its normal form is not empty and differs from
// the value's, and it is alias-worthy and is_plausible_alias_text. Candidates go to the
// unambiguous-alias rule with the wider value test; output in ascending order of their normal
// forms, count 1. `value_set`, when given, must have been built from `values`.
std::vector<GeneratedAlias> generate_location_prefix_aliases(std::span<const ValueCount> values);
std::vector<GeneratedAlias> generate_location_prefix_aliases(std::span<const ValueCount> values,
                                                             const ValueSet& value_set);
// The candidate map behind generate_location_prefix_aliases, before its emitting step: the
// generator chain drains it itself.
AliasCollector location_prefix_candidate_map(std::span<const ValueCount> values,
                                             const ValueSet& value_set);

// The word is exactly one of the 18 lower-case place-feature words ("city", "town", "state",
// "county", "province", "municipality", ...); no case folding ('City' gives false).
bool is_place_feature_word(std::string_view word) noexcept;

}  // namespace vk::db
