// db/resolve/repeated_letters.hpp
//
// A whole query may write a designator's letter a second time, standing alone: 'unit 4b b',
// 'niches 4b and b', 'suite 4b or b', 'unit 4 b b'. The lone letter repeats the designator just
// written and names nothing of its own, so a catalog-wide resolve of the whole text reads the
// query without it (docs/design.md, item 32): 'niches 4b and b' answers as 'niches 4b' on any
// column. Read as a word of its own, the 'b' was a significant word that 'Unit 4B' covers nowhere
// (its '4B' covers a 'b' only right after the 4), so the uncovered-word test dropped the value the
// query names and kept the siblings that cover no word of it.
//
// The query is read by its whitespace tokens as written, each through its normal form
// (normalize_text). A token repeats a letter when:
//   - its normal form is one ASCII letter;
//   - the last word before it is a designator whose letters are that letter: a word of ASCII
//     letters, ASCII digits and that letter ('4b', 'unit4b'), or the letter itself right after a
//     word of ASCII digits ('4 b'), or a letter read so before it ('unit 4b b b');
//   - between the two stand nothing but tokens whose normal form is empty ('&', '-') and at most
//     one token that reads 'and' or 'or';
//   - the next word after it (if any) does not start with an ASCII digit (then it leads a number:
//     'unit 4b b 12'), and where the letter is a function word ('a', 'i') it is no word of ASCII
//     letters ('gate 4a and a cafe' keeps its article).
// The repeating tokens and the connector and empty tokens before them are left out, each with the
// white space before it; everything else stays as written. A letter that differs from the
// designator's ('suite 4b or c') is no repeat, and one inside a token of several words
// ('4b/b') is kept. Linear in the query's length.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vk::db {

// The query without the letters that repeat the designator before them, or nothing when it has
// none (the query is then read as written).
std::optional<std::string> without_repeated_letters(std::string_view query);

}  // namespace vk::db
