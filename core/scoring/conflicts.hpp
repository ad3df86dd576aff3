// core/scoring/conflicts.hpp
//
// Six yes-or-no tests of a query side a (a query or one of its spans) against a candidate side
// b (a value or an alias). true always means conflict: the candidate names a different number,
// qualifier or designator, or a real thing where the query mentions a nonexistent one.
//
// All tests but nonexistent_mention_conflict expect normalised texts and compare bytes;
// nonexistent_mention_conflict normalises both sides itself. Numbers compare in canonical form
// (leading zeros removed). Every test is pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/hash_table.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/scoring/abbreviations.hpp"
#include "core/scoring/evidence_text.hpp"
#include "core/scoring/evidence_words.hpp"

namespace vk {

// Both texts hold digits and no digit run of a equals one of b.
bool numeric_token_conflict(std::string_view a, std::string_view b);

// a has (qualifier, number) pairs and b lacks one of them, or both hold numbers that no
// qualifier word takes (read_qualifier_numbers) and share none ('level 3 tower 2' against 'tower
// 1 level 3'), or b holds none of the numbers that lead a pair of a ('tower 2 level 3' against
// 'tower 1 level 3' or 'stage 3 level 3'); otherwise numeric_token_conflict.
bool qualifier_pair_conflict(std::string_view a, std::string_view b);

// a mentions a nonexistent thing and b does not.
bool nonexistent_mention_conflict(std::string_view a, std::string_view b);

// b is one bare qualifier word that a pairs with a number ("tier 2" against "tiers").
bool bare_qualifier_conflict(std::string_view a, std::string_view b);

// Some qualifier word carries different numbers in a and b.
bool qualifier_number_mismatch(std::string_view a, std::string_view b);

// Some number designator of a ("unit 12b", "route 66 a") is not matched in b: b writes neither
// the designator (its number and letters, and its prefix as a word or the start of b's letters),
// nor them under a word that the prefix abbreviates; and, a being a whole query
// (DesignatorReading::kQuery), neither its number and letters where no word leads them and they
// end b ('4B' for 'unit 4 b'; not '5 A Day' for 'hall 5 a'), nor them under a word that the
// prefix or a head of it (the words nearest the number: 'seat' of 'where is seat 18 e') is or
// names (names_part_word: 'Seat 18E' for 'seats 18 e', 'Unit 4 B' for 'unti 4 b', 'Apartment 4B'
// for 'where is apt 4 b').
bool meaningful_token_conflict(std::string_view a, std::string_view b);

// Whether a value's word `word` that leads a number is the word `part_word` that leads a number
// in a sentence, as a value may write it: the same word, its singular, a word in -es less its
// final 's', from four letters on the word with two neighbouring letters swapped, from five
// letters on the word with one letter put in after its first, or a longer word that part_word
// abbreviates ('Unit' for 'units' and 'uint', 'Building' for 'bldg'; docs/design.md, item 32).
bool names_part_word(std::string_view part_word, std::string_view word);

// The query side of the tests, for a caller that tests one query against many candidates; its
// designators read as `reading` says (number_designators), its qualifier pairs as `letters` says
// (read_qualifier_numbers). A whole query (DesignatorReading::kQuery) also keeps the heads of its
// designators' prefixes and the numbers it writes with letters (lettered_numbers), which match a
// value's parts written in another spelling (meaningful_token_conflict, writes_lettered_number);
// a span of a sentence keeps neither, its parts being judged by the sentence's designators.
struct ConflictQuery {
  explicit ConflictQuery(std::string_view a, DesignatorReading reading = DesignatorReading::kQuery,
                         LettersApart letters = LettersApart::kNumber);

  // The parts of the candidate side that the two tests below read (none without pairs,
  // numbers and designators in a: then neither finds a conflict).
  EvidenceParts parts_read() const noexcept;

