// core/normalize/name_variants.hpp
//
// Aliases that canonical values carry inside them: a short form in parentheses ("Alpha Beta
// Holdings (ABH)") or a trading name after a doing-business-as phrase ("Acme Holdings dba
// Quick Mart"), with their punctuation and legal-form variants.
//
//   value_alias_variants  the parenthesised pieces of a value
//   split_dba_phrases     the two sides of every doing-business-as phrase of a value
//   name_variants         the union of both
//
// Every list is normalised, sorted ascending byte-wise, free of duplicates and never holds the
// normal form of the value itself. Candidates pass a meaning filter first, so a piece made only
// of legal-form and stop words, or a lone one- or two-letter token, is never offered; a
// candidate that begins with single letters ("a b c stores") is also offered with the letters
// run together ("abc stores"). Nothing here fails.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/normalize/legal_forms.hpp"

namespace vk {

// Doing-business-as phrases, tried in this order at every token position; a longer phrase
// stands before the shorter phrases it contains, so the longest wins.
inline constexpr auto kDbaPhrases = std::to_array<std::string_view>({
    "doing business as",
    "also known as",
    "formerly known as",
    "previously known as",
    "trading as",
    "d b a",
    "f k a",
    "a k a",
    "dba",
    "fka",
    "aka",
    "formerly",
    "previously",
});
static_assert(kDbaPhrases.size() == 13);

// Words that say nothing by themselves on a side of a doing-business-as split ("also" and "b"
// are not among them; "a" is a stop token).
inline constexpr auto kDbaFillerWords =
    std::to_array<std::string_view>({"d", "f", "k", "as", "aka", "dba", "fka", "doing", "known",
                                     "trading", "business", "formerly", "previously"});
static_assert(kDbaFillerWords.size() == 13);

// The most doing-business-as phrases split per value, counted from the left. Every split copies
// both sides, so without a bound a value made of many phrases ("a dba b dba c ...") would give
// output quadratic in its length. A name carries one or two such phrases; eight leaves room for
// phrases inside phrases ("a k a" also holds "a") and never cuts a realistic name.
inline constexpr std::size_t kMaxDbaSplits = 8;

// Variants of the parenthesised pieces of the value: each piece normalised, its apostrophe,
// punctuation and ampersand variants and its legal-form variants, each through
// insert_alias_variant. Empty when the value has no usable parenthesised group.
std::vector<std::string> value_alias_variants(std::string_view text);
// The same, from the value's forms (value_forms).
std::vector<std::string> value_alias_variants(const ValueForms& forms);

// Both sides of every doing-business-as phrase of the normalised value (each phrase found
// gives its own split, phrases inside phrases included, up to kMaxDbaSplits), through
// add_dba_side. Empty for values of two tokens or fewer.
std::vector<std::string> split_dba_phrases(std::string_view text);
// The same, from the value's forms (value_forms): only their normal form is read.
std::vector<std::string> split_dba_phrases(const ValueForms& forms);

// The union of value_alias_variants and split_dba_phrases, sorted byte-wise, distinct.
std::vector<std::string> name_variants(std::string_view text);

// Adds a normalised candidate unless it equals the value's normal form or is not meaningful
// (is_meaningful_alias_text); then also its join_leading_initials form when that differs from
// the normal form and is meaningful.
void insert_alias_variant(std::string_view candidate, std::string_view normal_form,
                          VariantSet& variants);
// As insert_alias_variant, with is_meaningful_dba_text.
void insert_dba_variant(std::string_view candidate, std::string_view normal_form,
                        VariantSet& variants);

// A normalised text is meaningful when it has a token that is not a legal-form or stop word,
// and either has two or more tokens or, as a single token, holds an ASCII digit, has more than
// two characters or holds a character outside ASCII.
bool is_meaningful_alias_text(std::string_view text);
// As is_meaningful_alias_text, with the DBA filler words passed over as well.
bool is_meaningful_dba_text(std::string_view text);

// "a b c corp" -> "abc corp": the leading one-letter ASCII tokens (at most four) written
// together. Nothing with fewer than 3 tokens, fewer than 2 such letters, or letters only.
std::optional<std::string> join_leading_initials(std::string_view text);

// Adds the side tokens[start..end) (and, when it starts with "the" followed by more, the side
// without it) through insert_dba_variant, each with its legal-form variants.
void add_dba_side(std::span<const std::string_view> tokens, std::size_t start, std::size_t end,
                  std::string_view normal_form, VariantSet& variants);

}  // namespace vk
