#include "core/scoring/conflicts.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "absl/container/inlined_vector.h"
#include "core/base/ascii.hpp"
#include "core/base/sort_distinct.hpp"
#include "core/index/postings.hpp"
#include "core/normalize/frequent_words.hpp"
#include "core/normalize/function_words.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/normalize/word_forms.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/similarity/distances.hpp"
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

// Whether a word of a sentence that leads a number stands for a longer word it abbreviates: one of
// two letters or more does ('fl', 'dk', 'bldg'); a single letter ('b' of 'vitamin b 12') would
// stand for every word of its initial.
bool shortens(std::string_view shorter, std::string_view word) {
  return shorter.size() >= 2 && abbreviates(shorter, word);
}

// names_part_word of a sentence's word `part_word`, whose named words (itself, its singular, the
// word in -es less its 's') are `named`.
bool names_leading_word(std::string_view part_word, std::array<std::string_view, 3> named,
                        std::string_view word) {
  if (word.empty() || part_word.empty()) return false;
  for (const std::string_view w : named)
    if (w == word) return true;
  // A plural of a shortened word is read as its singular ('apts' of 'apartment').
  return (part_word.size() >= kLeastMisspeltWord && one_swap_apart(part_word, word)) ||
         (part_word.size() >= kLeastWordShortOfALetter && one_letter_short(part_word, word)) ||
         std::any_of(named.begin(), named.end(),
                     [&](std::string_view w) { return shortens(w, word); });
}

// Whether `word`, which leads a number in b, is the word that leads d as a value may write it
// (names_part_word).
bool names_leading_word(const SentenceDesignator& d, std::string_view word) {
  if (d.word_written) {
    const std::array<std::string_view, 3> named = d.named_words();
    return !word.empty() && std::find(named.begin(), named.end(), word) != named.end();
  }
  return names_leading_word(d.word(), d.named_words(), word);
}

// Whether b writes d's number without letters after it, led by d's word (names_leading_word).
bool writes_bare(const SentenceDesignator& d, const EvidenceText& b) {
  const std::span<const EvidenceText::LedNumber> bare = b.bare_numbers(d.number());
  return std::any_of(bare.begin(), bare.end(), [&](const EvidenceText::LedNumber& n) {
    return names_leading_word(d, n.word);
  });
}

// Whether a word that names d's (names_leading_word) leads d's number in b, whatever letters follow
// it ('Unit 4B' for 'unit 4').
bool leads_its_number(const SentenceDesignator& d, const EvidenceText& b) {
  const std::span<const EvidenceText::LedNumber> led = b.led_numbers(d.number());
  return std::any_of(led.begin(), led.end(), [&](const EvidenceText::LedNumber& n) {
    return names_leading_word(d, n.word);
  });
}

// Whether b writes `number` without letters after it and led by no word ('66' of a code column),
// which matches a part without letters of that number as '4B' matches 'unit 4b'.
bool writes_alone(std::string_view number, const EvidenceText& b) {
  const std::span<const EvidenceText::LedNumber> bare = b.bare_numbers(number);
  return std::any_of(bare.begin(), bare.end(),
                     [](const EvidenceText::LedNumber& n) { return n.word.empty(); });
}

// Whether b writes the word that leads d as a value may: as names_designator_word reads it, or as
// a longer word that d's word abbreviates and that leads d's number in b with d's letters, or
// with any where d has none ('Floor 3C' for 'flor 3c', 'Department 4D' for 'depart 4d'). Where b
// writes d's letters as a word of their own, the abbreviated word reads as the word spelt out
// does, whatever follows the number: 'term 2 b' names 'Terminal 2 Gate B' as 'terminal 2 b'. A word
// of b that leads another part does not name d's: 'Sector' of 'Sector 4 Partition 4B' leads 4
// without letters, and 'sect 4b' names no part of it.
bool names_value_word(const SentenceDesignator& d, const EvidenceText& b) {
  if (names_designator_word(d, b)) return true;
  if (d.word_written) return false;
  const std::span<const EvidenceText::LedPart> led = b.led_parts(d.number());
  return std::any_of(led.begin(), led.end(), [&](const EvidenceText::LedPart& p) {
    const bool letters =
        d.suffix().empty() || p.letters == d.suffix() || b.has_letter_word(d.suffix());
    const std::array<std::string_view, 3> named = d.named_words();
    return letters && std::any_of(named.begin(), named.end(),
                                  [&](std::string_view w) { return shortens(w, p.word); });
  });
}

// The fewest bytes at the start of b's letter words joined that reach a letter word leading
// `number` with `suffix` in b (one more than the letter words before it); none where no letter
// word leads them. A head of b's letters shorter than that ('sect' of 'Sector 5 Partition 4B',
// whose 4B 'Partition' leads) is the word of another part, and leads none of this one.
std::size_t part_reach(const EvidenceText& b, std::string_view number, std::string_view suffix) {
  std::size_t reach = std::numeric_limits<std::size_t>::max();
  for (const EvidenceText::LedPart& p : b.led_parts(number)) {
    if (p.letters == suffix && p.letters_before != EvidenceText::LedPart::kOwnLetters)
      reach = std::min(reach, p.letters_before + 1);
  }
  return reach;
}

// Whether b matches a sentence's designator d: by one of its readings; by its number and letters
// where no word leads them in b ('4B', '3D Printer' for 'cheap 3d printer'); or by its word read
// as a plural, misspelt or abbreviated (names_value_word) with its number and letters ('Unit 4 B'
// for 'units 4b', 'Floor 3C' for 'flor 3c'). A part without letters ('unit 4') is matched so by
// its number, whatever letters b writes after it (matches_ending holds it to none where its group
// writes the number with letters too).
bool matches_sentence_designator(const SentenceDesignator& d, const EvidenceText& b) {
  if (!b.has_number(d.number())) return false;
  if (b.has_unled_designator(d.number(), d.suffix())) return true;
  if (std::any_of(d.readings.begin(), d.readings.end(),
                  [&](const NumberDesignator& r) { return matches_designator(r, b); })) {
    return true;
  }
  return names_value_word(d, b) && suffix_matches(d.readings.front(), b);
}

// Whether d judges b, a value that holds no group of the sentence: b holds d's number (under
// another word, one that d's word does not abbreviate, since b would hold d's group through that
// one, or under none); or b lacks the number and the span that found b stands on d's word or
// number, or on its lone letter where b has that letter.
bool judges_unheld(const SentenceDesignator& d, SpanOn on, const EvidenceText& b) {
  if (b.has_number(d.number())) return true;
  return on == SpanOn::kWordOrNumber || (on == SpanOn::kLetter && b.has_letter_word(d.suffix()));
}

// Whether the prefix of a query's designator r (a word, or its plural) abbreviates a word of b
// that leads r's number there, with r's letters after it or written as a word of b: 'Apartment
// 4B' for 'apt 4 b', as 'apartment 4 b' names it.
bool matches_abbreviated(const NumberDesignator& r, const EvidenceText& b) {
  if (r.prefix.size() < 2 || !is_ascii_letters(r.prefix)) return false;
  const std::optional<std::string> singular = part_word_singular(r.prefix);
  const std::span<const EvidenceText::LedPart> led = b.led_parts(r.number);
  return std::any_of(led.begin(), led.end(), [&](const EvidenceText::LedPart& p) {
    const bool letters = r.suffix.empty() || p.letters == r.suffix || b.has_letter_word(r.suffix);
    return letters && (shortens(r.prefix, p.word) || (singular && shortens(*singular, p.word)));
  });
}

// Whether b ends with `number` (canonical) and `letters`, joined or apart, after a space or at its
// start: 'the 4B', 'Unit 4 B' and 'Pixel 8a', not '5 A Day', whose 'a' is no letter of its 5.
bool ends_with_lettered(const EvidenceText& b, std::string_view number, std::string_view letters) {
  const std::string_view text = b.text();
  for (const bool apart : {false, true}) {
    const std::size_t size = number.size() + apart + letters.size();
    if (text.size() < size) continue;
    const std::string_view tail = text.substr(text.size() - size);
    if (!tail.starts_with(number) || !tail.ends_with(letters) ||
        (apart && tail[number.size()] != ' '))
      continue;
    if (text.size() == size || text[text.size() - size - 1] == ' ') return true;
  }
  return false;
}

// Whether b writes `number` (canonical) and `letters` that no word leads there, at its end
// (ends_with_lettered): a whole query's designator matches such a value whatever word leads it in
// the query ('7C' for 'where is 7 c', as for 'where is 7c').
bool ends_unled(const EvidenceText& b, std::string_view number, std::string_view letters) {
  return b.has_unled_designator(number, letters) && ends_with_lettered(b, number, letters);
}

