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

// Which designators of a the designator test holds against b: every one (a query names one
// thing), or only those about b, whose number is one of b's numbers or whose prefix (when it
// has one) begins b's joined letter words (a sentence names several things, and 'we sold 20
// cars in germany' says nothing of 'germany' by 'sold 20 cars'; docs/design.md, item 24).
enum class DesignatorScope : std::uint8_t { kAll, kAboutCandidate };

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
bool meaningful_token_conflict(const ConflictQuery& a, std::string_view b,
                               DesignatorScope scope = DesignatorScope::kAll);
bool qualifier_pair_conflict(const ConflictQuery& a, const EvidenceText& b);
bool meaningful_token_conflict(const ConflictQuery& a, const EvidenceText& b,
                               DesignatorScope scope = DesignatorScope::kAll);

}  // namespace vk
