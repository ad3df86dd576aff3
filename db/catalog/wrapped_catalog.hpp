// db/catalog/wrapped_catalog.hpp
//
// WrappedCatalog: everything a DatasetCatalog object holds, made once by wrap_catalog and never
// changed afterwards:
//   state          the CatalogState (model, stored field resolvers, version), shared and const;
//   runtime        the CoreCatalog rebuilt from the state;
//   entries        one FieldIndexEntry per stored resolver, in stored order;
//   directory      the state's tables and fields with their names in identifier form and their
//                  stored resolvers (catalog_directory.hpp), which the listings, the reports and
//                  the resolve arguments read;
//   database_path  the text form of the SQLite or CSV path a catalog was built from.
// Every object, built or loaded, passes through wrap_catalog.
//
// Each entry's pipeline is the state's own copy, shared through an aliasing pointer: nothing
// changes a pipeline but the lookup tables it builds on first use, which are never stored, so a
// second copy would only cost memory. The memory estimate (estimate_catalog_memory) counts those
// tables once they are built.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ner/schema/schema_index.hpp"
#include "db/base/db_error.hpp"
#include "db/catalog/catalog_directory.hpp"
#include "db/catalog/field_index_entry.hpp"
#include "db/model/catalog_model.hpp"
#include "db/model/catalog_snapshot.hpp"

namespace vk::db {

struct WrappedCatalog {
  std::shared_ptr<const CatalogState> state;
  CoreCatalog runtime;
  std::vector<FieldIndexEntry> entries;
  CatalogDirectory directory;  // refers into *state
  std::optional<std::string> database_path;
};

// Rebuilds the runtime (build_catalog_runtime: its schema error for a stored resolver without
// table or column names, or naming no field, fails the whole call and drops the state), then
// derives one entry per stored resolver with collect_alias_collisions and the directory.
Result<WrappedCatalog> wrap_catalog(CatalogState state, std::optional<std::string> database_path);

// The entry of one stored resolver, whose field profile is the first table of `catalog` named
// exactly `resolver.table` and in it the first field named exactly `resolver.column`. The
// runtime rebuild guarantees that profile exists; a resolver without one is a broken invariant
// (InternalError). `pipeline` is the resolver's pipeline as the entry will share it.
//
// Besides copying the field's identity, type, statistics, priors and value counts, it files the
// alias evidence under (normal form of the value, normal form of the alias), both non-empty:
// the resolver's AliasEvidence when it has any, else (snapshot forms without evidence) the
// profile's value_aliases. Each key's records are sorted stably by count descending, then
// source_field and alias ascending byte-wise. The alias collision statistics of the summary are
// recomputed from the keys: an alias normal form filed under two or more value normal forms is
// one collision; the count of such aliases, the sum of their value counts and the largest value
// count replace the profile's three figures, and "alias_collisions" is added to the reasons
// (once) when there is a collision.
FieldIndexEntry collect_alias_collisions(const MappingPipelineSnapshot& resolver,
                                         std::shared_ptr<const MappingPipeline> pipeline,
                                         const CatalogModel& catalog);

}  // namespace vk::db
