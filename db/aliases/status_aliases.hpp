// db/aliases/status_aliases.hpp
//
// Status aliases: a value that is a known workflow status word gets the other words of its
// synonym group ('Closed' gets "complete", "completed", "done", "finished", "resolved"). The
// built-in table has 14 groups of 48 lower-case words, each word in one group; "in progress"
// is the only word of two parts.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// The synonyms of one value as stored: when its normal form N is status-like and equals a word
// of a group, every other word W of that group in table order, each kept only when its normal
// form K is not empty, differs from N and from every K already returned, is_alias_worthy(W)
// and is_status_like_value(K). Views of the constant table; empty for any other value.
std::vector<std::string_view> status_synonyms(std::string_view value);

// The shape of a status word: 1 to 3 whitespace-separated words, each made only of ASCII
// letters, at least 4 alphanumeric characters in all, and neither boolean-, numeric- nor
// date-like.
bool is_status_like_value(std::string_view text);

// The unambiguous-alias rule (basic form, plain value test) with status_synonyms as the
// candidate operation: a field holding two words of one group gets no alias from that group.
// `value_set`, when given, must have been built from `value_counts`.
std::vector<GeneratedAlias> generate_status_aliases(std::span<const ValueCount> value_counts);
std::vector<GeneratedAlias> generate_status_aliases(std::span<const ValueCount> value_counts,
                                                    const ValueSet& value_set);
// The candidate map behind generate_status_aliases, before its emitting step: the generator chain
// drains it itself.
AliasCollector status_candidate_map(std::span<const ValueCount> value_counts,
                                    const ValueSet& value_set);

}  // namespace vk::db
