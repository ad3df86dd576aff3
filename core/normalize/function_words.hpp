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
//                            the number;
//   kRankingWords            the words of ranking and aggregation ("top 10", "total sales");
//   kShortForeignFunctionWords
//                            the articles, prepositions and conjunctions of at most three
//                            letters of French, Spanish, Portuguese, Italian, German and Dutch
//                            ("de", "et", "la", "und"), and their copulas "es", "est", "ist";
//   kWordsOfTwoLanguages     the short function words of those languages that are English
//                            nouns or adjectives too ("car", "die", "van").
//
// Words are normal forms (lower case, accents dropped: French "à" is "a", German "für" is
// "fur"), compared byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/base/hash_table.hpp"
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

// Words that rank or aggregate what a question asks for ("top 10 cities", "total sales",
// "average price"); in byte order.
inline constexpr auto kRankingWords = std::to_array<std::string_view>(
    {"average", "avg",     "best",     "biggest", "bottom",  "count", "first",  "greatest",
     "highest", "largest", "least",    "lowest",  "maximum", "mean",  "median", "minimum",
     "number",  "rank",    "smallest", "sum",     "top",     "total", "worst"});
static_assert(kRankingWords.size() == 23);

// The articles, prepositions (with their contractions: "du", "al", "zum", "nel") and
// conjunctions of French, Spanish, Portuguese, Italian, German and Dutch that have at most three
// letters and are not English function words already, and the copulas "es" (Spanish "is"),
// "est" (French) and "ist" (German); in byte order. Elided forms ("l'", "d'", "qu'") are no
// words of their own and are left out. Many of them are codes as well ("de", "et", "la", "ma",
// "es", "aus"): a sentence in these languages would otherwise name Germany, Ethiopia, Laos and
// Spain. Left out too are those that are also English nouns or adjectives, which an English
// sentence may use to name a value (kWordsOfTwoLanguages): the words of Debian's standard
// English word list (wamerican) that WordNet 3.0 gives in lower case as a noun or adjective, but
// for the names of letters ("e", "o", "u", "y") and notes ("la"), the determiner "no" and the
// informal "ma" (docs/design.md, item 29).
inline constexpr auto kShortForeignFunctionWords = std::to_array<std::string_view>(
    {"aan", "ab",  "ai",  "al",  "als", "ans", "ao",  "aos", "ate", "au",  "auf", "aus",
     "aux", "bei", "bij", "bis", "che", "coi", "com", "da",  "dai", "dal", "dan", "das",
     "de",  "dei", "del", "dem", "der", "des", "di",  "dos", "du",  "dum", "dus", "e",
     "ed",  "een", "ein", "el",  "en",  "es",  "est", "et",  "fra", "gli", "het", "il",
     "im",  "ins", "ist", "la",  "las", "le",  "les", "lo",  "los", "ma",  "mas", "met",
     "mit", "na",  "nas", "ne",  "nei", "nel", "nem", "ni",  "no",  "nos", "num", "o",
     "ob",  "od",  "om",  "op",  "os",  "ou",  "por", "que", "se",  "sem", "si",  "su",
     "sui", "sul", "sur", "te",  "tra", "u",   "uit", "um",  "uma", "un",  "una", "und",
     "une", "uno", "uns", "vom", "von", "vor", "wie", "y",   "zu",  "zum", "zur"});
static_assert(kShortForeignFunctionWords.size() == 107);

// The short function words of those languages that are English nouns or adjectives as well
// ("car" is French "because", "die" German "the", "van" Dutch "of"); in byte order. An
// English sentence may name a value with them ('how many car rentals last week'), a foreign one
// would name a code ('die Flüge nach Wien' the airport DIE): so in a sentence, one of them in
// lower case standing alone as a span names only a value that is exactly that word, in a field
// not typed as codes; in a longer span it is an ordinary word, and in capitals a code
// (docs/design.md, item 29).
inline constexpr auto kWordsOfTwoLanguages = std::to_array<std::string_view>(
    {"car", "col", "con", "den", "die", "em", "fur", "par", "sin", "sob", "tot", "van"});
