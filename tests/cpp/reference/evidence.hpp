// Plain versions of the abstention evidence test and the two conflict tests it applies, each
// written the way its definition reads: every token of the compared text against every
// meaningful token of the query, the candidate side's runs, pairs and designators recomputed
// per call, the distance in full.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/frequent_words.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/normalize/word_forms.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/scoring/conflicts.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/similarity/metrics.hpp"
#include "core/unicode/unicode.hpp"
#include "tests/cpp/reference/distances.hpp"
#include "tests/cpp/reference/qualifier_numbers.hpp"

namespace vk::reference {

inline bool tokens_match(std::string_view x, std::string_view y, double threshold) {
  if (x == y) return true;
  const std::string_view shorter = x.size() <= y.size() ? x : y;
  const std::string_view longer = x.size() <= y.size() ? y : x;
  if (longer.size() <= 3) return false;
  if (shorter.size() >= 4 && longer.substr(0, shorter.size()) == shorter) return true;
  const std::u32string a = decode_utf8(x);
  const std::u32string b = decode_utf8(y);
  const double m = static_cast<double>(std::max(a.size(), b.size()));
  return 1.0 - static_cast<double>(damerau_levenshtein(a, b)) / m >= threshold;
}

inline bool shares_meaningful_token(std::string_view a, std::string_view b, double threshold) {
  const std::vector<std::string_view> left = meaningful_tokens(a);
  const std::vector<std::string_view> right = meaningful_tokens(b);
  for (std::string_view x : left)
    for (std::string_view y : right)
      if (tokens_match(x, y, threshold)) return true;
  return false;
}

inline std::vector<std::string> canonical_runs(std::string_view text) {
  std::vector<std::string> runs;
  for (const std::string& run : digit_runs(text))
    runs.emplace_back(detail::without_leading_zeros(run));
  return runs;
}

inline bool numeric_token_conflict(std::string_view a, std::string_view b) {
  const std::vector<std::string> left = canonical_runs(a);
  const std::vector<std::string> right = canonical_runs(b);
  if (left.empty() || right.empty()) return false;
  for (const std::string& x : left)
    if (std::find(right.begin(), right.end(), x) != right.end()) return false;
  return true;
}

// `letters_apart`: a's pairs read as a whole query reads them (LettersApart::kLetters).
inline bool pair_conflict(std::string_view a, std::string_view b, bool letters_apart) {
  const QualifierFacts wanted = qualifier_facts(a, letters_apart);
  if (wanted.pairs.empty()) return numeric_token_conflict(a, b);
  const QualifierFacts offered = qualifier_facts(b);
  if (offered.pairs.empty()) return true;
  for (const QualifierNumber& p : wanted.pairs)
    if (std::find(offered.pairs.begin(), offered.pairs.end(), p) == offered.pairs.end())
      return true;
  if (unpaired_number_conflict(wanted, offered)) return true;
  if (lead_conflict(wanted, offered)) return true;
  return numeric_token_conflict(a, b);
}

inline bool qualifier_pair_conflict(std::string_view a, std::string_view b) {
  return pair_conflict(a, b, /*letters_apart=*/false);
}

// The candidate side of the designator tests: b's designators, numbers and letter words.
struct DesignatorSide {
  explicit DesignatorSide(std::string_view b)
      : offered(number_designators(b)), numbers(canonical_runs(b)) {
    for (std::string_view token : unicode::whitespace_tokens(b)) {
      if (!is_ascii_letters(token)) continue;
      words.emplace_back(token);
      joined += token;
    }
  }
  bool has_number(const std::string& n) const {
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
  }
  bool is_word(const std::string& s) const {
    return std::find(words.begin(), words.end(), s) != words.end();
  }
  bool matches(const NumberDesignator& r) const {
    if (std::find(offered.begin(), offered.end(), r) != offered.end()) return true;
    if (!has_number(r.number)) return false;
    const bool prefix_ok = r.prefix.empty() || is_word(r.prefix) || joined.starts_with(r.prefix);
    const bool follows = std::any_of(
        offered.begin(), offered.end(),
        [&](const NumberDesignator& o) { return o.number == r.number && o.suffix == r.suffix; });
    const bool suffix_ok =
        r.suffix.empty() || is_word(r.suffix) || joined.ends_with(r.suffix) || follows;
    return prefix_ok && suffix_ok;
  }

