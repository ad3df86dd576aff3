/*
 * Turns a stored catalog into the run-time CoreCatalog and checks that stored resolvers still fit
 * it. build_core_catalog converts and indexes every table and field, then looks up each resolvable
 * field. build_catalog_runtime calls it first, then looks up each resolver's table and column in
 * the same index. estimate_catalog_memory adds its per-resolver amounts with saturation.
 */
#include "db/model/catalog_runtime.hpp"

#include <limits>

#include "core/normalize/identifier.hpp"
#include "core/pipeline/memory.hpp"

namespace vk::db {
namespace {

DbError pipeline_error(std::string detail) {
  return DbError::from_core(CoreError::pipeline(std::move(detail)));
}

SchemaField schema_field(const FieldProfile& field) {
  SchemaField s;
  s.name = field.name;
  // Only resolvable fields bring their sampled values, in value_counts order; other fields get an
  // empty list but still keep a foreign-key target.
  if (field.eligibility.resolvable) {
    s.values.reserve(field.value_counts.size());
    for (const ValueCount& vc : field.value_counts) s.values.push_back(vc.value);
  }
  if (field.foreign_key_ref)
    s.foreign_key_ref = SchemaForeignKey{field.foreign_key_ref->referenced_table,
                                         field.foreign_key_ref->referenced_column};
  return s;
}

// Clamps instead of wrapping: for a = 2^64 - 10 and b = 20, b exceeds max - a = 9, so the result
// is 2^64 - 1; the test subtracts so it cannot overflow itself.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

}  // namespace

Result<CoreCatalog> build_core_catalog(const CatalogModel& catalog) {
  std::vector<SchemaTable> tables;
  tables.reserve(catalog.tables.size());
  for (const TableProfile& table : catalog.tables) {
    SchemaTable& s = tables.emplace_back();
    s.name = table.name;
    s.normalized_name = normalize_identifier(table.name);
    s.fields.reserve(table.fields.size());
    for (const FieldProfile& field : table.fields) s.fields.push_back(schema_field(field));
  }
  CoreCatalog core = build_schema_index(std::move(tables));
  // Looks up by the table text stored in the field, not by its holder's name, so a field whose
  // table member disagrees with its TableProfile fails here.
  for (const FieldProfile* field : resolvable_fields(catalog)) {
    if (!find_schema_field(core, field->table, field->name))
      return pipeline_error("sample coverage field " + field->table + "." + field->name +
                            " is not present in schema");
  }
  return core;
}

Result<CoreCatalog> build_catalog_runtime(const CatalogState& state) {
  // The model check runs first, so a missing field is reported before any resolver problem.
  VK_ASSIGN_OR_RETURN(CoreCatalog core, build_core_catalog(state.catalog));
  for (const MappingPipelineSnapshot& snapshot : state.resolvers) {
    // The first failing snapshot, in stored order, ends the call; table is checked before column.
    if (!snapshot.table)
      return pipeline_error("mapping pipeline snapshot is missing table metadata");
    if (!snapshot.column)
      return pipeline_error("mapping pipeline snapshot is missing column metadata");
    if (!find_schema_field(core, *snapshot.table, *snapshot.column))
      return pipeline_error("mapping pipeline snapshot field " + *snapshot.table + "." +
                            *snapshot.column + " is not present in schema");
  }
  return core;
}

namespace {

// resolvable_fields of a catalog `Model`, const or not, as pointers to `Field`.
template <class Field, class Model>
std::vector<Field*> resolvable_fields_of(Model& catalog) {
  // Field carries the constness, so one body serves both overloads.
  std::vector<Field*> fields;
  for (auto& table : catalog.tables)
    for (Field& field : table.fields)
      if (field.eligibility.resolvable) fields.push_back(&field);
  return fields;
}

}  // namespace

std::vector<const FieldProfile*> resolvable_fields(const CatalogModel& catalog) {
  return resolvable_fields_of<const FieldProfile>(catalog);
}

std::vector<FieldProfile*> resolvable_fields(CatalogModel& catalog) {
  return resolvable_fields_of<FieldProfile>(catalog);
}

std::uint64_t estimate_catalog_memory(const CatalogState& state) {
  std::uint64_t total = 200;
  const auto add = [&](std::uint64_t n) { total = saturating_add(total, n); };
  for (const MappingPipelineSnapshot& s : state.resolvers) {
    add(2008);
    if (s.table) add(s.table->capacity());
    if (s.column) add(s.column->capacity());
    add(48 * std::uint64_t{s.priors.capacity()});
    for (const Prior& p : s.priors) add(p.value.capacity());
    add(96 * std::uint64_t{s.alias_evidence.capacity()});
    for (const AliasEvidence& a : s.alias_evidence) {
      add(a.value.capacity());
      add(a.alias.capacity());
      add(a.source_field.capacity());
    }
    // The pipeline's figure goes through the same saturating add, so a huge value cannot wrap the
    // total.
    add(estimate_resolver_memory(s.pipeline));
  }
  return total;
}

}  // namespace vk::db
