// core/scoring/hits.hpp
//
// Turns the hits of the lookup passes (LookupPair lists) and of the fuzzy pass (normal forms
// with an optional alias) into scored ResolverCandidate records, one per canonical value
// filed under each surviving hit.
//
// score_exact_hits scores the values filed under the query's own normal form against itself;
// score_exact_key_hits compares the query and each hit in the form of the key that found them;
// score_lookup_hits and score_fuzzy_hits compare the query with the hit's normal form and with
// its alias and keep the better comparison (score_against_aliases), the first optionally and
// the second always behind the evidence test.
// A floor drops a hit only when it is strictly greater than the raw score (never a NaN score).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/hash_table.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/pipeline/candidates.hpp"
#include "core/pipeline/lookup_tables.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/scoring/finish.hpp"
#include "core/scoring/raw_score.hpp"
#include "core/similarity/metrics.hpp"

namespace vk {

struct ScoredHits {
  std::vector<ResolverCandidate> candidates;
  std::vector<std::string> names;  // distinct, in order of first production
};

// The outcome of comparing one query with one normal form and at most one alias.
struct AliasComparison {
  std::optional<std::string> matched_alias;
  MetricVector metrics{};
  double raw_score = 0.0;
  // The text the winning comparison was made against (the normal form or the alias).
  std::string compared_text;
};

// Nothing when no value is filed under `normalized` or the floor is above its self-score; a
// filed list, even an empty one, gives its hits.
std::optional<ScoredHits> score_exact_hits(const MappingPipeline& pipeline,
                                           std::string_view normalized,
                                           std::optional<double> min_raw_score,
                                           const MappingWeights& weights,
                                           const CalibrationBlock* calibration);

ScoredHits score_exact_key_hits(const MappingPipeline& pipeline, std::string_view query,
                                const std::vector<LookupPair>& hits,
                                std::optional<double> min_raw_score, const MappingWeights& weights,
                                const CalibrationBlock* calibration, KeyFunction key);

ScoredHits score_lookup_hits(const MappingPipeline& pipeline, std::string_view query,
                             const std::vector<LookupPair>& hits,
                             std::optional<double> min_raw_score, const MappingWeights& weights,
                             const CalibrationBlock* calibration, bool require_evidence);

ScoredHits score_fuzzy_hits(const MappingPipeline& pipeline, std::string_view query,
                            const std::vector<FuzzyCandidate>& hits,
                            std::optional<double> min_raw_score, const MappingWeights& weights,
                            const CalibrationBlock* calibration);

// The list filed under `key`, sorted and without repeats; nothing when the key is missing, its
// list is empty or longer than `limit` (a pass skips such a list whole, never cuts it).
std::optional<std::vector<LookupPair>> filed_pairs(const LookupMap& map, std::string_view key,
                                                   std::uint64_t limit);

AliasComparison score_against_aliases(std::string_view query, std::string_view normal_form,
                                      const std::optional<std::string>& alias,
                                      const MappingWeights& weights,
                                      const CalibrationBlock* calibration);

// True when a better-scoring alias must not win over its value unless the query equals it:
// at most 12 non-whitespace characters that read as a code or abbreviation ("NYC", "A-1").
bool is_short_form_alias(std::string_view alias);

namespace detail {

// One query, prepared once and compared with many hits.
class HitScorer {
 public:
  HitScorer(std::string_view query, const MappingWeights& weights,
            const CalibrationBlock* calibration);

  double raw_score(const MetricVector& m) const;
  AliasComparison compare(std::string_view normal_form,
                          std::optional<std::string_view> alias) const;
  std::string_view query() const { return query_; }

 private:
  std::string_view query_;
  PreparedQuery prepared_;
  const MappingWeights& weights_;
  const CalibrationBlock* calibration_;
  mutable bool initialism_ready_ = false;
  mutable std::optional<std::string> initialism_;
};

// Appends the distinct canonical values met while scoring, in order of first production.
// The values viewed are owned by the pipeline's ExactMatchTable.
class DistinctNames {
 public:
  void add(const std::string& value);
  std::vector<std::string> take() { return std::move(names_); }

 private:
  std::vector<std::string> names_;
  std::vector<std::string_view> seen_small_;
  HashSet<std::string_view> seen_;
};

}  // namespace detail
}  // namespace vk
