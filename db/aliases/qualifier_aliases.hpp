// db/aliases/qualifier_aliases.hpp
//
// Qualifier aliases: a value that carries a qualifier gets the same value without it. Each
// value is tried against three rules in order, the first that yields a text deciding:
//   bracket        a trailing "[...]" with non-blank content: 'Orion Gateway [Deprecated]';
//   dash or colon  a suffix after the last " - " or ":" (whichever starts later) of 1 to 3
//                  words, each a qualifier word ("beta", "staging", "v2"'s digits, ...) or a
//                  number word: 'Orion Gateway - Staging', 'Orion Gateway: v2';
//   token          a last token that is a version token ('Orion Gateway v2.1'), or a version
//                  keyword and its number ('Orion Gateway Release 3', 'Orion Gateway 2nd
//                  Edition').
// On location fields a location rule runs as well: the part before the last comma when the part
// after it is a known country, state or province ('Springfield, Illinois').
//
// Trimming works on the value text itself; word comparisons use normal forms. Three character
// sets, all ASCII, whose only white space is U+0020 (so a tab stops a trim by them):
//   separators    space ( , - / : ; [ { |          (no closing bracket)
//   punctuation   ( ) , . : ; [ ] { }               (no white space)
//   prefix separators  space , - / : ; |           (no bracket)
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// The qualifier chain and, when `location` is set, the location rule on every value; the
// accepted candidates go to the unambiguous-alias rule with the wider value test. Aliases are
// pieces of the trimmed value, with its case and accents; output in ascending order of their
// normal forms, count 1. `value_set`, when given, must have been built from `value_counts`.
std::vector<GeneratedAlias> generate_qualifier_aliases(std::span<const ValueCount> value_counts,
                                                       bool location);
std::vector<GeneratedAlias> generate_qualifier_aliases(std::span<const ValueCount> value_counts,
                                                       bool location, const ValueSet& value_set);
// The candidate map behind generate_qualifier_aliases, before its emitting step: the generator
// chain drains it itself.
AliasCollector qualifier_candidate_map(std::span<const ValueCount> value_counts, bool location,
                                       const ValueSet& value_set);

// The candidate filter of one value (normal form `value_normal`): appends `candidate` to
// `variants` and its normal form to `seen` when that normal form is not empty, differs from
// `value_normal` and is not in `seen`, and the candidate is alias-worthy and
// is_plausible_alias_text. `seen[i]` is the normal form of `variants[i]`.
void push_qualifier_variant(std::vector<std::string>& variants, std::vector<std::string>& seen,
                            std::string_view value_normal, std::string_view candidate);

// After trim_qualifier_punctuation: "v" or "V", an ASCII digit, then only ASCII digits, ".",
// "-" and "_" ('v10.2-1_3'; not 'v', 'v.2', 'v2a').
bool is_version_token(std::string_view token);

// After trim_qualifier_punctuation: a version token; or 1 to 4 pieces of at most 4 ASCII
// digits between ".", "-" and "_" (empty pieces dropped: '1..2' passes, '.' does not); or an
// ordinal of more than 2 bytes, ASCII digits then "st", "nd", "rd" or "th" in any case ('3rd',
// '1th', '21ST'); or a roman numeral "i" to "x" in any case.
bool is_version_qualifier(std::string_view token);

// The text without separator characters at both ends (repeatedly), then without White_Space
// at both ends; nothing when that leaves nothing. '(Orion)' gives 'Orion)'.
std::optional<std::string_view> trim_qualifier_separators(std::string_view text);

// The text without punctuation characters at both ends (repeatedly); may be empty.
std::string_view trim_qualifier_punctuation(std::string_view text) noexcept;

bool is_qualifier_separator_char(char32_t c) noexcept;
bool is_qualifier_punctuation_char(char32_t c) noexcept;

}  // namespace vk::db
