#include "core/scoring/evidence_words.hpp"

#include <algorithm>
#include <span>
#include <tuple>
#include <utility>

#include "core/base/ascii.hpp"
#include "core/base/hash_table.hpp"
#include "core/base/sort_distinct.hpp"
#include "core/normalize/frequent_words.hpp"
#include "core/normalize/function_words.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/word_forms.hpp"
#include "core/scoring/abbreviations.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

// The range of kGenericTokens holding the words of each byte length (the list is grouped by
// length, shortest first), so a token is compared only with the words as long as it.
struct LengthRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};
constexpr std::size_t kLongestGeneric = 13;
constexpr std::array<LengthRange, kLongestGeneric + 1> generic_ranges() {
  std::array<LengthRange, kLongestGeneric + 1> out{};
  for (std::size_t i = 0; i < kGenericTokens.size(); ++i) {
    const std::size_t length = kGenericTokens[i].size();
    if (out[length].end == 0) out[length].begin = i;
    out[length].end = i + 1;
  }
  return out;
}
constexpr auto kGenericRanges = generic_ranges();
constexpr bool grouped_by_length() {
  for (std::size_t i = 1; i < kGenericTokens.size(); ++i)
    if (kGenericTokens[i].size() < kGenericTokens[i - 1].size() ||
        kGenericTokens[i].size() > kLongestGeneric)
      return false;
  return kGenericTokens[0].size() > 0;
}
static_assert(grouped_by_length());

// The most words that lead a sentence's designator (sentence_designators).
constexpr std::size_t kMostHeadWords = 3;

// Canonical digits of a run or token of ASCII digits ("007" -> "7", "000" -> "0").
std::string canonical_number(std::string_view digits) {
  return std::string(detail::without_leading_zeros(digits));
}

// The walk back over the words that lead a number stops no later than the walk that collects a
// designator's prefix.
static_assert([] {
  for (std::string_view word : kDesignatorStopWords) {
    if (!is_function_word(word)) return false;
  }
  return true;
}());

// Whether tokens[i] is a number and tokens[i + 1] the letters of a split designator.
bool splits_designator(const std::vector<std::string_view>& tokens, std::size_t i) noexcept {
  const std::string_view next = tokens[i + 1];
  return is_ascii_digits(tokens[i]) && is_ascii_letters(next) && next.size() <= 4 &&
         !is_common_word_after_number(next);
}

// The words that a word leading a number names, as a group of designators joins them
// (SentenceDesignator::named_words): itself, its singular, and a word in "es" less its 's'.
struct NamedWords {
  explicit NamedWords(std::string_view word)
      : word(word), singular(part_word_singular(word)), less_s(less_final_s(word)) {}
  bool shares_one(const NamedWords& other) const {
    const auto names = [](const NamedWords& x, std::string_view w) {
      return !w.empty() && (w == x.word || (x.singular && w == *x.singular) || w == x.less_s);
    };
    return names(other, word) || (singular && names(other, *singular)) || names(other, less_s) ||
           (word.size() >= 2 && other.word.size() >= 2 &&
            (abbreviates(word, other.word) || abbreviates(other.word, word)));
  }
  std::string_view word;
  std::optional<std::string> singular;
  std::string_view less_s;
};