  DesignatorReading reading;
  std::vector<QualifierNumber> pairs;         // qualifier_number_pairs of a
  std::vector<std::string> unpaired_numbers;  // read_qualifier_numbers of a
  std::vector<LedPair> led_pairs;             // read_qualifier_numbers of a
  std::vector<std::string> numbers;           // digit runs of a, without leading zeros
  std::vector<NumberDesignator> designators;  // number_designators of a, read so
  // Of a whole query: the heads of each designator's prefix, one list for each designator
  // (number_designators; a caller that thins `designators` thins them alike), and its numbers with
  // letters (lettered_numbers). Empty otherwise.
  std::vector<std::vector<std::string>> heads;
  std::vector<LetteredNumber> lettered;
};

// The same answers as the tests above with a prepared query side, and with the candidate side
// read once (the parts that parts_read names).
bool qualifier_pair_conflict(const ConflictQuery& a, std::string_view b);
bool meaningful_token_conflict(const ConflictQuery& a, std::string_view b);
bool qualifier_pair_conflict(const ConflictQuery& a, const EvidenceText& b);
bool meaningful_token_conflict(const ConflictQuery& a, const EvidenceText& b);

// Whether a has designators and b writes each one's number and letters under a word that the
// designator's word (or its singular) abbreviates: 'Apartment 4B' for 'apt 4 b'. The evidence test
// reads this as a shared meaningful token: 'apt' and 'b' share no token with 'Apartment 4B', while
// 'apartment 4 b' and 'apt 4b' do.
bool names_designators_abbreviated(const ConflictQuery& a, const EvidenceText& b);

// Whether b writes a number with letters that a writes (lettered_numbers), in either spelling, and
// ends with them; led by no word in b, or by a word that the word before them in a names
// (names_part_word), or by any where none is before them in a: '12C' and '12 C' for '12 c' and
// 'where is 12 c', 'Block 12 C' for 'blk 12c'; not 'Suite 4 B' for 'box 4b', nor '5 A Day' for
// 'lake 5a'. The evidence test reads this as a shared meaningful token, as it reads '12c' of '12c'
// and '12C': the letters written apart from their number ('c') share no token with '12C'.
bool writes_lettered_number(const ConflictQuery& a, const EvidenceText& b);

// What of a sentence's designator a span stands on, at one of the places its words stand in
// the sentence: nothing, only the designator's lone letter ('b' of 'b and' in 'gate 12 b and bay
// 12 b'), or its word or number.
enum class SpanOn : std::uint8_t { kNothing = 0, kLetter = 1, kWordOrNumber = 2 };

// One designator of a sentence (its index in sentence_designators) that a span stands on, and by
// what (never SpanOn::kNothing).
struct DesignatorOn {
  std::size_t designator = 0;
  SpanOn on = SpanOn::kNothing;
  friend auto operator<=>(const DesignatorOn&, const DesignatorOn&) = default;
};

// Which of a sentence's designators (sentence_designators) a span stands on, and by what
// (SpanOn), read from the tokens of the designators' places. Those of the groups of parts without
// letters alone, which judge nothing, stand nowhere; or, with `alone_without_letters`, only those
// stand (for the span search's early stop, which reads them as parts a span may leave).
class DesignatorPlaces {
 public:
  DesignatorPlaces() = default;  // a sentence without designators
  explicit DesignatorPlaces(std::span<const SentenceDesignator> sentence,
                            bool alone_without_letters = false);

  // The designators that stand somewhere.
  std::size_t placed() const noexcept { return placed_; }

  // The designators that a span of `length` tokens stands on, its words starting at the token
  // positions `starts` (ascending): ascending by designator, each once with the most it stands
  // on, those it does not stand on left out. Both the answer and its cost are those of the
  // tokens the span covers, never of the sentence: a span of one word in a sentence of ten
  // thousand numbered parts gets at most the few designators of that word.
  std::vector<DesignatorOn> under_span(std::span<const std::size_t> starts,
                                       std::size_t length) const;

