#include "core/scoring/conflicts.hpp"

#include <algorithm>
#include <string>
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

// Whether b ends the designator r as it does: r has no suffix, or b has it as a letter word, at
// the end of its letters, or after r's number in a designator of its own.
bool suffix_matches(const NumberDesignator& r, const EvidenceText& b) {
  return r.suffix.empty() || b.has_letter_word(r.suffix) || b.letters_end_with(r.suffix) ||
         b.has_designator_ending(r.number, r.suffix);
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

// Whether `has` (a word of b) holds the word that leads the sentence's designator d: a word it
// names (named_words: the word itself, its singular as 'unit' for 'units 4b', or the word less
// its final 's' where it ends in "es", as 'house' for 'houses 4b'), or, for a word of four
// letters or more, the word with two neighbouring letters swapped ('Unit' for 'uint 4b'), which
// `has_near` finds. Only a swap: a letter wrong, missing or extra turns real words into one
// another ('knit', 'date', 'hull' before a number are no 'unit', 'gate', 'hall').
template <class Has, class HasNear>
bool has_designator_word(const SentenceDesignator& d, Has has, HasNear has_near) {
  const std::string& word = d.word();
  if (word.empty()) return false;
  for (const std::string_view w : d.named_words())
    if (!w.empty() && has(w)) return true;
  return word.size() >= kLeastMisspeltWord && has_near(word);
}

// Whether b has the word that leads d as a letter word of its own (has_designator_word).
bool names_designator_word(const SentenceDesignator& d, const EvidenceText& b) {
  return has_designator_word(
      d, [&](std::string_view w) { return b.has_letter_word(w); },
      [&](std::string_view w) { return b.has_letter_word_near(w); });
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

// Whether `shorter` is written as an abbreviation of `word`, by dropping letters that are mostly
// vowels: fewer letters, the same first one, the others in order in `word`, and no vowel after
// the first but a last 'e' ('bldg' of 'building', 'blk' of 'block', 'ste' of 'suite', 'apt' of
// 'apartment'). So a real short word is not read as one: 'set' is no 'street' nor 'section', 'bin'
// no 'building', 'sit' and 'site' no 'suite' ('unit' never was).
bool abbreviates(std::string_view shorter, std::string_view word) {
  if (shorter.empty() || shorter.size() >= word.size() || shorter[0] != word[0]) return false;
  const std::size_t last_e = shorter.size() > 1 && shorter.ends_with('e') ? 1 : 0;
  if (shorter.substr(1, shorter.size() - 1 - last_e).find_first_of("aeiou") != shorter.npos) {
    return false;
  }
  std::size_t at = 1;
  for (std::size_t i = 1; i < word.size() && at < shorter.size(); ++i) {
    if (word[i] == shorter[at]) ++at;
  }
  return at == shorter.size();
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
  for (std::size_t i = 0; i < designators_.size(); ++i) {
    const SentenceDesignator& d = designators_[i];
    by_number_[d.number()].push_back(i);
    if (d.word().empty()) continue;
    groups_ = std::max(groups_, d.group + 1);
    // A word names one group: designators that name a word alike share one.
    for (const std::string_view w : d.named_words())
      if (!w.empty()) by_name_.try_emplace(std::string(w), d.group);
    if (d.word().size() >= kLeastMisspeltWord) by_long_word_.try_emplace(d.word(), d.group);
  }
}

bool span_designator_conflict(const SentenceParts& sentence,
                              std::span<const DesignatorOn> under_span, const EvidenceText& b) {
  // What b says to each group of designators: whether b holds it, whether one of its designators
  // judges b should b hold none, and whether b matches one of them. Those led by no word count
  // in every group, and form the one group when no word leads any. A designator that says
  // nothing of b is never read: it holds b only by a lead word of b, judges b only by a number
  // of b or by standing under the span, and is matched only with its number in b.
  constexpr std::uint8_t kHeld = 1;
  constexpr std::uint8_t kJudged = 2;
  constexpr std::uint8_t kMatched = 4;
  struct Said {
    std::size_t group;
    std::uint8_t notes;
  };
  absl::InlinedVector<Said, 16> said;
  std::uint8_t every = 0;
  const std::vector<SentenceDesignator>& designators = sentence.designators_;
  const auto note = [&](std::size_t i, std::uint8_t notes) {
    const SentenceDesignator& d = designators[i];
    if (d.group == SentenceDesignator::kEveryGroup) {
      every |= notes;
    } else {
      said.push_back({d.group, notes});
    }
  };
  const auto hold = [&](const HashMap<std::string, std::size_t>& groups, std::string_view word) {
    const auto found = groups.find(lookup_key(word));
    if (found != groups.end()) said.push_back({found->second, kHeld});
  };
  // Held: a lead word of b is a word that a designator's word names, or that word with two
  // neighbouring letters swapped (lead words are ASCII letters, so a swap of bytes is one of
  // letters).
  std::string swapped;
  for (const std::string_view w : b.lead_words()) {
    hold(sentence.by_name_, w);
    if (w.size() < kLeastMisspeltWord) continue;
    swapped.assign(w);
    for (std::size_t k = 0; k + 1 < swapped.size(); ++k) {
      if (swapped[k] == swapped[k + 1]) continue;
      std::swap(swapped[k], swapped[k + 1]);
      hold(sentence.by_long_word_, swapped);
      std::swap(swapped[k], swapped[k + 1]);
    }
  }
  // Judged by its number under another word, and matched: the designators with a number of b.
  for (const std::string_view n : b.numbers()) {
    const auto found = sentence.by_number_.find(lookup_key(n));
    if (found == sentence.by_number_.end()) continue;
    for (const std::size_t i : found->second) {
      const std::uint8_t notes =
          (judges_unheld(designators[i], SpanOn::kNothing, b) ? kJudged : 0) |
          (matches_sentence_designator(designators[i], b) ? kMatched : 0);
      if (notes != 0) note(i, notes);
    }
  }
  // Judged by where the span stands: those it stands on whose number b lacks.
  for (const DesignatorOn& e : under_span) {
    const SentenceDesignator& d = designators[e.designator];
    if (!b.has_number(d.number()) && judges_unheld(d, e.on, b)) note(e.designator, kJudged);
  }

  if (sentence.groups_ == 0) return (every & kJudged) != 0 && (every & kMatched) == 0;
  if ((every & kMatched) != 0) return false;  // it matches in every group
  std::sort(said.begin(), said.end(),
            [](const Said& x, const Said& y) { return x.group < y.group; });
  bool held = false;
  bool held_fails = false;
  bool judged_fails = false;
  std::size_t matched = 0;  // groups
  for (std::size_t at = 0; at < said.size();) {
    std::uint8_t notes = 0;
    const std::size_t group = said[at].group;
    for (; at < said.size() && said[at].group == group; ++at) notes |= said[at].notes;
    const bool fails = (notes & kMatched) == 0;
    matched += !fails;
    held = held || (notes & kHeld) != 0;
    held_fails = held_fails || ((notes & kHeld) != 0 && fails);
    judged_fails = judged_fails || ((notes & kJudged) != 0 && fails);
  }
  // b is held to the groups it holds, else to those that judge it: all of them where one led
  // by no word does.
  if (held) return held_fails;
  if ((every & kJudged) != 0) return matched < sentence.groups_;
  return judged_fails;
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
