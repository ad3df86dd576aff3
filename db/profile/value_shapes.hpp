// db/profile/value_shapes.hpp
//
// Value-shape tests: whether one value looks like a boolean, a number, a date, a code, a
// machine identifier (e-mail or web address, telephone number, network address, UUID, long
// token) or a known place. Profiling runs them on every sampled value (trimmed) and turns the
// share of values that pass into field statistics; the entity and alias tests use them to
// reject values of those shapes. Each test takes any text, trims or normalises it for itself as
// stated, never fails and keeps nothing after the call.
//
// Terms: trimming removes Unicode White_Space from both ends; a character is a Unicode scalar
// value; digits and letters named "ASCII" are 0-9 and A-Z, a-z only; alphabetic is the Unicode
// Alphabetic property; the normal form is normalize_text with every step on. A small unsigned
// number is an optional "+" and one or more ASCII digits, of value at most 255 (leading zeros
// allowed).
#pragma once

#include <string_view>

namespace vk::db {

// The normal form is one of "0", "1", "f", "n", "t", "y", "no", "yes", "true", "false".
bool is_boolean_like_value(std::string_view text);

// The text reads as a finite 64-bit number once decoration is removed, in this order: trim;
// one enclosing pair "(" ... ")"; trim; one trailing "%" and the white space before it; one
// leading "$", "€", "£" or "¥" and the white space after it; every ",". What is left must be a
// whole decimal number: an optional sign, digits with an optional "." and fraction ("1." and
// ".5" count, "." does not), an optional exponent ("e" or "E", optional sign, digits). Words for
// infinity and not-a-number, hexadecimal forms and numbers beyond the 64-bit range are not
// numbers; a number too small for the range reads as zero and counts.
bool is_numeric_like_value(std::string_view text);

// The text splits at every `separator` into exactly three parts: a year of exactly four bytes
// from 1800 to 2199, a month 1..12 and a day 1..31 (small unsigned numbers; month lengths are
// not checked).
bool is_ymd_date(std::string_view text, char separator);

// The trimmed text starts with a date: its date part (the text before its first capital "T"
// when it has one, else its first whitespace-separated token) is year-month-day with "-" or
// "/" (is_ymd_date), or month/day/year with a year of exactly four bytes from 1800 to 2199.
// Nothing after the date part is examined.
bool is_temporal_like_value(std::string_view text);

// The trimmed text has 1 to 32 characters and is shaped like a code. With no alphabetic
// character, or with a lower-case ASCII letter among them, it needs an ASCII digit and one of
// the separators "#", "-", ".", "/", "_"; otherwise (letters, none of them a to z) it needs an
// ASCII digit or fewer than 9 bytes.
bool is_code_like_value(std::string_view text);

// The trimmed text has the shape of a machine identifier, by the first rule that holds:
//   1. e-mail: a first "@" after at least one character, and a part after it that holds "."
//      and whose dot-separated parts are non-empty runs of ASCII letters, digits and "-";
//   2. web address: starts with "http://", "https://", "www." or "ftp://" (ASCII case ignored);
//   3. telephone number (no alphabetic character, no "@"): only ASCII digits and " ()+-./",
//      7 to 16 digits, and not a date of digit groups 4-2-2 or 2-2-4 (lengths at most 2 for
//      the short groups) split at "-", or at "/" when there is no "-";
//   4. IPv4 address: four dot-separated runs of ASCII digits, each at most 255;
//   5. colon-separated hexadecimal: a ":", only hexadecimal digits and ":", and more than two
//      non-empty parts between the colons (IPv6 and hardware addresses, times as 12:30:45);
//   6. UUID: five "-"-separated hexadecimal groups of 8, 4, 4, 4 and 12 characters;
//   7. long token: at least 24 characters, only ASCII letters, digits and "+-./=_", with at
//      least one letter and one digit.
bool is_contact_like(std::string_view text);

// The normal form equals one of the 213 entries of the known-location list: the US states,
// the District of Columbia and the Canadian provinces and territories with their postal codes,
// and 22 countries by short, official and native names and some codes ("u s a", "deutschland",
// "people s republic of china", ...). "Paris" and "Canada" are not on it.
bool is_known_location(std::string_view text);

// The two tests above over a text that is already a normal form; profiling normalises each
// value once and asks both.
bool is_boolean_word(std::string_view normal_form) noexcept;
bool is_known_location_name(std::string_view normal_form) noexcept;

}  // namespace vk::db
