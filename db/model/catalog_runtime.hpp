// db/model/catalog_runtime.hpp
//
// The run-time CoreCatalog rebuilt from a CatalogState after every catalog build and load (it is
// never stored), and two small services over the stored state.
//
// build_core_catalog makes one SchemaTable per table and one SchemaField per field, in order
// (a field's values are its sampled values when it is resolvable, else none), indexes them
// (core/ner/schema/schema_index.hpp), then checks that every resolvable field is found by
// find_schema_field under the table text stored in the field itself. build_catalog_runtime then
// checks every stored resolver in order: it must name a table and a column, and that field must
// be found. Failures are schema errors carrying a pipeline CoreError's text:
//   "sample coverage field {table}.{field} is not present in schema"
//   "mapping pipeline snapshot is missing table metadata"
//   "mapping pipeline snapshot is missing column metadata"
//   "mapping pipeline snapshot field {table}.{column} is not present in schema"
#pragma once

#include <cstdint>
#include <vector>

#include "core/ner/schema/schema_index.hpp"
#include "db/base/db_error.hpp"
#include "db/model/catalog_model.hpp"
#include "db/model/catalog_snapshot.hpp"

namespace vk::db {

Result<CoreCatalog> build_core_catalog(const CatalogModel& catalog);
Result<CoreCatalog> build_catalog_runtime(const CatalogState& state);

// Every field whose eligibility is resolvable, tables in order and fields in order: the fields
// that get a resolver of their own, in the order their resolvers are stored.
std::vector<const FieldProfile*> resolvable_fields(const CatalogModel& catalog);
// The same fields, to change.
std::vector<FieldProfile*> resolvable_fields(CatalogModel& catalog);

// 200, plus for every stored resolver: 2008; the capacities (std::string::capacity()) of its
// table and column names; 48 per slot (std::vector::capacity()) of its prior list and each
// prior's value capacity; 96 per slot of its alias-evidence list and the capacities of each
// entry's three texts; and estimate_resolver_memory of its pipeline, which counts its lookup
// tables once a resolve has built them, so the figure grows as the catalog is used, as a
// resolver's does. Capacities, as the resolver's own estimate counts them, so the figure is what
// is really held; a loaded copy can differ from the original by how its texts were allocated.
// The catalog model is not counted.
// Sums saturate at 2^64 - 1.
std::uint64_t estimate_catalog_memory(const CatalogState& state);

}  // namespace vk::db