  std::vector<NumberDesignator> offered;
  std::vector<std::string> numbers;
  std::vector<std::string> words;
  std::string joined;
};

// Every token position at which the tokens of `span` stand in `sentence`.
inline std::vector<std::size_t> span_starts(std::string_view sentence, std::string_view span) {
  const std::vector<std::string_view> words = unicode::whitespace_tokens(sentence);
  const std::vector<std::string_view> part = unicode::whitespace_tokens(span);
  std::vector<std::size_t> starts;
  if (part.empty()) return starts;
  for (std::size_t p = 0; p + part.size() <= words.size(); ++p) {
    if (std::equal(part.begin(), part.end(), words.begin() + static_cast<std::ptrdiff_t>(p)))
      starts.push_back(p);
  }
  return starts;
}

// Where a token of letters, then digits, then letters splits: the end of its leading letters and
// of its digits; none where it is of another shape or has no digits.
inline std::optional<std::pair<std::size_t, std::size_t>> letters_digits_letters(
    const std::string& token) {
  std::size_t a = 0;
  while (a < token.size() && is_ascii_letter(token[a])) ++a;
  std::size_t d = a;
  while (d < token.size() && is_ascii_digit(token[d])) ++d;
  std::size_t z = d;
  while (z < token.size() && is_ascii_letter(token[z])) ++z;
  if (d == a || z != token.size()) return std::nullopt;
  return std::pair(a, d);
}

// The numbers of b, each with the word right before it: the letters of its own token, or the
// token before when that is a word; a token of digits of another shape leads each run with none.
inline std::vector<std::pair<std::string, std::string>> led_numbers(std::string_view b) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(b);
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string token(tokens[i]);
    if (const auto split = letters_digits_letters(token)) {
      const auto [a, d] = *split;
      std::string word = token.substr(0, a);
      if (word.empty() && i > 0 && is_ascii_letters(tokens[i - 1])) word = tokens[i - 1];
      out.emplace_back(detail::without_leading_zeros(token.substr(a, d - a)), word);
      continue;
    }
    for (const std::string& run : canonical_runs(token)) out.emplace_back(run, "");
  }
  return out;
}

// The words of b that lead a number or one or two letters of their own, each with its singular
// where it has one.
inline std::vector<std::vector<std::string>> lead_words(std::string_view b) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(b);
  std::vector<std::string> words;
  for (const auto& [number, word] : led_numbers(b))
    if (!word.empty()) words.push_back(word);
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const std::string_view next = tokens[i + 1];
    if (is_ascii_letters(tokens[i]) && is_ascii_letters(next) && next.size() <= 2 &&
        !is_common_word_after_number(next)) {
      words.emplace_back(tokens[i]);
    }
  }
  std::vector<std::vector<std::string>> forms;
  for (const std::string& w : words) {
    forms.push_back({w});
    if (std::optional<std::string> s = english_singular(w)) forms.back().push_back(*s);
  }
  return forms;
}

// The words under which b writes `number` (canonical) without letters after it: a token of b of
// its digits, after letters or none, and after it no word, a token not of ASCII letters, a common
// word after numbers, a word of two letters or more before a token that starts with a digit (it
// leads a number of its own), a word longer than four letters, or a frequent word of three or
// four (is_frequent_word); the word is the token's letters, or the token before when that is of
// ASCII letters, or none.
inline std::vector<std::string> bare_words(std::string_view b, const std::string& number) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(b);
  std::vector<std::string> words;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string token(tokens[i]);
    const std::size_t letters = token.find_first_of("0123456789");
    if (letters == std::string::npos ||
        (letters > 0 && !is_ascii_letters(token.substr(0, letters))) ||
        !is_ascii_digits(token.substr(letters)) ||
        detail::without_leading_zeros(token.substr(letters)) != number) {
      continue;
    }
    const std::string_view next = i + 1 < tokens.size() ? tokens[i + 1] : std::string_view();
    const bool bare =
        !is_ascii_letters(next) || is_common_word_after_number(next) || next.size() > 4 ||
        (next.size() >= 2 && i + 2 < tokens.size() && is_ascii_digit(tokens[i + 2][0])) ||
        (next.size() >= 3 && is_frequent_word(next));
    if (!bare) continue;
    std::string word = token.substr(0, letters);
    if (word.empty() && i > 0 && is_ascii_letters(tokens[i - 1])) word = tokens[i - 1];
    words.push_back(word);
  }
  return words;
}

// The places where b writes a number led by a word: the number (canonical), the word (the token's
// own letters, or the token before when that is of ASCII letters), the letters after the number
// (joined, or the word after it where it reads as letters), and the bytes of b's words of ASCII
// letters before the word (none, std::string::npos, for the token's own letters).
struct LedPart {
  std::string number;
  std::string word;
  std::string letters;
  std::size_t before = 0;
};
inline std::vector<LedPart> led_parts(std::string_view b) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(b);
  std::vector<LedPart> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string token(tokens[i]);
    const auto split = letters_digits_letters(token);
    if (!split) continue;
    const auto [a, d] = *split;
    LedPart part{std::string(detail::without_leading_zeros(token.substr(a, d - a))),
                 token.substr(0, a), token.substr(d), std::string::npos};
    if (part.word.empty()) {
      if (i == 0 || !is_ascii_letters(tokens[i - 1])) continue;
      part.word = tokens[i - 1];
      part.before = 0;
      for (std::size_t k = 0; k + 1 < i; ++k)
        if (is_ascii_letters(tokens[k])) part.before += tokens[k].size();
    }
    if (part.letters.empty()) {
      const WordAfterNumber next = read_word_after_number(tokens, i);
      if (next == WordAfterNumber::kLetters || next == WordAfterNumber::kLettersOrNone)
        part.letters = tokens[i + 1];
    }
    out.push_back(part);
  }
  return out;
}

