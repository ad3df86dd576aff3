/*
 * Turns a catalog resolve response into Python objects. catalog_response_to_dict builds the outer
 * dict. When an ambiguity summary is present it fills that key from ambiguity_summary_dict, and it
 * fills the candidates key from catalog_candidates_to_list, which maps each candidate through
 * candidate_to_dict. Every dict is built by chaining DictBuilder puts, so the order of the put
 * calls is the key order callers see. The field statistics go into each candidate in two slices of
 * kCandidateStatOrder, split at kCandidateStatsBeforeCoverage, with the sample and resolver
 * coverage keys written between them.
 */
#include "bindings/python/src/dataset_catalog/result_dicts.hpp"

#include <cstdint>
#include <optional>

#include "bindings/python/src/dataset_catalog/dicts.hpp"
#include "bindings/python/src/frame/dicts.hpp"
#include "db/model/field_stats.hpp"

namespace vk::py {
namespace {

// The field statistics at positions [first, last) of the candidate's order.
DictBuilder& put_field_stats(DictBuilder& d, const DictKeys& keys, const db::FieldStats& stats,
                             std::size_t first, std::size_t last) {
  // Writes the positions first through last-1 in order. For example, first = 0 and last = kSplit
  // writes positions 0 up to kSplit-1, and the second call continues from kSplit, so no position
  // is written twice.
  for (std::size_t i = first; i < last; ++i) {
    // The order table maps a position to a member index. That one index picks both the interned
    // key in keys.field_stats and the member descriptor in kFieldStatMembers, so those two tables
    // must be indexed alike.
    const std::size_t member = db::kCandidateStatOrder[i];
    d.put(keys.field_stats[member], stat_value(stats, db::kFieldStatMembers[member]));
  }
  // Returns the same builder so the caller can keep chaining puts right after the slice.
  return d;
}

// Fills one candidate dict. Keys that need a value from the optional fields of the candidate are
// only added at the end, and only when that value is present.
PyObject* candidate_to_dict(const db::CatalogResponseCandidate& r, bool include_explanations) {
  const DictKeys* keys = dict_keys();
  // The shared key table comes first. If it is unavailable, nothing is built and nullptr is
  // returned at once.
  if (keys == nullptr) return nullptr;
  const db::CatalogCandidate& c = r.candidate;
  const ResolverCandidate& rc = c.resolver_candidate;
  const db::FieldStats& stats = c.field_summary.stats;
  // May be null when no alias matched. The four matched-alias detail keys below then each get a
  // new reference to None, so those keys are always present.
  const db::FieldAlias* first = r.first_matched_alias();
  const db::PreferenceEvidence& p = c.preference;
  const db::ContextValueEvidence& v = c.context_value_evidence;
  const db::QueryContextEvidence& q = c.query_context;
  const db::CandidateAmbiguity& a = r.ambiguity;
  // The position in kCandidateStatOrder where the first statistics slice stops and the coverage
  // keys are inserted.
  constexpr std::size_t kSplit = db::kCandidateStatsBeforeCoverage;

  DictBuilder d;
  // Both value and name are filled from the resolver candidate's name.
  d.put_text(Key::kValue, rc.name)
      .put_text(Key::kName, rc.name)
      .put_text(Key::kTable, c.table)
      .put_text(Key::kField, c.field)
      .put_text(Key::kPath, r.path)
      .put(Key::kSemanticType, semantic_type_name(c.semantic_type))
      .put(Key::kFieldReasons, text_list(c.field_summary.reasons))
      .put_text(Key::kFieldReadinessStatus, r.field_readiness.status)
      .put(Key::kFieldReadinessReasons, text_list(r.field_readiness.reasons))
      .put(Key::kFieldSampleLimit, count_object(c.field_summary.sample_limit));
  // The first statistics slice, positions 0 up to kSplit, placed before the sample and resolver
  // coverage figures.
  put_field_stats(d, *keys, stats, 0, kSplit)
      .put(Key::kFieldCoverageRatio, optional_real(r.field_sample_coverage.ratio))
      .put(Key::kFieldMissingDistinctValues, optional_count(r.field_sample_coverage.missing))
      .put(Key::kFieldResolverValueCount, count_object(c.field_resolver_value_count))
      .put_text(Key::kFieldResolverCoverageStatus, r.field_resolver_coverage.status)
      .put(Key::kFieldResolverCoverageRatio,
           optional_real(r.field_resolver_coverage.coverage.ratio))
      .put(Key::kFieldResolverMissingDistinctValues,
           optional_count(r.field_resolver_coverage.coverage.missing));
  // The remaining slice, from kSplit to the end of the order table, so the two calls together
  // cover every statistic exactly once.
  put_field_stats(d, *keys, stats, kSplit, db::kCandidateStatOrder.size())
      .put(Key::kSampledValueCount, optional_count(c.sampled_value_count))
      .put(Key::kSampledValueFrequency, optional_real(c.sampled_value_frequency))
      .put_text(Key::kMatchedText, c.matched_text)
      .put_float(Key::kRankingScore, c.ranking_score)
      .put_float(Key::kRankingScoreGap, r.ranking_score_gap)
      .put_bool(Key::kPreferredTableMatch, p.preferred_table_match)
      .put_bool(Key::kPreferredTableJoinMatch, p.preferred_table_join_match)
      .put(Key::kPreferredTableJoinHops, optional_count(p.preferred_table_join_hops))
      .put(Key::kPreferredTableJoinPath, text_list(p.preferred_table_join_path))
      .put_bool(Key::kPreferredFieldMatch, p.preferred_field_match)
      .put_bool(Key::kPreferredSemanticTypeMatch, p.preferred_semantic_type_match)
      .put_float(Key::kContextPreferenceBoost, p.context_preference_boost)
      .put(Key::kContextValueCount, count_object(v.context_value_count))
      .put(Key::kContextValueTableMatches, count_object(v.context_value_table_matches))
      .put(Key::kContextValueTableJoinMatches, count_object(v.context_value_table_join_matches))
      .put(Key::kContextValueTableJoinPaths, text_list(v.context_value_table_join_paths))
      .put(Key::kContextValueFieldMatches, count_object(v.context_value_field_matches))
      .put(Key::kContextValueSemanticTypeMatches,
           count_object(v.context_value_semantic_type_matches))
      .put(Key::kContextValueExactValueMatches, count_object(v.context_value_exact_value_matches))
      .put_float(Key::kContextValueBoost, v.context_value_boost)
      .put_bool(Key::kQueryContextTableMatch, q.query_context_table_match)
      .put_bool(Key::kQueryContextFieldMatch, q.query_context_field_match)
      .put_bool(Key::kQueryContextRoleMatch, q.query_context_role_match)
      .put_bool(Key::kQueryContextSemanticTypeMatch, q.query_context_semantic_type_match)
      .put_float(Key::kQueryContextBoost, q.query_context_boost)
      .put(Key::kQueryContextCues, text_list(q.query_context_cues))
      .put_float(Key::kAliasEvidenceBoost, c.alias_evidence_boost)
      .put_bool(Key::kAmbiguous, a.ambiguous)
      .put(Key::kAmbiguityKind, optional_text(a.kind))
      .put(Key::kAmbiguityKinds, text_list(a.kinds))
      .put(Key::kAmbiguityGroupSize, count_object(a.group_size))
      .put(Key::kAmbiguityRank, count_object(a.rank))
      .put_float(Key::kAmbiguityMargin, a.margin)
      .put_text(Key::kMatchKind, r.match_kind)
      .put_float(Key::kRawScore, rc.raw_score)
      .put_float(Key::kConfidence, rc.confidence)
      .put(Key::kMatchedAliasEvidence, alias_records(c.matched_alias_evidence))
      .put(Key::kMatchedAliasSourceField, first ? text(first->source_field) : Py_NewRef(Py_None))
      .put(Key::kMatchedAliasCount, first ? count_object(first->count) : Py_NewRef(Py_None))
      .put(Key::kMatchedAliasValidFromYear,
           first ? optional_year(first->valid_from_year) : Py_NewRef(Py_None))
      .put(Key::kMatchedAliasValidToYear,
           first ? optional_year(first->valid_to_year) : Py_NewRef(Py_None));
  // These four keys are left out, not set to None, when their source is absent. They come last so
  // the fixed keys keep their positions.
  if (rc.matched_alias) d.put_text(Key::kMatchedAlias, *rc.matched_alias);
  if (rc.prior_boost) d.put_float(Key::kPriorBoost, *rc.prior_boost);
  // Features depend only on the caller's flag. The explanation below depends only on whether the
  // candidate carries one, so it can appear even when include_explanations is false.
  if (include_explanations) d.put(Key::kFeatures, metrics_to_dict(rc.features));
  if (rc.explanation) d.put(Key::kExplanation, explanation_to_dict(*rc.explanation));
  return d.release();
}

// A kind that is absent becomes None through optional_text. The other nine keys are always set.
PyObject* ambiguity_summary_dict(const db::CatalogAmbiguitySummary& s) {
  return DictBuilder()
      .put(Key::kKind, optional_text(s.kind))
      .put(Key::kKinds, text_list(s.kinds))
      .put_text(Key::kTopValue, s.top_value)
      .put_text(Key::kTopPath, s.top_path)
      .put_text(Key::kRunnerUpValue, s.runner_up_value)
      .put_text(Key::kRunnerUpPath, s.runner_up_path)
      .put_float(Key::kRankingScoreGap, s.ranking_score_gap)
      .put(Key::kCandidatesWithinMargin, count_object(s.candidates_within_margin))
      .put_float(Key::kRankingScoreMargin, s.ranking_score_margin)
      .release();
}

}  // namespace

// The list follows the order of response.candidates, and the flag is passed through to every
// element.
PyObject* catalog_candidates_to_list(const db::CatalogResponse& response,
                                     bool include_explanations) {
  return list_of(response.candidates, [&](const db::CatalogResponseCandidate& c) {
    return candidate_to_dict(c, include_explanations);
  });
}

// ambiguity is None when the response has no summary. candidate_count is the size of the same
// vector that the candidates list is built from, so the two always agree.
PyObject* catalog_response_to_dict(const db::CatalogResponse& response, bool include_explanations) {
  return DictBuilder()
      .put(Key::kAmbiguity,
           response.ambiguity ? ambiguity_summary_dict(*response.ambiguity) : Py_NewRef(Py_None))
      .put_text(Key::kQuery, response.query)
      .put(Key::kCandidates, catalog_candidates_to_list(response, include_explanations))
      .put(Key::kCandidateCount, count_object(response.candidates.size()))
      .put_bool(Key::kAmbiguous, response.ambiguous)
      .release();
}

}  // namespace vk::py
