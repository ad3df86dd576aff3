// bindings/python/src/frame/dicts.hpp
//
// Conversions to Python shared by both classes: the one table of result-dict keys (interned
// once, on the first dict built, and kept in the module state), a dict builder that inserts in
// call order (Python shows keys in insertion order, which is part of the interface), and lists.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bindings/python/src/frame/py_ref.hpp"
#include "core/scoring/explanation.hpp"
#include "core/similarity/metrics.hpp"
#include "db/model/catalog_model.hpp"
#include "db/model/field_stats.hpp"

namespace vk::py {

// Every key of every result dict: the enumerator and its text, in one list.
#define VK_DICT_KEYS(X)                                                                          \
  X(kName, "name")                                                                               \
  X(kRawScore, "raw_score")                                                                      \
  X(kConfidence, "confidence")                                                                   \
  X(kMatchedAlias, "matched_alias")                                                              \
  X(kPriorBoost, "prior_boost")                                                                  \
  X(kFeatures, "features")                                                                       \
  X(kExplanation, "explanation")                                                                 \
  X(kMetrics, "metrics")                                                                         \
  X(kMetric, "metric")                                                                           \
  X(kValue, "value")                                                                             \
  X(kWeight, "weight")                                                                           \
  X(kContribution, "contribution")                                                               \
  X(kMultiBonus, "multi_bonus")                                                                  \
  X(kFinalScore, "final_score")                                                                  \
  X(kQuery, "query")                                                                             \
  X(kCandidates, "candidates")                                                                   \
  X(kAllCandidates, "all_candidates")                                                            \
  X(kAmbiguous, "ambiguous")                                                                     \
  X(kAmbiguity, "ambiguity")                                                                     \
  X(kTopCandidate, "top_candidate")                                                              \
  X(kRunnerUpCandidate, "runner_up_candidate")                                                   \
  X(kRawScoreGap, "raw_score_gap")                                                               \
  X(kConfidenceGap, "confidence_gap")                                                            \
  X(kCandidatesWithinMargin, "candidates_within_margin")                                         \
  X(kRawScoreMargin, "raw_score_margin")                                                         \
  X(kMaxEditDistance, "max_edit_distance")                                                       \
  X(kMinTrigramSimilarity, "min_trigram_similarity")                                             \
  X(kMaxCandidates, "max_candidates")                                                            \
  X(kMinRawScore, "min_raw_score")                                                               \
  X(kAbstention, "abstention")                                                                   \
  X(kEnabled, "enabled")                                                                         \
  X(kRequireMeaningfulTokenEvidence, "require_meaningful_token_evidence")                        \
  X(kRejectNumericMismatch, "reject_numeric_mismatch")                                           \
  X(kMinFuzzyTokenSimilarity, "min_fuzzy_token_similarity")                                      \
  X(kTable, "table")                                                                             \
  X(kField, "field")                                                                             \
  X(kPath, "path")                                                                               \
  X(kDataType, "data_type")                                                                      \
  X(kIsNullable, "is_nullable")                                                                  \
  X(kIsPrimaryKey, "is_primary_key")                                                             \
  X(kIsForeignKey, "is_foreign_key")                                                             \
  X(kForeignKeyRef, "foreign_key_ref")                                                           \
  X(kSemanticType, "semantic_type")                                                              \
  X(kResolvable, "resolvable")                                                                   \
  X(kResolverBacked, "resolver_backed")                                                          \
  X(kReadinessStatus, "readiness_status")                                                        \
  X(kReadinessReasons, "readiness_reasons")                                                      \
  X(kResolverValueCount, "resolver_value_count")                                                 \
  X(kResolverCoverageStatus, "resolver_coverage_status")                                         \
  X(kResolverCoverageRatio, "resolver_coverage_ratio")                                           \
  X(kResolverMissingDistinctValues, "resolver_missing_distinct_values")                          \
  X(kEligibilityScore, "eligibility_score")                                                      \
  X(kReasons, "reasons")                                                                         \
  X(kStats, "stats")                                                                             \
  X(kCoverage, "coverage")                                                                       \
  X(kSampleError, "sample_error")                                                                \
  X(kValueCounts, "value_counts")                                                                \
  X(kValueAliases, "value_aliases")                                                              \
  X(kColumn, "column")                                                                           \
  X(kSampleLimit, "sample_limit")                                                                \
  X(kSampledDistinctValues, "sampled_distinct_values")                                           \
  X(kTotalDistinctValues, "total_distinct_values")                                               \
  X(kCoverageRatio, "coverage_ratio")                                                            \
  X(kMissingDistinctValues, "missing_distinct_values")                                           \
  X(kTruncated, "truncated")                                                                     \
  X(kCount, "count")                                                                             \
  X(kAliases, "aliases")                                                                         \
  X(kAlias, "alias")                                                                             \
  X(kSourceField, "source_field")                                                                \
  X(kValidFromYear, "valid_from_year")                                                           \
  X(kValidToYear, "valid_to_year")                                                               \
  X(kFieldCount, "field_count")                                                                  \
  X(kResolvableFieldCount, "resolvable_field_count")                                             \
  X(kResolverFieldCount, "resolver_field_count")                                                 \
  X(kResolverBackedFieldCount, "resolver_backed_field_count")                                    \
  X(kUnbackedResolvableFieldCount, "unbacked_resolvable_field_count")                            \
  X(kSkippedFieldCount, "skipped_field_count")                                                   \
  X(kSemanticTypeCounts, "semantic_type_counts")                                                 \
  X(kResolvableSemanticTypeCounts, "resolvable_semantic_type_counts")                            \
  X(kResolverBackedSemanticTypeCounts, "resolver_backed_semantic_type_counts")                   \
  X(kUnbackedResolvableSemanticTypeCounts, "unbacked_resolvable_semantic_type_counts")           \
  X(kHighCardinalityFieldCount, "high_cardinality_field_count")                                  \
  X(kTruncatedFieldCount, "truncated_field_count")                                               \
  X(kKnownTotalDistinctValues, "known_total_distinct_values")                                    \
  X(kKnownResolverValueCount, "known_resolver_value_count")                                      \
  X(kKnownResolverMissingDistinctValues, "known_resolver_missing_distinct_values")               \
  X(kKnownResolverCoverageRatio, "known_resolver_coverage_ratio")                                \
  X(kFields, "fields")                                                                           \
  X(kRetainedValueCount, "retained_value_count")                                                 \
  X(kReturnedValueCount, "returned_value_count")                                                 \
  X(kOmittedValueCount, "omitted_value_count")                                                   \
  X(kValues, "values")                                                                           \
  X(kResolverValuesReturnedCount, "resolver_values_returned_count")                              \
  X(kResolverValuesOmittedCount, "resolver_values_omitted_count")                                \
  X(kResolverValues, "resolver_values")                                                          \
  X(kDatabasePath, "database_path")                                                              \
  X(kFormatVersion, "format_version")                                                            \
  X(kTableCount, "table_count")                                                                  \
  X(kIndexedValueCount, "indexed_value_count")                                                   \
  X(kPersistedValueCount, "persisted_value_count")                                               \
  X(kKnownTotalDistinctValuesBySemanticType, "known_total_distinct_values_by_semantic_type")     \
  X(kKnownResolverValueCountBySemanticType, "known_resolver_value_count_by_semantic_type")       \
  X(kKnownResolverMissingDistinctValuesBySemanticType,                                           \
    "known_resolver_missing_distinct_values_by_semantic_type")                                   \
  X(kKnownResolverCoverageRatioBySemanticType, "known_resolver_coverage_ratio_by_semantic_type") \
  X(kEstimatedMemoryBytes, "estimated_memory_bytes")                                             \
  X(kTables, "tables")                                                                           \
  X(kFieldReasons, "field_reasons")                                                              \
  X(kFieldReadinessStatus, "field_readiness_status")                                             \
  X(kFieldReadinessReasons, "field_readiness_reasons")                                           \
  X(kFieldSampleLimit, "field_sample_limit")                                                     \
  X(kFieldCoverageRatio, "field_coverage_ratio")                                                 \
  X(kFieldMissingDistinctValues, "field_missing_distinct_values")                                \
  X(kFieldResolverValueCount, "field_resolver_value_count")                                      \
  X(kFieldResolverCoverageStatus, "field_resolver_coverage_status")                              \
  X(kFieldResolverCoverageRatio, "field_resolver_coverage_ratio")                                \
  X(kFieldResolverMissingDistinctValues, "field_resolver_missing_distinct_values")               \
  X(kSampledValueCount, "sampled_value_count")                                                   \
  X(kSampledValueFrequency, "sampled_value_frequency")                                           \
  X(kMatchedText, "matched_text")                                                                \
  X(kRankingScore, "ranking_score")                                                              \
  X(kRankingScoreGap, "ranking_score_gap")                                                       \
  X(kPreferredTableMatch, "preferred_table_match")                                               \
  X(kPreferredTableJoinMatch, "preferred_table_join_match")                                      \
  X(kPreferredTableJoinHops, "preferred_table_join_hops")                                        \
  X(kPreferredTableJoinPath, "preferred_table_join_path")                                        \
  X(kPreferredFieldMatch, "preferred_field_match")                                               \
  X(kPreferredSemanticTypeMatch, "preferred_semantic_type_match")                                \
  X(kContextPreferenceBoost, "context_preference_boost")                                         \
  X(kContextValueCount, "context_value_count")                                                   \
  X(kContextValueTableMatches, "context_value_table_matches")                                    \
  X(kContextValueTableJoinMatches, "context_value_table_join_matches")                           \
  X(kContextValueTableJoinPaths, "context_value_table_join_paths")                               \
  X(kContextValueFieldMatches, "context_value_field_matches")                                    \
  X(kContextValueSemanticTypeMatches, "context_value_semantic_type_matches")                     \
  X(kContextValueExactValueMatches, "context_value_exact_value_matches")                         \
  X(kContextValueBoost, "context_value_boost")                                                   \
  X(kQueryContextTableMatch, "query_context_table_match")                                        \
  X(kQueryContextFieldMatch, "query_context_field_match")                                        \
  X(kQueryContextRoleMatch, "query_context_role_match")                                          \
  X(kQueryContextSemanticTypeMatch, "query_context_semantic_type_match")                         \
  X(kQueryContextBoost, "query_context_boost")                                                   \
  X(kQueryContextCues, "query_context_cues")                                                     \
  X(kAliasEvidenceBoost, "alias_evidence_boost")                                                 \
  X(kAmbiguityKind, "ambiguity_kind")                                                            \
  X(kAmbiguityKinds, "ambiguity_kinds")                                                          \
  X(kAmbiguityGroupSize, "ambiguity_group_size")                                                 \
  X(kAmbiguityRank, "ambiguity_rank")                                                            \
  X(kAmbiguityMargin, "ambiguity_margin")                                                        \
  X(kMatchKind, "match_kind")                                                                    \
  X(kMatchedAliasEvidence, "matched_alias_evidence")                                             \
  X(kMatchedAliasSourceField, "matched_alias_source_field")                                      \
  X(kMatchedAliasCount, "matched_alias_count")                                                   \
  X(kMatchedAliasValidFromYear, "matched_alias_valid_from_year")                                 \
  X(kMatchedAliasValidToYear, "matched_alias_valid_to_year")                                     \
  X(kCandidateCount, "candidate_count")                                                          \
  X(kKind, "kind")                                                                               \
  X(kKinds, "kinds")                                                                             \
  X(kTopValue, "top_value")                                                                      \
  X(kTopPath, "top_path")                                                                        \
  X(kRunnerUpValue, "runner_up_value")                                                           \
  X(kRunnerUpPath, "runner_up_path")                                                             \
  X(kRankingScoreMargin, "ranking_score_margin")

// One enumerator per VK_DICT_KEYS row, numbered from 0 in row order. The fixed std::uint8_t
// underlying type makes a 257th row fail to compile, because its value would not fit in the type.
enum class Key : std::uint8_t {
// Each row expands to its enumerator alone; the text argument is dropped here and used by
// kKeyTexts below.
#define VK_KEY_ENUMERATOR(e, text) e,
  VK_DICT_KEYS(VK_KEY_ENUMERATOR)
#undef VK_KEY_ENUMERATOR
};

// The same row list expands to the texts in the same order, so a Key's value indexes its own text:
// Key::kName is 0 and maps to "name", and Key::kRawScore is 1 and maps to "raw_score". to_array
// deduces the length from the row count, and DictKeys::keys takes its size from that length.
inline constexpr auto kKeyTexts = std::to_array<std::string_view>({
#define VK_KEY_TEXT(e, text) text,
    VK_DICT_KEYS(VK_KEY_TEXT)
#undef VK_KEY_TEXT
});

// The interned key objects: one per Key, one per metric in kMetricNames order, two per field
// statistic in kFieldStatMembers order (its name, and "field_" and its name, as a catalog
// candidate shows its field's statistics) and one per semantic type's shown name.
struct DictKeys {
  // Indexed by a Key's value. The braces start every cell null, and intern_each fills only null
  // cells, which is how a failed first pass can be resumed.
  std::array<PyObject*, kKeyTexts.size()> keys{};
  // Indexed in kMetricNames order; metrics_to_dict puts the i-th value of a MetricVector under
  // metrics[i].
  std::array<PyObject*, kMetricCount> metrics{};
  // Holds the bare statistic names, in the same index order as db::kFieldStatMembers.
  std::array<PyObject*, db::kFieldStatMembers.size()> stats{};
  // Parallel to stats: field_stats[i] is "field_" followed by the name in stats[i], under which a
  // catalog candidate shows its field's statistic.
  std::array<PyObject*, db::kFieldStatMembers.size()> field_stats{};
  // Indexed by a SemanticType's value; semantic_type_name returns a new reference to the entry.
  std::array<PyObject*, db::kSemanticTypeNames.size()> semantic_types{};