// Whether `shorter` is shorter than `word` and is its first k letters followed by letters of the
// rest of it in order: with k = 1 and no vowel after the first letter unless as its last letter
// 'e', or with some k of three or more and one or more letters after them, none a vowel.
inline bool abbreviates(const std::string& shorter, const std::string& word) {
  if (shorter.empty() || shorter.size() >= word.size()) return false;
  const auto is_vowel = [](char c) { return std::string("aeiou").find(c) != std::string::npos; };
  const auto head_then_in_order = [&](std::size_t k) {
    if (shorter.compare(0, k, word, 0, k) != 0) return false;
    std::size_t from = k;
    for (std::size_t i = k; i < shorter.size(); ++i) {
      from = word.find(shorter[i], from);
      if (from == std::string::npos) return false;
      ++from;
    }
    return true;
  };
  bool drops_vowels = true;
  for (std::size_t i = 1; i < shorter.size(); ++i) {
    const bool last_e = i + 1 == shorter.size() && shorter[i] == 'e';
    if (is_vowel(shorter[i]) && !last_e) drops_vowels = false;
  }
  if (drops_vowels && head_then_in_order(1)) return true;
  for (std::size_t k = 3; k < shorter.size(); ++k) {
    if (std::none_of(shorter.begin() + static_cast<std::ptrdiff_t>(k), shorter.end(), is_vowel) &&
        head_then_in_order(k)) {
      return true;
    }
  }
  return false;
}

// Whether a sentence's word of two letters or more abbreviates a value's word.
inline bool shortens(const std::string& shorter, const std::string& word) {
  return shorter.size() >= 2 && abbreviates(shorter, word);
}

// Whether the prefix of a query's designator r, a word of two ASCII letters or more, or its
// singular as a part's word reads it (part_word_singular), abbreviates a word of b that leads r's
// number there, with r's letters after it, or with any where r has none or b writes them as a
// word of its own: 'Apartment 4B' for 'apt 4 b' and for 'apts 4b'.
inline bool matches_abbreviated(const NumberDesignator& r, std::string_view b) {
  if (r.prefix.size() < 2 || !is_ascii_letters(r.prefix)) return false;
  const std::optional<std::string> singular = part_word_singular(r.prefix);
  const DesignatorSide side(b);
  for (const LedPart& p : led_parts(b)) {
    if (p.number != r.number) continue;
    if (!r.suffix.empty() && p.letters != r.suffix && !side.is_word(r.suffix)) continue;
    if (shortens(r.prefix, p.word) || (singular && shortens(*singular, p.word))) return true;
  }
  return false;
}

