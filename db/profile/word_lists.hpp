// db/profile/word_lists.hpp
//
// The fixed word lists that the value tests of profiling and the alias generators share, and
// the word tests built on them. Each test takes one token and is true exactly when the token
// equals, byte for byte, one of the listed lower-case words: the tests neither change case nor
// fold accents, so callers pass tokens of a normal form (normalize_text, every step on).
//
//   is_person_title            8 words   "dr", "mr", ..., "professor"
//   is_person_name_suffix      8 words   "ii", "iv", "jr", ..., "phd"
//   is_organization_word      40 words   legal forms and organisation types ("inc", "bank", ...)
//   is_non_person_word        23 words   business and department words ("sales", "support", ...)
//   is_connective_word         8 words   "or", "and", "but", ...
//   is_determiner_word        17 words   "a", "an", "of", ...
//   is_category_value_word    18 words   "open", "tier", "type", ...
//   is_thing_noun             58 words   product, service and device nouns ("suite", "scan", ...)
//
// Composite tests: a placeholder word is a determiner, a category-value word, a generic
// organisation word (organization_words.hpp) or one of 17 words of its own ("misc", "none",
// "default", ...); a placeholder-or-lifecycle word is a placeholder word or one of 13 lifecycle
// words ("draft", "legacy", "archived", ...).
#pragma once

#include <string_view>

namespace vk::db {

bool is_person_title(std::string_view token) noexcept;
bool is_person_name_suffix(std::string_view token) noexcept;
bool is_organization_word(std::string_view token) noexcept;
bool is_non_person_word(std::string_view token) noexcept;
bool is_connective_word(std::string_view token) noexcept;
bool is_determiner_word(std::string_view token) noexcept;
bool is_category_value_word(std::string_view token) noexcept;
bool is_thing_noun(std::string_view token) noexcept;
bool is_placeholder_word(std::string_view token) noexcept;
bool is_placeholder_or_lifecycle_word(std::string_view token) noexcept;

// True when the text holds one of the characters "0" to "9".
bool has_ascii_digit(std::string_view text) noexcept;

// True when the token holds an ASCII digit or is exactly one of the lower-case roman numerals
// "i" to "x" ("xi" and longer ones are not included; "IV" is not one).
bool has_digit_or_roman_numeral(std::string_view token) noexcept;

}  // namespace vk::db
