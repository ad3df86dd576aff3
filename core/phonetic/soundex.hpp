// core/phonetic/soundex.hpp
//
// American Soundex: the first ASCII letter of a text, upper-cased, followed by three digits
// for the sounds of the consonants after it.
//
//   b f p v -> 1   c g j k q s x z -> 2   d t -> 3   l -> 4   m n -> 5   r -> 6
//
// Only ASCII letters are read; every other character (digits, blanks, punctuation, letters
// outside ASCII such as "é") is dropped without separating anything. A vowel (a e i o u y)
// separates two equal digits, h and w do not; a digit equal to the one before is not
// written again, including the first letter's own digit (Pfister -> P236). Codes shorter
// than four characters are filled with "0". A text without an ASCII letter gives "".
#pragma once

#include <string>
#include <string_view>

namespace vk {

// Either "" or exactly four characters: an upper-case letter and three of "0123456".
std::string soundex_code(std::string_view text);

}  // namespace vk