// The designators of `sentence` in groups: those whose words name a word alike (the word, its
// singular and, for a word in -es, it less its 's'), joined as far as that goes, each group with
// the designators led by no word. A group judges values when one of its designators with a word
// writes letters after its number or is a part of a run (next_to_part); the others, of parts
// without letters alone, judge nothing but hold values that write a number. b, a value found for
// `span`, holds a group through one of its words that lead a number or letters when that word or
// its singular is a word one of the group's designators names, or (from four letters on) its word
// with two neighbours swapped, or (from five letters on) its word with one letter put in after the
// first, or when a word that one of the group's designators' words names, of two letters or more,
// abbreviates it (a plural read as its singular: 'apts' of 'apartment'). A word of b that holds a
// group holds all its groups as one: b conflicts when it matches none of them, or only those of a
// part without letters that other parts follow in a run, where b has another numbered part (repeats
// counted) and matches none of those parts (by its group, number and letters) in a group it holds;
// or, where it holds a group that judges and matches no designator led by no word, where it writes
// a number, with letters or none, that a designator of a group that judges and that b does not hold
// writes so under a word of the values (names_value_word), under a word of b that holds no group
// ('Tower 13 Level 2' for 'meet at gate 13 level 2'; not 'Building 4 Apartment 4B' for 'where is
// apartment 4b', nor for 'apartment 4b and apartment 4', whose 4 its own 'Apartment' holds).
// Holding none that judges, it is held to a group that judges one of whose designators' numbers it
// holds, or whose number it lacks where the span, at one of the places it stands in the sentence,
// covers the word or number of one of the designator's places, or its letter where that letter is a
// word of b, unless the group judges only through letters of three or four that a word after the
// number may be or not ('far' of 'is rome 5 far'; SentenceDesignator::maybe_letters) and b does not
// write them as a word, the span standing on no designator led by no word; it conflicts when a
// group it is held to fails. But where b writes led by no word, for each of its numbers that a
// group that judges writes, the number and letters of a part of such a group, it is held only to
// the groups the span judges it by so (where it lacks the part's number): not '4C 7C' for 'unit 4c
// and zone 7b'. Without groups that judge, it is held so to the designators led by no word. A group
// fails when b matches none of its designators: by some head as a word of b or as the start of b's
// letters that reaches a word leading the number with the letters, by a word its word names (or it
// with two neighbours swapped, or with a letter put in), or a longer word that a word its word
// names abbreviates and that leads the number with the designator's letters in b (or any, where b
// writes those letters as a word of its own), or by a designator of b that no word leads with its
// number and letters; a designator without letters where a word that names its word leads its
// number in b, or, where the sentence says so, only where b writes the number without letters under
// it; or where b writes its number with letters led by no word that a group that judges writes.
inline bool span_designator_conflict(std::string_view sentence, std::string_view span,
                                     std::string_view b) {
  const DesignatorSide side(b);
  const std::vector<NumberDesignator> unled = unled_designators(b);
  const std::vector<std::vector<std::string>> leads = lead_words(b);
  const std::vector<std::pair<std::string, std::string>> numbers = led_numbers(b);
  const std::vector<LedPart> parts = led_parts(b);
  const std::vector<SentenceDesignator> all = sentence_designators(sentence);
  const std::vector<std::size_t> starts = span_starts(sentence, span);
  const std::size_t length = unicode::whitespace_tokens(span).size();
  const auto one_swap = [](const std::string& x, const std::string& y) {
    if (x == y) return true;
    const std::u32string a = decode_utf8(x);
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
      std::u32string swapped = a;
      std::swap(swapped[i], swapped[i + 1]);
      if (swapped == decode_utf8(y)) return true;
    }
    return false;
  };
  // The words d's word names: itself, its singular and, for a word in -es, it less its 's'.
  const auto named = [](const SentenceDesignator& d) {
    std::vector<std::string> out;
    if (d.word().empty()) return out;
    out.push_back(d.word());
    if (d.singular) out.push_back(*d.singular);
    if (d.word().ends_with("es")) out.push_back(d.word().substr(0, d.word().size() - 1));
    return out;
  };
  // Whether `x` is `y` with one letter left out, not the first.
  const auto one_missing = [](const std::string& x, const std::string& y) {
    for (std::size_t i = 1; i < y.size(); ++i)
      if (y.substr(0, i) + y.substr(i + 1) == x) return true;
    return false;
  };
  const auto names_in = [&](const SentenceDesignator& d, const std::vector<std::string>& words) {
    if (d.word().empty()) return false;
    for (const std::string& w : words) {
      for (const std::string& n : named(d))
        if (w == n) return true;
      if (d.word().size() >= 4 && one_swap(d.word(), w)) return true;
      if (d.word().size() >= 5 && one_missing(d.word(), w)) return true;
    }
    return false;
  };
  // Whether a word d's word names (a plural read as its singular: 'apts' of 'apartment')
  // abbreviates `w`.
  const auto shortened = [&](const SentenceDesignator& d, const std::string& w) {
    for (const std::string& n : named(d))
      if (shortens(n, w)) return true;
    return false;
  };
  const auto holds_in = [&](const SentenceDesignator& d, const std::vector<std::string>& words) {
    if (names_in(d, words)) return true;
    for (const std::string& w : words)
      if (shortened(d, w)) return true;
    return false;
  };
  const auto covers = [&](std::size_t first, std::size_t last) {
    for (std::size_t p : starts)
      if (p <= last && first < p + length) return true;
    return false;
  };
  const auto judges = [&](const SentenceDesignator& d) {
    if (side.has_number(d.number())) return true;
    for (const SentenceDesignator::Place& place : d.places) {
      if (covers(place.first, place.last)) return true;
      if (place.letter != SentenceDesignator::kNoLetter && covers(place.letter, place.letter) &&
          side.is_word(d.suffix())) {
        return true;
      }
    }
    return false;
  };
  // The group of each designator with a word: its members, then those led by no word.
  std::vector<std::vector<const SentenceDesignator*>> groups(all.size());
  std::vector<bool> judging(all.size(), false);
  // Whether parts follow the part without letters of `number` in `group`: its designators with
  // a word and that number without letters, each of which has parts that follow it (one written
  // somewhere with no part after it ends no run there).
  const auto followed = [](const std::vector<const SentenceDesignator*>& group,
                           const std::string& number) {
    bool any = false;
    for (const SentenceDesignator* e : group) {
      if (e->word().empty() || !e->suffix().empty() || e->number() != number) continue;
      if (e->followers.empty()) return false;
      any = true;
    }
    return any;
  };
  // Without letters, beside a designator of its group with its number and letters, or where
  // parts follow its group's part without letters of its number, or, in a group that judges
  // nothing, beside any designator with its number and letters, b must write the number without
  // letters; and a head leads b's number only as a word of b.
  const auto says_no_letters = [&](const SentenceDesignator& d) {
    const std::size_t at = static_cast<std::size_t>(&d - all.data());
    const std::vector<const SentenceDesignator*>& group = groups[at];
    if (!judging[at] && std::any_of(all.begin(), all.end(), [&](const SentenceDesignator& e) {
          return e.number() == d.number() && !e.suffix().empty();
        })) {
      return true;
    }
    return followed(group, d.number()) ||
           std::any_of(group.begin(), group.end(), [&](const SentenceDesignator* e) {
             return !e->word().empty() && e->number() == d.number() && !e->suffix().empty();
           });
  };
  const auto matches = [&](const SentenceDesignator& d) {
    if (d.suffix().empty()) {
      if (!side.has_number(d.number())) return false;
      // Its number written alone, led by no word, as a number and letters led by none.
      for (const std::string& w : bare_words(b, d.number()))
        if (w.empty()) return true;
      if (says_no_letters(d)) {
        for (const std::string& w : bare_words(b, d.number())) {
          if (!w.empty() && (names_in(d, {w}) || shortened(d, w))) return true;
        }
        return false;
      }
      // Else led in b by a word that names d's, whatever letters follow it.
      for (const auto& [number, word] : numbers)
        if (number == d.number() && (names_in(d, {word}) || shortened(d, word))) return true;
      return false;
    }
    // A head of b's letters leads b's part only where it holds more than b's letter words
    // before a word that leads the part's number with its letters.
    const auto reaches = [&](const std::string& prefix) {
      for (const LedPart& p : parts) {
        if (p.number == d.number() && p.letters == d.suffix() && p.before != std::string::npos &&
            prefix.size() > p.before) {
          return true;
        }
      }
      return false;
    };
    for (const NumberDesignator& r : d.readings) {
      if (std::find(side.offered.begin(), side.offered.end(), r) != side.offered.end()) return true;
      NumberDesignator unprefixed = r;
      unprefixed.prefix.clear();
      if (side.matches(unprefixed) && (r.prefix.empty() || side.is_word(r.prefix) ||
                                       (side.joined.starts_with(r.prefix) && reaches(r.prefix)))) {
        return true;
      }
    }
    for (const NumberDesignator& u : unled)
      if (u.number == d.number() && u.suffix == d.suffix()) return true;
    if (!side.has_number(d.number())) return false;
    // A longer word that d's word abbreviates names d's part where it leads d's number with d's
    // letters in b, or where b writes those letters as a word of their own.
    bool named = names_in(d, side.words);
    const bool letters_a_word = !d.suffix().empty() && side.is_word(d.suffix());
    for (const LedPart& p : parts)
      named = named || (p.number == d.number() && (p.letters == d.suffix() || letters_a_word) &&
                        shortened(d, p.word));
    if (!named) return false;
    NumberDesignator r = d.readings.front();
    r.prefix.clear();
    return side.matches(r);  // its number and letters, led by anything
  };
  // Designators with words are joined when they name a word alike, and so on until nothing
  // more joins: the group of each designator with a word is what is joined to it, with those
  // led by no word (kept under the designator's index).
  const auto share = [&](const SentenceDesignator& d, const SentenceDesignator& e) {
    for (const std::string& x : named(d))
      for (const std::string& y : named(e))
        if (x == y) return true;
    return false;
  };
  std::vector<std::vector<bool>> held(leads.size(), std::vector<bool>(all.size(), false));
  // Letters of three or four that a word after the number may be or not ('far' of 'is rome 5
  // far'): they judge no value that lacks the number by where the span stands.
  const auto maybe_word = [&](const SentenceDesignator& e) {
    if (e.suffix().size() < 3) return false;
    return std::any_of(all.begin(), all.end(), [&](const SentenceDesignator& f) {
      return f.number() == e.number() && std::find(f.maybe_letters.begin(), f.maybe_letters.end(),
                                                   e.suffix()) != f.maybe_letters.end();
    });
  };
  std::vector<bool> judging_by_span(all.size(), false);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const SentenceDesignator& d = all[i];
    if (d.word().empty()) continue;
    std::vector<const SentenceDesignator*> joined = {&d};
    for (bool more = true; more;) {
      more = false;
      for (const SentenceDesignator& e : all) {
        if (e.word().empty() || std::find(joined.begin(), joined.end(), &e) != joined.end())
          continue;
        if (std::any_of(joined.begin(), joined.end(), [&](auto* j) { return share(*j, e); })) {
          joined.push_back(&e);
          more = true;
        }
      }
    }
    for (const SentenceDesignator* e : joined) {
      judging[i] = judging[i] || !e->suffix().empty() || e->next_to_part;
      judging_by_span[i] =
          judging_by_span[i] || (!e->suffix().empty() && !maybe_word(*e)) || e->next_to_part;
      for (std::size_t w = 0; w < leads.size(); ++w)
        held[w][i] = held[w][i] || holds_in(*e, leads[w]);
    }
    groups[i] = joined;
    for (const SentenceDesignator& e : all)
      if (e.word().empty()) groups[i].push_back(&e);
  }
  // b writes the number of a part without letters with letters led by no word, which a group that
  // judges writes under its word: b's number is that part's.
  const auto written_under_another_word = [&](const SentenceDesignator& d) {
    if (d.word().empty() || !d.suffix().empty() || !side.has_number(d.number())) return false;
    for (const NumberDesignator& u : unled) {
      if (u.number != d.number()) continue;
      for (std::size_t e = 0; e < all.size(); ++e) {
        if (!all[e].word().empty() && judging[e] && all[e].number() == u.number &&
            all[e].suffix() == u.suffix) {
          return true;
        }
      }
    }
    return false;
  };
  const auto fails = [&](const std::vector<const SentenceDesignator*>& group) {
    return std::none_of(group.begin(), group.end(),
                        [&](auto* d) { return matches(*d) || written_under_another_word(*d); });
  };
  // A designator led by no word judges by where the span stands in every group, whatever the
  // group's own letters.
  const auto judged = [&](const std::vector<const SentenceDesignator*>& group, bool by_span) {
    return std::any_of(group.begin(), group.end(), [&](auto* d) {
      const bool written = d->suffix().size() >= 3 && side.is_word(d->suffix());
      return side.has_number(d->number()) ||
             ((by_span || written || d->word().empty()) && judges(*d));
    });
  };
  std::vector<std::string> distinct = side.numbers;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  // A value is held to every group one of its words holds, those of parts without letters alone
  // too where it writes a number.
  const bool any_judging = std::find(judging.begin(), judging.end(), true) != judging.end();
  std::vector<bool> holds(all.size(), false);  // held through a word, and judging
  std::vector<const std::vector<bool>*> holding_words;
  for (const std::vector<bool>& by_word : held) {
    bool judging_held = false;
    for (std::size_t g = 0; g < all.size(); ++g)
      judging_held = judging_held || (by_word[g] && judging[g]);
    if (!judging_held && (side.numbers.empty() ||
                          std::find(by_word.begin(), by_word.end(), true) == by_word.end())) {
      continue;
    }
    holding_words.push_back(&by_word);
    bool matched = false;
    for (std::size_t g = 0; g < all.size(); ++g) {
      matched = matched || (by_word[g] && !fails(groups[g]));
      holds[g] = holds[g] || (by_word[g] && judging[g]);
    }
    if (!matched) return true;
  }
  if (!any_judging) {
    std::vector<const SentenceDesignator*> every;
    for (const SentenceDesignator& e : all)
      if (e.word().empty()) every.push_back(&e);
    return judged(every, true) && fails(every);
  }
  if (std::find(holds.begin(), holds.end(), true) != holds.end()) {
    // A value that matches a designator led by no word matches in every group, those of the parts
    // that follow too, and leaves no run.
    bool matches_unled = false;
    for (const SentenceDesignator& e : all)
      matches_unled = matches_unled || (e.word().empty() && matches(e));
    // Else a part of b under a word that holds no group, whose number and letters (or none) a
    // designator of a group that judges and that b does not hold writes under a word of the
    // values, is that group's.
    const auto held_by_b = [&](std::size_t e) {
      for (const std::vector<bool>& by_word : held)
        if (by_word[e]) return true;
      return false;
    };
    for (const LedPart& p : parts) {
      if (matches_unled) break;
      bool written = false;
      for (std::size_t e = 0; e < all.size(); ++e) {
        written = written ||
                  (!all[e].word().empty() && judging[e] && all[e].names_value_word &&
                   !held_by_b(e) && all[e].number() == p.number && all[e].suffix() == p.letters);
      }
      if (!written) continue;
      bool holding = false;
      for (std::size_t w = 0; w < leads.size(); ++w) {
        if (leads[w].front() != p.word) continue;
        holding = holding || std::find(held[w].begin(), held[w].end(), true) != held[w].end();
      }
      if (!holding) return true;
    }
    // Whether b matches a part of its group with the number and letters of designator f.
    const auto matches_part = [&](std::size_t f) {
      for (const SentenceDesignator* e : groups[f]) {
        if (!e->word().empty() && e->number() == all[f].number() &&
            e->suffix() == all[f].suffix() && matches(*e)) {
          return true;
        }
      }
      return false;
    };
    // Whether b leaves a run through the judging group g: it matches a part without letters of g
    // of one of its numbers that parts follow (those of one group and number are one part, which
    // the parts that follow any of them follow, and which none follows where one of them has no
    // part after it), has another numbered part (repeats counted), matches no designator led by
    // no word, and holds the group of none of those parts and matches it (its number and
    // letters).
    const auto leaves = [&](std::size_t g) {
      if (side.numbers.size() < 2 || matches_unled) return false;
      for (const std::string& number : distinct) {
        if (!followed(groups[g], number)) continue;
        bool matched = false;
        std::vector<std::size_t> followers;
        for (const SentenceDesignator* d : groups[g]) {
          if (d->word().empty() || !d->suffix().empty() || d->number() != number) continue;
          matched = matched || matches(*d);
          followers.insert(followers.end(), d->followers.begin(), d->followers.end());
        }
        if (!matched) continue;
        bool goes_on = false;
        for (const std::size_t f : followers) goes_on = goes_on || (holds[f] && matches_part(f));
        if (!goes_on) return true;
      }
      return false;
    };
    // Each such word matches a group of its own that b does not leave a run through.
    for (const std::vector<bool>* by_word : holding_words) {
      bool kept = false;
      for (std::size_t g = 0; g < all.size() && !kept; ++g)
        kept = (*by_word)[g] && !fails(groups[g]) && !(judging[g] && leaves(g));
      if (!kept) return true;
    }
    return false;
  }
  // Named by the numbers and letters of parts of groups that judge, which it writes led by no
  // word, each of its numbers that such a group writes so, b is held to no group by its numbers
  // nor by the designators led by no word: only to a group whose part the span stands on (its
  // word or number, or its letter where that letter is a word of b) where b lacks the part's
  // number.
  bool named_by_a_group = false;
  bool each_named = true;
  for (const std::string& number : distinct) {
    bool grouped = false;
    bool named = false;
    for (std::size_t e = 0; e < all.size(); ++e) {
      if (all[e].word().empty() || !judging[e] || all[e].number() != number) continue;
      grouped = true;
      for (const NumberDesignator& u : unled) {
        named = named ||
                (!all[e].suffix().empty() && u.number == number && u.suffix == all[e].suffix());
      }
    }
    if (!grouped) continue;
    named_by_a_group = true;
    each_named = each_named && named;
  }
  named_by_a_group = named_by_a_group && each_named;
  if (named_by_a_group) {
    // As above, a group that judges only through letters that a word after the number may be or
    // not judges so only where b writes them as a word.
    const auto judged_by_span = [&](const std::vector<const SentenceDesignator*>& group,
                                    bool by_span) {
      return std::any_of(group.begin(), group.end(), [&](const SentenceDesignator* d) {
        const bool written = d->suffix().size() >= 3 && side.is_word(d->suffix());
        return !d->word().empty() && !side.has_number(d->number()) && (by_span || written) &&
               judges(*d);
      });
    };
    for (std::size_t g = 0; g < all.size(); ++g) {
      if (judging[g] && judged_by_span(groups[g], judging_by_span[g]) && fails(groups[g]))
        return true;
    }
    return false;
  }
  for (std::size_t g = 0; g < all.size(); ++g)
    if (judging[g] && judged(groups[g], judging_by_span[g]) && fails(groups[g])) return true;
  return false;
}