  // No bounds check is done. An enumerator of Key is in range because the enum and kKeyTexts come
  // from one row list. The returned pointer is borrowed from the table and stays null until
  // interning has succeeded.
  PyObject* operator[](Key k) const noexcept { return keys[static_cast<std::size_t>(k)]; }
};

// The keys, made on first use; nullptr with an exception set when that fails.
const DictKeys* dict_keys();

// A new str from UTF-8 text (invalid sequences replaced, which valid text never has).
PyObject* text(std::string_view s);

// Values of result dicts, each a new reference (nullptr with the interpreter's error): counts as
// int, optional values as None when absent, lists of texts as lists of str.
PyObject* count_object(std::uint64_t n);
// Returns a new reference to None when absent, so a caller that steals the result, as
// DictBuilder::put does, treats both cases alike.
PyObject* optional_count(std::optional<std::uint64_t> n);
PyObject* optional_real(std::optional<double> x);
// A year is widened from std::int32_t to a C long and returned as a Python int.
PyObject* optional_year(std::optional<std::int32_t> y);
// A present text is decoded as UTF-8 by text(); when absent, the result is a new reference to
// None.
PyObject* optional_text(std::optional<std::string_view> s);
// Returns a new reference to True or False.
PyObject* bool_object(bool b);
// One statistic of `stats`, as its kind says: int, float, bool, or None when absent.
PyObject* stat_value(const db::FieldStats& stats, const db::StatMember& member);
// A semantic type by its shown name ("entity_name").
PyObject* semantic_type_name(db::SemanticType type);
// The twelve metrics in MetricVector order, each a float under its name.
PyObject* metrics_to_dict(const MetricVector& metrics);
// {metrics: [{metric, value, weight, contribution} per row], multi_bonus, raw_score,
// final_score}.
PyObject* explanation_to_dict(const ScoreExplanation& explanation);

// Builds one dict. Each `put` steals its value; after the first failure the rest are skipped and
// `release` returns nullptr with the exception set.
class DictBuilder {
 public:
  // Fetches the interned keys first, creating them on the first use, and makes the dict only if
  // that succeeded, so a failed interning leaves the builder failed from the start.
  DictBuilder();
  // Always takes ownership of value, even when it is null or the builder has already failed, so
  // the caller must not release it afterwards. A null key or value, or a failed insertion, drops
  // the dict.
  DictBuilder& put(PyObject* key, PyObject* value);
  // Looks up the interned key object for key; inserts follow call order, which is the order Python
  // shows.
  DictBuilder& put(Key key, PyObject* value);
  // The float is created before put runs. If creation fails, the null value marks the builder as
  // failed with the interpreter's error.
  DictBuilder& put_float(Key key, double value) { return put(key, PyFloat_FromDouble(value)); }
  // The value is decoded by text(), so invalid UTF-8 bytes in value become replacement characters
  // instead of an error.
  DictBuilder& put_text(Key key, std::string_view value) { return put(key, text(value)); }
  // Passes a new reference to True or False, which put then steals.
  DictBuilder& put_bool(Key key, bool value) { return put(key, PyBool_FromLong(value ? 1 : 0)); }
  // Hands over the dict and leaves dict_ null, so a put after release is skipped and frees its
  // value. The result must be kept, or the dict leaks; it is nullptr when any earlier step failed.
  [[nodiscard]] PyObject* release() { return dict_.release(); }

