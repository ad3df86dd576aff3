#include "core/scoring/conflicts.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "absl/container/inlined_vector.h"
#include "core/index/postings.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

// The digit runs of a text, each without leading zeros.
std::vector<std::string> canonical_digit_runs(std::string_view text) {
  std::vector<std::string> runs = digit_runs(text);
  for (std::string& run : runs) run = std::string(detail::without_leading_zeros(run));
  return runs;
}

// Whether no digit run of b equals one of `left` (canonical), both sides having runs.
bool numeric_conflict(const std::vector<std::string>& left, const EvidenceText& b) {
  if (left.empty() || !b.has_numbers()) return false;
  return std::none_of(left.begin(), left.end(),
                      [&](const std::string& number) { return b.has_number(number); });
}

// The least letters of a word that leads a number for a word with two neighbouring letters
// swapped to stand for it.
constexpr std::size_t kLeastMisspeltWord = 4;

// The least letters of a word before a number for the word with one letter left out to stand
// for it.
constexpr std::size_t kLeastWordShortOfALetter = 5;

// Whether b ends `number` with `suffix` as a designator does: the suffix is empty, or b has it as
// a letter word, at the end of its letters, or after the number in a designator of its own.
bool suffix_matches(std::string_view number, std::string_view suffix, const EvidenceText& b) {
  return suffix.empty() || b.has_letter_word(suffix) || b.letters_end_with(suffix) ||
         b.has_designator_ending(number, suffix);
}
bool suffix_matches(const NumberDesignator& r, const EvidenceText& b) {
  return suffix_matches(r.number, r.suffix, b);
}

// Whether b matches the designator r: it has r itself, or r's number with its prefix (empty, a
// letter word of b, or the start of b's letters) and its suffix (suffix_matches). So a joined
// designator and a split one match each other: "unit 4b" and "unit 4 b" (and "unit 4-b", whose
// normal form is the latter) (docs/design.md, item 32).
bool matches_designator(const NumberDesignator& r, const EvidenceText& b) {
  if (!b.has_number(r.number)) return false;
  if (b.has_designator(r)) return true;
  const bool prefix_ok =
      r.prefix.empty() || b.has_letter_word(r.prefix) || b.letters_start_with(r.prefix);
  return prefix_ok && suffix_matches(r, b);
}

// Whether b has the word that leads the sentence's designator d as a letter word of its own: a
// word it names (named_words: the word itself, its singular as 'unit' for 'units 4b', or the word
// less its final 's' where it ends in "es", as 'house' for 'houses 4b'), or, for a word of four
// letters or more, the word with two neighbouring letters swapped ('Unit' for 'uint 4b'), or, for
// one of five letters or more, the word with one letter left out after its first ('Apartment'
// for 'apartmnt 4b'). Not any other edit: a letter wrong, extra, or missing from a short word
// turns real words into one another ('knit', 'date', 'hull', 'sute' before a number are no
// 'unit', 'gate', 'hall', 'suite').
bool names_designator_word(const SentenceDesignator& d, const EvidenceText& b) {
  const std::string& word = d.word();
  if (word.empty()) return false;
  for (const std::string_view w : d.named_words())
    if (!w.empty() && b.has_letter_word(w)) return true;
  return (word.size() >= kLeastMisspeltWord && b.has_letter_word_near(word)) ||
         (word.size() >= kLeastWordShortOfALetter && b.has_letter_word_one_longer(word));
}

// Whether b matches a sentence's designator d: by one of its readings; by its number and letters
// where no word leads them in b ('4B', '3D Printer' for 'cheap 3d printer'); or by its word read
// as a plural or misspelt (names_designator_word) with its number and letters ('Unit 4 B' for
// 'units 4b').
bool matches_sentence_designator(const SentenceDesignator& d, const EvidenceText& b) {
  if (!b.has_number(d.number())) return false;
  if (b.has_unled_designator(d.number(), d.suffix())) return true;
  if (std::any_of(d.readings.begin(), d.readings.end(),
                  [&](const NumberDesignator& r) { return matches_designator(r, b); })) {
    return true;
  }
  return names_designator_word(d, b) && suffix_matches(d.readings.front(), b);
}