// Whether the text b ends with the number and letters, joined or apart, as a token of its own.
inline bool ends_with_lettered(std::string_view b, const std::string& number,
                               const std::string& letters) {
  for (const std::string& tail : {" " + number + letters, " " + number + " " + letters}) {
    const std::string padded = " " + std::string(b);
    if (padded.size() >= tail.size() && padded.substr(padded.size() - tail.size()) == tail)
      return true;
  }
  return false;
}

// A query's designator is matched by b as its prefix says, or by its number and letters where no
// word leads them in b and they end it, or by a head of its prefix (the words nearest its number)
// as the prefix is, or as a word that names (names_part_word) a word leading its number in b with
// its letters (the letters after the number there, or a word of b).
inline bool meaningful_token_conflict(std::string_view a, std::string_view b) {
  const DesignatorSide side(b);
  const std::vector<NumberDesignator> unled = unled_designators(b);
  const std::vector<LedPart> led = led_parts(b);
  std::vector<std::vector<std::string>> heads;
  const std::vector<NumberDesignator> wanted =
      number_designators(a, DesignatorReading::kQuery, heads);
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    const NumberDesignator& r = wanted[k];
    bool matched = side.matches(r);
    for (const NumberDesignator& u : unled) {
      matched = matched || (u.number == r.number && u.suffix == r.suffix &&
                            ends_with_lettered(b, r.number, r.suffix));
    }
    std::vector<std::string> prefixes = heads[k];
    prefixes.push_back(r.prefix);
    for (const std::string& h : prefixes) {
      matched = matched || side.matches({h, r.number, r.suffix});
      for (const LedPart& p : led) {
        const bool letters = r.suffix.empty() || p.letters == r.suffix || side.is_word(r.suffix);
        matched = matched || (p.number == r.number && letters && names_part_word(h, p.word));
      }
    }
    if (!matched) return true;
  }
  return false;
}

