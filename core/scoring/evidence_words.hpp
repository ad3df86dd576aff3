// core/scoring/evidence_words.hpp
//
// The word-level operations of the abstention evidence test, which the candidate conflict tests
// use too: meaningful, filler and generic tokens, digit runs, number designators, letter tokens
// and mentions of nonexistent things.
//
// Texts handed here are normalised (lower case, single spaces); every comparison is byte-wise.
// Tokens are maximal runs of non-White_Space characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Words that never count as evidence on their own, grouped by length.
inline constexpr auto kGenericTokens = std::to_array<std::string_view>(
    {"a",          "s",          "ag",          "an",           "as",           "by",
     "co",         "fc",         "in",          "no",           "of",           "on",
     "or",         "to",         "and",         "etf",          "for",          "inc",
     "llc",        "ltd",        "not",         "plc",          "the",          "acct",
     "club",       "corp",       "fake",        "from",         "fund",         "game",
     "gmbh",       "into",       "name",        "real",         "team",         "tech",
     "with",       "arena",      "funds",       "games",        "group",        "index",
     "large",      "teams",      "venue",       "global",       "random",       "system",
     "vendor",     "venues",     "account",     "capital",      "company",      "holding",
     "limited",    "missing",    "partner",     "product",      "service",      "stadium",
     "systems",    "unknown",    "vendors",     "accounts",     "customer",     "facility",
     "holdings",   "industry",   "partners",    "platform",     "products",     "services",
     "solution",   "customers",  "solutions",   "unmatched",    "facilities",   "industrial",
     "industries", "technology", "corporation", "incorporated", "technologies", "international"});
static_assert(kGenericTokens.size() == 84);

// Words that end the backward walk collecting a designator's prefix.
inline constexpr auto kDesignatorStopWords =
    std::to_array<std::string_view>({"a", "an", "in", "of", "to", "and", "for", "the", "from"});
static_assert(kDesignatorStopWords.size() == 9);

// Single words that mark a mention of something that does not exist.
inline constexpr auto kNonexistenceWords = std::to_array<std::string_view>(
    {"fake", "ghost", "bogus", "unknown", "missing", "unmatched", "nonexistent"});
static_assert(kNonexistenceWords.size() == 7);

// A number with the letters around it: "12b" -> ("", "12", "b"); "route 66 a" -> ("route",
// "66", "a"). number has no leading zeros ("0" for all zeros); suffix is never empty.
struct NumberDesignator {
  std::string prefix;
  std::string number;
  std::string suffix;
  friend auto operator<=>(const NumberDesignator&, const NumberDesignator&) = default;
};

// Tokens (in order, repeats kept) that hold a character other than an ASCII digit and are
// neither filler nor generic. The views point into text.
std::vector<std::string_view> meaningful_tokens(std::string_view text);

// At least 4 bytes, ASCII letters only, one repeated character ("aaaa", "ZZZZZ").
bool is_filler_token(std::string_view token);
bool is_generic_token(std::string_view token);

// Maximal runs of ASCII digits, in order, repeats kept.
std::vector<std::string> digit_runs(std::string_view text);

// The designator fused into one token (letters* digits+ letters+), if any.
std::optional<NumberDesignator> next_fused_designator(std::string_view token);

// Whether a word after a number is one of a sentence's common words, so that the two make no
// designator ("iphone 15 in stock", "acme 12 last year"): a function word or one of
// kWordsAfterNumbers (function_words.hpp), of two letters or more. A single letter always
// designates ("suite 12 a", "route 66 a") (docs/design.md, item 24).
bool is_common_word_after_number(std::string_view word) noexcept;

// How the split designators of a text read a word that leads a number of its own after a
// number: as that number's letters in a query ('building 2 apt 7c' reads "building" 2 "apt"), or,
// in a span of a sentence, as the next part's word, as sentence_designators reads it
// (read_word_after_number): the number before it, where a word leads it, is then a part without
// letters, read as its number alone, whatever the word ("" 2 "": 'bldg' may stand for
// 'Building'), and whatever its length ('building 2 apartment 7c' as 'bldg 2 apt 7c'). A span
// whose last word leads a number of the sentence right after the span (kSentenceSpanBeforePart:
// 'hgr' of '2b zone 6 hgr' in 'zone 6 stall 2b, zone 6 hgr 10c') reads that word so too, where it
// follows a number and has two letters or more.
enum class DesignatorReading : std::uint8_t { kQuery, kSentenceSpan, kSentenceSpanBeforePart };

