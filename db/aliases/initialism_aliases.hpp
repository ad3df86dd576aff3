// db/aliases/initialism_aliases.hpp
//
// The initialism of a name of 3 to 12 initialism words, in capitals: 'International Business
// Machines' -> 'IBM', 'Route 66 Travel Centers' -> 'R6TC'.
//
// The initials are those that initialism_keys files a value under (core/normalize/
// initialism.hpp: leading articles and trailing legal words do not count, so 'International
// Business Machines Corporation' gives 'IBM' too); the longest key is the whole initials. Only
// ASCII letters are capitalised. An initialism equal to the value's normal form is dropped.
// Proposals are collected without a value test: an initialism may equal another value ('IBM'
// beside 'International Business Machines'), and only two values with different normal forms
// proposing one initialism withdraw it. Count 1 each, in ascending order of the normal forms.
//
// Pure; never fails.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// The initialism one value proposes, or nothing.
std::optional<std::string> initialism_alias_candidate(std::string_view value);

std::vector<GeneratedAlias> generate_initialism_aliases(std::span<const ValueCount> value_counts);
// The same, reading the values' normal forms from `value_set` (built from `value_counts`).
std::vector<GeneratedAlias> generate_initialism_aliases(std::span<const ValueCount> value_counts,
                                                        const ValueSet& value_set);
// The candidate map behind generate_initialism_aliases, before its emitting step: the generator
// chain drains it itself.
AliasCollector initialism_candidate_map(std::span<const ValueCount> value_counts,
                                        const ValueSet& value_set);

}  // namespace vk::db
