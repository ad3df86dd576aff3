/*
 * Implements the resolver's narrow roads. Each one answers an empty pipeline or an empty normal
 * form with empty_resolve_response. Otherwise it builds a QueryScoring with the resolver's own
 * weights (null overrides) and passes the scored hits to scoring.finish. The roads differ only in
 * how candidates are found: the exact pass, the code-token lookup, one word as a lookup key, or
 * the code-token lookup with a leading-zero fallback. Every empty result returns the query text
 * unchanged.
 */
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
#include "core/scoring/query_scoring.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

// lookup_limit combines the requested top_n with the resolver's stored max_candidates, so no
// request can widen the lookup past the stored cap.
std::uint64_t stored_lookup_limit(const MappingPipeline& pipeline, std::uint64_t top_n) {
  return lookup_limit(top_n, detail::stored_query_config(pipeline).max_candidates);
}

}  // namespace

ResolveResponse resolve_exact_match(const MappingPipeline& pipeline, std::string_view text,
                                    std::uint64_t top_n, ExplanationSetting include_explanations,
                                    std::optional<double> min_raw_score,
                                    const PriorContext* prior_context,
                                    const QueryReading& reading) {
  if (detail::value_count(pipeline) == 0) return empty_resolve_response(text);
  const std::string normalized = normalize_text(text);
  if (normalized.empty()) return empty_resolve_response(text);

  const detail::QueryScoring scoring(pipeline, /*weights=*/nullptr, min_raw_score,
                                     include_explanations, reading);
  // score_exact_hits gets the floor, so a floor above the self-score yields no value and the empty
  // answer below.
  std::optional<ScoredHits> hits = score_exact_hits(
      pipeline, normalized, scoring.floor, scoring.weights, scoring.calibration(), reading.copies);
  if (!hits) return empty_resolve_response(text);
  return scoring.finish(text, top_n, std::move(*hits), prior_context);
}

ResolveResponse resolve_token_lookup(const MappingPipeline& pipeline, std::string_view text,
                                     std::uint64_t top_n, ExplanationSetting include_explanations,
                                     std::optional<double> min_raw_score,
                                     const PriorContext* prior_context,
                                     const QueryReading& reading) {
  if (detail::value_count(pipeline) == 0) return empty_resolve_response(text);
  const std::string normalized = normalize_text(text);
  if (normalized.empty()) return empty_resolve_response(text);
  // One-token queries are left to resolve_anchor; this road needs two or more whitespace tokens.
  if (unicode::whitespace_tokens(normalized).size() < 2) return empty_resolve_response(text);

  const LookupTables& tables = detail::lookup_tables_of(pipeline);
  const CodeTokenLookup lookup =
      lookup_code_token_candidates(tables, normalized, stored_lookup_limit(pipeline, top_n),
                                   /*include_zero_stripped=*/true);
  // Any lookup kind other than kHits (no hit list) ends in the empty answer; there is no fuzzy
  // fallback.
  if (lookup.kind != CodeTokenLookup::Kind::kHits) return empty_resolve_response(text);

  const detail::QueryScoring scoring(pipeline, /*weights=*/nullptr, min_raw_score,
                                     include_explanations, reading);
  // require_evidence is true here, so candidates must also pass the abstention evidence test.
  ScoredHits hits = score_lookup_hits(pipeline, normalized, lookup.pairs, scoring.floor,
                                      scoring.weights, scoring.calibration(),
                                      /*require_evidence=*/true, reading);
  if (hits.candidates.empty()) return empty_resolve_response(text);
  return scoring.finish(text, top_n, std::move(hits), prior_context);
}

ResolveResponse resolve_word_of_text(const MappingPipeline& pipeline, std::string_view text,
                                     std::string_view word, std::uint64_t top_n,
                                     ExplanationSetting include_explanations,
                                     std::optional<double> min_raw_score,
                                     const PriorContext* prior_context,
                                     const QueryReading& reading) {
  if (detail::value_count(pipeline) == 0) return empty_resolve_response(text);
  const std::string normalized = normalize_text(text);
  const std::string key = normalize_text(word);
  // values_for returning null means the word's normal form is no value key, so no candidates
  // exist.
  if (normalized.empty() || key.empty() || detail::values_for(pipeline, key) == nullptr) {
    return empty_resolve_response(text);
  }
  const detail::QueryScoring scoring(pipeline, /*weights=*/nullptr, min_raw_score,
                                     include_explanations, reading);
  // A single pair keyed by the word, with no second part; evidence is off because the word already
  // found the values, and scoring against the whole text ranks them.
  ScoredHits hits = score_lookup_hits(pipeline, normalized, {LookupPair{key, std::nullopt}},
                                      scoring.floor, scoring.weights, scoring.calibration(),
                                      /*require_evidence=*/false, reading);
  if (hits.candidates.empty()) return empty_resolve_response(text);
  return scoring.finish(text, top_n, std::move(hits), prior_context);
}

ResolveResponse resolve_anchor(const MappingPipeline& pipeline, std::string_view text,
                               std::uint64_t top_n, const PriorContext* prior_context,
                               const QueryReading& reading) {
  if (detail::value_count(pipeline) == 0) return empty_resolve_response(text);
  const std::string normalized = normalize_text(text);
  if (normalized.empty()) return empty_resolve_response(text);
  // Only one code-like token is accepted; any space in the normal form ends the road.
  if (unicode::has_white_space(normalized) || !is_code_like_token(normalized)) {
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
    // Counted in characters: "0042" (4) is stripped to "42" and looked up in
    // zero_stripped_token_map, while "042" (3) gives the empty answer.
    if (utf8_length(normalized) < 4) return empty_resolve_response(text);
    const std::optional<std::string> stripped = strip_leading_zeros(normalized);
    if (!stripped) return empty_resolve_response(text);
    std::optional<std::vector<LookupPair>> filed =
        filed_pairs(tables.zero_stripped_token_map, *stripped, limit);
    if (!filed) return empty_resolve_response(text);
    pairs = std::move(*filed);
  }

  // No floor and the resolver's stored explanation default, whatever the caller would ask for.
  const detail::QueryScoring scoring(pipeline, /*weights=*/nullptr, std::nullopt,
                                     ExplanationSetting::kResolverDefault, reading);
  // min_raw_score is passed as nullopt, not scoring.floor, so no hit is dropped for scoring low.
  ScoredHits hits = score_lookup_hits(pipeline, normalized, pairs, /*min_raw_score=*/std::nullopt,
                                      scoring.weights, scoring.calibration(),
                                      /*require_evidence=*/false, reading);
  if (hits.candidates.empty()) return empty_resolve_response(text);
  return scoring.finish(text, top_n, std::move(hits), prior_context);
}

}  // namespace vk