// Fused designators in token order, then the split ones ("route 66 a"); a number followed by a
// common word makes none, and in a span of a sentence one that a word leads, followed by a word
// that leads a number of its own, is the number alone.
std::vector<NumberDesignator> number_designators(
    std::string_view text, DesignatorReading reading = DesignatorReading::kQuery);

// The same, with the heads of each one's prefix in `heads`, one list for each designator: the
// runs of the prefix's words that end at the number, each joined, nearest first, the whole prefix
// left out ("seat" and "isseat" of 'where is seat 18 e', whose prefix is "whereisseat"); none for
// a fused designator or a prefix of one word. A query's designator is matched by any of them as
// by its prefix (meaningful_token_conflict, core/scoring/conflicts.hpp). Read so, a query's number
// with a word of one or two letters after it that reads as its letters (read_word_after_number)
// and that no word leads is a designator led by no word too ('12 c', 'who lives in 4 b'), as it
// is joined ('12c'): a value without the number is no answer to it.
std::vector<NumberDesignator> number_designators(std::string_view text, DesignatorReading reading,
                                                 std::vector<std::vector<std::string>>& heads);

// A number (canonical) with the letters a text writes after it, and the word right before it: the
// letters joined to its front ('unit' of 'unit4b'), or else the token before it where that is
// ASCII letters ('blk' of 'blk 18c', 'is' of 'where is 12 c'), or none.
struct LetteredNumber {
  std::string number;
  std::string letters;
  std::string word;
  friend auto operator<=>(const LetteredNumber&, const LetteredNumber&) = default;
};

// The numbers with letters of a text, in token order, repeats kept: those joined to their letters
// (a fused designator's, 'unit4b', '12c') and those whose word after them is one or two letters
// that read as theirs (read_word_after_number: 'c' of '12 c', not 'a' of 'route 66 a day').
std::vector<LetteredNumber> lettered_numbers(std::string_view text);

// The designators of a text that no word leads, in token order, each with an empty prefix: a
// number joined to letters ("4b", "16gb") or followed by the letters of a split designator ("4
// b"), whose token is the text's first or follows a token that is not made of ASCII letters. So
// "4b", "3d printer", "4th street" and "4 b" have one, "suite 4b" and "unit 4 b" none.
std::vector<NumberDesignator> unled_designators(std::string_view text);
// The same over the text's whitespace tokens, for a caller that has them.
std::vector<NumberDesignator> unled_designators(const std::vector<std::string_view>& tokens);

// A word in "es" less its final 's' ("house" of "houses", whose english_singular reads "hous");
// empty for any other word.
constexpr std::string_view less_final_s(std::string_view word) noexcept {
  return word.ends_with("es") ? word.substr(0, word.size() - 1) : std::string_view();
}