 private:
  // The designators with a place at token position p are entries_[begin_[p], begin_[p + 1]).
  std::vector<std::size_t> begin_;
  std::vector<DesignatorOn> entries_;
  std::size_t placed_ = 0;
};

class SentenceParts;

// How a value that passes the designator test of a span (span_designator_conflict) reads the
// words after numbers of the sentence that may be their letters or none ('free' of 'is unit 4
// free', 'abc' of 'where is unit 4 abc'): it writes such a word after its number as letters
// (kWritesLetters: 'Unit 4ABC'), whatever its other numbers read; else it passes only through
// such a number read without letters (kWithoutLetters: 'Unit 4'); or neither (kOther). A span
// search ranks kWithoutLetters after kWritesLetters (catalog_rerank.hpp, rule G).
enum class LettersRead : std::uint8_t { kOther, kWithoutLetters, kWritesLetters };
LettersRead letters_read(const SentenceParts& sentence, std::span<const DesignatorOn> under_span,
                         const EvidenceText& b);

namespace detail {

// An index into a sentence's designators, its groups or PartsTable's arrays, in 32 bits to keep
// a sentence of many parts small: a sentence never holds as many designators (each takes a
// hundred bytes or more; SentenceParts checks).
using PartIndex = std::uint32_t;

// Positions [begin, end) in one of PartsTable's arrays.
struct Positions {
  PartIndex begin = 0;
  PartIndex end = 0;
};

// One reading of a sentence's designator: designators[designator].readings[reading].
struct ReadingOf {
  PartIndex designator = 0;
  PartIndex reading = 0;
};

// The designators of one group of a sentence with one number and the same letters after it: one
// of them for each distinct word that leads them (leads), and one reading for each distinct
// prefix of their readings, ascending by prefix (readings), the longest `longest_prefix` bytes.
// Without letters, the endings of the parts that follow them in runs of parts (followers).
struct EndingParts {
  PartIndex suffix_of = 0;  // one of them, for the letters
  Positions leads;
  Positions readings;
  Positions followers;  // ascending by group, then ending
  std::size_t longest_prefix = 0;
  // Without letters, each of them read so only where the word after the number may be its
  // letters (SentenceDesignator::maybe_letters).
  bool maybe_letters = false;
};

// The designators of one group with one number, by the letters after it (those without letters
// first).
struct GroupParts {
  PartIndex group = 0;  // the group's place in the sentence's order of groups (SentenceParts)
  Positions endings;    // ascending by letters
};

// The groups that write one number with the same letters after it (ascending).
struct LetterGroups {
  PartIndex suffix_of = 0;  // a designator with the letters
  Positions groups;
  // The places (in the sentence's order of groups) of those that write the number and letters
  // under a word that names a word of the values (SentenceDesignator::names_value_word).
  Positions value_word_groups;
};

// What a sentence's designators say of one number: those led by no word (of every group,
// ascending by letters), each group that writes it (ascending by place), each letters after it
// with the groups that write them, and the bytes of its longest letters.
struct NumberParts {
  Positions unled;
  Positions groups;
  Positions letters;
  std::size_t longest_suffix = 0;
};

// A part that follows a part without letters in a run: its group's place and its ending (a place
// in PartsTable::endings: its group's designators of its number and letters).
struct Follower {
  PartIndex group = 0;
  PartIndex ending = 0;
  friend auto operator<=>(const Follower&, const Follower&) = default;
};

// The arrays that the positions above index, each number's entries side by side.
struct PartsTable {
  std::vector<PartIndex> unled;  // designators
  std::vector<GroupParts> groups;
  std::vector<EndingParts> endings;
  std::vector<PartIndex> leads;  // designators
  std::vector<Follower> followers;
  std::vector<ReadingOf> readings;
  std::vector<LetterGroups> letters;
  std::vector<PartIndex> letter_groups;        // places in `groups`, ascending
  std::vector<PartIndex> letter_value_groups;  // LetterGroups::value_word_groups

  template <class T>
  static std::span<const T> at(const std::vector<T>& items, Positions p) {
    return std::span<const T>(items).subspan(p.begin, p.end - p.begin);
  }
};

// span_designator_conflict (below), adding to `reads` one for each group of designators whose
// parts it reads, for each of their words, letters and readings that it compares b with or looks
// up, and for each run of groups it passes over, so that tests can hold its cost. `strict` reads
// no part without letters where the word after its number may be its letters (letters_read).
bool span_designator_conflict(const SentenceParts& sentence,
                              std::span<const DesignatorOn> under_span, const EvidenceText& b,
                              std::size_t& reads, bool strict = false);
}  // namespace detail

// A sentence's designators (sentence_designators) prepared for the designator test of the
// candidates of its spans: where they stand (DesignatorPlaces), the group of each word their words
// name (named_words), and, for each number, the groups that write it, each with its parts by the
// letters after the number (every word leading them, every run of words a reading takes), and
// the groups that write it with each such letters; the groups of the parts that follow each part
// without letters in a run; the words leading designators, searched for abbreviations; and the
// words after numbers read as letters or none. The groups that judge values are kept in one
// order: by the numbers and letters each writes, those ranked by how many groups write the number
// and then the number and letters, so that the groups writing a common number, and among them its
// common letters, stand side by side. Built once per sentence, in memory linear in its designators
// and places (and 4 bytes a group for the order) and in the time of sorting them.
class SentenceParts {
 public:
  SentenceParts() = default;  // a sentence without designators
  explicit SentenceParts(std::vector<SentenceDesignator> designators);

