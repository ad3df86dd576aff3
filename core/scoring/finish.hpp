// core/scoring/finish.hpp
//
// The result types of query resolution and the one way every pass turns its candidates into
// an answer.
//
// build_resolve_response, in order:
//   1. rank by raw score descending, ties and NaN broken by name ascending (byte-wise);
//   2. keep the best-ranked candidate of each name;
//   3. priors, only with a PriorContext holding a prior and at least two candidates left: a
//      candidate within raw_score_margin of the best raw score whose normalised name a prior
//      favours gains prior score x max_raw_score_boost (years must meet the context window);
//   4. confidence: (raw - lowest) / (highest - lowest), or 1.0 for everyone when the spread is
//      below the 64-bit machine epsilon;
//   5. final order: confidence, raw score descending, name ascending; the answer is ambiguous
//      when the first two raw scores lie within kAmbiguityMargin;
//   6. explanations on request;
//   7. cut to top_n (all_candidates and the ambiguity summary stay whole); names are read
//      through candidate_name throughout, so a candidate that refers to its long value by
//      long_name alone (NameCopies::kNone) keeps doing so.
// The orders are not strict weak orders once NaN scores mix with numbers, so they go through
// stable_merge_sort. top_n never sizes an allocation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pipeline/pipeline.hpp"
#include "core/pipeline/priors.hpp"
#include "core/scoring/explanation.hpp"
#include "core/similarity/metrics.hpp"

namespace vk {

// Fixed ambiguity margin of an answer (not the prior margin of a PriorContext).
inline constexpr double kAmbiguityMargin = 0.5;
// Spread of raw scores below which every candidate is equally confident.
inline constexpr double kConfidenceEpsilon = 2.220446049250313e-16;

struct ResolverCandidate {
  std::string name;
  double raw_score = 0.0;
  double confidence = 0.0;
  std::optional<std::string> matched_alias;
  std::optional<double> prior_boost;
  MetricVector features{};
  std::optional<ScoreExplanation> explanation;
  // The pipeline's own copy of `name` when it is a long text (LongTexts::kMinBytes bytes or
  // more), else null: a caller that keeps facts of such a value per pipeline finds them by this
  // address instead of reading the value again. Valid while the pipeline lives.
  const std::string* long_name = nullptr;
};

// What an answer copies of its long names (LongTexts::kMinBytes bytes or more).
enum class NameCopies : std::uint8_t {
  // Every candidate holds its name, and all_candidates lists every name met.
  kAll,
  // For a caller that reads only the kept candidates, tests them first and copies the name
  // into a candidate it keeps (take_long_name): a candidate of a long value refers to it by
  // long_name alone (its name empty), and all_candidates is left empty. A long value that the
  // caller does not keep costs no copy.
  kNone,
};

// The name of a candidate, also while it refers to a long value by long_name alone.
inline std::string_view candidate_name(const ResolverCandidate& c) noexcept {
  return c.name.empty() && c.long_name != nullptr ? std::string_view(*c.long_name)
                                                  : std::string_view(c.name);
}

// Copies a long value that the candidate refers to by long_name alone into its name.
inline void take_long_name(ResolverCandidate& c) {
  if (c.name.empty() && c.long_name != nullptr) c.name = *c.long_name;
}

struct AmbiguitySummary {
  std::string top_candidate;
  std::string runner_up_candidate;
  double raw_score_gap = 0.0;
  double confidence_gap = 0.0;
  std::uint64_t candidates_within_margin = 0;
  double raw_score_margin = kAmbiguityMargin;
};

struct ResolveResponse {
  std::string query;
  std::vector<ResolverCandidate> candidates;
  std::vector<std::string> all_candidates;
  bool ambiguous = false;
  std::optional<AmbiguitySummary> ambiguity;
};

ResolveResponse empty_resolve_response(std::string_view query);

ResolveResponse build_resolve_response(std::string_view query, std::uint64_t top_n,
                                       std::vector<ResolverCandidate> candidates,
                                       std::vector<std::string> all_candidates,
                                       bool include_explanations, const MappingWeights& weights,
                                       const PriorContext* prior_context);

}  // namespace vk