// Whether a has designators and b names each, or one of the words before it, through a word it
// abbreviates (matches_abbreviated).
inline bool names_designators_abbreviated(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::string>> heads;
  const std::vector<NumberDesignator> wanted =
      number_designators(a, DesignatorReading::kQuery, heads);
  if (wanted.empty()) return false;
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    const NumberDesignator& r = wanted[k];
    if (matches_abbreviated(r, b)) continue;
    if (std::none_of(heads[k].begin(), heads[k].end(), [&](const std::string& h) {
          return matches_abbreviated({h, r.number, r.suffix}, b);
        })) {
      return false;
    }
  }
  return true;
}

// Whether b writes a number with letters that a writes, joined or apart, in either spelling and
// whatever leads them, and ends with them: a's tokens of letters, digits and letters, and a's
// numbers followed by a word of one or two letters that reads as their letters, each with the
// word before it (its own letters, or the token before it of ASCII letters); b's designators that
// no word leads, or those that a word leads which the word before them in a names, or any where
// none is before them in a.
inline bool writes_lettered_number(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(a);
  struct Wanted {
    std::string number, letters, word;
  };
  std::vector<Wanted> wanted;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string before =
        i > 0 && is_ascii_letters(tokens[i - 1]) ? std::string(tokens[i - 1]) : std::string();
    if (const std::optional<NumberDesignator> d = next_fused_designator(tokens[i])) {
      wanted.push_back({d->number, d->suffix, d->prefix.empty() ? before : d->prefix});
    } else if (is_ascii_digits(tokens[i]) && i + 1 < tokens.size() && tokens[i + 1].size() <= 2 &&
               read_word_after_number(tokens, i) == WordAfterNumber::kLetters) {
      wanted.push_back({std::string(detail::without_leading_zeros(tokens[i])),
                        std::string(tokens[i + 1]), before});
    }
  }
  const DesignatorSide side(b);
  const std::vector<NumberDesignator> unled = unled_designators(b);
  const std::vector<LedPart> led = led_parts(b);
  for (const Wanted& w : wanted) {
    if (!ends_with_lettered(b, w.number, w.letters)) continue;
    for (const NumberDesignator& u : unled)
      if (u.number == w.number && u.suffix == w.letters) return true;
    bool written = false;
    for (const NumberDesignator& o : side.offered)
      written = written || (o.number == w.number && o.suffix == w.letters);
    if (!written) continue;
    if (w.word.empty()) return true;
    for (const LedPart& p : led) {
      if (p.number == w.number && (p.letters == w.letters || side.is_word(w.letters)) &&
          names_part_word(w.word, p.word)) {
        return true;
      }
    }
  }
  return false;
}

