#include "bindings/python/src/dataset_catalog/result_dicts.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "bindings/python/src/dataset_catalog/dicts.hpp"
#include "bindings/python/src/frame/dicts.hpp"
#include "bindings/python/src/frame/py_ref.hpp"
#include "db/catalog/catalog_listing.hpp"
#include "db/resolve/catalog_ambiguity.hpp"

namespace vk::py {
namespace {

std::string path_of(const db::CatalogCandidate& c) {
  return c.table + "." + c.field;
}

PyObject* optional_kind(bool present, const std::vector<std::string_view>& kinds) {
  return present && !kinds.empty() ? text(kinds.front()) : Py_NewRef(Py_None);
}

PyObject* candidate_to_dict(const db::CatalogCandidate& c, std::size_t position,
                            bool include_explanations, const db::CatalogAmbiguity& a) {
  const ResolverCandidate& r = c.resolver_candidate;
  const db::FieldStats& f = c.field_summary.stats;
  const std::uint64_t n = c.field_resolver_value_count;
  const std::optional<std::uint64_t> total = f.total_distinct_values;
  const std::uint64_t sampled = f.sampled_distinct_values;
  const bool grouped = a.ambiguous && a.in_group[position];
  const db::FieldAlias* first =
      c.matched_alias_evidence.empty() ? nullptr : &c.matched_alias_evidence.front();
  const db::PreferenceEvidence& p = c.preference;
  const db::ContextValueEvidence& v = c.context_value_evidence;
  const db::QueryContextEvidence& q = c.query_context;

  DictBuilder d;
  d.put_text(Key::kValue, r.name)
      .put_text(Key::kName, r.name)
      .put_text(Key::kTable, c.table)
      .put_text(Key::kField, c.field)
      .put_text(Key::kPath, path_of(c))
      .put(Key::kSemanticType, semantic_type_name(c.semantic_type))
      .put(Key::kFieldReasons, text_list(c.field_summary.reasons))
      .put_text(Key::kFieldReadinessStatus, db::readiness_status(true, n))
      .put(Key::kFieldReadinessReasons,
           text_list(db::readiness_reasons(true, n, total, f.truncated, f.high_cardinality)))
      .put(Key::kFieldSampleLimit, count_object(c.field_summary.sample_limit))
      .put(Key::kFieldSampledDistinctValues, count_object(sampled))
      .put(Key::kFieldTotalDistinctValues, optional_count(total))
      .put(Key::kFieldCoverageRatio, optional_real(db::known_ratio(total, sampled)))
      .put(Key::kFieldMissingDistinctValues, optional_count(db::known_missing(total, sampled)))
      .put(Key::kFieldResolverValueCount, count_object(n))
      .put_text(Key::kFieldResolverCoverageStatus, db::resolver_coverage_status(total, n))
      .put(Key::kFieldResolverCoverageRatio, optional_real(db::known_ratio(total, n)))
      .put(Key::kFieldResolverMissingDistinctValues, optional_count(db::known_missing(total, n)))
      .put(Key::kFieldSampledValueRowCount, count_object(f.sampled_value_row_count))
      .put(Key::kFieldMaxValueCount, optional_count(f.max_value_count))
      .put(Key::kFieldMaxValueFrequency, optional_real(f.max_value_frequency))
      .put(Key::kFieldSingletonValueRatio, optional_real(f.singleton_value_ratio))
      .put(Key::kFieldRowCount, optional_count(f.row_count))
      .put(Key::kFieldNullCount, optional_count(f.null_count))
      .put(Key::kFieldEmptyRowCount, optional_count(f.empty_row_count))
      .put(Key::kFieldNonEmptyRowCount, optional_count(f.non_empty_row_count))
      .put(Key::kFieldNullRate, optional_real(f.null_rate))
      .put(Key::kFieldEmptyRate, optional_real(f.empty_rate))
      .put(Key::kFieldUniquenessRatio, optional_real(f.uniqueness_ratio))
      .put_float(Key::kFieldAvgChars, f.avg_chars)
      .put(Key::kFieldMinChars, count_object(f.min_chars))
      .put(Key::kFieldMaxChars, count_object(f.max_chars))
      .put_float(Key::kFieldAvgTokens, f.avg_tokens)
      .put_float(Key::kFieldBooleanLikeRatio, f.boolean_like_ratio)
      .put_float(Key::kFieldNumericLikeRatio, f.numeric_like_ratio)
      .put_float(Key::kFieldTemporalLikeRatio, f.temporal_like_ratio)
      .put_float(Key::kFieldCodeLikeRatio, f.code_like_ratio)
      .put_float(Key::kFieldIdentifierLikeRatio, f.identifier_like_ratio)
      .put_float(Key::kFieldLocationLikeRatio, f.location_like_ratio)
      .put_float(Key::kFieldEntityLikeRatio, f.entity_like_ratio)
      .put_float(Key::kFieldPersonLikeRatio, f.person_like_ratio)
      .put_float(Key::kFieldNamedThingLikeRatio, f.named_thing_like_ratio)
      .put_bool(Key::kFieldTruncated, f.truncated)
      .put_bool(Key::kFieldHighCardinality, f.high_cardinality)
      .put(Key::kFieldNormalizedCollisionCount, count_object(f.normalized_collision_count))
      .put(Key::kFieldNormalizedCollisionValueCount,
           count_object(f.normalized_collision_value_count))
      .put(Key::kFieldMaxNormalizedCollisionSize, count_object(f.max_normalized_collision_size))
      .put(Key::kFieldTokenSignatureCollisionCount, count_object(f.token_signature_collision_count))
      .put(Key::kFieldTokenSignatureCollisionValueCount,
           count_object(f.token_signature_collision_value_count))
      .put(Key::kFieldMaxTokenSignatureCollisionSize,
           count_object(f.max_token_signature_collision_size))
      .put(Key::kFieldAliasCollisionCount, count_object(f.alias_collision_count))
      .put(Key::kFieldAliasCollisionValueCount, count_object(f.alias_collision_value_count))
      .put(Key::kFieldMaxAliasCollisionSize, count_object(f.max_alias_collision_size))
      .put(Key::kFieldEmptyValueCount, count_object(f.empty_value_count))
      .put(Key::kSampledValueCount, optional_count(c.sampled_value_count))
      .put(Key::kSampledValueFrequency, optional_real(c.sampled_value_frequency))
      .put_text(Key::kMatchedText, c.matched_text)
      .put_float(Key::kRankingScore, c.ranking_score)
      .put_float(Key::kRankingScoreGap, a.top_ranking_score.value_or(0.0) - c.ranking_score)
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
      .put_bool(Key::kAmbiguous, grouped)
      .put(Key::kAmbiguityKind, optional_kind(grouped, a.kinds))
      .put(Key::kAmbiguityKinds, grouped ? text_list(a.kinds) : PyList_New(0))
      .put(Key::kAmbiguityGroupSize, count_object(a.group_size))
      .put(Key::kAmbiguityRank, count_object(grouped ? a.group_ranks[position] : 0))
      .put_float(Key::kAmbiguityMargin, a.margin)
      .put_text(Key::kMatchKind, r.matched_alias ? "alias" : "canonical")
      .put_float(Key::kRawScore, r.raw_score)
      .put_float(Key::kConfidence, r.confidence)
      .put(Key::kMatchedAliasEvidence, alias_records(c.matched_alias_evidence))
      .put(Key::kMatchedAliasSourceField, first ? text(first->source_field) : Py_NewRef(Py_None))
      .put(Key::kMatchedAliasCount, first ? count_object(first->count) : Py_NewRef(Py_None))
      .put(Key::kMatchedAliasValidFromYear,
           first ? optional_year(first->valid_from_year) : Py_NewRef(Py_None))
      .put(Key::kMatchedAliasValidToYear,
           first ? optional_year(first->valid_to_year) : Py_NewRef(Py_None));
  if (r.matched_alias) d.put_text(Key::kMatchedAlias, *r.matched_alias);
  if (r.prior_boost) d.put_float(Key::kPriorBoost, *r.prior_boost);
  if (include_explanations) d.put(Key::kFeatures, metrics_to_dict(r.features));
  if (r.explanation) d.put(Key::kExplanation, explanation_to_dict(*r.explanation));
  return d.release();
}

PyObject* candidates_to_list(const std::vector<db::CatalogCandidate>& candidates,
                             bool include_explanations, const db::CatalogAmbiguity& a) {
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(candidates.size())));
  if (!list) return nullptr;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    PyObject* item = candidate_to_dict(candidates[i], i, include_explanations, a);
    if (item == nullptr) return nullptr;
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item);
  }
  return list.release();
}