// Whether `part` is made of letters of `word` in order and holds no vowel (a, e, i, o, u), but
// for a last 'e' where `last_e` allows it.
bool consonants_in_order(std::string_view part, std::string_view word, bool last_e) {
  const std::string_view checked =
      last_e && part.ends_with('e') ? part.substr(0, part.size() - 1) : part;
  if (checked.find_first_of("aeiou") != std::string_view::npos) return false;
  std::size_t at = 0;
  for (std::size_t i = 0; i < word.size() && at < part.size(); ++i) {
    if (word[i] == part[at]) ++at;
  }
  return at == part.size();
}

// Whether `shorter` is written as an abbreviation of `word`. It has fewer letters and the same
// first one, and either drops the others that are mostly vowels: the rest are letters of the word
// in order with no vowel but a last 'e' ('bldg' of 'building', 'blk' of 'block', 'ste' of 'suite',
// 'apt' of 'apartment'); or keeps the word's first three letters or more and then one or more of
// its consonants in order ('dept' of 'department', 'govt', 'intl', 'flor' of 'floor', 'levl'
// of 'level'). So a real short word is not read as one: 'set' is no 'street' nor 'section', 'bin'
// no 'building', 'sit' and 'site' no 'suite', 'hose' no 'house' ('unit' never was).
bool abbreviates(std::string_view shorter, std::string_view word) {
  if (shorter.empty() || shorter.size() >= word.size() || shorter[0] != word[0]) return false;
  if (consonants_in_order(shorter.substr(1), word.substr(1), true)) return true;
  // The kept head is as long as the two agree, less the last letter where the whole is a head.
  std::size_t head = 0;
  while (head < shorter.size() && shorter[head] == word[head]) ++head;
  if (head == shorter.size()) --head;
  return head >= 3 && consonants_in_order(shorter.substr(head), word.substr(head), false);
}

// Whether d judges b, a value that holds no group of the sentence: b holds d's number under
// another word, one that d's word does not abbreviate (or under none), or lacks the number and the
// span that found b stands on d's word or number, or on its lone letter where b has that letter.
bool judges_unheld(const SentenceDesignator& d, SpanOn on, const EvidenceText& b) {
  if (!b.has_number(d.number())) {
    return on == SpanOn::kWordOrNumber || (on == SpanOn::kLetter && b.has_letter_word(d.suffix()));
  }
  const std::span<const EvidenceText::LedNumber> led = b.led_numbers(d.number());
  return std::any_of(led.begin(), led.end(), [&](const EvidenceText::LedNumber& n) {
    return !abbreviates(d.word(), n.word);
  });
}

bool designator_conflict(const std::vector<NumberDesignator>& wanted, const EvidenceText& b) {
  return std::any_of(wanted.begin(), wanted.end(),
                     [&](const NumberDesignator& r) { return !matches_designator(r, b); });
}

// EvidenceParts that the designator tests read of b.
constexpr EvidenceParts kDesignatorParts = EvidenceParts::kDesignators | EvidenceParts::kNumbers;

// What qualifier_pair_conflict and designator_conflict read of the candidate for `a`.
EvidenceParts pair_parts(const ConflictQuery& a) {
  EvidenceParts parts = EvidenceParts::kNone;
  if (!a.pairs.empty()) parts = parts | EvidenceParts::kQualifierPairs;
  if (!a.numbers.empty()) parts = parts | EvidenceParts::kNumbers;
  return parts;
}
EvidenceParts designator_parts(const ConflictQuery& a) {
  return a.designators.empty() ? EvidenceParts::kNone : kDesignatorParts;
}

