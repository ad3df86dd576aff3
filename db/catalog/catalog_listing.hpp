// db/catalog/catalog_listing.hpp
//
// What the catalog's listings, field and table reports, value listings and summary compute,
// before anything becomes a Python object. Everything here reads the stored CatalogState (its
// tables and its stored field resolvers); none of it reads the runtime or the field entries,
// except the summary's indexed value count.
//
// Resolver-backed fields. The resolver count map keys every stored resolver that names both a
// table and a column by (normalize_identifier(table), normalize_identifier(column)), a later
// resolver replacing an earlier one's count. A field's resolver value count n is the map's
// count under the identifier forms of the field's own `table` and `name` (absent: none); the
// field is resolver-backed exactly when n is present and not 0. Wherever a count is shown for a
// field without one, it is 0.
//
// Known-total ratios. T is a field's coverage total_distinct_values (possibly unknown), S its
// coverage sampled_distinct_values. For a count x against T: the ratio is none when T is
// unknown, 1.0 when T is 0, else min(x / T, 1.0) in 64-bit floats; the missing count is none
// when T is unknown, else T - x floored at 0. The field reports use it with x = S (sample
// coverage) and x = n (resolver coverage). Table and catalog totals differ: their ratio is none
// when the known total is 0.
//
// Per-semantic-type counts are ordered maps keyed by the type's shown name ("entity_name"), so
// they list in ascending byte order of the names. Sums saturate at 2^64 - 1.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/hash_table.hpp"
#include "db/catalog/wrapped_catalog.hpp"
#include "db/model/catalog_model.hpp"
#include "db/model/catalog_snapshot.hpp"

namespace vk::db {

using ResolverCountMap = HashMap<std::pair<std::string, std::string>, std::uint64_t>;

ResolverCountMap resolver_map_by_field(const std::vector<MappingPipelineSnapshot>& resolvers);
std::optional<std::uint64_t> field_resolver_value_count(const FieldProfile& field,
                                                        const ResolverCountMap& map);
// n taken as 0 when absent.
std::uint64_t resolver_value_count_or_zero(const FieldProfile& field, const ResolverCountMap& map);

std::optional<double> known_ratio(std::optional<std::uint64_t> total, std::uint64_t count);
std::optional<std::uint64_t> known_missing(std::optional<std::uint64_t> total, std::uint64_t count);

// "empty" (T is 0), "unbacked" (n is 0), "partial" (n < T), "full"; with T unknown, "unbacked"
// when n is 0, else "unknown".
std::string_view resolver_coverage_status(std::optional<std::uint64_t> total, std::uint64_t n);

// "resolver_backed", "resolver_unbacked" (resolvable, n is 0) or "skipped" (not resolvable).
std::string_view readiness_status(bool resolvable, std::uint64_t n);
std::string_view readiness_status(const FieldProfile& field, std::uint64_t n);

// One to four words: the resolver's state ("persisted_resolver_available" and a coverage word,
// "persisted_resolver_missing" with "distinct_total_unknown" when T is unknown, or
// "skipped_by_profiler" when not resolvable), then "profile_sample_truncated" (the coverage
// flag) and "high_cardinality" (the statistic).
std::vector<std::string_view> readiness_reasons(bool resolvable, std::uint64_t n,
                                                std::optional<std::uint64_t> total, bool truncated,
                                                bool high_cardinality);
std::vector<std::string_view> field_readiness_reasons(const FieldProfile& field, std::uint64_t n);

// The three-valued filters of the listings; an absent member is not given.
struct FieldFilter {
  std::optional<bool> resolvable;
  std::optional<SemanticType> semantic_type;
  std::optional<bool> resolver_backed;

  bool any() const noexcept { return resolvable || semantic_type || resolver_backed; }
  // Every given filter holds, tested in member order (the map is read only when the first two
  // pass).
  bool passes(const FieldProfile& field, const ResolverCountMap& map) const;
};

// With no filter given every table passes; otherwise a table passes when one of its fields
// does (so a table without fields never does).
bool table_passes(const TableProfile& table, const FieldFilter& filter,
                  const ResolverCountMap& map);

using TypeCounts = std::map<std::string_view, std::uint64_t>;

// Known totals over the resolvable fields whose T is known.
struct KnownCoverage {
  std::uint64_t total_distinct_values = 0;
  std::uint64_t resolver_value_count = 0;
  std::uint64_t missing_distinct_values = 0;
  std::optional<double> coverage_ratio;  // none when the known total is 0
};

// The counts a table dict and the summary share, over a table's fields or all fields. They
// differ in one count only: resolver_backed_field_count is taken among all fields for a table,
// among the resolvable fields for the summary (the per-type backed counts are always among the
// resolvable fields).
struct FieldGroupCounts {
  std::uint64_t field_count = 0;
  std::uint64_t resolvable_field_count = 0;
  std::uint64_t resolver_backed_field_count = 0;
  std::uint64_t unbacked_resolvable_field_count = 0;
  std::uint64_t skipped_field_count = 0;
  TypeCounts semantic_type_counts;
  TypeCounts resolvable_semantic_type_counts;
  TypeCounts resolver_backed_semantic_type_counts;
  TypeCounts unbacked_resolvable_semantic_type_counts;
  std::uint64_t high_cardinality_field_count = 0;  // the statistic
  std::uint64_t truncated_field_count = 0;         // the coverage flag
  KnownCoverage known;
};

FieldGroupCounts count_table(const TableProfile& table, const ResolverCountMap& map);

struct CatalogSummary {
  std::uint32_t format_version = 1;
  std::uint64_t table_count = 0;
  FieldGroupCounts fields;
  std::uint64_t resolver_field_count = 0;  // stored resolvers
  std::uint64_t indexed_value_count = 0;
  std::uint64_t persisted_value_count = 0;
  TypeCounts known_total_distinct_values_by_semantic_type;
  TypeCounts known_resolver_value_count_by_semantic_type;  // an entry even when n is 0
  TypeCounts known_resolver_missing_distinct_values_by_semantic_type;
  std::map<std::string_view, double> known_resolver_coverage_ratio_by_semantic_type;
  std::uint64_t estimated_memory_bytes = 0;
};

CatalogSummary summarize_catalog(const WrappedCatalog& catalog);

// The counters of a DatasetCatalog object.
std::uint64_t field_count(const CatalogModel& catalog);
std::uint64_t persisted_value_count(const CatalogState& state);

// The stored resolver of a field for its value listing: the first, in stored order, naming a
// table and a column whose identifier forms equal those of the field's own `table` and `name`.
const MappingPipelineSnapshot* find_field_resolver(const CatalogState& state,
                                                   const FieldProfile& field);

// The canonical values of `resolver` (list_resolver_values: each once, ascending byte-wise) cut
// to the first `resolver_limit` when given, else `limit` when given, else 100.
std::vector<std::string> truncate_values(std::optional<std::uint64_t> resolver_limit,
                                         std::optional<std::uint64_t> limit,
                                         const MappingPipelineSnapshot& resolver);

// The first value alias entry of each value text (byte-wise equal), for attaching aliases to a
// value listing.
HashMap<std::string_view, const FieldValueAliases*> first_value_aliases(const FieldProfile& field);

}  // namespace vk::db
