// db/assembly/field_resolvers.hpp
//
// build_field_resolvers: the second stage of a catalog build. Once every table is profiled and
// every alias recorded, one resolver (field_resolver.hpp) for each resolvable field that has
// sampled values, tables in catalog order and fields in column order.
//
// Limits from the catalog's config: the resolver limit L = max(sample_limit,
// resolver_sample_limit); the pair limit P = min(L, 50000), or 1 when L is 0.
//
// Per resolvable field F with n > 0 stored values, on a working copy W of F (what is found here
// reaches only F's resolver; the stored catalog changes only by the reason of step 1):
//   1. final values: when n < L and F's coverage is truncated, sample_distinct_values(L); an
//      empty sample keeps the stored values; so does a failed one with
//      `continue_on_sample_error` on, which also adds the reason "resolver_sample_error:{error}"
//      (the DbError's display text) to the stored field F after its other reasons (and so to
//      W, copied from F); F stays resolvable (docs/design.md, item 31);
//   2. mining, when the final list is longer than n or F's `stats.truncated` is set, and W is a
//      Code field whose lower-cased name is code-like (docs/design.md, item 21) and no alias
//      column name, or an EntityName field
//      passing is_entity_name_column; over the first table of the catalog named W's `table`:
//      for each of alias_column_candidates, in column order, value_alias_pairs with limit P,
//      recorded into W (record_field_alias, the candidate's name as source) as table profiling
//      records a pair: split alias texts (not for a contact column), then mine_paired_aliases,
//      then domain_aliases, but not the aliases the sample gives to more than one value
//      (record_pair_sample). A failed pair sample with the flag on adds the reason
//      "resolver_alias_sample_error:{column}:{error}" to W only: it is dropped with W, and the
//      stored field keeps no trace of it;
//   3. build_field_resolver(W, W's values).
// With `continue_on_sample_error` off, the first failed sample ends the call with its DbError
// and nothing built is returned.
//
// Threads (BuildOptions): the fields are walked in order on the calling thread, which asks the
// source one question after the other through a BuildSource (build_source.hpp). With more than
// one thread, the re-samples of every field, and the pair samples of a field once its final
// list is known, are asked ahead and run side by side on the BuildSource's readers; building a
// resolver from its working copy reads nothing shared, so the builds run on worker threads
// while the calling thread reads on. Each snapshot goes to its field's slot and the walk takes
// every answer in its own order, and records the reasons of step 1 there, so the result, the
// reasons and the first error are exactly those of a one-thread build.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/pipeline/snapshot.hpp"
#include "db/assembly/build_options.hpp"
#include "db/assembly/build_source.hpp"
#include "db/base/db_error.hpp"
#include "db/model/catalog_model.hpp"
#include "db/source/table_source.hpp"

namespace vk::db {

struct ResolverLimits {
  std::uint64_t values = 0;     // L
  std::uint64_t pair_rows = 0;  // P

  friend bool operator==(const ResolverLimits&, const ResolverLimits&) = default;
};
ResolverLimits resolver_limits(const CatalogBuildConfig& config) noexcept;

Result<std::vector<MappingPipelineSnapshot>> build_field_resolvers(
    CatalogModel& catalog, const TableSource& source, const BuildOptions& options = {});
// The same, through a build's own BuildSource (a whole build's, whose answers it shares).
Result<std::vector<MappingPipelineSnapshot>> build_field_resolvers(
    CatalogModel& catalog, const BuildSource& source, const BuildOptions& options = {});

// Whether step 1 samples the field again: fewer than L stored values, and coverage truncated.
bool samples_again(const FieldProfile& field, const ResolverLimits& limits) noexcept;

// Asks `source` ahead for the re-sample of step 1 when the field (a stored, finished profile)
// will get one: a resolvable field with stored values that samples_again. Table profiling asks
// it as soon as a field is profiled, so that the re-sample runs beside the rest of the build.
void ask_resample_ahead(const BuildSource& source, const FieldProfile& field,
                        const ResolverLimits& limits);

// Asks `source` ahead for the pair samples of step 2 of every field of one table (its stored,
// profiled fields, in column order) that will mine whatever its final list: a field with
// stored values whose `stats.truncated` is set and that mines by its type and name. Its
// candidates are the same for the working copy as for the stored field, as the rules read
// neither's value list. (A field that mines only because its list grew is asked when reached.)
void ask_mining_ahead(const BuildSource& source, std::span<const FieldProfile> table_fields,
                      const CatalogBuildConfig& config);

// The fields of `table_fields` (one table, column order) the value field `value` may mine
// aliases from at resolver time, in column order: the pairing rules of table profiling with the
// value field fixed, without their limits on truncation and sampled distinct values. A field
// of the same name is skipped; a field that is neither resolvable nor a contact column is
// skipped; then one is accepted when
//   `value` is EntityName, the field is Code (or an alias column name of type EntityName,
//   Location or Category, or a contact column), and is_entity_name_column(value); or
//   pair_alias_columns(value, field).
struct AliasColumnCandidate {
  const FieldProfile* field = nullptr;  // a stored profile of the table
  bool is_contact = false;              // is_contact_column_name(*field)
};
std::vector<AliasColumnCandidate> alias_column_candidates(
    std::span<const FieldProfile> table_fields, const FieldProfile& value,
    const CatalogBuildConfig& config);

}  // namespace vk::db
