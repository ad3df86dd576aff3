// core/normalize/punctuation_variants.hpp
//
// Punctuation, apostrophe, ampersand and parenthetical variants of a raw value. Normalisation
// turns every punctuation character into a space ("Saint-Denis" -> "saint denis", "O'Neil" ->
// "o neil", "R&D" -> "r d"); these functions give the forms people also write:
//
//   apostrophe_dropped_variant  "O'Neil"                     -> "oneil"
//   punctuation_joined_variant  "Saint-Denis"                -> "saintdenis"
//   ampersand_to_and_variant    "R&D"                        -> "r and d"
//   parenthetical_variants      "Alpha Beta Holdings (ABH)"  -> ["Alpha Beta Holdings", "ABH"]
//
// A character "stands between two alphanumerics" when it is neither the first nor the last
// character of the input and both of its neighbours in the input (never in the text being
// built) are alphanumeric: in "a-b-c" both hyphens do, in "a--b" neither does. Alphanumeric
// and whitespace are the classes of the normaliser (Alphabetic or General_Category Nd, Nl, No,
// plus ASCII letters and digits; White_Space).
//
// The three single-variant functions return a text normalised with all four options, never
// empty; parenthetical_variants returns raw pieces. All are linear in the input and never fail.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/inlined_vector.h"

namespace vk {

// U+0027, U+0060, U+02BC, U+2018, U+2019.
inline constexpr std::array<char32_t, 5> kApostrophes = {U'\u0027', U'\u0060', U'\u02BC', U'\u2018',
                                                         U'\u2019'};

// Joining punctuation: ampersand, the apostrophes, hyphens and dashes, full stop, solidus and
// minus sign.
inline constexpr std::array<char32_t, 15> kJoiningPunctuation = {
    U'\u0026', U'\u0027', U'\u002D', U'\u002E', U'\u002F', U'\u0060', U'\u02BC', U'\u2010',
    U'\u2011', U'\u2012', U'\u2013', U'\u2014', U'\u2018', U'\u2019', U'\u2212'};

// The text with every apostrophe that stands between two alphanumerics left out, normalised.
// Nothing when no apostrophe was left out or the result is empty.
std::optional<std::string> apostrophe_dropped_variant(std::string_view text);

// The text with every joining-punctuation character that stands between two alphanumerics
// left out, normalised. Nothing when nothing was left out, when the normal form of the input
// has an alphanumeric or zero-stripped code key (codes are served by the code keys), or when
// the result is empty.
std::optional<std::string> punctuation_joined_variant(std::string_view text);

// The text with every "&" written " and ", normalised. Nothing when the text has no "&" or the
// result is empty.
std::optional<std::string> ampersand_to_and_variant(std::string_view text);

// punctuation_joined_variant for a caller that holds the text's normal form already;
// `normal_form` must be normalize_text(text).
std::optional<std::string> punctuation_joined_variant(std::string_view text,
                                                      std::string_view normal_form);

namespace detail {

// The tokens of a text (maximal runs of non-White_Space characters); names rarely have more
// than 16, which then need no allocation.
using TokenList = absl::InlinedVector<std::string_view, 16>;
TokenList split_tokens(std::string_view text);

}  // namespace detail

// A raw value with what the value generators derive from it first: its normal form, its tokens
// and its three single variants, made once. Each generator that takes a ValueForms
// (legal_form_variants, value_alias_variants, split_dba_phrases, transliterate_to_latin) gives
// exactly what it gives for the raw text, without normalising or splitting the text or making
// these variants again.
struct ValueForms {
  std::string_view text;
  std::string_view normal_form;                   // normalize_text(text)
  std::optional<std::string> apostrophe_dropped;  // apostrophe_dropped_variant(text)
  std::optional<std::string> punctuation_joined;  // punctuation_joined_variant(text)
  std::optional<std::string> ampersand_to_and;    // ampersand_to_and_variant(text)
  detail::TokenList tokens;                       // detail::split_tokens(normal_form)
};

// The forms of `text`; `normal_form` must be normalize_text(text) (is_normal_form_of tells, where
// a caller does not know it) and both views must outlive the result.
ValueForms value_forms(std::string_view text, std::string_view normal_form);
// The same without the three single variants, for a generator that reads none of them.
ValueForms value_forms_without_variants(std::string_view text, std::string_view normal_form);

// Splits a text at its parenthesised groups: first the text outside the groups (trimmed of
// White_Space; left out when empty; the whitespace around each group stays inside it), then
// every non-empty trimmed group in the order the groups close. Nested groups stay whole inside
// their outermost group. Only "(" and ")" count. Nothing for an empty text, unbalanced
// parentheses, no group, or no non-empty group.
std::optional<std::vector<std::string>> parenthetical_variants(std::string_view text);

}  // namespace vk
