// db/assembly/field_resolver.hpp
//
// build_field_resolver: the resolver a catalog stores for one resolvable field, a version-2
// MappingPipelineSnapshot naming the field's table and column.
//
// Normal form: normalize_text with every step on. From the field (a working copy, read only)
// and its final value list:
//   alias evidence   build_generated_alias_map(field, values), stored whole, in its order;
//   alias lists      per value normal form, the evidence's aliases in evidence order, trimmed,
//                    kept when alias-worthy and not yet listed under that form in normal form
//                    (an evidence item whose value normalises to nothing is skipped);
//   pipeline         build_mapping_pipeline over the values in order, each with the alias list
//                    of its normal form: values whose normal form is empty are dropped with
//                    their aliases, values sharing a normal form are all indexed (value ids
//                    0, 1, 2, ... in order); the persisted value count is the number indexed;
//   settings         catalog_resolver_config by semantic type: Code (1, 0.45), Category
//                    (2, 0.25), every other type (3, 0.15) as max_edit_distance and
//                    min_trigram_similarity; max_candidates 100, min_raw_score 0.01;
//   priors           resolver_priors below.
// Never fails. Up to the resolver limit of values per field: one pass over the evidence and one
// over the values, apart from the index inserts.
#pragma once

#include <span>
#include <vector>

#include "core/pipeline/priors.hpp"
#include "core/pipeline/snapshot.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

inline constexpr std::uint32_t kFieldResolverSnapshotVersion = 2;

MappingPipelineSnapshot build_field_resolver(const FieldProfile& field,
                                             std::span<const ValueCount> values);

// The stored priors of a field's resolver, count priors first, then year priors:
//   count priors  the counts above 0 summed (as doubles, in value order) per non-empty value
//                 normal form, named by the first value text of the form; with m the largest
//                 sum, nothing when m <= 1; otherwise, in ascending byte order of the normal
//                 forms, {text, min(1, ln t / ln m)} for every sum t > 1; then every count
//                 prior whose normal form is that of a year prior's value is dropped;
//   year priors   for each alias of `value_aliases` (entries and aliases in order) with a valid
//                 year: {entry value, 1.0, the alias's years}, once per (entry value text,
//                 from-year, to-year).
std::vector<Prior> resolver_priors(const FieldProfile& field, std::span<const ValueCount> values);

}  // namespace vk::db