// A part's word written again in a run of parts, or shortened ('trml 7' after 'terminal 8'), starts
// a new address: in 'building 2 unit 4, building 3 unit 7c' (or with ';', '/' or nothing between:
// the normal form keeps no punctuation) the run 'building 2 unit 4' ends before 'building 3',
// which would otherwise follow
// 'unit 4' and hold 'Building 2 Unit 4' to building 3 as well. The word after the number before
// it then reads as no part of the run (kNone). Linear in the tokens and the words of each run.
void break_runs_at_repeated_words(const std::vector<std::string_view>& tokens,
                                  std::vector<WordAfterNumber>& after) {
  std::vector<NamedWords> run;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!is_ascii_digits(tokens[i])) continue;
    // A run goes on at a number whose word follows the number before it.
    if (!(i >= 2 && after[i - 2] == WordAfterNumber::kNextPart)) {
      run.clear();
      if (i > 0 && is_ascii_letters(tokens[i - 1]) && !is_function_word(tokens[i - 1]))
        run.emplace_back(tokens[i - 1]);
    }
    if (after[i] != WordAfterNumber::kNextPart) continue;
    NamedWords next(tokens[i + 1]);
    if (std::any_of(run.begin(), run.end(),
                    [&](const NamedWords& w) { return w.shares_one(next); })) {
      after[i] = WordAfterNumber::kNone;
    } else {
      run.push_back(std::move(next));
    }
  }
}

// The words that set an address's inner part before its outer one ('flat 12a in block 6').
constexpr auto kPartOfWords = std::to_array<std::string_view>({"in", "of", "at", "on"});

// Marks the parts without letters of `out` that stand in a run of parts (next_to_part) and
// gives each the parts that follow it (followers), from how the word after each number reads.
void link_runs_of_parts(const std::vector<std::string_view>& tokens,
                        const std::vector<WordAfterNumber>& after,
                        std::vector<SentenceDesignator>& out) {
  // The designators by the token of their number, at each of their places.
  std::vector<std::pair<std::size_t, std::size_t>> at_number;
  for (std::size_t i = 0; i < out.size(); ++i)
    for (const SentenceDesignator::Place& p : out[i].places) at_number.emplace_back(p.last, i);
  std::sort(at_number.begin(), at_number.end());
  for (SentenceDesignator& d : out) {
    if (!d.suffix().empty()) continue;
    // Written somewhere with no part after it, it ends no run there, and a value may match it
    // without a part that follows it elsewhere: 'bldg 2' of 'bldg 2 apt 7c and apt 4b in bldg 2'
    // names 'Building 2 Apartment 4B'.
    bool followed_everywhere = true;
    for (const SentenceDesignator::Place& p : d.places) {
      // Its word stands right after a number whose word after it leads this one.
      if (p.first > 0 && after[p.first - 1] == WordAfterNumber::kNextPart) d.next_to_part = true;
      if (after[p.last] != WordAfterNumber::kNextPart) {
        followed_everywhere = false;
        continue;
      }
      d.next_to_part = true;
      const auto at = [&](std::size_t token) {
        const auto first = std::lower_bound(at_number.begin(), at_number.end(),
                                            std::pair<std::size_t, std::size_t>(token, 0));
        for (auto it = first; it != at_number.end() && it->first == token; ++it)
          d.followers.push_back(it->second);
      };
      at(p.last + 2);
      // In the middle of a run the part before it is one a value may go on to as well: 'Tower 1
      // Level 3' matches 'level 3' of 'tower 1 level 3, lot 11 d' through 'tower 1', not 'lot 11
      // d', which the comma, gone from the normal form, set apart.
      if (p.first > 0 && after[p.first - 1] == WordAfterNumber::kNextPart) at(p.first - 1);
      // So is the part before it that 'in', 'of', 'at' or 'on' sets apart, with other function
      // words before it but 'and' and 'or' ('lot 2a in dock 7, cabin 27b': 'Dock 7 Lot 2A' matches
      // 'dock 7' through 'lot 2a'; not 'level 3 c or house 5 stall 18 c').
      std::size_t k = p.first;
      if (k > 0 && is_one_of(tokens[k - 1], kPartOfWords)) {
        while (k > 0 && p.first - k < 3 && is_function_word(tokens[k - 1]) &&
               tokens[k - 1] != "and" && tokens[k - 1] != "or") {
          --k;
        }
      }
      if (k < p.first && k > 0) {
        std::size_t number = k - 1;  // its number, or the letter written after it
        if (number > 0 && tokens[number].size() <= 2 && is_ascii_letters(tokens[number]) &&
            is_ascii_digits(tokens[number - 1])) {
          --number;
        }
        at(number);
      }
    }
    if (!followed_everywhere) d.followers.clear();
    sort_distinct(d.followers);
  }
}

