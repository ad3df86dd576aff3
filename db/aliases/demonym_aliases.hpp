// db/aliases/demonym_aliases.hpp
//
// Location demonym aliases: a country value of a location field gets its demonym ('Germany'
// gets "german", 'United States' gets "american"). The built-in table maps 77 keys (normal
// forms of short names, formal names, codes and names in other languages of 22 countries,
// 2 to 52 characters) to 22 lower-case demonyms.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// The demonym of the country whose key is the whole normal form of `text`: a one-text list (a
// view of the constant table), or an empty list. No prefix, word or fuzzy matching: 'Germany
// (West)' and 'Korea' get nothing.
std::span<const std::string_view> country_demonym(std::string_view text);

// The unambiguous-alias rule (basic form) with country_demonym as the candidate operation and
// the prefix value test: a demonym conflicts with a value equal to it or beginning with it and
// a space ('Mexican Riviera' blocks "mexican"), not with one that holds it further in. Output
// in ascending order of the demonyms, count 1. `value_set`, when given, must have been built
// from `values`.
std::vector<GeneratedAlias> generate_location_demonym_aliases(std::span<const ValueCount> values);
std::vector<GeneratedAlias> generate_location_demonym_aliases(std::span<const ValueCount> values,
                                                              const ValueSet& value_set);
// The candidate map behind generate_location_demonym_aliases, before its emitting step: the
// generator chain drains it itself.
AliasCollector location_demonym_candidate_map(std::span<const ValueCount> values,
                                              const ValueSet& value_set);

}  // namespace vk::db