template <class Items>
void sort_distinct(Items& items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

// The readings of an EndingParts up to which they are read one by one; more are looked up.
constexpr std::size_t kFewReadings = 8;

using detail::PartsTable;

// The prefix of a reading.
const std::string& prefix_of(const std::vector<SentenceDesignator>& designators,
                             const detail::ReadingOf& r) {
  return designators[r.designator].readings[r.reading].prefix;
}

// Adds to `table` the parts of the designators `of` one number (`parts`), which come by group
// (those led by no word last), then by letters, then by word.
void arrange_number(const std::vector<SentenceDesignator>& designators,
                    std::span<const std::size_t> of, PartsTable& table,
                    detail::NumberParts& parts) {
  // Every index and count here is below the designators' or the readings' count, which
  // SentenceParts holds to 32 bits.
  const auto ix = [](std::size_t n) { return static_cast<detail::PartIndex>(n); };
  const auto group_of = [&](std::size_t at) { return designators[of[at]].group; };
  const auto suffix_of = [&](std::size_t at) -> const std::string& {
    return designators[of[at]].suffix();
  };
  const auto prefix = [&](const detail::ReadingOf& r) -> const std::string& {
    return prefix_of(designators, r);
  };
  std::size_t at = 0;
  parts.groups.begin = ix(table.groups.size());
  // Each ending's letters, group and a designator of it.
  std::vector<std::tuple<std::string_view, detail::PartIndex, detail::PartIndex>> letters;
  while (at < of.size() && group_of(at) != SentenceDesignator::kEveryGroup) {
    const std::size_t group = group_of(at);
    detail::GroupParts& parts_of_group = table.groups.emplace_back();
    parts_of_group.group = ix(group);
    parts_of_group.endings.begin = ix(table.endings.size());
    while (at < of.size() && group_of(at) == group) {
      detail::EndingParts& ending = table.endings.emplace_back();
      ending.suffix_of = ix(of[at]);
      letters.emplace_back(suffix_of(at), ix(group), ix(of[at]));
      ending.leads.begin = ix(table.leads.size());
      ending.readings.begin = ix(table.readings.size());
      const std::string& suffix = suffix_of(at);
      for (; at < of.size() && group_of(at) == group && suffix_of(at) == suffix; ++at) {
        const SentenceDesignator& d = designators[of[at]];
        if (table.leads.size() == ending.leads.begin ||
            designators[table.leads.back()].word() != d.word()) {
          table.leads.push_back(ix(of[at]));
        }
        for (std::size_t r = 0; r < d.readings.size(); ++r)
          table.readings.push_back({ix(of[at]), ix(r)});
      }
      ending.leads.end = ix(table.leads.size());
      // One reading of each prefix, by prefix.
      const auto first = table.readings.begin() + ending.readings.begin;
      std::sort(first, table.readings.end(),
                [&](const auto& x, const auto& y) { return prefix(x) < prefix(y); });
      table.readings.erase(
          std::unique(first, table.readings.end(),
                      [&](const auto& x, const auto& y) { return prefix(x) == prefix(y); }),
          table.readings.end());
      ending.readings.end = ix(table.readings.size());
      for (const detail::ReadingOf& r : PartsTable::at(table.readings, ending.readings))
        ending.longest_prefix = std::max(ending.longest_prefix, prefix(r).size());
    }
    parts_of_group.endings.end = ix(table.endings.size());
  }
  parts.groups.end = ix(table.groups.size());
  // Those led by no word come last (kEveryGroup).
  parts.unled.begin = ix(table.unled.size());
  for (; at < of.size(); ++at) table.unled.push_back(ix(of[at]));
  parts.unled.end = ix(table.unled.size());
  std::sort(letters.begin(), letters.end());
  parts.letters.begin = ix(table.letters.size());
  for (std::size_t k = 0; k < letters.size(); ++k) {
    const auto& [suffix, group, designator] = letters[k];
    if (k == 0 || suffix != std::get<0>(letters[k - 1])) {
      detail::LetterGroups& same = table.letters.emplace_back();
      same.suffix_of = designator;
      same.groups.begin = ix(table.letter_groups.size());
    }
    table.letter_groups.push_back(group);
    table.letters.back().groups.end = ix(table.letter_groups.size());
  }
  parts.letters.end = ix(table.letters.size());
}

// The parts of `group` among a number's, if it writes the number.
const detail::GroupParts* find_group(const PartsTable& table, const detail::NumberParts& number,
                                     std::size_t group) {
  const std::span<const detail::GroupParts> groups = PartsTable::at(table.groups, number.groups);
  const auto it = std::partition_point(
      groups.begin(), groups.end(), [&](const detail::GroupParts& g) { return g.group < group; });
  return it != groups.end() && it->group == group ? &*it : nullptr;
}

// A number of b with the sentence's designators of it.
struct NumberOf {
  std::string_view number;
  const detail::NumberParts* parts;
};

// Whether a run of words that leads one of `ending`'s designators of `number` leads b's: it is a
// letter word of b, the start of b's letters, or the prefix of one of b's designators of the
// number and letters (the rest of meaningful_token_conflict's match, b ending the number as they
// do).
bool reads_a_prefix(const std::vector<SentenceDesignator>& designators, const PartsTable& table,
                    const detail::EndingParts& ending, std::string_view number,
                    const EvidenceText& b, std::size_t& reads) {
  const std::span<const detail::ReadingOf> readings =
      PartsTable::at(table.readings, ending.readings);
  const std::span<const NumberDesignator> own =
      b.designators_ending(number, designators[ending.suffix_of].suffix());
  if (readings.size() <= kFewReadings) {
    reads += readings.size();
    return std::any_of(readings.begin(), readings.end(), [&](const detail::ReadingOf& r) {
      const std::string& p = prefix_of(designators, r);
      return b.has_letter_word(p) || b.letters_start_with(p) ||
             std::any_of(own.begin(), own.end(),
                         [&](const NumberDesignator& d) { return d.prefix == p; });
    });
  }
  // Many designators of one word led by different words before it ('see unit 4b, call unit 4b,
  // ...'): b's letter words, the heads of its letters and its prefixes are looked up among them.
  const auto among = [&](std::string_view p) {
    ++reads;
    const auto it =
        std::partition_point(readings.begin(), readings.end(), [&](const detail::ReadingOf& r) {
          return std::string_view(prefix_of(designators, r)) < p;
        });
    return it != readings.end() && prefix_of(designators, *it) == p;
  };
  const std::span<const std::string_view> words = b.letter_words();
  if (std::any_of(words.begin(), words.end(), among)) return true;
  const std::string head = b.letters_head(ending.longest_prefix);
  for (std::size_t size = 1; size <= head.size(); ++size)
    if (among(std::string_view(head).substr(0, size))) return true;
  return std::any_of(own.begin(), own.end(),
                     [&](const NumberDesignator& d) { return among(d.prefix); });
}

// Whether b matches one of `ending`'s designators of `number`, as matches_sentence_designator.
bool matches_ending(const std::vector<SentenceDesignator>& designators, const PartsTable& table,
                    const detail::EndingParts& ending, std::string_view number,
                    const EvidenceText& b, std::size_t& reads) {
  const std::string& suffix = designators[ending.suffix_of].suffix();
  if (b.has_unled_designator(number, suffix)) return true;
  // Every other way needs b to end the number as they do (a designator of b does).
  if (!suffix_matches(number, suffix, b)) return false;
  const std::span<const detail::PartIndex> leads = PartsTable::at(table.leads, ending.leads);
  return std::any_of(leads.begin(), leads.end(),
                     [&](std::size_t i) { return names_designator_word(designators[i], b); }) ||
         reads_a_prefix(designators, table, ending, number, b, reads);
}

// The sentence's groups, as one candidate b reads them: what b says to each, from the group's
// designators of b's numbers.
class GroupReader {
 public:
  GroupReader(const std::vector<SentenceDesignator>& designators, const PartsTable& table,
              std::span<const NumberOf> numbers, const EvidenceText& b, std::size_t& reads)
      : designators_(designators), table_(table), numbers_(numbers), b_(b), reads_(reads) {}

  // Whether b matches one of the group's designators.
  bool matches(std::size_t group) const {
    return any_ending(group, [&](std::string_view number, const detail::EndingParts& ending) {
      return matches_ending(designators_, table_, ending, number, b_, reads_);
    });
  }
  // Whether one of the group's designators judges b by its number under another word.
  bool judges(std::size_t group) const {
    return any_ending(group, [&](std::string_view, const detail::EndingParts& ending) {
      const std::span<const detail::PartIndex> leads = PartsTable::at(table_.leads, ending.leads);
      return std::any_of(leads.begin(), leads.end(), [&](std::size_t i) {
        return judges_unheld(designators_[i], SpanOn::kNothing, b_);
      });
    });
  }

 private:
  template <class Test>
  bool any_ending(std::size_t group, Test test) const {
    ++reads_;
    for (const NumberOf& n : numbers_) {
      const detail::GroupParts* parts = find_group(table_, *n.parts, group);
      if (parts == nullptr) continue;
      for (const detail::EndingParts& ending : PartsTable::at(table_.endings, parts->endings))
        if (test(n.number, ending)) return true;
    }
    return false;
  }

  const std::vector<SentenceDesignator>& designators_;
  const PartsTable& table_;
  std::span<const NumberOf> numbers_;
  const EvidenceText& b_;
  std::size_t& reads_;
};

// The groups whose lead words b holds: a lead word of b is a word that a designator's word names,
// that word with two neighbouring letters swapped, or that word with one letter put in after its
// first (lead words are ASCII letters, so a swap or a left-out byte is one of letters). Distinct.
absl::InlinedVector<std::size_t, 8> held_groups(
    const HashMap<std::string, std::size_t>& by_name,
    const HashMap<std::string, std::size_t>& by_long_word, const EvidenceText& b) {
  absl::InlinedVector<std::size_t, 8> held;
  const auto hold = [&](const HashMap<std::string, std::size_t>& groups, std::string_view word) {
    const auto found = groups.find(lookup_key(word));
    if (found != groups.end()) held.push_back(found->second);
  };
  std::string near;
  for (const std::string_view w : b.lead_words()) {
    hold(by_name, w);
    if (w.size() < kLeastMisspeltWord) continue;
    near.assign(w);
    for (std::size_t k = 0; k + 1 < near.size(); ++k) {
      if (near[k] == near[k + 1]) continue;
      std::swap(near[k], near[k + 1]);
      hold(by_long_word, near);
      std::swap(near[k], near[k + 1]);
    }
    if (w.size() <= kLeastWordShortOfALetter) continue;
    for (std::size_t k = 1; k < w.size(); ++k) {
      if (k > 1 && w[k] == w[k - 1]) continue;  // the same word as leaving out the one before
      near.assign(w.substr(0, k));
      near.append(w.substr(k + 1));
      hold(by_long_word, near);
    }
  }
  sort_distinct(held);
  return held;
}

// Whether some group of the sentence (of `groups`) writes none of b's numbers.
bool some_group_lacks(const PartsTable& table, std::span<const NumberOf> numbers,
                      std::size_t groups, std::size_t& reads) {
  const auto groups_of = [&](const NumberOf& n) {
    return PartsTable::at(table.groups, n.parts->groups);
  };
  std::size_t largest = 0;
  std::size_t total = 0;
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    total += groups_of(numbers[k]).size();
    if (groups_of(numbers[k]).size() > groups_of(numbers[largest]).size()) largest = k;
  }
  if (total < groups || numbers.size() <= 1) return total < groups;
  // The groups of the largest list and those of the others that it lacks, each once.
  HashSet<std::size_t> beyond;
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (k == largest) continue;
    for (const detail::GroupParts& g : groups_of(numbers[k])) {
      ++reads;
      if (find_group(table, *numbers[largest].parts, g.group) == nullptr) beyond.insert(g.group);
    }
  }
  return groups_of(numbers[largest]).size() + beyond.size() < groups;
}

