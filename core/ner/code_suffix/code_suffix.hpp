// core/ner/code_suffix/code_suffix.hpp
//
// Code mentions in free text. Text often names a coded record by its number alone ("order
// 004512 from acme", "sku 88231"), while a field stores the record under a hyphenated code whose
// last part is that number ("ORD-004512"). These functions decide whether the words around such
// a number make it a mention of a code of one particular field, and how strong the mention is:
//
//   looks_like_code        a token of at least 3 ASCII digits and nothing else;
//   code_mention_context   the words around each occurrence of the number in the whole text
//                          (up to 5 before and 3 after), without stop words
//                          (kCodeContextStopWords, function_words.hpp) and repeats;
//   match_code_suffix      one value of one field against the number and those words: a
//                          strength of 2, 3, 4 or 5, or nothing.
//
// Words compare byte for byte after normalize_text (all four steps); two words also match
// through one singular form (singular_form). All functions are pure and never fail.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/normalize/function_words.hpp"

namespace vk {

// Words that say a number is a code of a field; they never name the field themselves.
inline constexpr auto kCodeFieldWords = std::to_array<std::string_view>(
    {"id", "no", "ids", "num", "code", "codes", "number", "numbers", "identifier", "identifiers"});
static_assert(kCodeFieldWords.size() == 10);

// Words that name a code system; one of them naming the field is the strongest cue.
inline constexpr auto kCodeSystemWords =
    std::to_array<std::string_view>({"sku", "skus", "acct", "ticker", "tickers"});
static_assert(kCodeSystemWords.size() == 5);

// Strengths of a code mention, added to the candidate's raw score by the span search.
inline constexpr double kTableCodeMention = 2.0;   // a table word next to a code word
inline constexpr double kFieldCodeMention = 3.0;   // a field word next to a code word
inline constexpr double kSystemCodeMention = 4.0;  // a code system word naming the field
inline constexpr double kTableMentionBonus = 1.0;  // a table word as well, for the last two

// At least 3 characters, every one an ASCII digit.
bool looks_like_code(std::string_view token) noexcept;

// The singular form of a word: english_singular (core/normalize/word_forms.hpp), except that
// the plural of a code system word ending in "us" gives that word ("skus" gives "sku").
std::optional<std::string> singular_form(std::string_view word);

// Equal, or equal once one of the two is put in its singular form.
bool code_words_match(std::string_view a, std::string_view b);

// The words of norm(text) within 5 before and 3 after each occurrence of norm(code), in order of
// first appearance, stop words and repeats skipped. Empty unless norm(code) looks like a code.
std::vector<std::string> code_mention_context(std::string_view text, std::string_view code);

// The same over the words of norm(text), already split, given every position (ascending) at
// which the code's normal form stands among them. The views must point into one text.
std::vector<std::string> code_mention_context(const std::vector<std::string_view>& words,
                                              std::span<const std::size_t> positions);

// The strength of a mention of `code` (normalised) as a code of one value: the value as stored
// must hold "-", an ASCII letter and an ASCII digit, and a token of its normal form must be the
// code (or, for codes of at least 4 characters, a token of at least 4 characters equal to it
// once both lose their leading zeros). Then, with the context words:
//   system match (a code system word naming the field as a whole or one of its words): 4;
//   else field match (a context word other than a code field word matching a field word) and
//   some code field or code system word: 3;
//   else a table match and some code field or code system word: 2;
// plus 1 for a table match on the first two. table_tokens, normalized_field and field_tokens
// are the identifier forms of the field's table and name and their words.
std::optional<double> match_code_suffix(std::string_view code, std::string_view value,
                                        std::string_view value_norm,
                                        const std::vector<std::string>& table_tokens,
                                        std::string_view normalized_field,
                                        const std::vector<std::string>& field_tokens,
                                        const std::vector<std::string>& context_words);

}  // namespace vk
