// core/scoring/pipeline_access.hpp
//
// The few members of a MappingPipeline that resolution reads, in one place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "absl/strings/string_view.h"
#include "core/pipeline/lookup_tables.hpp"
#include "core/pipeline/pipeline.hpp"

namespace vk::detail {

// Heterogeneous lookups in abseil's string-keyed maps take absl::string_view, which is its own
// type in the abseil build this project links.
inline absl::string_view as_key(std::string_view s) {
  return {s.data(), s.size()};
}

inline std::uint64_t value_count(const MappingPipeline& p) {
  return p.value_count();
}
inline const ExactMatchTable& exact_table(const MappingPipeline& p) {
  return p.exact_match_table;
}
inline const CompositeIndex& composite_index(const MappingPipeline& p) {
  return p.index;
}
inline const ResolverConfig& resolver_config(const MappingPipeline& p) {
  return p.config;
}
inline const QueryConfig& stored_query_config(const MappingPipeline& p) {
  return p.config.query;
}
inline const MappingWeights& stored_weights(const MappingPipeline& p) {
  return p.config.weights;
}
inline const AbstentionConfig& abstention_config(const MappingPipeline& p) {
  return p.config.abstention;
}
// The pipeline's lookup tables, built by the first caller.
inline const LookupTables& lookup_tables_of(const MappingPipeline& p) {
  return lookup_tables(p);
}

// Starts fetching the table's slot for `normal_form`, for a values_for() a little later.
inline void prefetch_values_for(const MappingPipeline& p, std::string_view normal_form) {
  exact_table(p).prefetch(as_key(normal_form));
}

// The canonical values filed under a normal form, or null when the table has none.
inline const std::vector<std::string>* values_for(const MappingPipeline& p,
                                                  std::string_view normal_form) {
  const ExactMatchTable& table = exact_table(p);
  const auto it = table.find(as_key(normal_form));
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace vk::detail