// Whether `fails` holds for a group that writes one of b's numbers with letters that b does not
// write led by no word; every group that writes it with such letters matches b.
template <class Fails>
bool any_group_of_other_letters(const std::vector<SentenceDesignator>& designators,
                                const PartsTable& table, std::span<const NumberOf> numbers,
                                const EvidenceText& b, Fails fails) {
  for (const NumberOf& n : numbers) {
    for (const detail::LetterGroups& same : PartsTable::at(table.letters, n.parts->letters)) {
      if (b.has_unled_designator(n.number, designators[same.suffix_of].suffix())) continue;
      const std::span<const detail::PartIndex> groups =
          PartsTable::at(table.letter_groups, same.groups);
      if (std::any_of(groups.begin(), groups.end(), fails)) return true;
    }
  }
  return false;
}

}  // namespace

ConflictQuery::ConflictQuery(std::string_view a)
    : pairs(qualifier_number_pairs(a)),
      numbers(canonical_digit_runs(a)),
      designators(number_designators(a)) {}

bool numeric_token_conflict(std::string_view a, std::string_view b) {
  const std::vector<std::string> left = canonical_digit_runs(a);
  return !left.empty() && numeric_conflict(left, EvidenceText(b, EvidenceParts::kNumbers));
}

bool qualifier_pair_conflict(std::string_view a, std::string_view b) {
  return qualifier_pair_conflict(ConflictQuery(a), b);
}