// Adds to the followers of each part without letters the parts that continue the lists of those
// that follow it (`continued`: the token of each continuing number, with that of the number it
// continues, in text order): '7c' of 'building 2 units 4b and 7c' follows 'building 2' as '4b'
// does. Linear in the designators, their places and followers.
void follow_lists(const std::vector<std::pair<std::size_t, std::size_t>>& continued,
                  std::vector<SentenceDesignator>& out) {
  if (continued.empty()) return;
  // The designators by the token of their number, at each of their places, and the parts each
  // designator follows.
  std::vector<std::pair<std::size_t, std::size_t>> at_number;
  for (std::size_t i = 0; i < out.size(); ++i)
    for (const SentenceDesignator::Place& p : out[i].places) at_number.emplace_back(p.last, i);
  std::sort(at_number.begin(), at_number.end());
  std::vector<std::vector<std::size_t>> followed(out.size());
  for (std::size_t i = 0; i < out.size(); ++i)
    for (const std::size_t f : out[i].followers) followed[f].push_back(i);
  const auto at = [&](std::size_t token) {
    const auto first = std::lower_bound(at_number.begin(), at_number.end(),
                                        std::pair<std::size_t, std::size_t>(token, 0));
    auto last = first;
    while (last != at_number.end() && last->first == token) ++last;
    return std::span<const std::pair<std::size_t, std::size_t>>(first, last);
  };
  // Each pair of a part and the part it continues once, however often a list repeats them.
  HashSet<std::pair<std::size_t, std::size_t>> done;
  for (const auto& [number, of] : continued) {
    for (const auto& [token, x] : at(of)) {
      for (const auto& [t, c] : at(number)) {
        if (c == x || !done.insert(std::pair<std::size_t, std::size_t>(x, c)).second) continue;
        // The parts x follows when read (a repeated part is one designator: 'unit 4b and 4b').
        const std::size_t count = followed[x].size();
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t y = followed[x][k];
          if (c == y) continue;
          out[y].followers.push_back(c);
          followed[c].push_back(y);
        }
      }
    }
  }
  for (SentenceDesignator& d : out) sort_distinct(d.followers);
}

// Gives each part without letters of `out` read so only where the word after its number may be
// its letters or none the words after its number (maybe_letters).
void note_letters_or_none(const std::vector<std::string_view>& tokens,
                          const std::vector<WordAfterNumber>& after,
                          std::vector<SentenceDesignator>& out) {
  for (SentenceDesignator& d : out) {
    if (!d.suffix().empty()) continue;
    for (const SentenceDesignator::Place& p : d.places) {
      if (after[p.last] != WordAfterNumber::kLettersOrNone) {
        d.maybe_letters.clear();
        break;
      }
      d.maybe_letters.emplace_back(tokens[p.last + 1]);
    }
    sort_distinct(d.maybe_letters);
  }
}