// Whether b matches a query's designator r, whose prefix's heads are `heads`
// (number_designators): by r itself or abbreviated; by its number and letters where no word leads
// them in b and they end it ('4B' and '4 B' for 'unit 4 b', as for 'unit 4b'; ends_unled); or by
// its prefix or a head of it (the words nearest its number) read as r's prefix is, or as a word
// that names the word leading r's number with r's letters in b as a sentence's word names a
// value's (names_part_word: 'Seat 18E' for 'where is seat 18 e' and for 'seats 18 e', 'Niche 4B'
// for 'niches 4 b', 'Unit 4 B' for 'unti 4 b', 'Apartment 4B' for 'where is apt 4 b')
// (docs/design.md, item 32).
bool matches_query_designator(const NumberDesignator& r, std::span<const std::string> heads,
                              const EvidenceText& b) {
  if (!b.has_number(r.number)) return false;
  if (ends_unled(b, r.number, r.suffix)) return true;
  const std::span<const EvidenceText::LedPart> led = b.led_parts(r.number);
  const auto by_head = [&](const std::string& head) {
    const NumberDesignator h{head, r.number, r.suffix};
    if (matches_designator(h, b) || matches_abbreviated(h, b)) return true;
    return std::any_of(led.begin(), led.end(), [&](const EvidenceText::LedPart& p) {
      const bool letters = r.suffix.empty() || p.letters == r.suffix || b.has_letter_word(r.suffix);
      return letters && names_part_word(head, p.word);
    });
  };
  if (matches_designator(r, b) || matches_abbreviated(r, b)) return true;
  return (!r.prefix.empty() && by_head(r.prefix)) ||
         std::any_of(heads.begin(), heads.end(), by_head);
}

// The heads of a query's designator k (none where the query has none kept).
std::span<const std::string> heads_of(const ConflictQuery& a, std::size_t k) {
  return k < a.heads.size() ? std::span<const std::string>(a.heads[k])
                            : std::span<const std::string>();
}

bool designator_conflict(const ConflictQuery& a, const EvidenceText& b) {
  if (a.reading != DesignatorReading::kQuery) {
    return std::any_of(a.designators.begin(), a.designators.end(), [&](const NumberDesignator& r) {
      return !matches_designator(r, b) && !matches_abbreviated(r, b);
    });
  }
  for (std::size_t k = 0; k < a.designators.size(); ++k)
    if (!matches_query_designator(a.designators[k], heads_of(a, k), b)) return true;
  return false;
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
  return a.designators.empty() && a.lettered.empty() ? EvidenceParts::kNone : kDesignatorParts;
}

// The readings of an EndingParts up to which they are read one by one; more are looked up.
constexpr std::size_t kFewReadings = 8;

using detail::PartsTable;

// The prefix of a reading.
const std::string& prefix_of(const std::vector<SentenceDesignator>& designators,
                             const detail::ReadingOf& r) {
  return designators[r.designator].readings[r.reading].prefix;
}

// The place of each group of `designators` (numbered below `groups`) in the order the sentence's
// table keeps them. Each pair of a number and letters after it that a group writes is ranked by
// how many groups write the number, most first, then by how many write the pair, and the groups
// are ordered by their ranked pairs as words by their letters. So the groups that write the
// number most groups write stand side by side, and among them those that write its commonest
// letters, and so on down: 'abc 2a abc 4x def 2a def 4y ...' puts every group in one run of
// '2a', and each letters after 4 in a run of its own. Ties keep the groups' own order. Linear in
// the designators but for sorting them.
std::vector<detail::PartIndex> group_order(const std::vector<SentenceDesignator>& designators,
                                           std::size_t groups) {
  const auto ix = [](std::size_t n) { return static_cast<detail::PartIndex>(n); };
  // What each group writes: a number and the letters after it, each pair once a group.
  struct Written {
    std::string_view number;
    std::string_view suffix;
    detail::PartIndex group = 0;
    auto operator<=>(const Written&) const = default;
  };
  std::vector<Written> written;
  for (const SentenceDesignator& d : designators)
    if (d.group < groups) written.push_back({d.number(), d.suffix(), ix(d.group)});
  sort_distinct(written);
  // How many groups write each number, by number.
  std::vector<std::pair<std::string_view, detail::PartIndex>> number_group;
  for (const Written& w : written) number_group.emplace_back(w.number, w.group);
  sort_distinct(number_group);
  std::vector<std::pair<std::string_view, std::size_t>> number_count;
  for (const auto& [number, group] : number_group) {
    if (number_count.empty() || number_count.back().first != number)
      number_count.emplace_back(number, 0);
    ++number_count.back().second;
  }
  // Each pair, the groups that write it being written[first, last), ranked.
  struct Pair {
    std::size_t number_groups = 0;
    std::string_view number;
    std::size_t groups = 0;
    std::string_view suffix;
    std::size_t first = 0;
    std::size_t last = 0;
  };
  std::vector<Pair> pairs;
  for (std::size_t at = 0, n = 0; at < written.size();) {
    std::size_t to = at + 1;
    while (to < written.size() && written[to].number == written[at].number &&
           written[to].suffix == written[at].suffix)
      ++to;
    while (number_count[n].first != written[at].number) ++n;
    pairs.push_back(
        {number_count[n].second, written[at].number, to - at, written[at].suffix, at, to});
    at = to;
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
    return std::tie(y.number_groups, x.number, y.groups, x.suffix) <
           std::tie(x.number_groups, y.number, x.groups, y.suffix);
  });
  // Each group's pairs by rank, ascending: entries [begin[g], begin[g + 1]) of `ranks`.
  std::vector<std::pair<detail::PartIndex, detail::PartIndex>> ranks;  // group, rank
  ranks.reserve(written.size());
  for (std::size_t r = 0; r < pairs.size(); ++r)
    for (std::size_t k = pairs[r].first; k < pairs[r].last; ++k)
      ranks.emplace_back(written[k].group, ix(r));
  std::sort(ranks.begin(), ranks.end());
  std::vector<std::size_t> begin(groups + 1, 0);
  for (const auto& [group, rank] : ranks) ++begin[group + 1];
  for (std::size_t g = 0; g < groups; ++g) begin[g + 1] += begin[g];
  std::vector<detail::PartIndex> order(groups);
  for (std::size_t g = 0; g < groups; ++g) order[g] = ix(g);
  const auto at = [&](std::size_t k) { return ranks.begin() + static_cast<std::ptrdiff_t>(k); };
  std::sort(order.begin(), order.end(), [&](detail::PartIndex x, detail::PartIndex y) {
    const auto [xm, ym] =
        std::mismatch(at(begin[x]), at(begin[x + 1]), at(begin[y]), at(begin[y + 1]),
                      [](const auto& u, const auto& v) { return u.second == v.second; });
    if (xm == at(begin[x + 1])) return ym != at(begin[y + 1]) || x < y;
    return ym != at(begin[y + 1]) && xm->second < ym->second;
  });
  std::vector<detail::PartIndex> place(groups);
  for (std::size_t k = 0; k < groups; ++k) place[order[k]] = ix(k);
  return place;
}