bool qualifier_pair_conflict(const ConflictQuery& a, std::string_view b) {
  const EvidenceParts parts = pair_parts(a);
  return parts != EvidenceParts::kNone && qualifier_pair_conflict(a, EvidenceText(b, parts));
}

bool qualifier_pair_conflict(const ConflictQuery& a, const EvidenceText& b) {
  if (a.pairs.empty()) return numeric_conflict(a.numbers, b);
  if (b.qualifier_pairs().empty()) return true;
  for (const QualifierNumber& p : a.pairs)
    if (!b.has_qualifier_pair(p)) return true;
  return numeric_conflict(a.numbers, b);
}

bool nonexistent_mention_conflict(std::string_view a, std::string_view b) {
  if (!mentions_nonexistent(normalize_text(a))) return false;
  return !mentions_nonexistent(normalize_text(b));
}

bool bare_qualifier_conflict(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(b);
  if (tokens.size() != 1) return false;
  const std::optional<std::string_view> word = canonical_qualifier_word(tokens[0]);
  if (!word) return false;
  const std::vector<QualifierNumber> pairs = qualifier_number_pairs(a);
  return std::any_of(pairs.begin(), pairs.end(),
                     [&](const QualifierNumber& p) { return p.word == *word; });
}

bool qualifier_number_mismatch(std::string_view a, std::string_view b) {
  const std::vector<QualifierNumber> offered = qualifier_number_pairs(b);
  if (offered.empty()) return false;
  const std::vector<QualifierNumber> wanted = qualifier_number_pairs(a);
  for (const QualifierNumber& q : offered) {
    for (const QualifierNumber& p : wanted) {
      if (q.word == p.word && q.number != p.number) return true;
    }
  }
  return false;
}