// Numbers the groups of `out` by the words each designator names (named_words): designators
// naming one word are joined, each set of joined ones under its first designator, and the groups
// are numbered in the order of their first designators, those holding a designator that judges
// values first; those led by no word keep kEveryGroup.
void number_groups(std::vector<SentenceDesignator>& out) {
  std::vector<std::size_t> first(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) first[i] = i;
  const auto find = [&](std::size_t i) {
    while (first[i] != i) i = first[i] = first[first[i]];
    return i;
  };
  HashMap<std::string_view, std::size_t> named_by;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const SentenceDesignator& d = out[i];
    if (d.word().empty()) continue;
    for (const std::string_view w : d.named_words()) {
      if (w.empty()) continue;
      const auto [at, fresh] = named_by.try_emplace(w, i);
      if (fresh) continue;
      const std::size_t a = find(at->second);
      const std::size_t b = find(i);
      first[std::max(a, b)] = std::min(a, b);
    }
  }
  std::vector<char> judges(out.size(), 0);
  for (std::size_t i = 0; i < out.size(); ++i)
    if (!out[i].word().empty() && out[i].judges_values()) judges[find(i)] = 1;
  std::vector<std::size_t> number(out.size(), SentenceDesignator::kEveryGroup);
  std::size_t groups = 0;
  for (const bool judging : {true, false}) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i].word().empty() || (judges[find(i)] != 0) != judging) continue;
      std::size_t& n = number[find(i)];
      if (n == SentenceDesignator::kEveryGroup) n = groups++;
      out[i].group = n;
    }
  }
}

}  // namespace

bool is_filler_token(std::string_view token) {
  if (token.size() < 4 || !is_ascii_letters(token)) return false;
  return std::all_of(token.begin(), token.end(), [&](char c) { return c == token[0]; });
}

bool is_generic_token(std::string_view token) {
  if (token.size() > kLongestGeneric) return false;
  const LengthRange range = kGenericRanges[token.size()];
  for (std::size_t i = range.begin; i < range.end; ++i) {
    const std::string_view word = kGenericTokens[i];
    if (word[0] == token[0] && std::equal(word.begin(), word.end(), token.begin())) return true;
  }
  return false;
}

std::vector<std::string_view> meaningful_tokens(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::string_view token : unicode::whitespace_tokens(text)) {
    if (is_ascii_digits(token) || is_filler_token(token) || is_generic_token(token)) continue;
    out.push_back(token);
  }
  return out;
}

std::vector<std::string> digit_runs(std::string_view text) {
  std::vector<std::string> runs;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_ascii_digit(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && is_ascii_digit(text[i])) ++i;
    runs.emplace_back(text.substr(start, i - start));
  }
  return runs;
}

std::optional<NumberDesignator> next_fused_designator(std::string_view token) {
  std::size_t i = 0;
  while (i < token.size() && is_ascii_letter(token[i])) ++i;
  const std::size_t digits_start = i;
  while (i < token.size() && is_ascii_digit(token[i])) ++i;
  const std::size_t suffix_start = i;
  while (i < token.size() && is_ascii_letter(token[i])) ++i;
  if (i != token.size() || suffix_start == digits_start || suffix_start == token.size()) {
    return std::nullopt;
  }
  return NumberDesignator{std::string(token.substr(0, digits_start)),
                          canonical_number(token.substr(digits_start, suffix_start - digits_start)),
                          std::string(token.substr(suffix_start))};
}

bool is_common_word_after_number(std::string_view word) noexcept {
  // Looked up by hash: the test runs for every number of every text the designator tests read.
  static const HashSet<std::string_view> common = [] {
    HashSet<std::string_view> words;
    const auto add = [&](const auto& list) { words.insert(list.begin(), list.end()); };
    add(kSpanStopWords);
    add(kCodeContextStopWords);
    add(kPronounsAndAuxiliaries);
    add(kWordsAfterNumbers);
    return words;
  }();
  return word.size() >= 2 && common.contains(word);
}

