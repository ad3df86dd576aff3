// core/normalize/function_words.hpp
//
// The function words of typed queries: the words that hold a sentence together and name nothing
// on their own ("in", "to", "are", "we", "last"). Several readers of free text need them, each
// for its own end, so the lists live here, below all of them:
//
//   kSpanStopWords           a span of a sentence neither starts nor ends with one;
//   kCodeContextStopWords    never collected as the context of a code mention;
//   kPronounsAndAuxiliaries  pronouns and auxiliary verbs;
//   kWordsAfterNumbers       the other short words that follow a number in a sentence ("20
//                            last year", "12 per day", "5 vs 6"), where they say nothing of
//                            the number.
//
// Words are normal forms (lower case), compared byte for byte.
#pragma once

#include <array>
#include <string_view>

#include "core/base/word_list.hpp"

namespace vk {

inline constexpr auto kSpanStopWords = std::to_array<std::string_view>(
    {"a",   "an",  "as",  "at",  "by",   "in",   "of",   "on",   "or",      "to",
     "and", "for", "not", "the", "from", "into", "real", "with", "missing", "unknown"});
static_assert(kSpanStopWords.size() == 20);

inline constexpr auto kCodeContextStopWords = std::to_array<std::string_view>(
    {"a", "an", "by", "in", "me", "of", "on", "to", "all", "for", "get", "the", "find", "from",
     "give", "list", "show", "with", "where"});
static_assert(kCodeContextStopWords.size() == 19);

// Alone they name nothing, but looked up they hit codes: 'are' the United Arab Emirates through
// 'ARE', 'is' Iceland through 'IS', 'can' Canada through 'CAN'.
inline constexpr auto kPronounsAndAuxiliaries = std::to_array<std::string_view>(
    {"i",    "my",    "we",   "us",   "our",  "you",   "your", "he",    "him",   "his",    "she",
     "her",  "it",    "its",  "they", "them", "their", "this", "that",  "these", "those",  "who",
     "what", "which", "am",   "is",   "are",  "was",   "were", "be",    "been",  "do",     "does",
     "did",  "has",   "have", "had",  "can",  "could", "will", "would", "shall", "should", "must"});
static_assert(kPronounsAndAuxiliaries.size() == 44);

// Only words of at most four letters: no longer word can follow a number as a designator's
// letters (evidence_words.hpp). Words that often complete a product's or a place's name after
// its number ("pro", "plus", "max", "mini", "new", "bis") are left out on purpose.
inline constexpr auto kWordsAfterNumbers = std::to_array<std::string_view>(
    {"vs",   "per",  "via",  "but",  "nor",  "so",   "if",   "than", "then", "when", "till",
     "up",   "off",  "out",  "over", "onto", "upon", "each", "more", "less", "most", "only",
     "just", "both", "some", "many", "much", "few",  "ago",  "now",  "last", "next", "year",
     "yr",   "yrs",  "week", "wk",   "wks",  "day",  "days", "time", "hour", "hr",   "hrs",
     "mins", "secs", "pm",   "left", "too",  "yet",  "how",  "why",  "here", "ok"});
static_assert(kWordsAfterNumbers.size() == 54);
static_assert([] {
  for (std::string_view word : kWordsAfterNumbers) {
    if (word.size() > 4 || is_one_of(word, kSpanStopWords) ||
        is_one_of(word, kCodeContextStopWords) || is_one_of(word, kPronounsAndAuxiliaries)) {
      return false;
    }
  }
  return true;
}());

// A span stop word, a code-context stop word, or a pronoun or auxiliary: alone, such a word
// names nothing.
constexpr bool is_function_word(std::string_view word) noexcept {
  return is_one_of(word, kSpanStopWords) || is_one_of(word, kCodeContextStopWords) ||
         is_one_of(word, kPronounsAndAuxiliaries);
}

}  // namespace vk
