// core/normalize/word_forms.hpp
//
// The singular of an English plural, read off its ending alone (no dictionary): what a reader
// of typed queries needs to take "units", "boxes" and "properties" as the words "unit", "box" and
// "property". Byte-wise over any UTF-8 text; pure, never fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vk {

// The singular form of a word, by the first rule that applies: none for a word holding
// whitespace; "ies" -> "y" for a word longer than two bytes; none for one character; "es"
// dropped when what precedes it has more than two characters and ends in h, s, x or z; none
// for a word not ending in "s" or ending in "ss", "us" or "is"; otherwise the final "s" dropped
// when at least three characters remain, else none.
std::optional<std::string> english_singular(std::string_view word);

// The singular a sentence reads for the word that leads a part's number: english_singular, but for
// a word of ASCII letters of five or more ending in "ves", "ves" -> "f" ('shelves' -> "shelf",
// 'wharves' -> "wharf"; english_singular reads "shelve"). A reader that also takes the word less
// its final 's' keeps 'drives' -> "drive".
std::optional<std::string> part_word_singular(std::string_view word);

}  // namespace vk