bool meaningful_token_conflict(std::string_view a, std::string_view b) {
  return meaningful_token_conflict(ConflictQuery(a), b);
}

bool meaningful_token_conflict(const ConflictQuery& a, std::string_view b) {
  return !a.designators.empty() &&
         designator_conflict(a.designators, EvidenceText(b, kDesignatorParts));
}

bool meaningful_token_conflict(const ConflictQuery& a, const EvidenceText& b) {
  return designator_conflict(a.designators, b);
}

DesignatorPlaces::DesignatorPlaces(std::span<const SentenceDesignator> sentence) {
  // Every token of every place with what it is of its designator: counted, then filled.
  const auto for_each_token = [&](auto&& visit) {
    for (std::size_t i = 0; i < sentence.size(); ++i) {
      for (const SentenceDesignator::Place& p : sentence[i].places) {
        for (std::size_t t = p.first; t <= p.last; ++t)
          visit(t, DesignatorOn{i, SpanOn::kWordOrNumber});
        if (p.letter != SentenceDesignator::kNoLetter)
          visit(p.letter, DesignatorOn{i, SpanOn::kLetter});
      }
    }
  };
  std::size_t tokens = 0;
  for_each_token([&](std::size_t t, const DesignatorOn&) { tokens = std::max(tokens, t + 1); });
  begin_.assign(tokens + 1, 0);
  for_each_token([&](std::size_t t, const DesignatorOn&) { ++begin_[t + 1]; });
  for (std::size_t t = 0; t < tokens; ++t) begin_[t + 1] += begin_[t];
  entries_.resize(begin_.back());
  std::vector<std::size_t> next(begin_.begin(), begin_.end() - 1);
  for_each_token([&](std::size_t t, const DesignatorOn& e) { entries_[next[t]++] = e; });
}