static_assert(kWordsOfTwoLanguages.size() == 12);

constexpr bool is_word_after_numbers(std::string_view word) noexcept {
  return is_one_of(word, kWordsAfterNumbers);
}
constexpr bool is_ranking_word(std::string_view word) noexcept {
  return is_one_of_sorted(word, kRankingWords);
}

// Whether a word standing alone as a span of a sentence names nothing: a function word, a word
// that follows numbers, a word of ranking or aggregation, or a short foreign function word. The
// span search looks such a word up only where the caller wrote it in capitals, as a code ('TOP',
// 'DE') (docs/design.md, items 17 and 29). Looked up by hash: the span search asks it of every
// word of every span, and a scan of the lists cost a long sentence a sixth of its time.
inline bool names_nothing_alone(std::string_view word) noexcept {
  static const HashSet<std::string_view> words = [] {
    HashSet<std::string_view> all;
    const auto add = [&](const auto& list) { all.insert(list.begin(), list.end()); };
    add(kSpanStopWords);
    add(kCodeContextStopWords);
    add(kPronounsAndAuxiliaries);
    add(kWordsAfterNumbers);
    add(kRankingWords);
    add(kShortForeignFunctionWords);
    return all;
  }();
  return words.contains(word);
}

// Whether a word is one of kWordsOfTwoLanguages.
constexpr bool is_word_of_two_languages(std::string_view word) noexcept {
  return is_one_of_sorted(word, kWordsOfTwoLanguages);
}

namespace detail {

// Whether the words are made of ASCII small letters, in strict byte order (so distinct), and
// stand in none of the tables before them, so that each table adds words of its own.
template <class Words>
constexpr bool sorted_new_words(const Words& words, std::size_t longest) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word.empty() || word.size() > longest) return false;
    for (char c : word) {
      if (c < 'a' || c > 'z') return false;
    }
    if (i > 0 && !(words[i - 1] < word)) return false;
    if (is_function_word(word) || is_one_of(word, kWordsAfterNumbers)) return false;
  }
  return true;
}

}  // namespace detail

static_assert(detail::sorted_new_words(kRankingWords, 8));
static_assert(detail::sorted_new_words(kShortForeignFunctionWords, 3));
static_assert(detail::sorted_new_words(kWordsOfTwoLanguages, 3));
static_assert([] {
  for (std::string_view word : kRankingWords) {
    if (is_one_of(word, kShortForeignFunctionWords) || is_one_of(word, kWordsOfTwoLanguages)) {
      return false;
    }
  }
  for (std::string_view word : kWordsOfTwoLanguages) {
    if (is_one_of(word, kShortForeignFunctionWords)) return false;
  }
  return true;
}());
// The search by halves of the lists in byte order answers as a scan, for every word of
// every list here.
static_assert([] {
  const auto agrees = [](const auto& words) {
    const auto same = [](std::string_view word) {
      return is_one_of_sorted(word, kRankingWords) == is_one_of(word, kRankingWords) &&
             is_one_of_sorted(word, kShortForeignFunctionWords) ==
                 is_one_of(word, kShortForeignFunctionWords) &&
             is_word_of_two_languages(word) == is_one_of(word, kWordsOfTwoLanguages);
    };
    for (std::string_view word : words) {
      if (!same(word)) return false;
    }
    return same("") && same("zzzz");
  };
  return agrees(kSpanStopWords) && agrees(kCodeContextStopWords) &&
         agrees(kPronounsAndAuxiliaries) && agrees(kWordsAfterNumbers) && agrees(kRankingWords) &&
         agrees(kShortForeignFunctionWords) && agrees(kWordsOfTwoLanguages);
}());

}  // namespace vk