namespace {

// number_designators, and, where `heads` is given, the heads of each one's prefix beside it.
std::vector<NumberDesignator> read_designators(std::string_view text, DesignatorReading reading,
                                               std::vector<std::vector<std::string>>* heads) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  std::vector<NumberDesignator> out;
  // The token where the words collected before tokens[i] start: up to three letter words, up to
  // the first stop word or other token.
  const auto first_word = [&](std::size_t i) {
    std::size_t first = i;
    while (first > 0 && i - first < 3) {
      const std::string_view t = tokens[first - 1];
      if (!is_ascii_letters(t) || is_one_of(t, kDesignatorStopWords)) break;
      --first;
    }
    return first;
  };
  for (const std::string_view token : tokens) {
    if (std::optional<NumberDesignator> d = next_fused_designator(token)) {
      out.push_back(std::move(*d));
      if (heads != nullptr) heads->emplace_back();
    }
  }
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    // In a span of a sentence, the next part's word after the number, however long: the number
    // is a part without letters ('apt' of 'bldg 2 apt 7c', 'apartment' of 'building 2 apartment
    // 7c' alike).
    const bool next_part = reading != DesignatorReading::kQuery && is_ascii_digits(tokens[i]) &&
                           is_ascii_letters(tokens[i + 1]) &&
                           !is_common_word_after_number(tokens[i + 1]) &&
                           (read_word_after_number(tokens, i) == WordAfterNumber::kNextPart ||
                            (reading == DesignatorReading::kSentenceSpanBeforePart &&
                             i + 2 == tokens.size() && tokens[i + 1].size() >= 2));
    if (!next_part && !splits_designator(tokens, i)) continue;
    const std::size_t first = first_word(i);  // collected tokens are [first, i)
    if (first == i) {
      // A whole query's number with one or two letters that no word leads is a designator too.
      if (heads != nullptr && reading == DesignatorReading::kQuery && tokens[i + 1].size() <= 2 &&
          read_word_after_number(tokens, i) == WordAfterNumber::kLetters) {
        out.push_back({{}, canonical_number(tokens[i]), std::string(tokens[i + 1])});
        heads->emplace_back();
      }
      continue;
    }
    if (next_part) {
      out.push_back({{}, canonical_number(tokens[i]), {}});  // the number, under whatever word
      if (heads != nullptr) heads->emplace_back();
      continue;
    }
    std::string prefix;
    for (std::size_t k = first; k < i; ++k) prefix.append(tokens[k]);
    out.push_back({std::move(prefix), canonical_number(tokens[i]), std::string(tokens[i + 1])});
    if (heads != nullptr) {
      // The runs of the prefix's words that end at the number, nearest first, but the whole.
      std::vector<std::string>& own = heads->emplace_back();
      std::string head;
      for (std::size_t k = i - 1; k > first; --k) {
        head.insert(0, tokens[k]);
        own.push_back(head);
      }
    }
  }
  return out;
}

}  // namespace

std::vector<NumberDesignator> number_designators(std::string_view text, DesignatorReading reading) {
  return read_designators(text, reading, nullptr);
}

std::vector<NumberDesignator> number_designators(std::string_view text, DesignatorReading reading,
                                                 std::vector<std::vector<std::string>>& heads) {
  heads.clear();
  return read_designators(text, reading, &heads);
}

std::vector<LetteredNumber> lettered_numbers(std::string_view text) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  std::vector<LetteredNumber> out;
  const auto word_before = [&](std::size_t i) {
    return i > 0 && is_ascii_letters(tokens[i - 1]) ? std::string(tokens[i - 1]) : std::string();
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (std::optional<NumberDesignator> fused = next_fused_designator(tokens[i])) {
      std::string word = fused->prefix.empty() ? word_before(i) : std::move(fused->prefix);
      out.push_back({std::move(fused->number), std::move(fused->suffix), std::move(word)});
    } else if (is_ascii_digits(tokens[i]) && i + 1 < tokens.size() && tokens[i + 1].size() <= 2 &&
               read_word_after_number(tokens, i) == WordAfterNumber::kLetters) {
      out.push_back({canonical_number(tokens[i]), std::string(tokens[i + 1]), word_before(i)});
    }
  }
  return out;
}

std::vector<NumberDesignator> unled_designators(std::string_view text) {
  return unled_designators(unicode::whitespace_tokens(text));
}