// Adds to `table` the parts of the designators `of` one number (`parts`), which come by group
// (those led by no word last), then by letters, then by word. A group stands as its place in the
// table's order of groups, `place`; one beyond it (of parts without letters alone) as itself.
// Sets `ending_of` of each designator with a word to its ending; the followers of an ending hold
// their designators in place of their endings, which the caller sets once every number is in.
void arrange_number(const std::vector<SentenceDesignator>& designators,
                    std::span<const detail::PartIndex> place, std::span<const std::size_t> of,
                    PartsTable& table, detail::NumberParts& parts,
                    std::vector<detail::PartIndex>& ending_of) {
  // Every index and count here is below the designators' or the readings' count, which
  // SentenceParts holds to 32 bits.
  const auto ix = [](std::size_t n) { return static_cast<detail::PartIndex>(n); };
  const auto place_of = [&](std::size_t group) {
    return group < place.size() ? std::size_t(place[group]) : group;
  };
  const auto group_of = [&](std::size_t at) { return place_of(designators[of[at]].group); };
  const auto suffix_of = [&](std::size_t at) -> const std::string& {
    return designators[of[at]].suffix();
  };
  const auto prefix = [&](const detail::ReadingOf& r) -> const std::string& {
    return prefix_of(designators, r);
  };
  for (const std::size_t i : of)
    parts.longest_suffix = std::max(parts.longest_suffix, designators[i].suffix().size());
  std::size_t at = 0;
  parts.groups.begin = ix(table.groups.size());
  // Each ending's letters, the place of its group in table.groups, a designator of it, and
  // whether one of its designators' words names a word of the values.
  std::vector<std::tuple<std::string_view, detail::PartIndex, detail::PartIndex, bool>> letters;
  while (at < of.size() && group_of(at) != SentenceDesignator::kEveryGroup) {
    const std::size_t group = group_of(at);
    const detail::PartIndex in_table = ix(table.groups.size());
    detail::GroupParts& parts_of_group = table.groups.emplace_back();
    parts_of_group.group = ix(group);
    parts_of_group.endings.begin = ix(table.endings.size());
    while (at < of.size() && group_of(at) == group) {
      detail::EndingParts& ending = table.endings.emplace_back();
      ending.suffix_of = ix(of[at]);
      const std::size_t ending_letters = letters.size();
      letters.emplace_back(suffix_of(at), in_table, ix(of[at]), false);
      ending.leads.begin = ix(table.leads.size());
      ending.readings.begin = ix(table.readings.size());
      ending.followers.begin = ix(table.followers.size());
      const std::string& suffix = suffix_of(at);
      ending.maybe_letters = suffix.empty();
      // A part without letters written somewhere with no part after it, under a word of its
      // group ('terminal 2' of 'suite 7 of terminal 2 then terminal 2, stall 29c'), ends no run
      // there, and a value may match it without a part that follows it elsewhere.
      bool followed_everywhere = true;
      for (; at < of.size() && group_of(at) == group && suffix_of(at) == suffix; ++at) {
        const SentenceDesignator& d = designators[of[at]];
        if (table.leads.size() == ending.leads.begin ||
            designators[table.leads.back()].word() != d.word()) {
          table.leads.push_back(ix(of[at]));
        }
        for (std::size_t r = 0; r < d.readings.size(); ++r)
          table.readings.push_back({ix(of[at]), ix(r)});
        for (const std::size_t f : d.followers)
          table.followers.push_back({ix(place_of(designators[f].group)), ix(f)});
        followed_everywhere = followed_everywhere && !d.followers.empty();
        if (d.names_value_word) std::get<3>(letters[ending_letters]) = true;
        ending.maybe_letters = ending.maybe_letters && !d.maybe_letters.empty();
        ending_of[of[at]] = ix(table.endings.size() - 1);
      }
      if (!followed_everywhere) table.followers.resize(ending.followers.begin);
      ending.leads.end = ix(table.leads.size());
      ending.followers.end = ix(table.followers.size());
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
  // Those led by no word come last (kEveryGroup), by letters.
  parts.unled.begin = ix(table.unled.size());
  for (; at < of.size(); ++at) table.unled.push_back(ix(of[at]));
  parts.unled.end = ix(table.unled.size());
  std::sort(letters.begin(), letters.end());
  parts.letters.begin = ix(table.letters.size());
  for (std::size_t k = 0; k < letters.size(); ++k) {
    const auto& [suffix, place, designator, value_word] = letters[k];
    if (k == 0 || suffix != std::get<0>(letters[k - 1])) {
      detail::LetterGroups& same = table.letters.emplace_back();
      same.suffix_of = designator;
      same.groups.begin = ix(table.letter_groups.size());
      same.value_word_groups.begin = ix(table.letter_value_groups.size());
    }
    detail::LetterGroups& same = table.letters.back();
    table.letter_groups.push_back(place);
    same.groups.end = ix(table.letter_groups.size());
    if (value_word) table.letter_value_groups.push_back(table.groups[place].group);
    same.value_word_groups.end = ix(table.letter_value_groups.size());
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

// The item of `items` (ascending by key_of) whose key is `key`, if there is one.
template <class Item, class KeyOf>
const Item* find_by_key(std::span<const Item> items, KeyOf key_of, std::string_view key) {
  const auto it = std::partition_point(items.begin(), items.end(), [&](const Item& item) {
    return std::string_view(key_of(item)) < key;
  });
  return it != items.end() && key_of(*it) == key ? &*it : nullptr;
}

// The letters b may write after one of its numbers, as a designator's letters that b matches
// must be (suffix_matches; a designator's letters are never empty): its letter words, the letters
// of its designators of the number, led by a word or by none, and the ends of its letter words
// joined, up to the longest letters the sentence writes after the number. Repeats are possible.
class WrittenLetters {
 public:
  WrittenLetters(const EvidenceText& b, std::string_view number, std::size_t longest)
      : words_(b.letter_words()),
        led_(b.designators_of(number)),
        unled_(b.unled_designators_of(number)),
        tail_(b.letters_tail(longest)) {}

  std::size_t size() const noexcept {
    return words_.size() + led_.size() + unled_.size() + tail_.size();
  }

  // Whether `test` holds for one of them.
  template <class Test>
  bool any(Test test) const {
    const auto suffix = [&](const NumberDesignator& d) { return test(d.suffix); };
    const std::string_view tail = tail_;
    for (std::size_t n = 1; n <= tail.size(); ++n)
      if (test(tail.substr(tail.size() - n))) return true;
    return std::any_of(words_.begin(), words_.end(), test) ||
           std::any_of(led_.begin(), led_.end(), suffix) ||
           std::any_of(unled_.begin(), unled_.end(), suffix);
  }

 private:
  std::span<const std::string_view> words_;
  std::span<const NumberDesignator> led_;
  std::span<const NumberDesignator> unled_;
  std::string tail_;
};

// Whether `test` holds for one of `items`, ascending by their letters (letters_of) and each
// letters once, of which `test` can pass only those whose letters b may write (`written`). It
// walks the items or looks those letters up among them, whichever are fewer, adding one to
// `reads` for each item walked or letters looked up: a group that writes a number with a
// thousand letters costs a value's test its own few letters.
template <class Item, class LettersOf, class Test>
bool any_written(std::span<const Item> items, LettersOf letters_of, const WrittenLetters& written,
                 std::size_t& reads, Test test) {
  if (items.size() <= written.size()) {
    reads += items.size();
    return std::any_of(items.begin(), items.end(), test);
  }
  return written.any([&](std::string_view letters) {
    ++reads;
    const Item* found = find_by_key(items, letters_of, letters);
    return found != nullptr && test(*found);
  });
}

// A number of b with the sentence's designators of it (of the groups that judge values, with those
// led by no word; and of the groups of parts without letters alone) and the letters b may write
// after it.
struct NumberOf {
  std::string_view number;
  const detail::NumberParts* parts;
  const detail::NumberParts* bare_parts;
  WrittenLetters written;
};

// What a sentence says of a number it does not write.
const detail::NumberParts kNoParts{};

// Whether a run of words that leads one of `ending`'s designators of `number` (with letters) leads
// b's: it is a letter word of b, the start of b's letters up to the word that leads b's part
// (part_reach), or the prefix of one of b's designators of the number and letters (the rest of
// meaningful_token_conflict's match, b ending the number as they do).
bool reads_a_prefix(const std::vector<SentenceDesignator>& designators, const PartsTable& table,
                    const detail::EndingParts& ending, std::string_view number,
                    const EvidenceText& b, std::size_t& reads) {
  const std::span<const detail::ReadingOf> readings =
      PartsTable::at(table.readings, ending.readings);
  const std::span<const NumberDesignator> own =
      b.designators_ending(number, designators[ending.suffix_of].suffix());
  const std::string& suffix = designators[ending.suffix_of].suffix();
  const std::size_t reach = part_reach(b, number, suffix);
  const auto heads_b = [&](std::string_view p) {
    return p.size() >= reach && b.letters_start_with(p);
  };
  if (readings.size() <= kFewReadings) {
    reads += readings.size();
    return std::any_of(readings.begin(), readings.end(), [&](const detail::ReadingOf& r) {
      const std::string& p = prefix_of(designators, r);
      return b.has_letter_word(p) || heads_b(p) ||
             std::any_of(own.begin(), own.end(),
                         [&](const NumberDesignator& d) { return d.prefix == p; });
    });
  }
  // Many designators of one word led by different words before it ('see unit 4b, call unit 4b,
  // ...'): b's letter words, the heads of its letters and its prefixes are looked up among them.
  const auto among = [&](std::string_view p) {
    ++reads;
    return find_by_key(
               readings,
               [&](const detail::ReadingOf& r) -> const std::string& {
                 return prefix_of(designators, r);
               },
               p) != nullptr;
  };
  const std::span<const std::string_view> words = b.letter_words();
  if (std::any_of(words.begin(), words.end(), among)) return true;
  const std::string head = b.letters_head(ending.longest_prefix);
  for (std::size_t size = std::max<std::size_t>(reach, 1); size <= head.size(); ++size)
    if (among(std::string_view(head).substr(0, size))) return true;
  return std::any_of(own.begin(), own.end(),
                     [&](const NumberDesignator& d) { return among(d.prefix); });
}

// The ending without letters among the endings of one group and number (ascending by letters, so
// the first), if there is one.
const detail::EndingParts* without_letters(const std::vector<SentenceDesignator>& designators,
                                           std::span<const detail::EndingParts> endings) {
  return !endings.empty() && designators[endings.front().suffix_of].suffix().empty()
             ? &endings.front()
             : nullptr;
}

// Whether b matches one of `ending`'s designators of `number`, as matches_sentence_designator.
// Without letters, it is matched by b's number written alone ('66' for 'hwy 1 rte 66'), or led by
// the part's word (leads_its_number); and where the sentence says the number has none, b must
// write it without letters under the part's word: where the number is written with letters beside
// it
// (`beside_letters`: 'apartment 4' of 'apartment 4b and apartment 4' names 'Apartment 4', not
// 'Apartment 4C' nor 'Building 4 Apartment 4B'), and where the next part's word follows the
// number ('block 5' of 'block 5 flat 12a' names no 'Block 5A').
bool matches_ending(const std::vector<SentenceDesignator>& designators, const PartsTable& table,
                    const detail::EndingParts& ending, std::string_view number,
                    const EvidenceText& b, std::size_t& reads, bool beside_letters = false) {
  const std::string& suffix = designators[ending.suffix_of].suffix();
  const std::span<const detail::PartIndex> leads = PartsTable::at(table.leads, ending.leads);
  const bool bare = suffix.empty();
  if (bare && writes_alone(number, b)) return true;
  if (bare) {
    // Under its word, which leads the number in b: without letters where the sentence says so,
    // else whatever letters follow it ('zone 10' names no 'Zone 7 Stall 10', whose 10 is the
    // stall's).
    const bool none = beside_letters || ending.followers.begin != ending.followers.end;
    reads += leads.size();
    return std::any_of(leads.begin(), leads.end(), [&](std::size_t i) {
      return none ? writes_bare(designators[i], b) : leads_its_number(designators[i], b);
    });
  }
  if (b.has_unled_designator(number, suffix)) return true;
  // Every other way needs b to end the number as they do (a designator of b does).
  if (!suffix_matches(number, suffix, b)) return false;
  return std::any_of(leads.begin(), leads.end(),
                     [&](std::size_t i) { return names_value_word(designators[i], b); }) ||
         reads_a_prefix(designators, table, ending, number, b, reads);
}

// The sentence's groups, as one candidate b reads them: what b says to each, from the group's
// designators of b's numbers. Each group is read once, however many ways lead to it.
class GroupReader {
 public:
  // The groups [0, judging) judge values (SentenceDesignator::judges_values).
  // `strict`: no part without letters where the word after its number may be its letters
  // matches (letters_read).
  GroupReader(const std::vector<SentenceDesignator>& designators, const PartsTable& table,
              std::size_t judging, std::span<const NumberOf> numbers, const EvidenceText& b,
              std::size_t& reads, bool strict)
      : designators_(designators),
        table_(table),
        judging_(judging),
        numbers_(numbers),
        b_(b),
        reads_(reads),
        strict_(strict) {}

  // Whether b matches one of the group's designators: those without letters, and of its
  // letters only those b may write, are read.
  bool matches(std::size_t group) {
    if (const auto known = matched_.find(group); known != matched_.end()) return known->second;
    ++reads_;
    const bool matched = std::any_of(numbers_.begin(), numbers_.end(), [&](const NumberOf& n) {
      const detail::GroupParts* parts =
          find_group(table_, group < judging_ ? *n.parts : *n.bare_parts, group);
      if (parts == nullptr) return false;
      std::span<const detail::EndingParts> endings = PartsTable::at(table_.endings, parts->endings);
      if (const detail::EndingParts* bare = without_letters(designators_, endings)) {
        ++reads_;
        // Beside letters: its group's, or, for a group of parts without letters alone, which
        // a word of b holds with a group that judges, any that judges ('unit 4' of 'uint 4b and
        // unit 4' names no 'Unit 4C').
        const bool beside_letters =
            endings.size() > 1 || (group >= judging_ && n.parts->longest_suffix > 0);
        if (!(strict_ && bare->maybe_letters) &&
            (matches_ending(designators_, table_, *bare, n.number, b_, reads_, beside_letters) ||
             written_under_another_word(n))) {
          return true;
        }
        endings = endings.subspan(1);
      }
      return any_written(
          endings,
          [&](const detail::EndingParts& e) -> const std::string& {
            return designators_[e.suffix_of].suffix();
          },
          n.written, reads_,
          [&](const detail::EndingParts& e) {
            return matches_ending(designators_, table_, e, n.number, b_, reads_);
          });
    });
    matched_.emplace(group, matched);
    return matched;
  }

 private:
  // Whether b writes n's number with letters led by no word, which a group that judges writes
  // under its word: b's number is that part's, and a part without letters of the number says
  // nothing of b. So '4B' stays for 'building 4 apartment 4b', as for 'building 5 apartment 4b'.
  bool written_under_another_word(const NumberOf& n) {
    const std::span<const detail::LetterGroups> letters =
        PartsTable::at(table_.letters, n.parts->letters);
    const std::span<const NumberDesignator> own = b_.unled_designators_of(n.number);
    return std::any_of(own.begin(), own.end(), [&](const NumberDesignator& d) {
      ++reads_;
      return find_by_key(
                 letters,
                 [&](const detail::LetterGroups& l) -> const std::string& {
                   return designators_[l.suffix_of].suffix();
                 },
                 d.suffix) != nullptr;
    });
  }

  const std::vector<SentenceDesignator>& designators_;
  const PartsTable& table_;
  std::size_t judging_;
  std::span<const NumberOf> numbers_;
  const EvidenceText& b_;
  std::size_t& reads_;
  bool strict_;
  HashMap<std::size_t, bool> matched_;
};

// A group of the sentence that a lead word of b holds (the word's place in b.lead_words()).
struct HeldGroup {
  std::size_t word = 0;
  std::size_t group = 0;
  friend auto operator<=>(const HeldGroup&, const HeldGroup&) = default;
};

// The groups that each lead word of b holds: the word or its singular is a word that a
// designator's word names, that word with two neighbouring letters swapped, or that word with one
// letter put in after its first (lead words are ASCII letters, so a swap or a left-out byte is one
// of letters), or a designator's word abbreviates it. Distinct, by word and then group.
absl::InlinedVector<HeldGroup, 8> held_groups(const HashMap<std::string, std::size_t>& by_name,
                                              const HashMap<std::string, std::size_t>& by_long_word,
                                              const AbbreviationIndex& abbreviations,
                                              const EvidenceText& b) {
  absl::InlinedVector<HeldGroup, 8> held;
  const std::span<const EvidenceText::LeadWord> leads = b.lead_words();
  std::string near;
  for (std::size_t k = 0; k < leads.size(); ++k) {
    const auto hold = [&](const HashMap<std::string, std::size_t>& groups, std::string_view word) {
      const auto found = groups.find(lookup_key(word));
      if (found != groups.end()) held.push_back({k, found->second});
    };
    const auto hold_form = [&](std::string_view w) {
      hold(by_name, w);
      abbreviations.for_each_abbreviation(w, [&](std::size_t g) { held.push_back({k, g}); });
      if (w.size() < kLeastMisspeltWord) return;
      near.assign(w);
      for (std::size_t i = 0; i + 1 < near.size(); ++i) {
        if (near[i] == near[i + 1]) continue;
        std::swap(near[i], near[i + 1]);
        hold(by_long_word, near);
        std::swap(near[i], near[i + 1]);
      }
      if (w.size() <= kLeastWordShortOfALetter) return;
      for (std::size_t i = 1; i < w.size(); ++i) {
        if (i > 1 && w[i] == w[i - 1]) continue;  // the same word as leaving out the one before
        near.assign(w.substr(0, i));
        near.append(w.substr(i + 1));
        hold(by_long_word, near);
      }
    };
    hold_form(leads[k].word);
    if (!leads[k].singular.empty()) hold_form(leads[k].singular);
  }
  sort_distinct(held);
  return held;
}

// Whether b writes `number` under a word that holds none of the groups `held` (held_groups of b),
// with letters (or none) that a group b does not hold writes after the number under a word of the
// values (LetterGroups::value_word_groups of the number's `letters`, ascending by letters): 'Tower
// 13 Level 2' for 'meet at gate 13 level 2'; not 'Building 4 Apartment 4B' for 'apartment 4b and
// apartment 4', whose 4 without letters its own 'Apartment' holds. At most one look at a group b
// holds, and one at another, for each part of b.
bool part_under_unheld_word(const EvidenceText& b, std::string_view number,
                            std::span<const HeldGroup> held,
                            const std::vector<SentenceDesignator>& designators,
                            const PartsTable& table,
                            std::span<const detail::LetterGroups> letters) {
  const std::span<const EvidenceText::LeadWord> leads = b.lead_words();
  for (const EvidenceText::LedPart& led : b.led_parts(number)) {
    if (led.word.empty()) continue;
    const auto same = std::lower_bound(letters.begin(), letters.end(), led.letters,
                                       [&](const detail::LetterGroups& g, std::string_view l) {
                                         return designators[g.suffix_of].suffix() < l;
                                       });
    if (same == letters.end() || designators[same->suffix_of].suffix() != led.letters) continue;
    const std::span<const detail::PartIndex> groups =
        PartsTable::at(table.letter_value_groups, same->value_word_groups);
    if (std::all_of(groups.begin(), groups.end(), [&](detail::PartIndex g) {
          return std::any_of(held.begin(), held.end(),
                             [&](const HeldGroup& h) { return h.group == g; });
        })) {
      continue;
    }
    const auto word = std::lower_bound(
        leads.begin(), leads.end(), led.word,
        [](const EvidenceText::LeadWord& l, std::string_view w) { return l.word < w; });
    if (word == leads.end() || word->word != led.word) continue;
    const auto k = static_cast<std::size_t>(word - leads.begin());
    if (std::none_of(held.begin(), held.end(), [&](const HeldGroup& h) { return h.word == k; }))
      return true;
  }
  return false;
}

// Whether `fails` holds for a group open to b. The groups open to b are those that write one of
// its numbers with none of the numbers and letters that b writes led by no word (a group that
// writes one of those matches b), and with `every` (a designator led by no word judges b in every
// group) also those that write none of b's numbers, which fail unread.
//
// The groups are taken in the table's order (group_order), the next group of b's numbers looked
// up among each number's groups. A run of groups that the list of one such number and letters
// holds is passed over by one lookup (one read): groups side by side in the order, all of them in
// the list; or, without `every`, the number's own groups side by side among its groups, with no
// group of b's other numbers between them (those between write none of b's numbers). So a value's
// test reads the groups it can fail, not those it matches, whichever of its numbers matches them:
// over 'abc 2a abc 4x def 2a def 4y ...', every group writing '2a' and 4 with letters of its own,
// '2A 4Y' passes every group in one run, where walking the groups of each number read every group
// of 4 to find it matched through '2a'.
template <class Fails>
bool any_open_group(const std::vector<SentenceDesignator>& designators, const PartsTable& table,
                    std::span<const NumberOf> numbers, std::size_t groups, bool every,
                    const EvidenceText& b, std::size_t& reads, Fails fails) {
  if (every) {
    // Fewer groups of b's numbers than the sentence's groups: one of them writes none.
    std::size_t total = 0;
    for (const NumberOf& n : numbers) total += n.parts->groups.end - n.parts->groups.begin;
    if (total < groups) return true;
  }
  const auto place_of = [&](detail::PartIndex p) -> std::size_t { return table.groups[p].group; };
  // The place of n's first group at or after `place`; `groups` where none is.
  const auto next_of = [&](const NumberOf& n, std::size_t place) {
    const std::span<const detail::GroupParts> of = PartsTable::at(table.groups, n.parts->groups);
    const auto it = std::partition_point(
        of.begin(), of.end(), [&](const detail::GroupParts& g) { return g.group < place; });
    return it == of.end() ? groups : std::size_t(it->group);
  };
  // For each letters that b writes after one of its numbers led by no word, the places in
  // table.groups of the groups that write them (ascending, and so in the order of groups), and
  // the number's parts.
  struct Matched {
    std::span<const detail::PartIndex> places;
    const detail::NumberParts* number = nullptr;
  };
  absl::InlinedVector<Matched, 4> matched;
  for (const NumberOf& n : numbers) {
    const std::span<const detail::LetterGroups> letters =
        PartsTable::at(table.letters, n.parts->letters);
    for (const NumberDesignator& own : b.unled_designators_of(n.number)) {
      ++reads;
      const detail::LetterGroups* same = find_by_key(
          letters,
          [&](const detail::LetterGroups& l) -> const std::string& {
            return designators[l.suffix_of].suffix();
          },
          own.suffix);
      if (same != nullptr)
        matched.push_back({PartsTable::at(table.letter_groups, same->groups), n.parts});
    }
  }
  // The place just past the longest run from `place` that one list holds; `place` where none
  // holds it.
  const auto past_matched = [&](std::size_t place) {
    std::size_t past = place;
    for (const Matched& m : matched) {
      const auto from =
          std::partition_point(m.places.begin(), m.places.end(),
                               [&](detail::PartIndex p) { return place_of(p) < place; });
      if (from == m.places.end() || place_of(*from) != place) continue;
      // Each entry of a run stands at its own distance from the first, and none after it does.
      const auto at_distance = [&](const detail::PartIndex& p) { return std::size_t(&p - &*from); };
      auto end = std::partition_point(from, m.places.end(), [&](const detail::PartIndex& p) {
        return place_of(p) - place == at_distance(p);
      });
      if (!every) {
        std::size_t other = groups;  // the next group of another of b's numbers
        for (const NumberOf& n : numbers)
          if (n.parts != m.number) other = std::min(other, next_of(n, place + 1));
        end = std::max(end,
                       std::partition_point(from, m.places.end(), [&](const detail::PartIndex& p) {
                         return p - *from == at_distance(p) && place_of(p) < other;
                       }));
      }
      past = std::max(past, place_of(*(end - 1)) + 1);
    }
    if (past != place) ++reads;
    return past;
  };
  for (std::size_t at = 0; at < groups;) {
    std::size_t next = groups;
    for (const NumberOf& n : numbers) next = std::min(next, next_of(n, at));
    if (every && next != at) return true;  // the groups at [at, next) write none of b's numbers
    if (next == groups) return false;
    const std::size_t past = past_matched(next);
    if (past != next) {
      at = past;
      continue;
    }
    if (fails(next)) return true;
    at = next + 1;
  }
  return false;
}

// Whether b leaves a run of parts through group h, which it holds beside the groups `holds` (the
// groups that judge which b holds, ascending): it matches h's part without letters of one of its
// numbers after whose number the next part's word stands ('building 2' of 'building 2 apt 7c')
// and has another numbered part, yet matches none of the parts that follow it there in a group it
// holds: the part, not only its group ('dock 6 apartment 25c, dock 1 apartment 14c' names no
// 'Dock 1 Apartment 25C', whose 25C follows dock 6). So 'Building 2 Suite 4B' is not kept for
// 'building 2 apt 7c', while 'Building 2 Apartment 7C' and 'Building 2' are. The followers of
// one held group and number of b are looked up, and among them the letters b may write.
bool leaves_a_run(const std::vector<SentenceDesignator>& designators, const PartsTable& table,
                  std::span<const NumberOf> numbers, std::size_t h,
                  std::span<const std::size_t> holds, const EvidenceText& b, std::size_t& reads) {
  if (b.number_count() < 2) return false;
  using detail::Follower;
  // Whether b matches one of `followers` (one group's, ascending by ending).
  const auto matches_a_follower = [&](std::span<const Follower> followers, std::size_t group) {
    return std::any_of(numbers.begin(), numbers.end(), [&](const NumberOf& m) {
      const detail::GroupParts* parts = find_group(table, *m.parts, group);
      if (parts == nullptr) return false;
      ++reads;
      // The followers among the group's endings of m's number.
      const auto from =
          std::partition_point(followers.begin(), followers.end(),
                               [&](const Follower& f) { return f.ending < parts->endings.begin; });
      const auto to = std::partition_point(
          from, followers.end(), [&](const Follower& f) { return f.ending < parts->endings.end; });
      std::span<const Follower> of_number(from, to);
      if (of_number.empty()) return false;
      const std::size_t endings = parts->endings.end - parts->endings.begin;
      const auto ending = [&](const Follower& f) -> const detail::EndingParts& {
        return table.endings[f.ending];
      };
      if (designators[ending(of_number.front()).suffix_of].suffix().empty()) {
        if (matches_ending(designators, table, ending(of_number.front()), m.number, b, reads,
                           endings > 1)) {
          return true;
        }
        of_number = of_number.subspan(1);
      }
      return any_written(
          of_number,
          [&](const Follower& f) -> const std::string& {
            return designators[ending(f).suffix_of].suffix();
          },
          m.written, reads,
          [&](const Follower& f) {
            return matches_ending(designators, table, ending(f), m.number, b, reads);
          });
    });
  };
  for (const NumberOf& n : numbers) {
    const detail::GroupParts* parts = find_group(table, *n.parts, h);
    if (parts == nullptr) continue;
    const std::span<const detail::EndingParts> endings =
        PartsTable::at(table.endings, parts->endings);
    const detail::EndingParts* bare = without_letters(designators, endings);
    if (bare == nullptr || bare->followers.begin == bare->followers.end) continue;
    ++reads;
    if (!matches_ending(designators, table, *bare, n.number, b, reads, endings.size() > 1))
      continue;
    const std::span<const Follower> followers = PartsTable::at(table.followers, bare->followers);
    if (std::none_of(holds.begin(), holds.end(), [&](std::size_t f) {
          const auto [first, last] = std::equal_range(
              followers.begin(), followers.end(), Follower{static_cast<detail::PartIndex>(f), 0},
              [](const Follower& x, const Follower& y) { return x.group < y.group; });
          return first != last && matches_a_follower(std::span<const Follower>(first, last), f);
        })) {
      return true;
    }
  }
  return false;
}

}  // namespace

ConflictQuery::ConflictQuery(std::string_view a, DesignatorReading reading, LettersApart letters)
    : reading(reading), numbers(canonical_digit_runs(a)) {
  if (reading == DesignatorReading::kQuery) {
    designators = number_designators(a, reading, heads);
    lettered = lettered_numbers(a);
  } else {
    designators = number_designators(a, reading);
  }
  QualifierReading qualifiers = read_qualifier_numbers(a, letters);
  pairs = std::move(qualifiers.pairs);
  unpaired_numbers = std::move(qualifiers.unpaired_numbers);
  led_pairs = std::move(qualifiers.led_pairs);
}

bool names_part_word(std::string_view part_word, std::string_view word) {
  const std::optional<std::string> singular = part_word_singular(part_word);
  return names_leading_word(part_word,
                            {part_word, singular ? std::string_view(*singular) : std::string_view(),
                             less_final_s(part_word)},
                            word);
}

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
  if (!a.unpaired_numbers.empty() && !b.unpaired_numbers().empty() &&
      std::none_of(a.unpaired_numbers.begin(), a.unpaired_numbers.end(),
                   [&](const std::string& n) { return b.has_unpaired_number(n); })) {
    return true;
  }
  // b holds every pair of a; of each led one, one of the numbers that lead it.
  for (auto it = a.led_pairs.begin(); it != a.led_pairs.end();) {
    bool held = false;
    const QualifierNumber& pair = it->pair;
    for (; it != a.led_pairs.end() && it->pair == pair; ++it)
      held = held || b.has_unpaired_number(it->number);
    if (!held) return true;
  }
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
  return !a.designators.empty() && designator_conflict(a, EvidenceText(b, kDesignatorParts));
}

bool meaningful_token_conflict(const ConflictQuery& a, const EvidenceText& b) {
  return designator_conflict(a, b);
}

bool names_designators_abbreviated(const ConflictQuery& a, const EvidenceText& b) {
  if (a.designators.empty()) return false;
  for (std::size_t k = 0; k < a.designators.size(); ++k) {
    const NumberDesignator& r = a.designators[k];
    const std::span<const std::string> heads = heads_of(a, k);
    if (!matches_abbreviated(r, b) &&
        std::none_of(heads.begin(), heads.end(), [&](const std::string& head) {
          return matches_abbreviated({head, r.number, r.suffix}, b);
        })) {
      return false;
    }
  }
  return true;
}

bool writes_lettered_number(const ConflictQuery& a, const EvidenceText& b) {
  return std::any_of(a.lettered.begin(), a.lettered.end(), [&](const LetteredNumber& n) {
    if (!ends_with_lettered(b, n.number, n.letters)) return false;
    if (b.has_unled_designator(n.number, n.letters)) return true;
    if (!b.has_designator_ending(n.number, n.letters)) return false;
    if (n.word.empty()) return true;
    // Led by a word in b, they are written so where the word before them names b's.
    const std::span<const EvidenceText::LedPart> led = b.led_parts(n.number);
    return std::any_of(led.begin(), led.end(), [&](const EvidenceText::LedPart& p) {
      return (p.letters == n.letters || b.has_letter_word(n.letters)) &&
             names_part_word(n.word, p.word);
    });
  });
}

DesignatorPlaces::DesignatorPlaces(std::span<const SentenceDesignator> sentence,
                                   bool alone_without_letters) {
  // The groups that judge values are numbered first.
  std::size_t judging = 0;
  for (const SentenceDesignator& d : sentence)
    if (d.group != SentenceDesignator::kEveryGroup && d.judges_values())
      judging = std::max(judging, d.group + 1);
  const auto stands = [&](const SentenceDesignator& d) {
    const bool judges = d.group == SentenceDesignator::kEveryGroup || d.group < judging;
    return judges != alone_without_letters;
  };
  placed_ = static_cast<std::size_t>(std::count_if(sentence.begin(), sentence.end(), stands));
  // Every token of every place with what it is of its designator: counted, then filled.
  const auto for_each_token = [&](auto&& visit) {
    for (std::size_t i = 0; i < sentence.size(); ++i) {
      if (!stands(sentence[i])) continue;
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
    : designators_(std::move(designators)),
      places_(designators_),
      alone_places_(designators_, true) {
  std::size_t readings = 0;
  std::size_t followers = 0;
  for (const SentenceDesignator& d : designators_) {
    readings += d.readings.size();
    followers += d.followers.size();
    if (d.group == SentenceDesignator::kEveryGroup) continue;
    if (d.judges_values()) groups_ = std::max(groups_, d.group + 1);
    if (!d.maybe_letters.empty()) {
      std::vector<std::string_view>& words = maybe_letters_[d.number()];
      words.insert(words.end(), d.maybe_letters.begin(), d.maybe_letters.end());
    }
  }
  for (auto& [number, words] : maybe_letters_) sort_distinct(words);
  // The groups that judge a value lacking their numbers by where a span stands: those that judge
  // through more than letters read from a word of three or four letters that may be letters or
  // none ('far' of 'is rome 5 far', which says nothing of 'Rome', as 'rome 5' does not). Such a
  // word is mostly a word of the sentence; a letter that may be none ('a' of 'route 66 a west')
  // still judges, and so does the word a value writes ('Gate' for '2 gate' of 'terminal 2 gate
  // b').
  judges_by_span_.assign(groups_, 0);
  for (const SentenceDesignator& d : designators_) {
    if (d.group == SentenceDesignator::kEveryGroup || !d.judges_values()) continue;
    if (d.suffix().size() >= 3) {
      const auto words = maybe_letters_.find(d.number());
      if (words != maybe_letters_.end() &&
          std::binary_search(words->second.begin(), words->second.end(),
                             std::string_view(d.suffix()))) {
        continue;
      }
    }
    judges_by_span_[d.group] = 1;
  }
  // The table counts in 32 bits. A sentence of 2^32 designators or readings would take hundreds
  // of gigabytes before it came here.
  if (designators_.size() > std::numeric_limits<detail::PartIndex>::max() ||
      readings > std::numeric_limits<detail::PartIndex>::max()) {
    throw std::length_error("a sentence of more designators than SentenceParts counts");
  }
  place_ = group_order(designators_, groups_);
  // A group stands as its place from here on; those led by no word (kEveryGroup) after all.
  const auto place = [&](const SentenceDesignator& d) { return place_of(d.group); };
  for (const SentenceDesignator& d : designators_) {
    if (d.group == SentenceDesignator::kEveryGroup) continue;
    // A word names one group: designators that name a word alike share one.
    for (const std::string_view w : d.named_words())
      if (!w.empty()) by_name_.try_emplace(std::string(w), place(d));
    if (d.word().size() >= kLeastMisspeltWord) by_long_word_.try_emplace(d.word(), place(d));
    // A word the values write themselves shortens none of theirs (word_written).
    if (d.word_written) continue;
    for (const std::string_view w : d.named_words())  // shortens, the plural as its singular
      if (w.size() >= 2) abbreviations_.add(w, place(d));
  }
  // Each of the table's arrays holds at most one entry a designator (a reading, for readings; a
  // follower, for followers).
  for (std::vector<detail::PartIndex>* v : {&table_.unled, &table_.leads, &table_.letter_groups})
    v->reserve(designators_.size());
  table_.groups.reserve(designators_.size());
  table_.endings.reserve(designators_.size());
  table_.letters.reserve(designators_.size());
  table_.readings.reserve(readings);
  table_.followers.reserve(followers);
  // The designators by number, then as arrange_number takes them; those of the groups of parts
  // without letters alone apart.
  std::vector<std::size_t> order(designators_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto key = [&](std::size_t i) {
    const SentenceDesignator& d = designators_[i];
    return std::tuple<const std::string&, std::size_t, const std::string&, const std::string&>(
        d.number(), place(d), d.suffix(), d.word());
  };
  std::sort(order.begin(), order.end(),
            [&](std::size_t x, std::size_t y) { return key(x) < key(y); });
  const auto judging_end = std::stable_partition(order.begin(), order.end(), [&](std::size_t i) {
    const std::size_t group = designators_[i].group;
    return group == SentenceDesignator::kEveryGroup || group < groups_;
  });
  constexpr detail::PartIndex kNoEnding = std::numeric_limits<detail::PartIndex>::max();
  std::vector<detail::PartIndex> ending_of(designators_.size(), kNoEnding);
  const auto arrange = [&](auto first, auto last, HashMap<std::string, detail::NumberParts>& into) {
    const std::span<const std::size_t> of(first, last);
    for (std::size_t from = 0; from < of.size();) {
      const std::string& number = designators_[of[from]].number();
      std::size_t to = from;
      while (to < of.size() && designators_[of[to]].number() == number) ++to;
      arrange_number(designators_, place_, of.subspan(from, to - from), table_, into[number],
                     ending_of);
      from = to;
    }
  };
  arrange(order.begin(), judging_end, by_number_);
  arrange(judging_end, order.end(), bare_by_number_);
  // The followers by their endings, each once, by group and then ending; a designator led by no
  // word follows no part, having no word after a number before it.
  for (detail::EndingParts& ending : table_.endings) {
    const auto first = table_.followers.begin() + ending.followers.begin;
    const auto last = table_.followers.begin() + ending.followers.end;
    for (auto f = first; f != last; ++f) f->ending = ending_of[f->ending];
    std::sort(first, last);
  }
  // The endings' ranges come in order, so they are compacted in place.
  detail::PartIndex kept = 0;
  for (detail::EndingParts& ending : table_.endings) {
    const detail::PartIndex begin = kept;
    for (detail::PartIndex k = ending.followers.begin; k < ending.followers.end; ++k) {
      const detail::Follower f = table_.followers[k];
      if (f.ending != kNoEnding && (kept == begin || table_.followers[kept - 1] != f))
        table_.followers[kept++] = f;
    }
    ending.followers = {begin, kept};
  }
  table_.followers.resize(kept);
}

namespace detail {

bool span_designator_conflict(const SentenceParts& sentence,
                              std::span<const DesignatorOn> under_span, const EvidenceText& b,
                              std::size_t& reads, bool strict) {
  const std::vector<SentenceDesignator>& designators = sentence.designators_;
  const PartsTable& table = sentence.table_;
  // The sentence's designators of b's numbers: no other can match b, nor judge it by its number.
  absl::InlinedVector<NumberOf, 4> numbers;
  for (const std::string_view n : b.numbers()) {
    const auto found = sentence.by_number_.find(lookup_key(n));
    const auto bare = sentence.bare_by_number_.find(lookup_key(n));
    if (found == sentence.by_number_.end() && bare == sentence.bare_by_number_.end()) continue;
    const detail::NumberParts& parts =
        found != sentence.by_number_.end() ? found->second : kNoParts;
    numbers.push_back({n, &parts,
                       bare != sentence.bare_by_number_.end() ? &bare->second : &kNoParts,
                       WrittenLetters(b, n, parts.longest_suffix)});
  }
  // Those led by no word stand in every group, as a reason to judge and as an alternative. Each
  // judges b, which holds its number (under no word or another); b matches one only by its
  // letters, so only those b may write are read.
  bool every_judged = false;
  bool every_matched = false;
  for (const NumberOf& n : numbers) {
    const std::span<const detail::PartIndex> unled = PartsTable::at(table.unled, n.parts->unled);
    every_judged = every_judged || !unled.empty();
    every_matched =
        every_matched ||
        any_written(
            unled, [&](std::size_t i) -> const std::string& { return designators[i].suffix(); },
            n.written, reads,
            [&](std::size_t i) { return matches_sentence_designator(designators[i], b); });
  }
  // Judged by where the span stands: those it stands on whose number b lacks.
  absl::InlinedVector<std::size_t, 8> judged_by_span;
  for (const DesignatorOn& e : under_span) {
    const SentenceDesignator& d = designators[e.designator];
    if (b.has_number(d.number()) || !judges_unheld(d, e.on, b)) continue;
    // Unless b writes the word that may be letters, through which the span found it ('Gate' for
    // '2 gate' of 'terminal 2 gate b').
    if (d.group != SentenceDesignator::kEveryGroup && d.group < sentence.judges_by_span_.size() &&
        sentence.judges_by_span_[d.group] == 0 &&
        !(d.suffix().size() >= 3 && b.has_letter_word(d.suffix()))) {
      continue;
    }
    if (d.group == SentenceDesignator::kEveryGroup) {
      every_judged = true;
    } else {
      judged_by_span.push_back(sentence.place_of(d.group));
    }
  }
  if (every_matched) return false;  // it matches in every group

  GroupReader group(designators, table, sentence.groups_, numbers, b, reads, strict);
  const auto fails = [&](std::size_t g) { return !group.matches(g); };
  // b is held to the groups it holds, else to those that judge it: all of them where one led
  // by no word does. The groups that one word of b holds (as itself, its singular, with two
  // letters swapped or one put in, or abbreviated) are one: 'Unit 4B' holds the groups of 'uint
  // 4b and unit 7c' through its word 'unit' and matches the first, and 'University 4B' those of
  // 'univ 4b and university 4'. A group of parts without letters alone holds a value that writes
  // a number too, though no value is judged by where a span stands on it nor, holding none, by
  // its number: 'flat 12a in block 6' and 'flat 12 in block 6' name no 'Block 5 Flat 12A' nor
  // 'Block 5 Flat 12', and 'office 8 at terminal 3' no 'Terminal 8'; 'model 3 or model s' still
  // names 'Model S'. Beside a group that judges, it is one more that a word may match.
  const absl::InlinedVector<HeldGroup, 8> held =
      held_groups(sentence.by_name_, sentence.by_long_word_, sentence.abbreviations_, b);
  const auto judges = [&](const HeldGroup& h) { return h.group < sentence.groups_; };
  absl::InlinedVector<std::size_t, 8> holds;  // the groups that judge, which b holds
  // The groups of each word of b that holds some: [first, last) of `held`.
  absl::InlinedVector<std::pair<std::size_t, std::size_t>, 4> words;
  for (std::size_t first = 0; first < held.size();) {
    std::size_t last = first + 1;
    while (last < held.size() && held[last].word == held[first].word) ++last;
    const auto of_word = std::span<const HeldGroup>(held).subspan(first, last - first);
    const std::size_t from = std::exchange(first, last);
    if (!b.has_numbers() && std::none_of(of_word.begin(), of_word.end(), judges)) continue;
    if (std::all_of(of_word.begin(), of_word.end(),
                    [&](const HeldGroup& h) { return fails(h.group); })) {
      return true;
    }
    words.emplace_back(from, last);
    for (const HeldGroup& h : of_word)
      if (judges(h)) holds.push_back(h.group);
  }
  if (!holds.empty()) {
    // A part of b whose word holds no group is judged by the groups that write its number, of
    // which it matches none, its word naming none of theirs: 'Tower 13 Level 2' by 'gate 13' of
    // 'meet at gate 13 level 2', whose 13 the gate's is. Only a word that the values write before
    // a number says so, with the letters b writes after it: 'Building 2 Department 4B' stands
    // for 'govt block 2 dept 4b', 'Building 4 Apartment 4B' for 'apartment 4b, apt 4c'.
    for (const NumberOf& n : numbers) {
      if (n.parts->groups.begin == n.parts->groups.end) continue;
      ++reads;
      if (part_under_unheld_word(b, n.number, held, designators, table,
                                 PartsTable::at(table.letters, n.parts->letters))) {
        return true;
      }
    }
    sort_distinct(holds);
    // Each word must match a group of its own that b does not leave a run through: 'Block 7
    // Seat 3C' holds both groups of 'block 7 tower 12c and blk 7 seat 3c' through 'block', and
    // goes on from 'blk 7' to 'seat 3c', not from 'block 7' to 'tower 12c'.
    return std::any_of(words.begin(), words.end(), [&](const auto& w) {
      return std::all_of(held.begin() + w.first, held.begin() + w.second, [&](const HeldGroup& h) {
        return fails(h.group) ||
               (judges(h) && leaves_a_run(designators, table, numbers, h.group, holds, b, reads));
      });
    });
  }
  if (sentence.groups_ == 0) return every_judged;
  // A value that holds no group and writes, led by no word, each of its numbers that groups write
  // with letters that a group writes after it is named by those groups ('4B' by 'unit 4b'), and
  // no other group of its numbers, nor a designator led by no word, holds it to another: '22B' of
  // 'rooks 31a or 22a; piets 22b', and '14B' of 'between 14b and 31c; gatrs 14a', each a list
  // under a word that names no value; not '4C 7C' of 'unit 4c and zone 7b', whose 7C no group
  // writes.
  const auto named_by_a_group = [&] {
    bool named = false;
    for (const NumberOf& n : numbers) {
      if (n.parts->groups.begin == n.parts->groups.end) continue;
      const bool written = any_written(
          PartsTable::at(table.letters, n.parts->letters),
          [&](const detail::LetterGroups& g) -> const std::string& {
            return designators[g.suffix_of].suffix();
          },
          n.written, reads,
          [&](const detail::LetterGroups& g) {
            const std::string& suffix = designators[g.suffix_of].suffix();
            return !suffix.empty() && b.has_unled_designator(n.number, suffix);
          });
      if (!written) return false;
      named = true;
    }
    return named;
  };
  if (named_by_a_group()) return std::any_of(judged_by_span.begin(), judged_by_span.end(), fails);
  if (every_judged)
    return any_open_group(designators, table, numbers, sentence.groups_, true, b, reads, fails);
  return std::any_of(judged_by_span.begin(), judged_by_span.end(), fails) ||
         any_open_group(designators, table, numbers, sentence.groups_, false, b, reads, fails);
}

}  // namespace detail

bool span_designator_conflict(const SentenceParts& sentence,
                              std::span<const DesignatorOn> under_span, const EvidenceText& b) {
  std::size_t reads = 0;
  return detail::span_designator_conflict(sentence, under_span, b, reads);
}

bool names_every_part(const SentenceParts& sentence, const EvidenceText& b) {
  const std::span<const EvidenceText::LeadWord> leads = b.lead_words();
  if (leads.empty() || !b.has_numbers() || sentence.empty()) return false;
  const absl::InlinedVector<HeldGroup, 8> held =
      held_groups(sentence.by_name_, sentence.by_long_word_, sentence.abbreviations_, b);
  // Distinct by word and then group: each word of b must hold a group.
  std::size_t words = 0;
  for (std::size_t i = 0; i < held.size(); ++i) words += i == 0 || held[i].word != held[i - 1].word;
  if (words != leads.size()) return false;
  // And each number of b is written under its word by a group that word holds: 'Tower 1 Tower
  // 400D' is not named by 'where is tower 400d'.
  const PartsTable& table = sentence.table_;
  const auto group_writes = [&](const HashMap<std::string, detail::NumberParts>& by_number,
                                std::string_view number, std::size_t place) {
    const auto found = by_number.find(lookup_key(number));
    if (found == by_number.end()) return false;
    const std::span<const detail::GroupParts> groups =
        PartsTable::at(table.groups, found->second.groups);
    const auto at = std::lower_bound(
        groups.begin(), groups.end(), place,
        [](const detail::GroupParts& g, std::size_t p) { return std::size_t(g.group) < p; });
    return at != groups.end() && at->group == place;
  };
  for (const std::string& number : b.numbers()) {
    for (const EvidenceText::LedNumber& led : b.led_numbers(number)) {
      const auto word = std::lower_bound(
          leads.begin(), leads.end(), led.word,
          [](const EvidenceText::LeadWord& l, std::string_view w) { return l.word < w; });
      if (word == leads.end() || word->word != led.word) return false;
      const auto k = static_cast<std::size_t>(word - leads.begin());
      const bool written = std::any_of(held.begin(), held.end(), [&](const HeldGroup& h) {
        return h.word == k && (group_writes(sentence.by_number_, number, h.group) ||
                               group_writes(sentence.bare_by_number_, number, h.group));
      });
      if (!written) return false;
    }
  }
  return true;
}

LettersRead letters_read(const SentenceParts& sentence, std::span<const DesignatorOn> under_span,
                         const EvidenceText& b) {
  if (sentence.maybe_letters_.empty()) return LettersRead::kOther;
  // A value without such a number passes through none ('Court 8 Lot 2 C' for 'lt 24 a lt 2 c').
  if (std::none_of(b.numbers().begin(), b.numbers().end(), [&](const std::string& n) {
        return sentence.maybe_letters_.contains(lookup_key(n));
      })) {
    return LettersRead::kOther;
  }
  std::size_t reads = 0;
  // Whether b writes one of those words after its number, as a designator's letters are matched;
  // then it writes letters, whatever another of its numbers reads: 'Zone 5 Stall 14A' writes the
  // 'a' of 'stall 14 a zone 5 esta cerrado', though 'esta' may be the letters of 5.
  for (const std::string_view n : b.numbers()) {
    const auto found = sentence.maybe_letters_.find(lookup_key(n));
    if (found == sentence.maybe_letters_.end()) continue;
    // Those words have at most four letters; b's own are looked up among many.
    const WrittenLetters written(b, n, 4);
    const std::span<const std::string_view> words = found->second;
    if (any_written(
            words, [](std::string_view w) { return w; }, written, reads,
            [&](std::string_view letters) { return suffix_matches(n, letters, b); })) {
      return LettersRead::kWritesLetters;
    }
  }
  if (detail::span_designator_conflict(sentence, under_span, b, reads, true))
    return LettersRead::kWithoutLetters;
  return LettersRead::kOther;
}

bool span_designator_conflict(const SentenceParts& sentence,
                              std::span<const DesignatorOn> under_span, std::string_view b) {
  return !sentence.empty() &&
         span_designator_conflict(sentence, under_span, EvidenceText(b, kDesignatorParts));
}

EvidenceParts ConflictQuery::parts_read() const noexcept {
  return pair_parts(*this) | designator_parts(*this);
}

std::vector<WrittenPart> written_parts(std::string_view text, bool singulars) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  std::vector<WrittenPart> parts;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view token = tokens[i];
    std::size_t at = 0;
    while (at < token.size() && is_ascii_letter(token[at])) ++at;
    std::size_t end = at;
    while (end < token.size() && is_ascii_digit(token[end])) ++end;
    if (end == at || (end < token.size() && !is_ascii_letters(token.substr(end)))) continue;
    WrittenPart& part = parts.emplace_back();
    part.number = std::string(detail::without_leading_zeros(token.substr(at, end - at)));
    part.letters = std::string(token.substr(end));
    if (at > 0) {
      part.word = std::string(token.substr(0, at));
    } else if (i > 0 && is_ascii_letters(tokens[i - 1]) && !is_function_word(tokens[i - 1])) {
      part.word = std::string(tokens[i - 1]);
    }
    if (end == token.size()) {
      const WordAfterNumber next = read_word_after_number(tokens, i);
      if (next == WordAfterNumber::kLetters || next == WordAfterNumber::kLettersOrNone)
        part.letters = std::string(tokens[i + 1]);
    }
    if (singulars && !part.word.empty()) part.singular = part_word_singular(part.word);
  }
  return parts;
}

bool writes_part(const WrittenPart& written, const WrittenPart& value) {
  if (value.word.empty() || written.number != value.number || written.letters != value.letters)
    return false;
  // A frequent word names only itself: 'part 4b' of 'see part 4b of the lease' writes no
  // 'Partition 4B', 'art 4b' no 'Apartment 4B'.
  if (is_frequent_word(written.word) || (written.singular && is_frequent_word(*written.singular))) {
    const std::string_view less_s = less_final_s(written.word);
    return value.word == written.word || (written.singular && value.word == *written.singular) ||
           (!less_s.empty() && value.word == less_s);
  }
  return names_leading_word(
      written.word,
      {written.word, written.singular ? std::string_view(*written.singular) : std::string_view(),
       less_final_s(written.word)},
      value.word);
}

bool writes_whole(std::span<const WrittenPart> written, std::span<const WrittenPart> value) {
  if (value.size() < 2) return false;
  return std::all_of(value.begin(), value.end(), [&](const WrittenPart& v) {
    return std::any_of(written.begin(), written.end(),
                       [&](const WrittenPart& w) { return writes_part(w, v); });
  });
}

}  // namespace vk
