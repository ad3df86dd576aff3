/*
 * Resolves one query text through a cascade of passes. The order is the exact table, then the
 * exact-key variant maps, the word-order map, the code keys, the code tokens and finally the fuzzy
 * pass over the composite index. Every pass but the exact pass and the fuzzy pass answers only
 * when it scored at least one candidate, and the first answer ends the cascade. resolve_query
 * normalizes the text and fixes all settings in one QueryRun, and resolve_queries applies one
 * QuerySettings to every text of a request.
 */
#include "core/scoring/resolve.hpp"

#include <algorithm>
#include <utility>

#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/pipeline/candidates.hpp"
#include "core/pipeline/code_lookup.hpp"
#include "core/pipeline/lookup_tables.hpp"
#include "core/scoring/abstention.hpp"
#include "core/scoring/hits.hpp"
#include "core/scoring/pipeline_access.hpp"
#include "core/scoring/query_scoring.hpp"
#include "core/scoring/raw_score.hpp"

namespace vk {
namespace {

// The effective settings of one query, fixed before the first pass.
struct QueryRun {
  const MappingPipeline& pipeline;
  std::string_view text;  // as passed in
  std::string normalized;
  std::uint64_t top_n;
  const QueryConfig& query_config;
  detail::QueryScoring scoring;
  const PriorContext* prior_context;
  // Any filed list longer than this is skipped whole by filed_pairs, never cut.
  std::uint64_t limit;