  const std::vector<SentenceDesignator>& designators() const noexcept { return designators_; }
  bool empty() const noexcept { return designators_.empty(); }
  // DesignatorPlaces::under_span of the sentence.
  std::vector<DesignatorOn> under_span(std::span<const std::size_t> starts,
                                       std::size_t length) const {
    return places_.under_span(starts, length);
  }
  // The designators a span may stand on (DesignatorPlaces::placed).
  std::size_t placed() const noexcept { return places_.placed(); }
  // The same of the designators of the groups of parts without letters alone, which a span search
  // reads only where a leader leaves them ('sector 9' of 'room 21d, sector 9').
  std::vector<DesignatorOn> alone_under_span(std::span<const std::size_t> starts,
                                             std::size_t length) const {
    return alone_places_.under_span(starts, length);
  }
  std::size_t alone_placed() const noexcept { return alone_places_.placed(); }
  // Whether a word after one of its numbers reads as its letters or none (letters_read).
  bool has_letters_or_none() const noexcept { return !maybe_letters_.empty(); }

 private:
  friend bool detail::span_designator_conflict(const SentenceParts&, std::span<const DesignatorOn>,
                                               const EvidenceText&, std::size_t&, bool);
  friend LettersRead letters_read(const SentenceParts&, std::span<const DesignatorOn>,
                                  const EvidenceText&);
  friend bool names_every_part(const SentenceParts&, const EvidenceText&);

