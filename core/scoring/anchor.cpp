#include "core/scoring/anchor.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/utf8.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/pipeline/code_lookup.hpp"
#include "core/pipeline/lookup_tables.hpp"
#include "core/scoring/hits.hpp"
#include "core/scoring/pipeline_access.hpp"
#include "core/scoring/raw_score.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

// The resolver's own scoring: its weights, and its calibration when the flag is on.
struct StoredScoring {
  explicit StoredScoring(const MappingPipeline& pipeline)
      : config(detail::resolver_config(pipeline)), weights(detail::stored_weights(pipeline)) {
    if (config.calibrated_scoring) block = CalibrationBlock{weights, config.calibration};
  }
  const CalibrationBlock* calibration() const { return block ? &*block : nullptr; }
  bool explain(ExplanationSetting setting) const {
    return setting == ExplanationSetting::kResolverDefault ? config.default_include_explanations
                                                           : setting == ExplanationSetting::kOn;
  }
  std::optional<double> floor(std::optional<double> call_floor) const {
    return call_floor ? call_floor : config.min_raw_score;
  }

  const ResolverConfig& config;
  const MappingWeights& weights;
  std::optional<CalibrationBlock> block;
};

std::uint64_t stored_lookup_limit(const MappingPipeline& pipeline, std::uint64_t top_n) {
  return lookup_limit(top_n, detail::stored_query_config(pipeline).max_candidates);
}

bool has_white_space(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (unicode::is_white_space(decode_utf8_at(text, i))) return true;
  }
  return false;
}

}  // namespace

ResolveResponse resolve_exact_match(const MappingPipeline& pipeline, std::string_view text,
                                    std::uint64_t top_n, ExplanationSetting include_explanations,
                                    std::optional<double> min_raw_score,
                                    const PriorContext* prior_context) {
  if (detail::value_count(pipeline) == 0) return empty_resolve_response(text);
  const std::string normalized = normalize_text(text);
  if (normalized.empty()) return empty_resolve_response(text);
  const std::vector<std::string>* values = detail::values_for(pipeline, normalized);
  if (values == nullptr) return empty_resolve_response(text);

  const StoredScoring scoring(pipeline);
  const MetricVector metrics = compute_metrics(normalized, normalized);
  const double raw = default_raw_score(metrics, scoring.weights, scoring.calibration());
  const std::optional<double> floor = scoring.floor(min_raw_score);
  if (floor && *floor > raw) return empty_resolve_response(text);

  std::vector<ResolverCandidate> candidates;
  detail::DistinctNames names;
  candidates.reserve(values->size());
  for (const std::string& value : *values) {
    names.add(value);
    ResolverCandidate c;
    c.name = value;
    c.raw_score = raw;
    c.features = metrics;
    candidates.push_back(std::move(c));
  }
  return build_resolve_response(text, top_n, std::move(candidates), names.take(),
                                scoring.explain(include_explanations), scoring.weights,
                                prior_context);
}

ResolveResponse resolve_token_lookup(const MappingPipeline& pipeline, std::string_view text,
                                     std::uint64_t top_n, ExplanationSetting include_explanations,
                                     std::optional<double> min_raw_score,
                                     const PriorContext* prior_context) {
  if (detail::value_count(pipeline) == 0) return empty_resolve_response(text);
  const std::string normalized = normalize_text(text);
  if (normalized.empty()) return empty_resolve_response(text);
  if (unicode::whitespace_tokens(normalized).size() < 2) return empty_resolve_response(text);

  const LookupTables& tables = detail::lookup_tables_of(pipeline);
  const CodeTokenLookup lookup =
      lookup_code_token_candidates(tables, normalized, stored_lookup_limit(pipeline, top_n),
                                   /*include_zero_stripped=*/true);
  if (lookup.kind != CodeTokenLookup::Kind::kHits) return empty_resolve_response(text);

  const StoredScoring scoring(pipeline);
  ScoredHits hits = score_lookup_hits(pipeline, normalized, lookup.pairs,
                                      scoring.floor(min_raw_score), scoring.weights,
                                      scoring.calibration(), /*require_evidence=*/true);
  if (hits.candidates.empty()) return empty_resolve_response(text);
  return build_resolve_response(text, top_n, std::move(hits.candidates), std::move(hits.names),
                                scoring.explain(include_explanations), scoring.weights,
                                prior_context);
}

ResolveResponse resolve_anchor(const MappingPipeline& pipeline, std::string_view text,
                               std::uint64_t top_n, const PriorContext* prior_context) {
  if (detail::value_count(pipeline) == 0) return empty_resolve_response(text);
  const std::string normalized = normalize_text(text);
  if (normalized.empty()) return empty_resolve_response(text);
  if (has_white_space(normalized) || !is_code_like_token(normalized)) {
    return empty_resolve_response(text);
  }

  const LookupTables& tables = detail::lookup_tables_of(pipeline);
  const std::uint64_t limit = stored_lookup_limit(pipeline, top_n);
  CodeTokenLookup lookup =
      lookup_code_token_candidates(tables, normalized, limit, /*include_zero_stripped=*/false);
  std::vector<LookupPair> pairs;
  if (lookup.kind == CodeTokenLookup::Kind::kHits) {
    pairs = std::move(lookup.pairs);
  } else {
    if (utf8_length(normalized) < 4) return empty_resolve_response(text);
    const std::optional<std::string> stripped = strip_leading_zeros(normalized);
    if (!stripped) return empty_resolve_response(text);
    const auto it = tables.zero_stripped_token_map.find(detail::as_key(*stripped));
    // A filed list never holds two equal pairs: its length is the length after removing
    // repeats, so a list over the limit is refused without being copied.
    if (it == tables.zero_stripped_token_map.end() || it->second.empty() ||
        static_cast<std::uint64_t>(it->second.size()) > limit) {
      return empty_resolve_response(text);
    }
    pairs = it->second;
    sort_lookup_pairs(pairs);
  }

  const StoredScoring scoring(pipeline);
  ScoredHits hits = score_lookup_hits(pipeline, normalized, pairs, /*min_raw_score=*/std::nullopt,
                                      scoring.weights, scoring.calibration(),
                                      /*require_evidence=*/false);
  if (hits.candidates.empty()) return empty_resolve_response(text);
  return build_resolve_response(text, top_n, std::move(hits.candidates), std::move(hits.names),
                                scoring.config.default_include_explanations, scoring.weights,
                                prior_context);
}

}  // namespace vk
