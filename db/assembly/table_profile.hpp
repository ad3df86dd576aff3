// db/assembly/table_profile.hpp
//
// profile_table: one table of a TableSource into a TableProfile, one FieldProfile per column in
// column order, with every alias of its resolvable fields recorded. Seven steps, always in this
// order, on the field list step 1 builds:
//
//   1. field profiles: profile_field for each column (db/profile/field_profile.hpp);
//   2. alias column pairs (alias_column_pairs below);
//   3. pair sampling: value_alias_pairs of each pair, at most pair_sample_limit rows; each row's
//      alias text split by split_alias_list (unless the alias column is a contact column), then
//      mine_paired_aliases and domain_aliases, all recorded under the alias column's name but
//      those the sample gives to more than one value (record_pair_sample below);
//   4. embedded and generated aliases (table_aliases.hpp);
//   5. the caller's alias entries (add_caller_alias_entries below);
//   6. location-table aliases (table_aliases.hpp);
//   7. alias collision statistics (table_aliases.hpp).
// Steps 3 and 5 record with add_field_alias, 4 and 6 with record_field_alias, so an alias only
// ever stands under a sampled value of a resolvable field.
//
// Failures: the first DbError of profile_field ends the call with it. A failed pair sample ends
// it too when `continue_on_sample_error` is off; when it is on, the value field gains the reason
// "alias_sample_error:{alias column}:{error display text}" (after the profiler's reasons, one
// per failed pair, in pair order) and the other pairs are still sampled. Nothing of a failed
// table is returned. Nothing else fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "db/assembly/build_options.hpp"
#include "db/assembly/build_source.hpp"
#include "db/assembly/field_aliases.hpp"
#include "db/base/db_error.hpp"
#include "db/model/catalog_model.hpp"
#include "db/source/table_source.hpp"

namespace vk::db {

// Takes the table and its foreign keys over; reads the config and the source. Adds the time of
// step 1 and of steps 2 to 7 to `timings` when given.
Result<TableProfile> profile_table(const TableSource& source, SourceTable table,
                                   std::vector<SourceForeignKey> foreign_keys,
                                   const CatalogBuildConfig& config,
                                   BuildTimings* timings = nullptr);
// The same through a build's own BuildSource (build_source.hpp), which it tells the questions
// it is about to ask: the columns' opening questions before step 1, each field's resolver
// re-sample (field_resolvers.hpp) once the field is profiled, the resolver-time pair samples
// after step 1, and the pair samples before step 3. The walk, and so the profile and the first
// error, stay as above.
Result<TableProfile> profile_table(const BuildSource& source, SourceTable table,
                                   std::vector<SourceForeignKey> foreign_keys,
                                   const CatalogBuildConfig& config,
                                   BuildTimings* timings = nullptr);

// Asks `source` ahead for the questions profile_field opens the table's columns with (when the
// source reads ahead): the build asks them for the next tables while it profiles this one.
void ask_table_ahead(const BuildSource& source, const SourceTable& table,
                     const CatalogBuildConfig& config);

// One accepted pair: the value field takes aliases from the alias field (positions in the
// table's field list, always different).
struct AliasColumnPair {
  std::size_t value = 0;
  std::size_t alias = 0;

  friend bool operator==(const AliasColumnPair&, const AliasColumnPair&) = default;
};

// For each resolvable value field V in field order, each field A in field order is paired with V
// when, tested in this order: A is not V; A is resolvable or is_contact_column_name(A); neither
// field's `stats.truncated` is set; both have at most `alias_mining_distinct_threshold` sampled
// distinct values (`stats.sampled_distinct_values`); and takes_aliases_from(V, A).
// Not symmetric: (V, A) and (A, V) are judged apart.
std::vector<AliasColumnPair> alias_column_pairs(std::span<const FieldProfile> fields,
                                                const CatalogBuildConfig& config);

// The rule shared by table profiling and resolver-time mining: never when either column's name
// marks a secret (is_secret_column_name; docs/design.md, item 5); otherwise `value` takes aliases
// from `alias` when value is EntityName, alias is Code (or an alias column name of type EntityName,
// Location or Category, or a contact column) and is_entity_name_column(value); or else when
// pair_alias_columns(value, alias). `alias_is_contact` is is_contact_column_name(alias), which the
// callers have asked already.
bool takes_aliases_from(const FieldProfile& value, const FieldProfile& alias, bool alias_is_contact,
                        const CatalogBuildConfig& config);

// The row limit of a pair sample: 1 for a sample limit of 0, else min(4 x sample_limit, 10000)
// (a product past 2^64 - 1 counts as more than 10000).
std::uint64_t pair_sample_limit(std::uint64_t sample_limit) noexcept;

// How a pair sample's aliases are recorded: by table profiling with add_field_alias, or by
// resolver-time mining with record_field_alias (field_aliases.hpp).
enum class PairRecording : std::uint8_t { kAdd, kRecord };

// Records the aliases one pair sample gives `value` (the rows of value_alias_pairs for `value`
// and `alias`), each under the alias column's name: pair_sample_aliases, in order, that is each
// row's alias text split by split_alias_list (not when the alias column `alias_is_contact`),
// then mine_paired_aliases, then domain_aliases, without the aliases the sample gives to more
// than one value (docs/design.md, item 16).
void record_pair_sample(FieldProfile& value, FieldAliasIndexes& indexes, const FieldProfile& alias,
                        bool alias_is_contact, std::span<const ValueAliasCount> rows,
                        PairRecording how);

inline constexpr std::string_view kCallerAliasSource = "metadata";

// Each entry, in order, applies to the first resolvable field whose table and name equal the
// entry's table and column under normalize_identifier: every alias text of the entry goes to
// the entry's canonical value with source "metadata", count 1 and the entry's years
// (add_field_alias). Entries that name no resolvable field of these fields change nothing.
void add_caller_alias_entries(std::span<FieldProfile> fields,
                              std::span<const CatalogAliasSpec> entries);

}  // namespace vk::db
