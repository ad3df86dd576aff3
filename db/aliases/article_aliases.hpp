// db/aliases/article_aliases.hpp
//
// Names without their leading English article: 'The Rolling Stones' -> 'Rolling Stones', 'An
// Post' -> 'Post'.
//
// A value of 2 to 8 article tokens (trimmed_tokens.hpp) whose first token normalises to "a",
// "an" or "the" proposes the other tokens joined with single spaces ('The (Big) Company, Inc.'
// -> 'Big Company Inc'), when the proposal's normal form K differs from the value's, has at least
// 2 characters and 4 alphanumeric ones, and is not made of determiner words only ('The Last
// One' proposes nothing). Proposals are collected by the unambiguous-alias rule with the wider
// value test, count 1 each, in ascending order of K.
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
#include "db/model/catalog_model.hpp"

namespace vk::db {

// The article alias one value proposes, with its normal form, or nothing; `normalized_value` is
// the value's normal form (not empty).
std::optional<NormalizedCandidate> article_alias_candidate(std::string_view value,
                                                           std::string_view normalized_value);

std::vector<GeneratedAlias> generate_article_aliases(std::span<const ValueCount> value_counts);
std::vector<GeneratedAlias> generate_article_aliases(std::span<const ValueCount> value_counts,
                                                     const ValueSet& value_set);
// The candidate map behind generate_article_aliases, before its emitting step: the generator chain
// drains it itself.
AliasCollector article_candidate_map(std::span<const ValueCount> value_counts,
                                     const ValueSet& value_set);

}  // namespace vk::db
