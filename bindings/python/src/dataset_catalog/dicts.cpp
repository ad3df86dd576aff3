/*
 * Turns catalog report records into Python dicts and lists for the listing, summary and value
 * calls. Small private builders each produce one nested value: per-semantic-type counts,
 * statistics, sample coverage, alias records, value entries and the foreign-key reference. The
 * put_* helpers append a fixed run of keys to a caller's DictBuilder and return it, so table
 * dicts, the summary and the value response share the same key runs in the same order.
 * table_to_dict calls field_to_dict for each field, and the public alias_records and value_list
 * are reused inside the nested builders.
 */
#include "bindings/python/src/dataset_catalog/dicts.hpp"

#include "bindings/python/src/frame/dicts.hpp"
#include "bindings/python/src/frame/py_ref.hpp"
#include "db/model/field_stats.hpp"

namespace vk::py {
namespace {

// A per-semantic-type dict, keys in the map's order (ascending byte order of the names).
template <class Map, class ToValue>
PyObject* type_dict(const Map& map, ToValue to_value) {
  // On any failure (dict, key, value or PyDict_SetItem), nullptr is returned and the PyRef
  // destructors drop the partial dict and whichever of key and v were made. PyDict_SetItem takes
  // its own references, so key and v are released at the end of each iteration without emptying
  // the dict.
  PyRef dict = PyRef::steal(PyDict_New());
  if (!dict) return nullptr;
  for (const auto& [name, value] : map) {
    PyRef key = PyRef::steal(text(name));
    PyRef v = PyRef::steal(to_value(value));
    if (!key || !v || PyDict_SetItem(dict.get(), key.get(), v.get()) != 0) return nullptr;
  }
  // release hands the single owned reference to the caller as the new reference.
  return dict.release();
}
PyObject* counts_dict(const db::TypeCounts& counts) {
  // count_object converts each count, so every value in the dict is an int.
  return type_dict(counts, count_object);
}

PyObject* stats_dict(const db::FieldStats& stats) {
  // With no key table, nullptr is returned before anything is built. keys->stats is indexed in
  // step with db::kFieldStatMembers, so it needs at least as many entries as that list, in the
  // same order.
  const DictKeys* keys = dict_keys();
  if (keys == nullptr) return nullptr;
  DictBuilder d;
  for (std::size_t i = 0; i < db::kFieldStatMembers.size(); ++i)
    d.put(keys->stats[i], stat_value(stats, db::kFieldStatMembers[i]));
  return d.release();
}

// The sample coverage keys, from sample_limit to truncated.
DictBuilder& put_sample_coverage(DictBuilder& d, const db::ValueSampleCoverage& c,
                                 const db::CountCoverage& figures) {
  // Returns d so callers keep chaining into the same dict. Only the three optional figures can
  // become None; sample_limit and sampled_distinct_values are always ints.
  return d.put(Key::kSampleLimit, count_object(c.sample_limit))
      .put(Key::kSampledDistinctValues, count_object(c.sampled_distinct_values))
      .put(Key::kTotalDistinctValues, optional_count(c.total_distinct_values))
      .put(Key::kCoverageRatio, optional_real(figures.ratio))
      .put(Key::kMissingDistinctValues, optional_count(figures.missing))
      .put_bool(Key::kTruncated, c.truncated);
}

// Nests the sample coverage keys in a dict of their own for a field dict. values_response_dict
// puts the same keys flat into its response instead.
PyObject* coverage_dict(const db::ValueSampleCoverage& c, const db::CountCoverage& figures) {
  DictBuilder d;
  return put_sample_coverage(d, c, figures).release();
}

// An absent validity year becomes None, so all five keys are present in every alias record.
PyObject* alias_record_dict(const db::FieldAlias& a) {
  return DictBuilder()
      .put_text(Key::kAlias, a.alias)
      .put_text(Key::kSourceField, a.source_field)
      .put(Key::kCount, count_object(a.count))
      .put(Key::kValidFromYear, optional_year(a.valid_from_year))
      .put(Key::kValidToYear, optional_year(a.valid_to_year))
      .release();
}

PyObject* value_count_pair_dict(const db::ValueCount& vc) {
  return DictBuilder()
      .put_text(Key::kValue, vc.value)
      .put(Key::kCount, count_object(vc.count))
      .release();
}

PyObject* value_aliases_dict(const db::FieldValueAliases& va) {
  return DictBuilder()
      .put_text(Key::kValue, va.value)
      .put(Key::kAliases, alias_records(va.aliases))
      .release();
}

// entry.value is dereferenced unchecked, so every entry must carry a value.
PyObject* value_entry_dict(const db::ValueListEntry& entry) {
  DictBuilder d;
  d.put_text(Key::kValue, entry.value->value).put(Key::kCount, count_object(entry.value->count));
  // When there are no aliases, the aliases key is left out entirely rather than set to None.
  if (entry.aliases) d.put(Key::kAliases, alias_records(*entry.aliases));
  return d.release();
}

PyObject* foreign_key_dict(const std::optional<db::FieldForeignKeyRef>& ref) {
  // No referenced table gives None (a new reference) instead of a dict.
  if (!ref) Py_RETURN_NONE;
  return DictBuilder()
      .put_text(Key::kTable, ref->referenced_table)
      .put_text(Key::kColumn, ref->referenced_column)
      .release();
}

// Shared by field_to_dict and values_response_dict, so both expose the same three resolver
// coverage keys in this order.
DictBuilder& put_resolver_coverage(DictBuilder& d, const db::ResolverCoverage& c) {
  return d.put_text(Key::kResolverCoverageStatus, c.status)
      .put(Key::kResolverCoverageRatio, optional_real(c.coverage.ratio))
      .put(Key::kResolverMissingDistinctValues, optional_count(c.coverage.missing));
}

// The counts of a table dict and of the summary, from field_count to truncated_field_count.
DictBuilder& put_field_counts(DictBuilder& d, const db::FieldGroupCounts& c,
                              std::uint64_t resolver_field_count) {
  // Shared by table_to_dict and summary_to_dict. resolver_field_count is passed on its own because
  // it is not part of FieldGroupCounts.
  return d.put(Key::kFieldCount, count_object(c.field_count))
      .put(Key::kResolvableFieldCount, count_object(c.resolvable_field_count))
      .put(Key::kResolverFieldCount, count_object(resolver_field_count))
      .put(Key::kResolverBackedFieldCount, count_object(c.resolver_backed_field_count))
      .put(Key::kUnbackedResolvableFieldCount, count_object(c.unbacked_resolvable_field_count))
      .put(Key::kSkippedFieldCount, count_object(c.skipped_field_count))
      .put(Key::kSemanticTypeCounts, counts_dict(c.semantic_type_counts))
      .put(Key::kResolvableSemanticTypeCounts, counts_dict(c.resolvable_semantic_type_counts))
      .put(Key::kResolverBackedSemanticTypeCounts,
           counts_dict(c.resolver_backed_semantic_type_counts))
      .put(Key::kUnbackedResolvableSemanticTypeCounts,
           counts_dict(c.unbacked_resolvable_semantic_type_counts))
      .put(Key::kHighCardinalityFieldCount, count_object(c.high_cardinality_field_count))
      .put(Key::kTruncatedFieldCount, count_object(c.truncated_field_count));
}

// The known counts are always ints; only the ratio can be None.
DictBuilder& put_known_coverage(DictBuilder& d, const db::KnownCoverage& k) {
  return d.put(Key::kKnownTotalDistinctValues, count_object(k.total_distinct_values))
      .put(Key::kKnownResolverValueCount, count_object(k.resolver_value_count))
      .put(Key::kKnownResolverMissingDistinctValues, count_object(k.missing_distinct_values))
      .put(Key::kKnownResolverCoverageRatio, optional_real(k.coverage_ratio));
}

}  // namespace

// Also used by value_aliases_dict and value_entry_dict, so every alias list has the same record
// shape.
PyObject* alias_records(std::span<const db::FieldAlias> aliases) {
  return list_of(aliases, alias_record_dict);
}

PyObject* field_to_dict(const db::FieldReport& report, bool include_values) {
  // report.field is dereferenced unchecked and must be set.
  const db::FieldProfile& field = *report.field;
  DictBuilder d;
  // field.name goes under both the name key and the field key.
  d.put_text(Key::kTable, field.table)
      .put_text(Key::kName, field.name)
      .put_text(Key::kField, field.name)
      .put_text(Key::kPath, report.path)
      .put_text(Key::kDataType, field.data_type)
      .put_bool(Key::kIsNullable, field.is_nullable)
      .put_bool(Key::kIsPrimaryKey, field.is_primary_key)
      .put_bool(Key::kIsForeignKey, field.is_foreign_key)
      .put(Key::kForeignKeyRef, foreign_key_dict(field.foreign_key_ref))
      .put(Key::kSemanticType, semantic_type_name(field.semantic_type))
      .put_bool(Key::kResolvable, field.eligibility.resolvable)
      .put_bool(Key::kResolverBacked, report.resolver_backed)
      .put_text(Key::kReadinessStatus, report.readiness.status)
      .put(Key::kReadinessReasons, text_list(report.readiness.reasons))
      .put(Key::kResolverValueCount, count_object(report.resolver_value_count));
  // The resolver coverage keys come after resolver_value_count, and the chain then continues into
  // the same dict.
  put_resolver_coverage(d, report.resolver_coverage)
      .put_float(Key::kEligibilityScore, field.eligibility.score)
      .put(Key::kReasons, text_list(field.eligibility.reasons))
      .put(Key::kStats, stats_dict(field.stats))
      .put(Key::kCoverage, coverage_dict(field.coverage, report.sample_coverage))
      .put(Key::kSampleError, optional_text(field.sample_error));
  // Without include_values, the value_counts and value_aliases keys are absent, not empty lists.
  if (include_values) {
    d.put(Key::kValueCounts, list_of(field.value_counts, value_count_pair_dict))
        .put(Key::kValueAliases, list_of(field.value_aliases, value_aliases_dict));
  }
  return d.release();
}

PyObject* table_to_dict(const db::TableReport& report, bool include_values) {
  DictBuilder d;
  // report.table is dereferenced unchecked and must be set.
  d.put_text(Key::kName, report.table->name);
  put_field_counts(d, report.counts, report.resolver_field_count);
  put_known_coverage(d, report.counts.known);
  // The fields key appears only when the report carries fields. Each field dict follows the same
  // include_values choice.
  if (report.fields) {
    d.put(Key::kFields, list_of(*report.fields, [&](const db::FieldReport& f) {
            return field_to_dict(f, include_values);
          }));
  }
  return d.release();
}

PyObject* summary_to_dict(const db::CatalogSummary& s) {
  DictBuilder d;
  d.put(Key::kDatabasePath, optional_text(s.database_path))
      .put(Key::kFormatVersion, PyLong_FromUnsignedLong(s.format_version))
      .put(Key::kTableCount, count_object(s.table_count));
  put_field_counts(d, s.fields, s.resolver_field_count)
      .put(Key::kIndexedValueCount, count_object(s.indexed_value_count))
      .put(Key::kPersistedValueCount, count_object(s.persisted_value_count));
  // The known coverage totals are followed by their per-semantic-type breakdowns. The ratio map
  // goes straight through type_dict with PyFloat_FromDouble, so its values are floats.
  put_known_coverage(d, s.fields.known)
      .put(Key::kKnownTotalDistinctValuesBySemanticType,
           counts_dict(s.known_total_distinct_values_by_semantic_type))
      .put(Key::kKnownResolverValueCountBySemanticType,
           counts_dict(s.known_resolver_value_count_by_semantic_type))
      .put(Key::kKnownResolverMissingDistinctValuesBySemanticType,
           counts_dict(s.known_resolver_missing_distinct_values_by_semantic_type))
      .put(Key::kKnownResolverCoverageRatioBySemanticType,
           type_dict(s.known_resolver_coverage_ratio_by_semantic_type, PyFloat_FromDouble))
      .put(Key::kEstimatedMemoryBytes, count_object(s.estimated_memory_bytes));
  return d.release();
}

PyObject* value_list(const std::vector<db::ValueListEntry>& values) {
  return list_of(values, value_entry_dict);
}

PyObject* values_response_dict(const db::FieldValuesReport& r) {
  const db::FieldProfile& field = *r.field;
  DictBuilder d;
  d.put_text(Key::kTable, field.table)
      .put_text(Key::kField, field.name)
      .put_text(Key::kPath, r.path)
      .put(Key::kSemanticType, semantic_type_name(field.semantic_type))
      .put_bool(Key::kResolverBacked, r.resolver_backed)
      .put(Key::kResolverValueCount, count_object(r.resolver_value_count));
  put_resolver_coverage(d, r.resolver_coverage)
      .put(Key::kRetainedValueCount, count_object(r.retained_value_count))
      .put(Key::kReturnedValueCount, count_object(r.returned_value_count))
      .put(Key::kOmittedValueCount, count_object(r.omitted_value_count));
  // The sample coverage keys go flat into the response, after the value counts and before the
  // values list.
  put_sample_coverage(d, field.coverage, r.sample_coverage)
      .put(Key::kValues, value_list(r.values))
      .put(Key::kResolverValuesReturnedCount, count_object(r.resolver_values_returned_count))
      .put(Key::kResolverValuesOmittedCount, count_object(r.resolver_values_omitted_count))
      .put(Key::kResolverValues, text_list(r.resolver_values));
  return d.release();
}

}  // namespace vk::py