  ResolveResponse finish(ScoredHits hits) const {
    return scoring.finish(text, top_n, std::move(hits), prior_context);
  }
};

std::optional<ResolveResponse> exact_pass(const QueryRun& q) {
  std::optional<ScoredHits> hits =
      score_exact_hits(q.pipeline, q.normalized, q.scoring.floor, q.scoring.weights,
                       q.scoring.calibration(), q.scoring.reading.copies);
  // Returns nullopt only when nothing is filed under the normal form or the floor is above its
  // self-score. An empty filed list still gives an answer and ends the cascade.
  if (!hits) return std::nullopt;
  return q.finish(std::move(*hits));
}

std::optional<ResolveResponse> exact_key_pass(const QueryRun& q, const LookupMap& map,
                                              KeyFunction key_of_query, KeyFunction scoring_key) {
  // Checked before the key is computed, so an empty map costs nothing.
  if (map.empty()) return std::nullopt;
  const std::optional<std::string> key = key_of_query(q.normalized);
  if (!key) return std::nullopt;
  const std::optional<std::vector<LookupPair>> pairs = filed_pairs(map, *key, q.limit);
  if (!pairs) return std::nullopt;
  ScoredHits hits =
      score_exact_key_hits(q.pipeline, q.normalized, *pairs, q.scoring.floor, q.scoring.weights,
                           q.scoring.calibration(), scoring_key, q.scoring.reading.copies);
  // No surviving candidate hands the query on to the next pass instead of answering.
  if (hits.candidates.empty()) return std::nullopt;
  return q.finish(std::move(hits));
}

std::optional<ResolveResponse> evidence_pass(const QueryRun& q,
                                             const std::vector<LookupPair>& pairs) {
  ScoredHits hits = score_lookup_hits(q.pipeline, q.normalized, pairs, q.scoring.floor,
                                      q.scoring.weights, q.scoring.calibration(),
                                      /*require_evidence=*/true, q.scoring.reading);
  if (hits.candidates.empty()) return std::nullopt;
  return q.finish(std::move(hits));
}

// Hits found by the query's sorted tokens go through the evidence test (require_evidence on),
// unlike the exact-key passes.
std::optional<ResolveResponse> word_order_pass(const QueryRun& q, const LookupTables& tables) {
  if (tables.word_order_map.empty()) return std::nullopt;
  const std::optional<std::string> key = sorted_token_key(q.normalized);
  if (!key) return std::nullopt;
  const std::optional<std::vector<LookupPair>> pairs =
      filed_pairs(tables.word_order_map, *key, q.limit);
  if (!pairs) return std::nullopt;
  return evidence_pass(q, *pairs);
}

ResolveResponse fuzzy_pass(const QueryRun& q) {
  const std::vector<FuzzyCandidate> found =
      generate_candidates(detail::composite_index(q.pipeline), q.normalized, q.query_config);
  return q.finish(score_fuzzy_hits(q.pipeline, q.normalized, found, q.scoring.floor,
                                   q.scoring.weights, q.scoring.calibration(), q.scoring.reading));
}

ResolveResponse run_cascade(const QueryRun& q) {
  // The lookup tables are built by the first caller of lookup_tables_of, so a query answered here
  // never builds them.
  if (std::optional<ResolveResponse> answer = exact_pass(q)) return std::move(*answer);

  const LookupTables& tables = detail::lookup_tables_of(q.pipeline);
  // Both the query and each hit are compared in their canonical qualifier-number form, the same
  // form that found them.
  if (auto answer = exact_key_pass(q, tables.qualifier_number_map, canonicalize_qualifier_numbers,
                                   canonicalize_qualifier_numbers)) {
    return std::move(*answer);
  }
  // The seven variant maps are tried in this order, and the first one with a surviving candidate
  // answers.
  for (const LookupMap* map :
       {&tables.apostrophe_variant_map, &tables.punctuation_variant_map,
        &tables.ampersand_variant_map, &tables.legal_form_variant_map,
        &tables.value_alias_variant_map, &tables.dba_phrase_map, &tables.transliteration_map}) {
    if (auto answer = exact_key_pass(q, *map, identity_key, identity_key))
      return std::move(*answer);
  }
  if (auto answer = word_order_pass(q, tables)) return std::move(*answer);
  if (auto answer = exact_key_pass(q, tables.alphanumeric_code_map, alphanumeric_code_key,
                                   alphanumeric_code_key)) {
    return std::move(*answer);
  }
  // These hits are scored under zero_stripped_code_key, comparing query and hit with their zeros
  // stripped.
  if (std::optional<std::vector<LookupPair>> pairs =
          lookup_code_key_candidates(tables, q.normalized, q.limit)) {
    ScoredHits hits = score_exact_key_hits(q.pipeline, q.normalized, *pairs, q.scoring.floor,
                                           q.scoring.weights, q.scoring.calibration(),
                                           zero_stripped_code_key, q.scoring.reading.copies);
    if (!hits.candidates.empty()) return q.finish(std::move(hits));
  }

  const CodeTokenLookup lookup =
      lookup_code_token_candidates(tables, q.normalized, q.limit, /*include_zero_stripped=*/false);
  switch (lookup.kind) {
    case CodeTokenLookup::Kind::kNoHits: {
      const AbstentionConfig& abstention = detail::abstention_config(q.pipeline);
      // With abstention set to reject numeric mismatches, a query whose code tokens find nothing
      // gets an empty answer and never reaches the fuzzy pass.
      if (abstention.enabled && abstention.reject_numeric_mismatch) {
        return empty_resolve_response(q.text);
      }
      break;
    }
    case CodeTokenLookup::Kind::kHits:
      if (auto answer = evidence_pass(q, lookup.pairs)) return std::move(*answer);
      break;
    case CodeTokenLookup::Kind::kNotApplicable:
    // Neither kind ends the cascade; the query goes on to the fuzzy pass.
    case CodeTokenLookup::Kind::kTooMany:
      break;
  }
  return fuzzy_pass(q);
}

}  // namespace

ResolveResponse resolve_query(const MappingPipeline& pipeline, std::string_view text,
                              const QuerySettings& settings) {
  // An empty pipeline, or a text that normalizes to nothing, is answered empty before any table is
  // read or built.
  if (detail::value_count(pipeline) == 0) return empty_resolve_response(text);
  std::string normalized = normalize_text(text);
  if (normalized.empty()) return empty_resolve_response(text);

  const QueryConfig& query_config =
      settings.query ? *settings.query : detail::stored_query_config(pipeline);
  // The QueryScoring cannot be copied because calibration() points into it, so it is built in
  // place inside the aggregate.
  const QueryRun run{
      .pipeline = pipeline,
      .text = text,
      .normalized = std::move(normalized),
      .top_n = settings.top_n,
      .query_config = query_config,
      .scoring = detail::QueryScoring(pipeline, settings.weights, settings.min_raw_score,
                                      settings.include_explanations, settings.reading),
      .prior_context = settings.prior_context,
      .limit = lookup_limit(settings.top_n, query_config.max_candidates),
  };
  return run_cascade(run);
}

std::vector<ResolveResponse> resolve_queries(const MappingPipeline& pipeline,
                                             const ResolveRequest& request) {
  std::vector<ResolveResponse> answers;
  answers.reserve(request.queries.size());
  // The settings point into the request, which outlives the loop, and leave reading at its
  // default.
  QuerySettings settings;
  settings.top_n = request.top_n;
  if (request.weights) settings.weights = &*request.weights;
  settings.min_raw_score = request.min_raw_score;
  if (request.query) settings.query = &*request.query;
  settings.include_explanations = request.include_explanations;
  if (request.prior_context) settings.prior_context = &*request.prior_context;
  for (const std::string& text : request.queries) {
    answers.push_back(resolve_query(pipeline, text, settings));
  }
  return answers;
}

}  // namespace vk
