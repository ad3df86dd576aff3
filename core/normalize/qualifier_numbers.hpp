// core/normalize/qualifier_numbers.hpp
//
// Qualifier numbers: the number that follows or precedes a qualifier word such as "tier",
// "class" or "phase", written in any of its usual forms ("tier 2", "tier two", "tier ii",
// "tier 02", "tier2", "two tier"), given one canonical form: decimal digits without leading
// zeros. Numbers stay text and are never converted to integers, so there is no upper bound.
//
// All functions are pure and never fail. They expect normalised text (lower case, single
// spaces); tokens are the maximal runs of non-White_Space characters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

struct QualifierWord {
  std::string_view token;
  std::string_view canonical;
};

// Accepted qualifier tokens and their canonical words.
inline constexpr auto kQualifierWords = std::to_array<QualifierWord>({
    {"tier", "tier"},
    {"tiers", "tier"},
    {"type", "type"},
    {"types", "type"},
    {"stage", "stage"},
    {"stages", "stage"},
    {"class", "class"},
    {"classes", "class"},
    {"phase", "phase"},
    {"phases", "phase"},
    {"grade", "grade"},
    {"grades", "grade"},
    {"level", "level"},
    {"levels", "level"},
    {"series", "series"},
    {"version", "version"},
    {"versions", "version"},
});
static_assert(kQualifierWords.size() == 17);

// Roman numerals 1 to 20; the value is the position plus one.
inline constexpr auto kRomanNumerals = std::to_array<std::string_view>(
    {"i",  "ii",  "iii",  "iv",  "v",  "vi",  "vii",  "viii",  "ix",  "x",
     "xi", "xii", "xiii", "xiv", "xv", "xvi", "xvii", "xviii", "xix", "xx"});
static_assert(kRomanNumerals.size() == 20);

// English number words 0 to 20; the value is the position.
inline constexpr auto kNumberWords = std::to_array<std::string_view>(
    {"zero",     "one",     "two",     "three",     "four",     "five",     "six",
     "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen",
     "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"});
static_assert(kNumberWords.size() == 21);

// One (canonical qualifier word, canonical number) pair, e.g. ("tier", "2").
struct QualifierNumber {
  std::string word;
  std::string number;
  friend bool operator==(const QualifierNumber&, const QualifierNumber&) = default;
  friend auto operator<=>(const QualifierNumber&, const QualifierNumber&) = default;
};

// The canonical (singular) word of an accepted qualifier token, compared byte for byte:
// "tiers" gives "tier"; "Tier" and "tierz" give nothing. The view points to static storage.
std::optional<std::string_view> canonical_qualifier_word(std::string_view token) noexcept;

// The canonical form of a number token, tried in this order after lower-casing ASCII letters:
// the Roman numerals "i" to "xx", a run of ASCII digits (leading zeros dropped, "0" for zeros
// only), the English words "zero" to "twenty". The empty token is no number.
std::optional<std::string> parse_number_token(std::string_view token);

// A token that fuses a qualifier word and a number ("tier2", "phaseiii"), split at the first
// inner character boundary where the prefix is a qualifier word and the rest a number token.
std::optional<QualifierNumber> split_qualifier_number(std::string_view token);

// The text with its qualifier numbers rewritten: a number token next to a qualifier word
// becomes its canonical form, a fused token becomes "word number"; every other token is kept.
// Nothing when no rule applied (a rule applies even when it changes nothing: "tier 2").
std::optional<std::string> canonicalize_qualifier_numbers(std::string_view text);
// The same, appended to `out`: true when a rule applied; otherwise `out` is left as it was.
bool append_canonical_qualifier_numbers(std::string_view text, std::string& out);

// How a number of ASCII digits with one letter written apart after it reads ('level 9 b'; not
// 'a' before a word of ASCII letters that is no function word, the article of 'level 2 a lot'):
// as a number that a qualifier word before it takes (kNumber), or, as a whole query reads every
// such letter (number_designators, core/scoring/evidence_words.hpp), as the number with its
// letter, which no qualifier word takes, as 'level 9b' is none (kLetters). A sentence reads the
// letter as the number's only where a value writes it so, and keeps kNumber.
enum class LettersApart : std::uint8_t { kNumber, kLetters };

// Every qualifier pair of the text in token order, repeats included. A number between two
// qualifier words pairs with the word before it. A qualifier word takes the number after it
// where a token that is a number or begins with a digit follows it, and only then the number
// before it: '2 tier' gives (tier, 2), but '1 level 2' only (level, 2) and '1 level 2b' none.
// The number before is then a number of its own ('tower 1 level 2'); read as the word's too, it
// gave the text two levels, and every value 'word number qualifier number' was at odds with its
// own text (docs/design.md item 32).
std::vector<QualifierNumber> qualifier_number_pairs(std::string_view text,
                                                    LettersApart letters = LettersApart::kNumber);

// A text's qualifier pairs (qualifier_number_pairs) with the numbers that no qualifier word
// takes: the canonical digit runs of every token that is no pair's number, and the number before
// a qualifier word that takes the number after it, in any of its forms ('tower one level 2'
// gives 1). Each pair whose word follows such a number is led by it ('tower 1 level 2': (level,
// 2) led by 1). Those numbers judge a value as numbers of their own where both sides hold pairs
// (qualifier_pair_conflict, core/scoring/conflicts.hpp): 'tower 2 level 3' and 'level 3 tower 2'
// name no 'Tower 1 Level 3', and 'gate 13 level 2' no 'Stage 3 Level 2'.
struct LedPair {
  QualifierNumber pair;
  std::string number;  // canonical
  friend auto operator<=>(const LedPair&, const LedPair&) = default;
  friend bool operator==(const LedPair&, const LedPair&) = default;
};
struct QualifierReading {
  std::vector<QualifierNumber> pairs;
  // Distinct and ascending; none where pairs is empty.
  std::vector<std::string> unpaired_numbers;
  std::vector<LedPair> led_pairs;
};
QualifierReading read_qualifier_numbers(std::string_view text,
                                        LettersApart letters = LettersApart::kNumber);

}  // namespace vk