std::vector<DesignatorOn> DesignatorPlaces::under_span(std::span<const std::size_t> starts,
                                                       std::size_t length) const {
  std::vector<DesignatorOn> under;
  if (begin_.empty()) return under;
  const std::size_t tokens = begin_.size() - 1;
  // Starts ascend, so each token is read once however the span's places overlap.
  std::size_t read_to = 0;
  for (const std::size_t start : starts) {
    if (start >= tokens) break;
    const std::size_t end = start + std::min(length, tokens - start);
    const std::size_t from = std::max(start, read_to);
    if (from < end)
      under.insert(under.end(), entries_.begin() + begin_[from], entries_.begin() + begin_[end]);
    read_to = std::max(read_to, end);
  }
  // By designator and then by what the span stands on, so the last of each designator is the most.
  std::sort(under.begin(), under.end());
  std::size_t kept = 0;
  for (const DesignatorOn& e : under) {
    if (kept > 0 && under[kept - 1].designator == e.designator) {
      under[kept - 1] = e;
    } else {
      under[kept++] = e;
    }
  }
  under.resize(kept);
  return under;
}

SentenceParts::SentenceParts(std::vector<SentenceDesignator> designators)
    : designators_(std::move(designators)), places_(designators_) {
  std::size_t readings = 0;
  for (const SentenceDesignator& d : designators_) {
    readings += d.readings.size();
    if (d.group == SentenceDesignator::kEveryGroup) continue;
    groups_ = std::max(groups_, d.group + 1);
    // A word names one group: designators that name a word alike share one.
    for (const std::string_view w : d.named_words())
      if (!w.empty()) by_name_.try_emplace(std::string(w), d.group);
    if (d.word().size() >= kLeastMisspeltWord) by_long_word_.try_emplace(d.word(), d.group);
  }
  // The table counts in 32 bits. A sentence of 2^32 designators or readings would take hundreds
  // of gigabytes before it came here.
  if (designators_.size() > std::numeric_limits<detail::PartIndex>::max() ||
      readings > std::numeric_limits<detail::PartIndex>::max()) {
    throw std::length_error("a sentence of more designators than SentenceParts counts");
  }
  // Each of the table's arrays holds at most one entry a designator (a reading, for readings).
  for (std::vector<detail::PartIndex>* v : {&table_.unled, &table_.leads, &table_.letter_groups})
    v->reserve(designators_.size());
  table_.groups.reserve(designators_.size());
  table_.endings.reserve(designators_.size());
  table_.letters.reserve(designators_.size());
  table_.readings.reserve(readings);
  // The designators by number, then as arrange_number takes them.
  std::vector<std::size_t> order(designators_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto key = [&](std::size_t i) {
    const SentenceDesignator& d = designators_[i];
    return std::tie(d.number(), d.group, d.suffix(), d.word());
  };
  std::sort(order.begin(), order.end(),
            [&](std::size_t x, std::size_t y) { return key(x) < key(y); });
  for (std::size_t from = 0; from < order.size();) {
    const std::string& number = designators_[order[from]].number();
    std::size_t to = from;
    while (to < order.size() && designators_[order[to]].number() == number) ++to;
    arrange_number(designators_, std::span(order).subspan(from, to - from), table_,
                   by_number_[number]);
    from = to;
  }
}

namespace detail {

bool span_designator_conflict(const SentenceParts& sentence,
                              std::span<const DesignatorOn> under_span, const EvidenceText& b,
                              std::size_t& reads) {
  const std::vector<SentenceDesignator>& designators = sentence.designators_;
  // The sentence's designators of b's numbers: no other can match b, nor judge it by its number.
  absl::InlinedVector<NumberOf, 4> numbers;
  for (const std::string_view n : b.numbers()) {
    const auto found = sentence.by_number_.find(lookup_key(n));
    if (found != sentence.by_number_.end()) numbers.push_back({n, &found->second});
  }
  // Those led by no word stand in every group, as a reason to judge and as an alternative.
  bool every_judged = false;
  bool every_matched = false;
  for (const NumberOf& number : numbers) {
    for (const detail::PartIndex i : PartsTable::at(sentence.table_.unled, number.parts->unled)) {
      every_judged = every_judged || judges_unheld(designators[i], SpanOn::kNothing, b);
      every_matched = every_matched || matches_sentence_designator(designators[i], b);
    }
  }
  // Judged by where the span stands: those it stands on whose number b lacks.
  absl::InlinedVector<std::size_t, 8> judged_by_span;
  for (const DesignatorOn& e : under_span) {
    const SentenceDesignator& d = designators[e.designator];
    if (b.has_number(d.number()) || !judges_unheld(d, e.on, b)) continue;
    if (d.group == SentenceDesignator::kEveryGroup) {
      every_judged = true;
    } else {
      judged_by_span.push_back(d.group);
    }
  }
  if (sentence.groups_ == 0) return every_judged && !every_matched;
  if (every_matched) return false;  // it matches in every group

  const PartsTable& table = sentence.table_;
  const GroupReader group(designators, table, numbers, b, reads);
  // b is held to the groups it holds, else to those that judge it: all of them where one led
  // by no word does.
  const absl::InlinedVector<std::size_t, 8> held =
      held_groups(sentence.by_name_, sentence.by_long_word_, b);
  if (!held.empty()) {
    return std::any_of(held.begin(), held.end(), [&](std::size_t g) { return !group.matches(g); });
  }
  if (every_judged) {
    return some_group_lacks(table, numbers, sentence.groups_, reads) ||
           any_group_of_other_letters(designators, table, numbers, b,
                                      [&](std::size_t g) { return !group.matches(g); });
  }
  return std::any_of(judged_by_span.begin(), judged_by_span.end(),
                     [&](std::size_t g) { return !group.matches(g); }) ||
         any_group_of_other_letters(designators, table, numbers, b, [&](std::size_t g) {
           return group.judges(g) && !group.matches(g);
         });
}

}  // namespace detail

bool span_designator_conflict(const SentenceParts& sentence,
                              std::span<const DesignatorOn> under_span, const EvidenceText& b) {
  std::size_t reads = 0;
  return detail::span_designator_conflict(sentence, under_span, b, reads);
}

bool span_designator_conflict(const SentenceParts& sentence,
                              std::span<const DesignatorOn> under_span, std::string_view b) {
  return !sentence.empty() &&
         span_designator_conflict(sentence, under_span, EvidenceText(b, kDesignatorParts));
}

EvidenceParts ConflictQuery::parts_read() const noexcept {
  return pair_parts(*this) | designator_parts(*this);
}

}  // namespace vk
