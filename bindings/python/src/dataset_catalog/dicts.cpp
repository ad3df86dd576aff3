#include "bindings/python/src/dataset_catalog/dicts.hpp"

#include <limits>
#include <span>
#include <string_view>

#include "bindings/python/src/frame/dicts.hpp"
#include "bindings/python/src/frame/py_ref.hpp"
#include "db/model/field_stats.hpp"

namespace vk::py {
namespace {

// A per-semantic-type dict, keys in the map's order (ascending byte order of the names).
template <class Map, class ToValue>
PyObject* type_dict(const Map& map, ToValue to_value) {
  PyRef dict = PyRef::steal(PyDict_New());
  if (!dict) return nullptr;
  for (const auto& [name, value] : map) {
    PyRef key = PyRef::steal(text(name));
    PyRef v = PyRef::steal(to_value(value));
    if (!key || !v || PyDict_SetItem(dict.get(), key.get(), v.get()) != 0) return nullptr;
  }
  return dict.release();
}
PyObject* counts_dict(const db::TypeCounts& counts) {
  return type_dict(counts, count_object);
}

PyObject* stats_dict(const db::FieldStats& stats) {
  const DictKeys* keys = dict_keys();
  if (keys == nullptr) return nullptr;
  DictBuilder d;
  for (std::size_t i = 0; i < db::kFieldStatMembers.size(); ++i) {
    const db::StatMember& m = db::kFieldStatMembers[i];
    PyObject* value = nullptr;
    switch (m.kind) {
      case db::StatKind::kCount:
        value = count_object(stats.*m.count);
        break;
      case db::StatKind::kOptionalCount:
        value = optional_count(stats.*m.optional_count);
        break;
      case db::StatKind::kReal:
        value = PyFloat_FromDouble(stats.*m.real);
        break;
      case db::StatKind::kOptionalReal:
        value = optional_real(stats.*m.optional_real);
        break;
      case db::StatKind::kFlag:
        value = bool_object(stats.*m.flag);
        break;
    }
    d.put(keys->stats[i], value);
  }
  return d.release();
}

PyObject* coverage_dict(const db::ValueSampleCoverage& c) {
  return DictBuilder()
      .put(Key::kSampleLimit, count_object(c.sample_limit))
      .put(Key::kSampledDistinctValues, count_object(c.sampled_distinct_values))
      .put(Key::kTotalDistinctValues, optional_count(c.total_distinct_values))
      .put(Key::kCoverageRatio,
           optional_real(db::known_ratio(c.total_distinct_values, c.sampled_distinct_values)))
      .put(Key::kMissingDistinctValues,
           optional_count(db::known_missing(c.total_distinct_values, c.sampled_distinct_values)))
      .put_bool(Key::kTruncated, c.truncated)
      .release();
}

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

PyObject* foreign_key_dict(const std::optional<db::FieldForeignKeyRef>& ref) {
  if (!ref) Py_RETURN_NONE;
  return DictBuilder()
      .put_text(Key::kTable, ref->referenced_table)
      .put_text(Key::kColumn, ref->referenced_column)
      .release();
}

PyObject* path_text(const db::FieldProfile& field) {
  std::string path;
  path.reserve(field.table.size() + 1 + field.name.size());
  path.append(field.table).append(".").append(field.name);
  return text(path);
}

// The resolver coverage keys of a field with resolver value count n.
DictBuilder& put_resolver_coverage(DictBuilder& d, const db::FieldProfile& field, std::uint64_t n) {
  const std::optional<std::uint64_t> total = field.coverage.total_distinct_values;
  return d.put_text(Key::kResolverCoverageStatus, db::resolver_coverage_status(total, n))
      .put(Key::kResolverCoverageRatio, optional_real(db::known_ratio(total, n)))
      .put(Key::kResolverMissingDistinctValues, optional_count(db::known_missing(total, n)));
}

// The counts of a table dict and of the summary, from field_count to truncated_field_count.
DictBuilder& put_field_counts(DictBuilder& d, const db::FieldGroupCounts& c,
                              std::uint64_t resolver_field_count) {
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

DictBuilder& put_known_coverage(DictBuilder& d, const db::KnownCoverage& k) {
  return d.put(Key::kKnownTotalDistinctValues, count_object(k.total_distinct_values))
      .put(Key::kKnownResolverValueCount, count_object(k.resolver_value_count))
      .put(Key::kKnownResolverMissingDistinctValues, count_object(k.missing_distinct_values))
      .put(Key::kKnownResolverCoverageRatio, optional_real(k.coverage_ratio));
}

}  // namespace

PyObject* alias_records(const std::vector<db::FieldAlias>& aliases) {
  return list_of(aliases, alias_record_dict);
}

PyObject* field_to_dict(const db::FieldProfile& field, bool include_values,
                        const db::ResolverCountMap& map) {
  const std::uint64_t n = db::resolver_value_count_or_zero(field, map);
  DictBuilder d;
  d.put_text(Key::kTable, field.table)
      .put_text(Key::kName, field.name)
      .put_text(Key::kField, field.name)
      .put(Key::kPath, path_text(field))
      .put_text(Key::kDataType, field.data_type)
      .put_bool(Key::kIsNullable, field.is_nullable)
      .put_bool(Key::kIsPrimaryKey, field.is_primary_key)
      .put_bool(Key::kIsForeignKey, field.is_foreign_key)
      .put(Key::kForeignKeyRef, foreign_key_dict(field.foreign_key_ref))
      .put(Key::kSemanticType, semantic_type_name(field.semantic_type))
      .put_bool(Key::kResolvable, field.eligibility.resolvable)
      .put_bool(Key::kResolverBacked, n != 0)
      .put_text(Key::kReadinessStatus, db::readiness_status(field, n))
      .put(Key::kReadinessReasons, text_list(db::field_readiness_reasons(field, n)))
      .put(Key::kResolverValueCount, count_object(n));
  put_resolver_coverage(d, field, n)
      .put_float(Key::kEligibilityScore, field.eligibility.score)
      .put(Key::kReasons, text_list(field.eligibility.reasons))
      .put(Key::kStats, stats_dict(field.stats))
      .put(Key::kCoverage, coverage_dict(field.coverage))
      .put(Key::kSampleError, optional_text(field.sample_error));
  if (include_values) {
    d.put(Key::kValueCounts, list_of(field.value_counts, value_count_pair_dict))
        .put(Key::kValueAliases, list_of(field.value_aliases, value_aliases_dict));
  }
  return d.release();
}

PyObject* table_to_dict(const db::TableProfile& table, bool include_fields, bool include_values,
                        const db::ResolverCountMap& map) {
  const db::FieldGroupCounts c = db::count_table(table, map);
  DictBuilder d;
  d.put_text(Key::kName, table.name);
  // A table repeats its resolvable count as its resolver field count.
  put_field_counts(d, c, c.resolvable_field_count);
  put_known_coverage(d, c.known);
  if (include_fields) {
    d.put(Key::kFields, list_of(table.fields, [&](const db::FieldProfile& f) {
            return field_to_dict(f, include_values, map);
          }));
  }
  return d.release();
}

PyObject* summary_to_dict(const db::WrappedCatalog& catalog) {
  const db::CatalogSummary s = db::summarize_catalog(catalog);
  DictBuilder d;
  d.put(Key::kDatabasePath, optional_text(catalog.database_path))
      .put(Key::kFormatVersion, PyLong_FromUnsignedLong(s.format_version))
      .put(Key::kTableCount, count_object(s.table_count));
  put_field_counts(d, s.fields, s.resolver_field_count)
      .put(Key::kIndexedValueCount, count_object(s.indexed_value_count))
      .put(Key::kPersistedValueCount, count_object(s.persisted_value_count));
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

PyObject* value_list(const db::FieldProfile& field, bool include_aliases,
                     std::optional<std::uint64_t> limit) {
  const std::size_t n = limit && *limit < field.value_counts.size()
                            ? static_cast<std::size_t>(*limit)
                            : field.value_counts.size();
  const std::span<const db::ValueCount> values(field.value_counts.data(), n);
  if (!include_aliases) return list_of(values, value_count_pair_dict);
  const auto first = db::first_value_aliases(field);
  return list_of(values, [&](const db::ValueCount& vc) -> PyObject* {
    auto it = first.find(std::string_view(vc.value));
    PyObject* aliases = it == first.end() ? PyList_New(0) : alias_records(it->second->aliases);
    return DictBuilder()
        .put_text(Key::kValue, vc.value)
        .put(Key::kCount, count_object(vc.count))
        .put(Key::kAliases, aliases)
        .release();
  });
}

PyObject* values_response_dict(const db::FieldProfile& field, PyObject* values,
                               const ValuesResponse& response) {
  PyRef owned = PyRef::steal(values);
  if (!owned) return nullptr;
  const std::uint64_t n = response.resolver_value_count;
  const db::ValueSampleCoverage& c = field.coverage;
  const std::uint64_t retained = field.value_counts.size();
  const std::uint64_t returned = static_cast<std::uint64_t>(PyList_GET_SIZE(owned.get()));
  const std::uint64_t resolver_returned = response.resolver_values.size();
  DictBuilder d;
  d.put_text(Key::kTable, field.table)
      .put_text(Key::kField, field.name)
      .put(Key::kPath, path_text(field))
      .put(Key::kSemanticType, semantic_type_name(field.semantic_type))
      .put_bool(Key::kResolverBacked, n != 0)
      .put(Key::kResolverValueCount, count_object(n));
  put_resolver_coverage(d, field, n)
      .put(Key::kRetainedValueCount, count_object(retained))
      .put(Key::kReturnedValueCount, count_object(returned))
      .put(Key::kOmittedValueCount, count_object(retained > returned ? retained - returned : 0))
      .put(Key::kSampleLimit, count_object(c.sample_limit))
      .put(Key::kSampledDistinctValues, count_object(c.sampled_distinct_values))
      .put(Key::kTotalDistinctValues, optional_count(c.total_distinct_values))
      .put(Key::kCoverageRatio,
           optional_real(db::known_ratio(c.total_distinct_values, c.sampled_distinct_values)))
      .put(Key::kMissingDistinctValues,
           optional_count(db::known_missing(c.total_distinct_values, c.sampled_distinct_values)))
      .put_bool(Key::kTruncated, c.truncated)
      .put(Key::kValues, owned.release())
      .put(Key::kResolverValuesReturnedCount, count_object(resolver_returned))
      .put(Key::kResolverValuesOmittedCount,
           count_object(n > resolver_returned ? n - resolver_returned : 0))
      .put(Key::kResolverValues, text_list(response.resolver_values));
  return d.release();
}

}  // namespace vk::py
