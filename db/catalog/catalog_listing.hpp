// db/catalog/catalog_listing.hpp
//
// What the catalog's listings, field and table reports, value listings and summary compute,
// complete before anything becomes a Python object: the binding only maps these records to
// dicts, in their member order. Everything here reads the stored CatalogState through the
// catalog's directory (its tables and its stored field resolvers, catalog_directory.hpp, which
// also holds each field's resolver value count n); none of it reads the runtime or the field
// index entries, except the summary's indexed value count.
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
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/argument_error.hpp"
#include "db/catalog/catalog_directory.hpp"
#include "db/catalog/wrapped_catalog.hpp"
#include "db/model/catalog_model.hpp"
#include "db/model/catalog_snapshot.hpp"

namespace vk::db {

std::optional<double> known_ratio(std::optional<std::uint64_t> total, std::uint64_t count);
std::optional<std::uint64_t> known_missing(std::optional<std::uint64_t> total, std::uint64_t count);

// A count against a field's total T: known_ratio and known_missing together.
struct CountCoverage {
  std::optional<double> ratio;
  std::optional<std::uint64_t> missing;
};
CountCoverage count_coverage(std::optional<std::uint64_t> total, std::uint64_t count);

// "empty" (T is 0), "unbacked" (n is 0), "partial" (n < T), "full"; with T unknown, "unbacked"
// when n is 0, else "unknown".
std::string_view resolver_coverage_status(std::optional<std::uint64_t> total, std::uint64_t n);

// The resolver coverage of a field: the status word, then n against T.
struct ResolverCoverage {
  std::string_view status;
  CountCoverage coverage;
};
ResolverCoverage resolver_coverage(std::optional<std::uint64_t> total, std::uint64_t n);

// "resolver_backed", "resolver_unbacked" (resolvable, n is 0) or "skipped" (not resolvable).
std::string_view readiness_status(bool resolvable, std::uint64_t n);

// One to four words: the resolver's state ("persisted_resolver_available" and a coverage word,
// "persisted_resolver_missing" with "distinct_total_unknown" when T is unknown, or
// "skipped_by_profiler" when not resolvable), then "profile_sample_truncated" (the coverage
// flag) and "high_cardinality" (the statistic).
std::vector<std::string_view> readiness_reasons(bool resolvable, std::uint64_t n,
                                                std::optional<std::uint64_t> total, bool truncated,
                                                bool high_cardinality);

// Both together.
struct Readiness {
  std::string_view status;
  std::vector<std::string_view> reasons;
};
Readiness readiness(bool resolvable, std::uint64_t n, std::optional<std::uint64_t> total,
                    bool truncated, bool high_cardinality);

// The three-valued filters of the listings; an absent member is not given.
struct FieldFilter {
  std::optional<bool> resolvable;
  std::optional<SemanticType> semantic_type;
  std::optional<bool> resolver_backed;

