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

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/normalize/qualifier_numbers.hpp"
#include "core/scoring/evidence_text.hpp"
#include "core/scoring/evidence_words.hpp"

namespace vk {

// Both texts hold digits and no digit run of a equals one of b.
bool numeric_token_conflict(std::string_view a, std::string_view b);

// a has (qualifier, number) pairs and b lacks one of them; otherwise numeric_token_conflict.
bool qualifier_pair_conflict(std::string_view a, std::string_view b);

// a mentions a nonexistent thing and b does not.
bool nonexistent_mention_conflict(std::string_view a, std::string_view b);

// b is one bare qualifier word that a pairs with a number ("tier 2" against "tiers").
bool bare_qualifier_conflict(std::string_view a, std::string_view b);

// Some qualifier word carries different numbers in a and b.
bool qualifier_number_mismatch(std::string_view a, std::string_view b);

// Some number designator of a ("unit 12b", "route 66 a") is not matched in b.
bool meaningful_token_conflict(std::string_view a, std::string_view b);

// The query side of the tests, for a caller that tests one query against many candidates.
struct ConflictQuery {
  explicit ConflictQuery(std::string_view a);

  // The parts of the candidate side that the two tests below read (none without pairs,
  // numbers and designators in a: then neither finds a conflict).
  EvidenceParts parts_read() const noexcept;

  std::vector<QualifierNumber> pairs;         // qualifier_number_pairs of a
  std::vector<std::string> numbers;           // digit runs of a, without leading zeros
  std::vector<NumberDesignator> designators;  // number_designators of a
};

// The same answers as the tests above with a prepared query side, and with the candidate side
// read once (the parts that parts_read names).
bool qualifier_pair_conflict(const ConflictQuery& a, std::string_view b);
bool meaningful_token_conflict(const ConflictQuery& a, std::string_view b);
bool qualifier_pair_conflict(const ConflictQuery& a, const EvidenceText& b);
bool meaningful_token_conflict(const ConflictQuery& a, const EvidenceText& b);

// The designator test of a candidate b found for one span of a sentence, whose designators are
// `sentence` (sentence_designators); the span's normal form is `span` and its numbers are
// `span_numbers` (canonical). A query names one thing and meaningful_token_conflict holds every
// designator of it against b; a sentence may name several, and b is held only to those about
// it: b or the span holds the designator's number, the span is the one letter that follows the
// number ('b' of 'at suite 12 b'; a longer word may be what the number counts, as 'van' in 'top
// 10 van rentals'), or one of b's letter words is the word that leads the number, its singular
// or, from four letters on, one edit from it ('unit' of 'where is unit 4 b' is about 'Unit B', and
// of 'units 4b' and 'uint 4b' too). b matches a designator by any of its heads as
// meaningful_token_conflict matches one ('visit unit 4 b' finds 'Unit 4 B'), by such a word of
// its own with the number and letters ('Unit 4 B' for 'units 4b'), or by its number and
// letters where no word leads them in b ('4B', '3D Printer' and '4 B' for 'unit 4b' and for
// 'cheap 3d printer'; not 'Suite 4B'). b conflicts when some group of the sentence's
// designators (SentenceDesignator) is about it and it matches none of that group: designators of
// one word are alternatives, and every group must hold. So 'sold 20 cars' in 'we sold 20 cars in
// germany' says nothing of 'Germany'; 'where is unit 4 b and unit 7 c' keeps 'Unit 4 B' and
// 'Unit 7 C'; 'building 2 unit 4 b' keeps 'Building 2 Unit 4B' and neither 'Building 2 Unit 7C'
// nor 'Building 3 Unit 4B'; and a value without the number is never kept for a designator about
// it: not 'Unit B' for 'where is unit 4 b', nor for 'at suite 12 b' through the span '12 b' or
// 'b' (docs/design.md, items 24, 27 and 32).
bool span_designator_conflict(std::span<const SentenceDesignator> sentence, std::string_view span,
                              std::span<const std::string> span_numbers, const EvidenceText& b);
bool span_designator_conflict(std::span<const SentenceDesignator> sentence, std::string_view span,
                              std::span<const std::string> span_numbers, std::string_view b);

}  // namespace vk