// A number designator of a sentence, read by the words that lead its number (docs/design.md,
// items 27 and 32): the letters joined to the number, if any ('unit' of 'unit4b'), then the
// tokens of ASCII letters right before it, at most three words in all, up to the first function
// word (function_words.hpp), other token, or word read as the letters of the number before it
// ('c' of 'booth 8 c, 11b'): 'unit' in 'where is unit 4 b' and in 'where is unit 4b', whose
// number_designators prefixes are "whereisunit" and "". Its heads are the runs of
// those words that end at the number, each joined with no separator, and it is read once with
// each head as the prefix, nearest head first: ("unit", "4", "b") and ("visitunit", "4", "b")
// for 'visit unit 4 b' and for 'visit unit 4b'. A joined designator led by no word is read by
// its own letters alone, even none ('12b'), and so is a split one whose letters are one letter
// ('and 7 c'); a split one led by no word with a longer word after its number ('show 100 rows')
// is none. But one led by no word that continues a list after a part led by a word, right after
// it or after 'and' or 'or' after it, is read under that part's heads, placed at its own number:
// '11b' of 'booth 8 c, 11b', '3a' and '5d' of 'stall 8b or 3a or 5d', and a number without
// letters too ('3' of 'buildings 2 and 3') unless a word after numbers follows it ('unit 4b and 2
// more').
//
// The word after a split number is its letters only where it reads as letters
// (read_word_after_number): not where it leads a number of its own ('apt' of 'building 2 apt
// 7c', which is the next part's word), nor where it is a common word or longer than four
// letters. A word of three or four letters, and 'a' before another word, read both ways ('is
// unit 4 free', 'hwy 1 a lot'). A number led by a word and written without letters so is a
// part without letters: its suffix is empty ('building 2', 'unit 4', 'apartment 4' of
// 'apartment 4b and apartment 4').
//
// The nearest head is the word that leads the number; its english_singular, when it has one,
// is the word it names as a plural ('units 4b': "unit"), and a word in -es also names the word
// less its final 's' (named_words: "house" of 'houses', whose english_singular is "hous", beside
// "box" and "boxe" of 'boxes'). The sentence's designators fall into groups by those words: two
// share a group when one of the words each names is the same ('unit 4 b and units 7 c', 'house
// 4 b and houses 7 c' make one group); one led by no word ('101b' in 'room 101a in 101b') stands
// in every group (kEveryGroup). A group judges values when it holds a designator with letters
// or a part of a run (next_to_part); a group of parts without letters alone judges nothing, and
// its groups are numbered after all the others (judges_values).
//
// Its places are where it stands in the sentence, by token position: the word that leads its
// number (its own letters, or the token before it) and its number, and apart from those the
// letter after a split number when it is one letter ('b' of 'unit 4 b'; not 'van' of 'top 10
// van', which the number may count). A designator written several times has several places.
struct SentenceDesignator {
  static constexpr std::size_t kEveryGroup = static_cast<std::size_t>(-1);
  static constexpr std::size_t kNoLetter = static_cast<std::size_t>(-1);

  // The tokens [first, last] of the word and the number of one place, and its letter token
  // (kNoLetter when the letter is joined to the number, longer than one, or none).
  struct Place {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t letter = kNoLetter;
    friend auto operator<=>(const Place&, const Place&) = default;
  };

  std::vector<NumberDesignator> readings;  // never empty; one number and suffix
  std::optional<std::string> singular;
  std::size_t group = kEveryGroup;
  std::vector<Place> places;  // ascending
  // A part without letters that stands in a run of parts: at one of its places the word after
  // its number leads the next part ('building 2' of 'building 2 apt 7c'), or its word stands
  // right after such a number ('apt 7' of 'building 2 apt 7').
  bool next_to_part = false;
  // The designators (indices in the sentence's) of the parts whose words stand right after its
  // number where it is written without letters: 'apt 7c' for 'building 2' of 'building 2 apt
  // 7c'; and those that continue their lists ('7c' of 'building 2 units 4b and 7c'). Ascending.
  std::vector<std::size_t> followers;
  // A part without letters read so only where the word after its number may be its letters or
  // none, at every place ('unit 4' of 'is unit 4 free'): those words (its twins with letters are
  // designators too). Empty for any other.
  std::vector<std::string> maybe_letters;
  // Whether its word names a word that the values write before a number (ValueWord): false only
  // where sentence_designators is given ValueWord and it says no ('block 2' beside 'Building 2
  // Department 4B'). A word no value writes contradicts no value's part.
  bool names_value_word = true;
  // Whether the values write its word itself before a number (as itself, its singular or less
  // its final 's'): it then names that word alone, no longer word that it abbreviates ('units' of
  // 'units 4b' beside 'Unit 4B' names no 'University 4B'). False where sentence_designators is
  // given no such test.
  bool word_written = false;

  const std::string& number() const noexcept { return readings.front().number; }
  const std::string& suffix() const noexcept { return readings.front().suffix; }
  // The word that leads the number; empty when none does.
  const std::string& word() const noexcept { return readings.front().prefix; }
  // Whether the designator holds the values of its group to itself: it writes letters after
  // its number, or it is a part of a run.
  bool judges_values() const noexcept { return !suffix().empty() || next_to_part; }
  // The words that the word leading the number names: itself, its singular, and, for a word in
  // "es", the word less its final 's' ("house" of "houses", whose singular reads "hous"). Empty
  // views stand for those it lacks; all are empty when no word leads the number.
  std::array<std::string_view, 3> named_words() const noexcept {
    const std::string& w = word();
    return {w, singular ? std::string_view(*singular) : std::string_view(), less_final_s(w)};
  }