// The summary of an ambiguous list: the leader and the first member after it.
PyObject* ambiguity_summary(const std::vector<db::CatalogCandidate>& candidates,
                            const db::CatalogAmbiguity& a) {
  const db::CatalogCandidate& top = candidates.front();
  std::size_t runner = 1;
  while (!a.in_group[runner]) ++runner;  // a group of two or more has a member after the leader
  const db::CatalogCandidate& next = candidates[runner];
  return DictBuilder()
      .put(Key::kKind, optional_kind(true, a.kinds))
      .put(Key::kKinds, text_list(a.kinds))
      .put_text(Key::kTopValue, top.resolver_candidate.name)
      .put_text(Key::kTopPath, path_of(top))
      .put_text(Key::kRunnerUpValue, next.resolver_candidate.name)
      .put_text(Key::kRunnerUpPath, path_of(next))
      .put_float(Key::kRankingScoreGap, top.ranking_score - next.ranking_score)
      .put(Key::kCandidatesWithinMargin, count_object(a.group_size))
      .put_float(Key::kRankingScoreMargin, a.margin)
      .release();
}

}  // namespace

PyObject* catalog_candidates_to_list(std::vector<db::CatalogCandidate> candidates,
                                     bool include_explanations) {
  const db::CatalogAmbiguity ambiguity = db::group_catalog_ambiguity(candidates);
  return candidates_to_list(candidates, include_explanations, ambiguity);
}

PyObject* ambiguity_response(std::string_view query, std::vector<db::CatalogCandidate> candidates,
                             bool include_explanations) {
  DictBuilder response;
  const db::CatalogAmbiguity ambiguity = db::group_catalog_ambiguity(candidates);
  response.put(Key::kAmbiguity,
               ambiguity.ambiguous ? ambiguity_summary(candidates, ambiguity) : Py_NewRef(Py_None));
  PyObject* list = candidates_to_list(candidates, include_explanations, ambiguity);
  return response.put_text(Key::kQuery, query)
      .put(Key::kCandidates, list)
      .put(Key::kCandidateCount, count_object(candidates.size()))
      .put_bool(Key::kAmbiguous, ambiguity.ambiguous)
      .release();
}

}  // namespace vk::py