std::vector<NumberDesignator> unled_designators(const std::vector<std::string_view>& tokens) {
  std::vector<NumberDesignator> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0 && is_ascii_letters(tokens[i - 1])) continue;
    if (std::optional<NumberDesignator> fused = next_fused_designator(tokens[i])) {
      if (fused->prefix.empty()) out.push_back(std::move(*fused));
    } else if (i + 1 < tokens.size() && splits_designator(tokens, i)) {
      out.push_back({{}, canonical_number(tokens[i]), std::string(tokens[i + 1])});
    }
  }
  return out;
}

WordAfterNumber read_word_after_number(const std::vector<std::string_view>& tokens,
                                       std::size_t at) {
  if (at + 1 >= tokens.size() || !is_ascii_letters(tokens[at + 1])) return WordAfterNumber::kNone;
  const std::string_view word = tokens[at + 1];
  if (is_common_word_after_number(word)) return WordAfterNumber::kNone;
  const bool then_digit = at + 2 < tokens.size() && is_ascii_digit(tokens[at + 2][0]);
  if (word.size() >= 2 && then_digit) return WordAfterNumber::kNextPart;
  if (word.size() > 4) return WordAfterNumber::kNone;
  // A frequent word of the six languages ('free', 'far', 'est', 'ist', 'hoy', 'esta') is a word
  // of the sentence, not the number's letters: read as its letters or none, 'court 8 esta
  // cerrado' held the values of court 8 to a reading without letters.
  if (word.size() >= 3 && is_frequent_word(word)) return WordAfterNumber::kNone;
  if (word.size() >= 3) return WordAfterNumber::kLettersOrNone;
  if (word == "a" && at + 2 < tokens.size() && is_ascii_letters(tokens[at + 2]) &&
      !is_function_word(tokens[at + 2])) {
    return WordAfterNumber::kLettersOrNone;
  }
  return WordAfterNumber::kLetters;
}

