// db/aliases/delimiter_aliases.hpp
//
// Delimiter aliases: a value that lists several names separated by "/", ";" or "|" gets each
// listed name as an alias ('Red/Green/Blue' gets 'Blue', 'Green' and 'Red').
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// The parts of one value, in order, as views of it. The value is cut at every "/", ";" and
// "|"; each piece loses the characters of the part trim set (" ' ( ) , . / : ; [ ] |) from its
// front up to the first other character, then likewise from its back, then its White_Space at
// both ends; pieces left empty are skipped. Because white space stops the first trim, ' (North)'
// becomes '(North'.
std::vector<std::string_view> split_on_delimiters(std::string_view value);

// For each value (normal form not empty) that holds a delimiter and splits into 2 to 8 parts:
// the parts that pass the candidate checks (a normal form other than the value's, alias-worthy,
// at least 3 alphanumeric characters and a letter, not boolean-, numeric- or date-like, a word
// that is neither a placeholder word nor a number word; the first of parts that normalise
// alike), when there are at least 2, go to the unambiguous-alias rule with the wider value
// test, each as its trimmed text. Output in ascending order of the aliases' normal forms, count
// 1. `value_set`, when given, must have been built from `value_counts`.
std::vector<GeneratedAlias> generate_delimiter_aliases(std::span<const ValueCount> value_counts);
std::vector<GeneratedAlias> generate_delimiter_aliases(std::span<const ValueCount> value_counts,
                                                       const ValueSet& value_set);
// The candidate map behind generate_delimiter_aliases, before its emitting step: the generator
// chain drains it itself.
AliasCollector delimiter_candidate_map(std::span<const ValueCount> value_counts,
                                       const ValueSet& value_set);

}  // namespace vk::db
