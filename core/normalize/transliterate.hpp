// core/normalize/transliterate.hpp
//
// Transliteration of Cyrillic and Greek values to Latin letters, so that a value written in
// those scripts matches a query typed in Latin letters. Each parenthesised piece of the value
// (or the whole trimmed value) is romanised letter by letter through two fixed tables, with no
// positional or letter-pair rules; a few common alternative romanisations are added ("ks" as
// "x", "kh" as "h", "yo" as "e" for Cyrillic; "oy" as "ou" for Greek).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/normalize/punctuation_variants.hpp"

namespace vk {

// One row of a letter table: every listed form of a letter and the lowercase ASCII text it is
// written as (empty for the hard and soft signs).
struct LatinLetter {
  std::u32string_view letters;
  std::string_view latin;
};

// Russian, Ukrainian and Belarusian letters; capital and small letter of a row give the same
// text. Other Cyrillic characters (Ђ, Ѓ, Ѕ, Ј, Љ, Њ, Ћ, Ќ, Ў, Џ, ...) pass unchanged.
inline constexpr auto kCyrillicLatinTable = std::to_array<LatinLetter>({
    {U"\u0410\u0430", "a"},    {U"\u0411\u0431", "b"},  {U"\u0412\u0432", "v"},
    {U"\u0413\u0433", "g"},    {U"\u0490\u0491", "g"},  {U"\u0414\u0434", "d"},
    {U"\u0415\u0435", "e"},    {U"\u0401\u0451", "yo"}, {U"\u0404\u0454", "ye"},
    {U"\u0416\u0436", "zh"},   {U"\u0417\u0437", "z"},  {U"\u0418\u0438", "i"},
    {U"\u0419\u0439", "i"},    {U"\u0406\u0456", "i"},  {U"\u0407\u0457", "yi"},
    {U"\u041A\u043A", "k"},    {U"\u041B\u043B", "l"},  {U"\u041C\u043C", "m"},
    {U"\u041D\u043D", "n"},    {U"\u041E\u043E", "o"},  {U"\u041F\u043F", "p"},
    {U"\u0420\u0440", "r"},    {U"\u0421\u0441", "s"},  {U"\u0422\u0442", "t"},
    {U"\u0423\u0443", "u"},    {U"\u0424\u0444", "f"},  {U"\u0425\u0445", "kh"},
    {U"\u0426\u0446", "ts"},   {U"\u0427\u0447", "ch"}, {U"\u0428\u0448", "sh"},
    {U"\u0429\u0449", "shch"}, {U"\u042A\u044A", ""},   {U"\u042B\u044B", "y"},
    {U"\u042C\u044C", ""},     {U"\u042D\u044D", "e"},  {U"\u042E\u044E", "yu"},
    {U"\u042F\u044F", "ya"},
});
static_assert(kCyrillicLatinTable.size() == 37);

// Greek letters with their tonos and dialytika forms. Within U+0386..U+03CE only U+0387 and the
// unassigned U+038B, U+038D and U+03A2 are missing; they and all other Greek characters pass
// unchanged.
inline constexpr auto kGreekLatinTable = std::to_array<LatinLetter>({
    {U"\u0391\u03B1\u0386\u03AC", "a"},
    {U"\u0392\u03B2", "v"},
    {U"\u0393\u03B3", "g"},
    {U"\u0394\u03B4", "d"},
    {U"\u0395\u03B5\u0388\u03AD", "e"},
    {U"\u0396\u03B6", "z"},
    {U"\u0397\u03B7\u0389\u03AE", "i"},
    {U"\u0398\u03B8", "th"},
    {U"\u0399\u03B9\u038A\u03AF\u03AA\u03CA\u0390", "i"},
    {U"\u039A\u03BA", "k"},
    {U"\u039B\u03BB", "l"},
    {U"\u039C\u03BC", "m"},
    {U"\u039D\u03BD", "n"},
    {U"\u039E\u03BE", "x"},
    {U"\u039F\u03BF\u038C\u03CC", "o"},
    {U"\u03A0\u03C0", "p"},
    {U"\u03A1\u03C1", "r"},
    {U"\u03A3\u03C3\u03C2", "s"},
    {U"\u03A4\u03C4", "t"},
    {U"\u03A5\u03C5\u038E\u03CD\u03AB\u03CB\u03B0", "y"},
    {U"\u03A6\u03C6", "f"},
    {U"\u03A7\u03C7", "ch"},
    {U"\u03A8\u03C8", "ps"},
    {U"\u03A9\u03C9\u038F\u03CE", "o"},
});
static_assert(kGreekLatinTable.size() == 24);

// The Latin-letter texts the value stands for: per piece the letter-by-letter romanisation and
// each alternative romanisation that applies (never two combined), normalised, kept when they
// differ from the value's normal form and pass the acceptance test (one token of at least 3
// characters or with an ASCII digit; or two or more tokens, one of them longer than one
// character). Sorted byte-wise, distinct; empty when no piece holds a letter of either table.
std::vector<std::string> transliterate_to_latin(std::string_view text);
// The same, from the value's forms (value_forms): their text and normal form are read.
std::vector<std::string> transliterate_to_latin(const ValueForms& forms);

}  // namespace vk