  friend auto operator<=>(const SentenceDesignator&, const SentenceDesignator&) = default;
};

// How a sentence reads the word after a split number (tokens[at], ASCII digits): as the
// number's letters, as its letters or none, or as none. None where there is no such word (the
// end, or a token that is not ASCII letters), where it is a common word (function words and
// kWordsAfterNumbers, of two letters or more), where it leads a number of its own (two letters
// or more, and the token after it starts with a digit: kNextPart), where it is longer than four
// letters, or where it is a frequent word of three or four letters (is_frequent_word: 'free',
// 'ist', 'hoy'); both ways for another word of three or four letters and for 'a' before a word of
// ASCII letters that is no function word ('route 66 a day'); otherwise its letters ('unit 4 b',
// 'suite 12 ab', 'route 66 a').
enum class WordAfterNumber : std::uint8_t { kNone, kNextPart, kLettersOrNone, kLetters };
WordAfterNumber read_word_after_number(const std::vector<std::string_view>& tokens, std::size_t at);

// Whether the values a sentence is read against write a number (without leading zeros) with one
// letter after it, under the word that leads it in the sentence (empty where none does) as a
// value may write that word, or under no word.
using HeldLetter =
    std::function<bool(std::string_view word, std::string_view number, std::string_view letter)>;

// Whether the values a sentence is read against write, before a number, a word that a word of
// the sentence names as a value may write it (names_part_word, core/scoring/conflicts.hpp: the
// word itself, its singular, a longer word it abbreviates, ...): 'apts' and 'shelves' name
// 'Apartment' and 'Shelf'; 'between' and 'suits' name no word of 'Unit 4 B' or 'Suite 14A'.
using ValueWord = std::function<bool(std::string_view word)>;

// The designators of a sentence read so, distinct and sorted (each with every place it stands),
// with their groups numbered from 0 in that order, those that judge values first. Where `held`
// is given, a one-letter word after a split number that it does not hold ('i' of 'building 3 i
// think' beside no value that writes 3 with i under 'building' or no word) reads as its letter or
// none, as a word of three or four letters does: it is the number's letter only where the values
// write that letter after that number under its word ('b' of 'unit 4 b' beside 'Unit 4B'; not
// 'i' of 'lot 15 i think' beside 'Room 15I'); elsewhere a number that a word leads is also a
// part without letters. Led by no word, the number keeps such a letter ('and 7 c'): freed of
// its number, a letter would be a word of its own that names values ('b' of '2 b or not 2 b'
// named 'Unit B'); but one that names nothing alone (names_nothing_alone: 'i' of '4 i think')
// is then no letter of it. A number led by no word right after a part, or after 'and' or 'or'
// after it, goes on with that part's list only where `value_word` says the part's word is a
// value's ('apts 4b and 4c', 'shelves 4b and 7c'), or where it is not given; elsewhere it stands
// led by no word ('7 c' of 'between 4 b and 7 c', '14a' of 'suits 12b and 14a')
// (docs/design.md, item 32).
// A function word of two letters or more before a number with one letter or none ('of' of 'of 4b',
// 'of 10') leads it where `under_word` says a value writes that number and letter (an empty one
// for none) under a word it names ('Office 4B', 'Building 5 Office 10'): 'of' then stands for
// that word, as 'Of.' does ('Torre 2, Of. 4B'). `written_word` says which words the values write
// themselves before numbers (SentenceDesignator::word_written).
std::vector<SentenceDesignator> sentence_designators(std::string_view text,
                                                     const HeldLetter& held = {},
                                                     const ValueWord& value_word = {},
                                                     const HeldLetter& under_word = {},
                                                     const ValueWord& written_word = {});

// Advances pos over tokens and returns the next token made only of ASCII letters, or nothing
// at the end of the sequence.
std::optional<std::string> next_letter_token(const std::vector<std::string_view>& tokens,
                                             std::size_t& pos);

bool mentions_nonexistent(std::string_view text);

}  // namespace vk
