// core/scoring/abstention.hpp
//
// The abstention evidence test. The word-level operations it shares with the conflict tests
// (meaningful, filler and generic tokens, digit runs, number designators) are in
// core/scoring/evidence_words.hpp.
//
// Texts handed here are normalised (lower case, single spaces); every comparison is byte-wise.
// Tokens are maximal runs of non-White_Space characters. Byte lengths, not character counts,
// decide the length tests of the rules, except the fuzzy token similarity, which counts
// characters.
//
// has_meaningful_evidence, first rule that decides:
//   1. abstention off: accept;            2. exact metric >= 1: accept;
//   3. query == compared text: accept;    4. matched alias sharing a meaningful token: accept;
//   5. initialism metric >= 1 and the query is one initialism-like content token: accept;
//   6. reject_numeric_mismatch: withhold on a qualifier-pair or designator conflict;
//   7. require_meaningful_token_evidence ? shares_meaningful_token, or with
//      reject_numeric_mismatch a designator of the query abbreviated in the compared text
//      (names_designators_abbreviated) or a number with letters of the query written there in
//      either spelling (writes_lettered_number: '12C' for '12 c') : accept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/pipeline/pipeline.hpp"
#include "core/scoring/conflicts.hpp"
#include "core/scoring/evidence_text.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/similarity/metrics.hpp"

namespace vk {

bool has_meaningful_evidence(std::string_view query, std::string_view compared_text,
                             const MetricVector& metrics, bool has_matched_alias,
                             const AbstentionConfig& config);

bool shares_meaningful_token(std::string_view a, std::string_view b, double threshold);

// The query side of the evidence test, prepared once for a query tested against many candidates:
// its meaningful tokens with their character counts and sets, whether it reads as an
// initialism, its initialism keys, and the query side of the conflict tests, whose designators
// read as `reading` says; a whole query (DesignatorReading::kQuery) reads a letter written apart
// after a number as the number's, beside a qualifier word too (LettersApart::kLetters). Holds
// views into the query, which must outlive it.
class EvidenceQuery {
 public:
  explicit EvidenceQuery(std::string_view query,
                         DesignatorReading reading = DesignatorReading::kQuery);

  std::string_view text() const noexcept { return text_; }

  // The parts of a compared text that the test may read for this query under `config`
  // (a caller that has the metrics needs no initials).
  EvidenceParts parts_read(const AbstentionConfig& config) const noexcept;

  // The `initialism` metric of this query against a compared text read with its initials.
  bool initialism_metric(const EvidenceText& compared) const;

 private:
  friend bool shares_meaningful_token(const EvidenceQuery& query, const EvidenceText& b,
                                      double threshold);
  template <class Initialism>
  friend bool evidence_decides(const EvidenceQuery& query, const EvidenceText& compared, bool exact,
                               const Initialism& initialism, bool has_matched_alias,
                               const AbstentionConfig& config);

  std::string_view text_;
  std::vector<CountedToken> meaningful_;
  bool initialism_like_ = false;
  std::vector<std::string> initialism_keys_;
  ConflictQuery conflicts_;
};

// The same answers as the functions above, with the query prepared once and the compared text
// read once.
bool has_meaningful_evidence(const EvidenceQuery& query, std::string_view compared_text,
                             const MetricVector& metrics, bool has_matched_alias,
                             const AbstentionConfig& config);
bool shares_meaningful_token(const EvidenceQuery& query, const EvidenceText& b, double threshold);

// The test without the comparison's metrics, of which it reads only `exact` (1 exactly when the
// texts are byte-equal, which rule 3 asks too) and `initialism` (taken from the compared text's
// initials): a caller may settle it before scoring and score only what it accepts. `compared`
// holds the parts that parts_read names.
bool has_meaningful_evidence(const EvidenceQuery& query, const EvidenceText& compared,
                             bool has_matched_alias, const AbstentionConfig& config);

}  // namespace vk
