// db/aliases/location_code_aliases.hpp
//
// Location code aliases: a code value of a location-code field gets the names a user would
// type. A country code ('DE', 'USA', 'U.K.') gets its country's English name, that name's
// exonyms and its demonym; a region code ('TX', 'D.C.') gets the region's name, and a region
// name gets its forms that are not themselves codes ('Texas' gets 'Tex.'). Unlike most
// generators it keeps row counts: an alias carries the summed row count of the values that
// proposed it, at least 1.
#pragma once

#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/aliases/gates.hpp"
#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// For each value (normal form N not empty), its candidates in order, each with the value's row
// count, go to the counted form of the unambiguous-alias rule with the plain value test,
// drained by next_counted_alias:
//   kCountry  when N is one of the 51 country codes (2 or 3 characters: "de", "deu", "ger",
//             "u k", ...): the country's name, its country_exonyms and its country_demonym,
//             each through add_location_alias_candidate, in ascending byte order;
//   kRegion   region_name_forms(N) through drop_code_forms, in table order.
// Output in ascending order of the aliases' normal forms. `value_set`, when given, must have
// been built from `value_counts`.
std::vector<GeneratedAlias> generate_location_code_aliases(std::span<const ValueCount> value_counts,
                                                           LocationCodeKind kind);
std::vector<GeneratedAlias> generate_location_code_aliases(std::span<const ValueCount> value_counts,
                                                           LocationCodeKind kind,
                                                           const ValueSet& value_set);
// The candidate map behind generate_location_code_aliases, before its emitting step: the generator
// chain drains it itself.
AliasCollector location_code_candidate_map(std::span<const ValueCount> value_counts,
                                           LocationCodeKind kind, const ValueSet& value_set);

// Adds `text`, trimmed of White_Space, to `candidates` when its normal form is not empty, it is
// alias-worthy, and it is neither boolean-, numeric- nor date-like.
void add_location_alias_candidate(std::set<std::string, std::less<>>& candidates,
                                  std::string_view text);

// The forms in their order without the code forms: those whose ASCII letters number 2 or 3
// and are all capitals ("TX", "D.C.", "P.E.I." are code forms; "Tex.", "Calif" are not).
// Views of the given texts.
std::vector<std::string_view> drop_code_forms(std::span<const std::string_view> forms);

}  // namespace vk::db