inline bool has_meaningful_evidence(std::string_view query, std::string_view compared,
                                    const MetricVector& metrics, bool alias,
                                    const AbstentionConfig& config) {
  if (!config.enabled) return true;
  if (metrics.exact >= 1.0) return true;
  if (query == compared) return true;
  const double t = config.min_fuzzy_token_similarity;
  if (alias && shares_meaningful_token(query, compared, t)) return true;
  if (metrics.initialism >= 1.0) {
    std::vector<std::string_view> content;
    for (std::string_view token : unicode::whitespace_tokens(query))
      if (!is_ascii_digits(token) && !is_filler_token(token)) content.push_back(token);
    if (content.size() == 1 && content[0].size() >= 2 && content[0].size() <= 12 &&
        !is_generic_token(content[0])) {
      return true;
    }
    if (content.size() >= 2 && std::all_of(content.begin(), content.end(),
                                           [](std::string_view t) { return t.size() == 1; })) {
      return true;
    }
  }
  if (config.reject_numeric_mismatch) {
    if (pair_conflict(query, compared, /*letters_apart=*/true)) return false;
    if (meaningful_token_conflict(query, compared)) return false;
  }
  // A query whose designators a compared text names through the words they abbreviate, or whose
  // number and letters it writes in the other spelling, shares a meaningful token with it, where
  // designators are compared.
  if (config.require_meaningful_token_evidence) {
    return !alias &&
           (shares_meaningful_token(query, compared, t) ||
            (config.reject_numeric_mismatch && (names_designators_abbreviated(query, compared) ||
                                                writes_lettered_number(query, compared))));
  }
  return true;
}

}  // namespace vk::reference