std::vector<SentenceDesignator> sentence_designators(std::string_view text, const HeldLetter& held,
                                                     const ValueWord& value_word,
                                                     const HeldLetter& under_word,
                                                     const ValueWord& written_word) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  // How the word after each split number reads (kNone at tokens that are no number).
  std::vector<WordAfterNumber> after(tokens.size(), WordAfterNumber::kNone);
  // The numbers whose one-letter word after them `held` does not hold.
  std::vector<char> unheld(tokens.size(), 0);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!is_ascii_digits(tokens[i])) continue;
    after[i] = read_word_after_number(tokens, i);
    const std::string_view word =
        i > 0 && is_ascii_letters(tokens[i - 1]) && !is_function_word(tokens[i - 1])
            ? tokens[i - 1]
            : std::string_view();
    if (held && after[i] == WordAfterNumber::kLetters && tokens[i + 1].size() == 1 &&
        !held(word, canonical_number(tokens[i]), tokens[i + 1])) {
      after[i] = WordAfterNumber::kLettersOrNone;
      unheld[i] = 1;
    }
  }
  break_runs_at_repeated_words(tokens, after);
  // A function word before a number with one letter or none that a value writes so under a word
  // the function word names leads that number ('of' of 'of 4b' beside 'Office 4B', of 'of 10'
  // beside 'Building 5 Office 10').
  std::vector<char> function_word_leads(tokens.size(), 0);
  if (under_word) {
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
      const std::string_view w = tokens[i];
      if (w.size() < 2 || !is_ascii_letters(w) || !is_function_word(w)) continue;
      const std::string_view next = tokens[i + 1];
      if (is_ascii_digits(next)) {
        const bool letter = (after[i + 1] == WordAfterNumber::kLetters ||
                             after[i + 1] == WordAfterNumber::kLettersOrNone) &&
                            tokens[i + 2].size() == 1;
        function_word_leads[i] =
            under_word(w, canonical_number(next), letter ? tokens[i + 2] : std::string_view());
      } else if (const std::optional<NumberDesignator> fused = next_fused_designator(next)) {
        if (fused->prefix.empty() && fused->suffix.size() == 1)
          function_word_leads[i] = under_word(w, fused->number, fused->suffix);
      }
    }
  }
  std::vector<SentenceDesignator> out;
  // The designator of `number` and `suffix` whose number stands in tokens[at], led by `own`
  // (the letters joined to the number, if any) and the letter words before tokens[at], placed
  // from the word that leads it (the number's own token when `own` or nothing leads it).
  const auto read = [&](std::size_t at, std::string_view own, const std::string& number,
                        std::string_view suffix) {
    SentenceDesignator d;
    std::string head(own);
    if (!head.empty()) d.readings.push_back({head, number, std::string(suffix)});
    for (std::size_t k = at; k > 0 && d.readings.size() < kMostHeadWords; --k) {
      const std::string_view word = tokens[k - 1];
      if (!is_ascii_letters(word) || (is_function_word(word) && function_word_leads[k - 1] == 0))
        break;
      // The letters of the number before it ('c' of 'booth 8 c, 11b') lead nothing.
      if (k >= 2 && (after[k - 2] == WordAfterNumber::kLetters ||
                     after[k - 2] == WordAfterNumber::kLettersOrNone)) {
        break;
      }
      head.insert(0, word);
      d.readings.push_back({head, number, std::string(suffix)});
    }
    const bool led_by_token_before = own.empty() && !d.readings.empty();
    d.places.push_back({led_by_token_before ? at - 1 : at, at});
    return d;
  };
  // The last part led by a word: the token it ends at (its number, or the letters after it) and
  // its heads. A number and letters led by no word right after it, or after 'and' or 'or' after
  // it, continue a list of its word's parts ('booth 8 c, 11b', 'stall 8b or 3a or 5d'): they are
  // read under its heads, placed at their own tokens.
  std::size_t last_end = tokens.size();
  std::size_t last_number = tokens.size();
  std::vector<std::string> last_heads;
  std::string last_word;
  // Whether each word is a value's (value_word), asked once a word.
  HashMap<std::string, bool> value_words;
  const auto is_value_word = [&](const std::string& word) {
    const auto [it, fresh] = value_words.try_emplace(word, false);
    if (fresh) it->second = value_word(word);
    return it->second;
  };
  // Each number that continues a list, with the number of the part it continues.
  std::vector<std::pair<std::size_t, std::size_t>> continued;
  const auto continues_list = [&](std::size_t at) {
    if (last_end == tokens.size() || at == 0) return false;
    const std::size_t before =
        at >= 2 && (tokens[at - 1] == "and" || tokens[at - 1] == "or") ? at - 2 : at - 1;
    if (before != last_end || !value_word) return before == last_end;
    return is_value_word(last_word);
  };
  const auto under_last_heads = [&](std::size_t at, const std::string& number,
                                    std::string_view suffix) {
    SentenceDesignator d;
    for (const std::string& head : last_heads)
      d.readings.push_back({head, number, std::string(suffix)});
    d.places.push_back({at, at});
    continued.emplace_back(at, last_number);
    return d;
  };
  const auto note_part = [&](const SentenceDesignator& d, std::size_t at, std::size_t end) {
    if (d.readings.empty() || d.word().empty()) return;
    last_end = end;
    last_number = at;
    last_heads.clear();
    for (const NumberDesignator& r : d.readings) last_heads.push_back(r.prefix);
    last_word = d.word();
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (std::optional<NumberDesignator> fused = next_fused_designator(tokens[i])) {
      SentenceDesignator d = read(i, fused->prefix, fused->number, fused->suffix);
      if (d.readings.empty() && continues_list(i))
        d = under_last_heads(i, fused->number, fused->suffix);
      // Joined to its number and led by nothing, its letters still designate ('12b').
      if (d.readings.empty()) d.readings.push_back(std::move(*fused));
      note_part(d, i, i);
      out.push_back(std::move(d));
      continue;
    }
    if (!is_ascii_digits(tokens[i])) continue;
    const std::string number = canonical_number(tokens[i]);
    if (after[i] == WordAfterNumber::kLetters || after[i] == WordAfterNumber::kLettersOrNone) {
      const std::string_view letters = tokens[i + 1];
      SentenceDesignator d = read(i, {}, number, letters);
      // Led by no word, one letter still designates, as when joined ('and 7 c'), but for one
      // that is not held and names nothing alone ('i' of '4 i think'); a longer word may be what
      // the number counts ('show 100 rows').
      if (d.readings.empty() && letters.size() == 1 &&
          !(unheld[i] && names_nothing_alone(letters))) {
        if (continues_list(i)) {
          d = under_last_heads(i, number, letters);
        } else {
          d.readings.push_back({{}, number, std::string(letters)});
        }
      }
      if (letters.size() == 1) d.places.front().letter = i + 1;
      note_part(d, i, i + 1);
      if (!d.readings.empty()) out.push_back(std::move(d));
    }
    if (after[i] != WordAfterNumber::kLetters) {
      // Without letters, only a number that a word leads names a part ('unit 4'; not 'show 100'),
      // or one that continues a list, unless a word that follows numbers says what it counts
      // ('buildings 2 and 3'; not 'unit 4b and 2 more'); the last of a list may be followed by a
      // word that may be its letters or none ('rooms 101 or 103 esta cerrado').
      SentenceDesignator d = read(i, {}, number, {});
      if (d.readings.empty() && !(i + 1 < tokens.size() && is_word_after_numbers(tokens[i + 1])) &&
          continues_list(i)) {
        d = under_last_heads(i, number, {});
      }
      if (after[i] != WordAfterNumber::kLettersOrNone) note_part(d, i, i);
      if (!d.readings.empty()) out.push_back(std::move(d));
    }
  }
  for (SentenceDesignator& d : out) {
    if (d.word().empty()) continue;
    d.singular = part_word_singular(d.word());
    if (value_word) d.names_value_word = is_value_word(d.word());
    if (written_word) d.word_written = written_word(d.word());
  }
  // Distinct by what they say, each with the places of its copies in text order.
  const auto said = [](const SentenceDesignator& d) { return std::tie(d.readings, d.singular); };
  std::stable_sort(out.begin(), out.end(),
                   [&](const auto& a, const auto& b) { return said(a) < said(b); });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (kept > 0 && said(out[kept - 1]) == said(out[i])) {
      out[kept - 1].places.push_back(out[i].places.front());
    } else {
      if (kept != i) out[kept] = std::move(out[i]);
      ++kept;
    }
  }
  out.resize(kept);
  link_runs_of_parts(tokens, after, out);
  follow_lists(continued, out);
  note_letters_or_none(tokens, after, out);
  number_groups(out);
  return out;
}

std::optional<std::string> next_letter_token(const std::vector<std::string_view>& tokens,
                                             std::size_t& pos) {
  while (pos < tokens.size()) {
    const std::string_view token = tokens[pos++];
    if (is_ascii_letters(token)) return std::string(token);
  }
  return std::nullopt;
}

bool mentions_nonexistent(std::string_view text) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  const auto run_at = [&](std::size_t i, std::initializer_list<std::string_view> run) {
    if (tokens.size() - i < run.size()) return false;
    std::size_t k = i;
    for (std::string_view word : run) {
      if (tokens[k++] != word) return false;
    }
    return true;
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (is_one_of(tokens[i], kNonexistenceWords)) return true;
    if (run_at(i, {"non", "existent"}) || run_at(i, {"not", "real"}) ||
        run_at(i, {"not", "a", "real"}) || run_at(i, {"no", "such"}) ||
        run_at(i, {"does", "not", "exist"})) {
      return true;
    }
  }
  return false;
}

}  // namespace vk
