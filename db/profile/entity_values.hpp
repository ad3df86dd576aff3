// db/profile/entity_values.hpp
//
// Whether one value looks like the name of an organisation (is_entity_like), of a person
// (is_person_like) or of a named thing such as a product, plan, service or device
// (is_named_thing_like). Profiling runs them on every sampled value and turns the shares into
// field statistics; the alias generators use them to choose the values they work on.
//
// All three first refuse a value that is contact-, boolean-, numeric- or date-like or a known
// location (value_shapes.hpp). They exclude one another in one direction: an entity-like value
// is never person-like, and an entity- or person-like value is never named-thing-like.
//
// Terms: a character is a Unicode scalar value; whitespace is White_Space; a letter is
// Alphabetic (letter numbers such as U+216B included); an uppercase letter has the Uppercase
// property (U+216B does, titlecase U+01C5 does not); the normalised tokens of a text are its
// normal form (normalize_text, every step on) split at whitespace; its raw tokens are the text
// itself split at whitespace.
//
//   is_entity_like       at least two normalised tokens, and an organisation word among them
//                        (word_lists.hpp), or neighbouring one-letter tokens spelling a legal
//                        form: "b v", "n v", "l p", "s a", "l l c", "l t d", "p l c".
//   is_person_like       no ASCII digit, at most 64 characters; after dropping a leading title
//                        and trailing name suffixes, 2 to 4 normalised tokens, none of them a
//                        non-person or organisation word; then a common first name first, or
//                        has_person_name_casing, or every token 1 to 3 non-ASCII characters.
//   is_named_thing_like  the trimmed value has 4 to 80 characters, at least 3 letters, 2 to 6
//                        normalised tokens without a connective word, not all of them category
//                        words or numbers, with a thing noun or a fixed phrase ("ct scan",
//                        "add on", ...); then a model word ("type", "series", "model") with a
//                        number, or at least 2 meaningful tokens (2+ characters, not a
//                        connective or category word, not a number) and either
//                        has_named_thing_casing or at least 2 thing nouns.
//
// Pure functions of their arguments; none fails.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vk::db {

bool is_entity_like(std::string_view value);
bool is_person_like(std::string_view value);
bool is_named_thing_like(std::string_view value);

// The parts of one person's name (alias generation passes them after dropping a title and
// suffixes): 2 to 4 parts, each with at least one normalised token and none of them a
// non-person or organisation word.
bool is_person_name_parts(std::span<const std::string> parts);
bool is_person_name_parts(std::span<const std::string_view> parts);
// The same test given the normal form of each part instead of the part.
bool are_person_name_normal_parts(std::span<const std::string> normal_parts);

// The casing of a person's name: the raw tokens, stripped of surrounding "," and "." (empty
// ones dropped), without a leading title and trailing suffixes (judged by their normal forms),
// are 2 to 4, and each, stripped of surrounding "'", "-" and ".", is 1 to 3 non-ASCII
// characters or has an uppercase first letter and no other uppercase letter ('Smith', "O'neil"
// and 'J' pass; 'smith', 'SMITH', 'McDonald' and 'Jean-Luc' do not).
bool has_person_name_casing(std::string_view value);

// The casing of a named thing: 2 to 6 raw tokens, stripped of surrounding ",", ".", ":" and ";"
// (empty ones dropped), each passing is_named_thing_token.
bool has_named_thing_casing(std::string_view text);

// One token of a named thing, stripped of surrounding "'", "(", ")" and ".": a small joining
// word ("of", "on", "and", "for", "the", "with", "without"); a compound whose every non-empty
// part between "-" and "/" passes; a token without letters that holds an ASCII digit; an
// acronym (every letter uppercase); or a token whose first letter is uppercase with fewer than
// 3 uppercase letters or fewer than 6 letters ('McDonald' passes, 'MacDonaldSon' and 'iPhone'
// do not).
bool is_named_thing_token(std::string_view token);

// The three tests over one value at once, for profiling: `normal_form` is the value's normal
// form and `shape_excluded` whether the value is contact-, boolean-, numeric- or date-like or
// a known location. Equal to calling the three tests on the value.
struct EntityShapes {
  bool entity = false;
  bool person = false;
  bool named_thing = false;
};
EntityShapes entity_shapes(std::string_view value, std::string_view normal_form,
                           bool shape_excluded);

// The three tests over one value at once, each computed once: equal to calling is_entity_like,
// is_person_like and is_named_thing_like on the value (the alias gates ask all three of every
// value). The second form takes the value's normal form, when the caller has it already.
EntityShapes entity_shapes(std::string_view value);
EntityShapes entity_shapes(std::string_view value, std::string_view normal_form);

}  // namespace vk::db
