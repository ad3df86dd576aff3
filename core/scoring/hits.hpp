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
// the second always behind the evidence test. That test reads of a comparison's metrics only
// whether the texts are equal and the initialism metric, so it is settled before the hit is
// scored, for every outcome the comparison can take; a hit it turns away in all of them is
// never scored. What the two read of the resolver's long texts is kept in the resolver
// (core/scoring/long_texts.hpp).
// A hit on part of an alias never outranks a hit on the whole query (docs/design.md, item 22).
// The initialism outcome (an alias read by its initials, scored as the query against itself)
// is not taken when the query is one of the alias's words ('cn' against 'cn nm', whose initials
// spell it by chance), nor, in score_lookup_hits and score_fuzzy_hits, by any hit of a list
// that holds the query itself (an alias or a normal form equal to it).
// A floor drops a hit only when it is strictly greater than the raw score (never a NaN score).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/hash_table.hpp"
#include "core/base/sampled_hash.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/pipeline/candidates.hpp"
#include "core/pipeline/lookup_tables.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/scoring/finish.hpp"
#include "core/scoring/query_reading.hpp"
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
// `copies`: NameCopies::kNone leaves a long value's candidates with long_name alone and `names`
// without it.
std::optional<ScoredHits> score_exact_hits(const MappingPipeline& pipeline,
                                           std::string_view normalized,
                                           std::optional<double> min_raw_score,
                                           const MappingWeights& weights,
                                           const CalibrationBlock* calibration,
                                           NameCopies copies = NameCopies::kAll);

ScoredHits score_exact_key_hits(const MappingPipeline& pipeline, std::string_view query,
                                const std::vector<LookupPair>& hits,
                                std::optional<double> min_raw_score, const MappingWeights& weights,
                                const CalibrationBlock* calibration, KeyFunction key,
                                NameCopies copies = NameCopies::kAll);

// `reading`: what the answers copy of long names, and how the evidence test reads the query's
// designators (QueryReading).
ScoredHits score_lookup_hits(const MappingPipeline& pipeline, std::string_view query,
                             const std::vector<LookupPair>& hits,
                             std::optional<double> min_raw_score, const MappingWeights& weights,
                             const CalibrationBlock* calibration, bool require_evidence,
                             const QueryReading& reading = {});

ScoredHits score_fuzzy_hits(const MappingPipeline& pipeline, std::string_view query,
                            const std::vector<FuzzyCandidate>& hits,
                            std::optional<double> min_raw_score, const MappingWeights& weights,
                            const CalibrationBlock* calibration, const QueryReading& reading = {});

// The list filed under `key`, sorted and without repeats; nothing when the key is missing, its
// list is empty or longer than `limit` (a pass skips such a list whole, never cuts it).
std::optional<std::vector<LookupPair>> filed_pairs(const LookupMap& map, std::string_view key,
                                                   std::uint64_t limit);

AliasComparison score_against_aliases(std::string_view query, std::string_view normal_form,
                                      const std::optional<std::string>& alias,
                                      const MappingWeights& weights,
                                      const CalibrationBlock* calibration);

// The query (a normal form) is read as the alias's initials: its query_initialism is one of the
// alias's initialism_keys and not one of the alias's words. The initialism outcome then scores
// the query against itself, with exact and initialism 1.0, although only the alias's initials
// matched.
bool reads_as_initials(std::string_view query, std::string_view alias);

// True when a better-scoring alias must not win over its value unless the query equals it:
// at most 12 non-whitespace characters that read as a code or abbreviation ("NYC", "A-1").
bool is_short_form_alias(std::string_view alias);

namespace detail {

// An AliasComparison whose texts are views of the compared ones.
struct Comparison {
  std::optional<std::string_view> matched_alias;
  MetricVector metrics{};
  double raw_score = 0.0;
  std::string_view compared_text;
};

// One query, prepared once and compared with many hits.
class HitScorer {
 public:
  // `initialism_reading` off skips the initialism outcome unless the alias is the query
  // itself: the alias and the normal form are compared with the query as they stand.
  HitScorer(std::string_view query, const MappingWeights& weights,
            const CalibrationBlock* calibration, bool initialism_reading = true);

  double raw_score(const MetricVector& m) const;
  // A prepared side, when given, is the text's own (compared in place of the text, with the
  // same result).
  Comparison compare(std::string_view normal_form, std::optional<std::string_view> alias,
                     const PreparedCandidate* normal_form_prepared = nullptr,
                     const PreparedCandidate* alias_prepared = nullptr) const;
  // Whether the comparison with `alias` takes the initialism outcome (the query's initialism is
  // one of the alias's initialism keys but none of its words, and initials are read), whose
  // metrics are the initialism's against itself.
  bool initialism_outcome(std::string_view alias) const;
  std::string_view query() const { return query_; }

 private:
  // The query side of the metrics, prepared by the first comparison: a query whose every hit
  // the evidence test turns away never needs it.
  const PreparedQuery& prepared() const;

  std::string_view query_;
  mutable std::optional<PreparedQuery> prepared_;
  const MappingWeights& weights_;
  const CalibrationBlock* calibration_;
  bool initialism_reading_;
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
  HashSet<std::string_view, SampledTextHash> seen_;  // a long value is not hashed whole
};

}  // namespace detail
}  // namespace vk