  std::vector<SentenceDesignator> designators_;
  DesignatorPlaces places_;
  DesignatorPlaces alone_places_;
  // The groups that judge values (SentenceDesignator::judges_values) are [0, groups_): their
  // designators, with those led by no word, are in table_ by number through by_number_. The
  // groups of parts without letters alone follow, theirs through bare_by_number_.
  HashMap<std::string, detail::NumberParts> by_number_;
  HashMap<std::string, detail::NumberParts> bare_by_number_;
  detail::PartsTable table_;
  std::size_t groups_ = 0;
  // The group of each word that the words leading designators name (named_words), and of each
  // such leading word of four bytes or more (for swaps and letters left out), and the leading
  // words searched for abbreviations.
  HashMap<std::string, std::size_t> by_name_;
  HashMap<std::string, std::size_t> by_long_word_;
  AbbreviationIndex abbreviations_;
  // The words after each number that may be its letters or none (maybe_letters), ascending.
  HashMap<std::string, std::vector<std::string_view>> maybe_letters_;
  // For each group that judges values (by SentenceDesignator::group), whether it judges a value
  // lacking its numbers where a span stands on it: it judges through a part of a run or through
  // letters that are no word after the number that may be letters or none.
  std::vector<char> judges_by_span_;
  // The place of each group that judges values (SentenceDesignator::group) in the order the table
  // keeps them, by which every group is known here: GroupParts, by_name_, by_long_word_,
  // abbreviations_ and the followers hold places. A group of parts without letters alone keeps
  // its own number as its place (place_of).
  std::vector<detail::PartIndex> place_;
  std::size_t place_of(std::size_t group) const noexcept {
    return group < place_.size() ? std::size_t(place_[group]) : group;
  }
};

// The designator test of a candidate b found for one span of a sentence whose designators are
// `sentence`, on which the span stands as `under_span` says (SentenceParts::under_span). A query
// names one thing and meaningful_token_conflict holds every designator of it against b; a
// sentence may name several, and b is held only to the groups of them (SentenceDesignator) that
// are about it:
//   - b holds a group when the group's word leads a number or one or two letters of its own in
//     b: the same word, its singular or plural, a word in -es less its final 's', from four
//     letters on the word with two neighbouring letters swapped, from five letters on the word
//     with one letter left out after its first, or a word of b that the group's word abbreviates
//     (abbreviates, abbreviations.hpp) ('Unit 4B' and 'Unit B' hold 'unit 4b' and 'uint 4b',
//     'House 4B' 'houses 4b', 'Apartment 4B' 'apartmnt 4b' and 'apt 4b', 'Building 2' 'bldg 2';
//     'Halle' holds no 'hall 2 b', 'Suite 4B' no 'sute 4b'). b is then held to exactly the
//     groups it holds: 'Gate 2 B' to the gate group of 'show gate 2 b or unit 2 c', not to its
//     unit group. The groups that one word of b holds count as one, which b matches by matching
//     any of them: 'Unit 4B' holds both groups of 'uint 4b and unit 7c' through 'unit', and
//     matches the first; 'University 4B' both of 'univ 4b and university 4'. A group of parts
//     without letters alone (SentenceDesignator::judges_values) holds b where b writes a number
//     ('flat 12a in block 6' holds 'Block 5 Flat 12A' to block 6), and beside a group that
//     judges it is one more to match. Holding a part without letters after whose number the
//     next part's word stands ('building 2' of 'building 2 apt 7c'), and matching it, b that has
//     another numbered part must also hold a group of a part that follows it there and match
//     that part (its group's designators of its number and letters): not 'Building 2 Suite 4B',
//     nor 'Dock 1 Apartment 25C' for 'dock 6 apartment 25c, dock 1 apartment 14c'. Each word of
//     b must match a group it holds that b does not leave a run through;
//   - b that holds none is held to a group that judges where it holds one of the group's
//     numbers (under another word, or none: under a word that the group's word abbreviates, b
//     holds the group): 'Suite 4B' for 'unit 4b', 'Tenant 5' for 'terminal 5 a', 'Street 4B' for
//     'set 4b'. Or b lacks the number and the span stands on the designator's word or number, or
//     on its lone letter where that letter is a word of b ('Gate' found through 'gate' of 'gate
//     14 a', 'Flat B' through 'b and' of 'gate 12 b and bay 12 b'; not 'Day' through 'a day' of
//     'eat 5 a day', 'C Wing' through 'c wing' of 'room 4c, c wing', nor 'Perth' through 'perth'
//     of 'berth 4 b in perth'). Where the group judges only through letters that a word of three
//     or four letters after the number may be or not (SentenceDesignator::maybe_letters), b that
//     lacks the number is held to it so only where b writes that word: 'is rome 5 far' says no
//     more of 'Rome' than 'rome 5' does, while 'terminal 2 gate b' holds 'Gate' to 'terminal 2'.
// b must match one designator of every group it is held to: by one of its readings as
// meaningful_token_conflict matches one ('visit unit 4 b' finds 'Unit 4 B'), by such a word of
// its own with the number and letters ('Unit 4 B' for 'units 4b', 'Unit 4B' for 'uint 4b',
// 'Apartment 4B' for 'apartmnt 4b'), by a longer word that the designator's word abbreviates
// before the number, with the letters ('Floor 3C' for 'flor 3c'; the longer word must lead the
// number with those letters, and a head of b's letters must reach the word that does: 'sect 4b'
// names no 'Sector 4 Partition 4B'), or by its number and letters where no word leads them in b
// ('4B', '3D Printer' and '4 B' for 'unit 4b' and for 'cheap 3d printer'; not 'Suite 4B'). A
// shortened word has two letters or more. A part without letters is matched by its number led
// by its word (as the word leads it: 'zone 10' names no 'Zone 7 Stall 10'), whatever letters b
// writes after it, or by the number written alone ('66' for 'hwy 1 rte 66'), and says nothing of
// b that writes the number with letters led by no word which a group that judges writes ('4B' for
// 'building 4 apartment 4b'); but where its group writes the number with letters
// too, or the next part's word follows it, or, in a group of parts without letters alone, any
// group that judges writes the number with letters, only where b writes the number without
// letters under its word ('apartment 4' of 'apartment 4b and apartment 4' names no 'Apartment
// 4C', nor 'unit 4' of 'uint 4b and unit 4' 'Unit 4C'). A designator led by no word ('101b' of
// 'room 101a in 101b') stands in every group, as an alternative and as a reason to judge. So
// 'sold 20 cars' in 'we sold 20 cars in germany' says nothing of 'Germany'; 'building 2 unit 4 b'
// keeps 'Building 2 Unit 4B' and neither 'Building 2 Unit 7C' nor 'Building 3 Unit 4B'; and a
// value without the number is never kept for a designator it holds or stands under: not 'Unit B'
// for 'where is unit 4 b', nor for 'at suite 12 b' through the span '12 b' or 'b'
// (docs/design.md, items 24, 27 and 32).
//
// The answer is defined over every designator of the sentence, but a test reads only what b's
// own numbers, words and span name, and each group at most once: the groups b's lead words hold,
// the designators the span stands on, and, of the designators with a number of b, those led by
// no word and the groups that write one of b's numbers with none of the numbers and letters that
// b writes led by no word (those that do are all matched, through whichever number), in the
// order of groups, until the first that judges b and that b does not match. A run of groups that
// write one such number and letters is passed over by a lookup, and a group's letters, or those
// led by no word, are looked up from b's own when they are more: a sentence of a thousand parts
// sharing a number, each of another word ('abc 4b, def 4b, ...'), tests 'Unit 4B' at one group
// and '4B' at none, one that writes a number with a thousand letters ('unit 4a unit 4qx ...')
// tests '4C' by its own few letters, and one whose groups each write '2a' and 4 with letters of
// their own ('abc 2a abc 4x def 2a def 4y ...') tests '2A 4Y' by one run of '2a'. Where a part
// led by no word judges b in every group, a group that writes none of b's numbers fails unread:
// the first place in the order that no group of b's numbers holds, not a count of each number's
// groups against the others'. A group is read by its parts of b's numbers: its letters, and the
// runs of words before its words, looked up among b's words when there are many ('see unit 4b,
// call unit 4b, ...'). The groups an abbreviated part holds are found through the sentence's
// words (AbbreviationIndex), as far as the words of b reach. tests/cpp compares the answers with
// a walk over every designator and counts what a test reads (detail::span_designator_conflict).
bool span_designator_conflict(const SentenceParts& sentence,
                              std::span<const DesignatorOn> under_span, const EvidenceText& b);
bool span_designator_conflict(const SentenceParts& sentence,
                              std::span<const DesignatorOn> under_span, std::string_view b);

// Whether a sentence names every numbered part of b, a value that passes the designator test of
// a span of it (span_designator_conflict): b has words that lead a number or letters of their
// own, and each holds a group of the sentence's designators, which it then matches.
// 'apartment 7c, which is in building 2' names 'Building 2 Apartment 7C' so, wherever its parts
// stand, 'bldg 2 apt 7' 'Building 2 Apartment 7' and 'where is unit 4b' 'Unit 4B'; not 'Building
// 2 Suite 4B', whose 'suite' holds no group, nor 'Building 2 Unit 4B' for 'where is unit 4b'.
// Costs what the test's reading of b's words costs.
bool names_every_part(const SentenceParts& sentence, const EvidenceText& b);

// A numbered part that a text writes: the word right before its number (its own letters, 'unit'
// of 'unit4b', or else the token before it where that is ASCII letters and no function word),
// the number (canonical) and the letters after it (joined, or the word after a split number that
// reads as its letters: read_word_after_number), empty for none. The words a sentence's word
// names are kept with it (`singular`, as SentenceDesignator's).
struct WrittenPart {
  std::string word;
  std::string number;
  std::string letters;
  std::optional<std::string> singular;
  friend bool operator==(const WrittenPart&, const WrittenPart&) = default;
};

// The numbered parts of a normal form, in text order: 'Block 6 Flat 12A' writes (block, 6, '')
// and (flat, 12, a), 'flat 12a in block 6' the same two. A number led by no word is a part with
// an empty word. The singulars are read only with `singulars` (a sentence's side). Linear in the
// text.
std::vector<WrittenPart> written_parts(std::string_view text, bool singulars = true);

// Whether the parts `written` (those of a span of a sentence) write b whole, b's parts being
// `value` (written_parts of b): b has two numbered parts or more, each led by a word, and each is
// among `written`, its number with its letters under a word that names b's word as a sentence's
// word names a value's (the word itself, its singular, a word in -es less its 's', from four
// letters on with two neighbouring letters swapped, from five on with one left out after its
// first, or a word that abbreviates it). So 'flat 12a in block 6' and 'blk 6 flat 12a' write
// 'Block 6 Flat 12A' whole, in either order; 'flat 12a in block 5' and 'flat 12 in block 6' do
// not. The cost is that of the two lists, each part of b against each written part.
bool writes_whole(std::span<const WrittenPart> written, std::span<const WrittenPart> value);

// Whether one written part writes the part `value` of a value as writes_whole reads them: the same
// number and letters, under a word that names the value's word (a frequent word, is_frequent_word,
// only as itself, its singular or less its final 's': 'part' names no 'Partition'); a value's
// part without a word is written by none.
bool writes_part(const WrittenPart& written, const WrittenPart& value);

}  // namespace vk