 private:
  // Borrowed from the static table that dict_keys fills; null when interning failed.
  const DictKeys* keys_;
  // A null value means the builder failed or its dict was already released; every put checks it
  // first.
  PyRef dict_;
};

// A new list of to_item(x) for each x of `items`, in order. `to_item` returns a new reference,
// or nullptr with an exception set, which fails the whole list.
template <class Items, class ToItem>
PyObject* list_of(const Items& items, ToItem to_item) {
  // PyList_New gives items.size() empty slots. Items must yield exactly that many elements,
  // because each slot is filled once in order by PyList_SET_ITEM.
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
  if (!list) return nullptr;
  Py_ssize_t i = 0;
  for (const auto& x : items) {
    PyObject* item = to_item(x);
    // Returning here lets list drop the partly filled list. CPython's list deallocation skips the
    // still-empty slots and releases the items already placed.
    if (item == nullptr) return nullptr;
    // PyList_SET_ITEM steals item and does not release whatever was in the slot before, which is
    // correct only because each slot is still empty the first time it is written.
    PyList_SET_ITEM(list.get(), i++, item);
  }
  // The list now owns every item, and the caller receives the single new reference.
  return list.release();
}

// Each element must convert to std::string_view. For example, texts {"a", "b"} become the Python
// list ['a', 'b'], and a failed decode fails the whole list through list_of.
template <class Texts>
PyObject* text_list(const Texts& texts) {
  return list_of(texts, [](std::string_view s) { return text(s); });
}

}  // namespace vk::py