  bool any() const noexcept { return resolvable || semantic_type || resolver_backed; }
  // Every given filter holds, tested in member order.
  bool passes(const CatalogField& field) const;
};

// The filter arguments as a caller gives them: the semantic type still a name.
struct FieldFilterArguments {
  std::optional<bool> resolvable;
  std::optional<std::string_view> semantic_type;
  std::optional<bool> resolver_backed;
};

// The semantic type name read by parse_semantic_type (name_lookup.hpp) with the argument name
// "semantic_type"; its error unchanged.
ArgumentResult<FieldFilter> parse_field_filter(const FieldFilterArguments& arguments);

// With no filter given every table passes; otherwise a table passes when one of its fields
// does (so a table without fields never does).
bool table_passes(const CatalogTable& table, const FieldFilter& filter);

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

FieldGroupCounts count_table(const CatalogTable& table);

// The path the reports show for a field: `table`, ".", `field`, as given.
std::string field_path(std::string_view table, std::string_view field);

// A field dict's figures beside the profile's own members.
struct FieldReport {
  const FieldProfile* field = nullptr;
  std::string path;                        // the field's `table`, ".", its `name`, as stored
  bool resolver_backed = false;            // n present and not 0
  Readiness readiness;                     // of the field's resolvable flag and n
  std::uint64_t resolver_value_count = 0;  // n, 0 when absent
  ResolverCoverage resolver_coverage;      // n against T
  CountCoverage sample_coverage;           // S against T (the coverage dict)
};
FieldReport report_field(const CatalogField& field);

// A table dict's figures; `fields` holds the report of every field, in column order, when the
// caller asked for them.
struct TableReport {
  const TableProfile* table = nullptr;
  FieldGroupCounts counts;
  std::uint64_t resolver_field_count = 0;  // a table repeats its resolvable field count
  std::optional<std::vector<FieldReport>> fields;
};
TableReport report_table(const CatalogTable& table, bool include_fields);

// The listings, filters parsed first (their error ends the call):
//   list_tables        the tables that pass table_passes, in catalog order;
//   find_table_report  the first table of the name (find_table), or none;
//   list_fields        the fields of every table that pass, in catalog order;
//   list_table_fields  the fields of the first table of the name that pass; the table is looked
//                      up before the filter is parsed, so an unknown table is reported first:
//                      "table '{}' is not present in the catalog" with the name as given;
//   list_eligible_fields  the resolvable fields, in catalog order;
//   find_field_report  the first field of the names (find_field), or none.
ArgumentResult<std::vector<TableReport>> list_tables(const CatalogDirectory& directory,
                                                     const FieldFilterArguments& filter,
                                                     bool include_fields);
std::optional<TableReport> find_table_report(const CatalogDirectory& directory,
                                             std::string_view name, bool include_fields);
ArgumentResult<std::vector<FieldReport>> list_fields(const CatalogDirectory& directory,
                                                     const FieldFilterArguments& filter);
ArgumentResult<std::vector<FieldReport>> list_table_fields(const CatalogDirectory& directory,
                                                           std::string_view table,
                                                           const FieldFilterArguments& filter);
std::vector<FieldReport> list_eligible_fields(const CatalogDirectory& directory);
std::optional<FieldReport> find_field_report(const CatalogDirectory& directory,
                                             std::string_view table, std::string_view field);

// One entry of a value listing: a value count of the field's sample and, when aliases are asked
// for, the alias records of the first value alias entry of exactly that text (no normalisation;
// empty when there is none).
struct ValueListEntry {
  const ValueCount* value = nullptr;
  std::optional<std::span<const FieldAlias>> aliases;
};

// The field's value counts in stored order, the first `limit` of them when given; none when
// find_field finds no field.
std::optional<std::vector<ValueListEntry>> list_field_values(const CatalogDirectory& directory,
                                                             std::string_view table,
                                                             std::string_view field,
                                                             bool include_aliases,
                                                             std::optional<std::uint64_t> limit);

// A value listing with the field's coverage around it. n is the persisted value count of the
// field's listed resolver when it has one, else its resolver value count (0 when absent); the
// resolver values are that resolver's values cut by truncate_values, only when asked for and
// the field has a listed resolver.
struct FieldValuesReport {
  const FieldProfile* field = nullptr;
  std::string path;
  bool resolver_backed = false;  // n is not 0
  std::uint64_t resolver_value_count = 0;
  ResolverCoverage resolver_coverage;
  std::uint64_t retained_value_count = 0;  // the field's value counts
  std::uint64_t returned_value_count = 0;  // those listed
  std::uint64_t omitted_value_count = 0;   // the difference, floored at 0
  CountCoverage sample_coverage;           // S against T
  std::vector<ValueListEntry> values;
  std::uint64_t resolver_values_returned_count = 0;
  std::uint64_t resolver_values_omitted_count = 0;  // n minus those returned, floored at 0
  std::vector<std::string> resolver_values;
};
struct FieldValuesRequest {
  bool include_aliases = false;
  std::optional<std::uint64_t> limit;
  bool include_resolver_values = false;
  std::optional<std::uint64_t> resolver_limit;
};
std::optional<FieldValuesReport> report_field_values(const CatalogDirectory& directory,
                                                     std::string_view table, std::string_view field,
                                                     const FieldValuesRequest& request);

struct CatalogSummary {
  std::optional<std::string_view> database_path;  // the wrapped catalog's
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

// The whole catalog: the summary and every table with its fields.
struct CatalogReport {
  CatalogSummary summary;
  std::vector<TableReport> tables;
};
CatalogReport report_catalog(const WrappedCatalog& catalog);

// The counters of a DatasetCatalog object.
std::uint64_t field_count(const CatalogModel& catalog);
std::uint64_t persisted_value_count(const CatalogState& state);

// The canonical values of `resolver` (list_resolver_values: each once, ascending byte-wise) cut
// to the first `resolver_limit` when given, else `limit` when given, else 100.
std::vector<std::string> truncate_values(std::optional<std::uint64_t> resolver_limit,
                                         std::optional<std::uint64_t> limit,
                                         const MappingPipelineSnapshot& resolver);

}  // namespace vk::db
