// Hand-made catalog states for the tests of db/catalog: fields, stored resolvers over them and
// the wrapped catalog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/pipeline/pipeline.hpp"
#include "core/pipeline/snapshot.hpp"
#include "db/catalog/wrapped_catalog.hpp"
#include "db/model/catalog_model.hpp"
#include "db/model/catalog_snapshot.hpp"

namespace vk::db::testing {

// A field of `table` whose sample holds `values` with count 1 each; T and S both their number.
inline FieldProfile field(std::string table, std::string name, std::vector<std::string> values,
                          bool resolvable = true, SemanticType type = SemanticType::kCategory) {
  FieldProfile f;
  f.table = std::move(table);
  f.name = std::move(name);
  f.semantic_type = type;
  f.eligibility.resolvable = resolvable;
  for (std::string& v : values) f.value_counts.push_back(ValueCount{std::move(v), 1});
  f.stats.sampled_distinct_values = f.value_counts.size();
  f.coverage.sampled_distinct_values = f.value_counts.size();
  f.coverage.total_distinct_values = f.value_counts.size();
  return f;
}

// The stored resolver of `f`: its values indexed, its persisted count that number unless given.
inline MappingPipelineSnapshot resolver_of(const FieldProfile& f,
                                           std::optional<std::uint64_t> persisted = std::nullopt) {
  std::vector<PipelineEntry> entries;
  for (const ValueCount& vc : f.value_counts) entries.push_back({vc.value, {}});
  MappingPipelineSnapshot s;
  s.table = f.table;
  s.column = f.name;
  s.pipeline = build_mapping_pipeline(entries, ResolverConfig{});
  s.persisted_value_count = persisted.value_or(s.pipeline.value_count());
  return s;
}

inline CatalogState state_of(std::vector<TableProfile> tables,
                             std::vector<MappingPipelineSnapshot> resolvers) {
  CatalogState state;
  state.catalog.tables = std::move(tables);
  state.resolvers = std::move(resolvers);
  return state;
}

}  // namespace vk::db::testing
