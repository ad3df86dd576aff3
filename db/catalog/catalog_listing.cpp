/*
 * Turns the directory's tables and fields into the report, listing and summary records. All
 * counting goes through one FieldTally, so a table dict and the catalog summary follow the same
 * rules. Field reports derive their readiness and coverage words from the field's resolvable flag,
 * its count n and its known total T, using the small free functions defined first. Table reports
 * add a tally and, optionally, the report of every field. Listings parse their filter arguments
 * first and then scan the directory in catalog order; the helper sums saturate, and differences
 * floor at 0.
 */
#include "db/catalog/catalog_listing.hpp"

#include <algorithm>
#include <limits>

#include "core/base/hash_table.hpp"
#include "core/pipeline/memory.hpp"
#include "db/catalog/name_lookup.hpp"
#include "db/model/catalog_runtime.hpp"

namespace vk::db {
namespace {

// truncate_values applies this only when neither resolver_limit nor limit is given.
constexpr std::uint64_t kDefaultResolverValueLimit = 100;

// Example: with a = 2^64 - 2 and b = 5, b exceeds max - a = 1, so the result is max instead of
// wrapping to 3.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

// Example: a = 7, b = 3 gives 4, while a = 3, b = 7 gives 0 instead of a wrapped huge value.
std::uint64_t floored_difference(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : 0;
}

// min(count / total, 1.0); `total` is not 0.
double capped_ratio(std::uint64_t count, std::uint64_t total) {
  // The cap matters when n exceeds T: n = 150 against T = 100 reads 1.0, not 1.5.
  return std::min(static_cast<double>(count) / static_cast<double>(total), 1.0);
}

void bump(TypeCounts& counts, SemanticType type, std::uint64_t by = 1) {
  // operator[] inserts a zero entry for a type not seen yet, so the first bump of a type starts
  // from 0.
  std::uint64_t& c = counts[shown_name(type)];
  c = saturating_add(c, by);
}

bool is_backed(std::uint64_t n) {
  return n != 0;
}

// The one walk of a table dict and of the summary over their fields.
class FieldTally {
 public:
  // Each field counts once toward the field count and its type. backed_ counts it whenever n is
  // not 0, resolvable_backed_ only when it is also resolvable, and finish picks one of the two.
  void add(const FieldProfile& field, std::uint64_t n) {
    ++c_.field_count;
    bump(c_.semantic_type_counts, field.semantic_type);
    if (is_backed(n)) ++backed_;
    if (field.eligibility.resolvable) {
      ++c_.resolvable_field_count;
      bump(c_.resolvable_semantic_type_counts, field.semantic_type);
      if (is_backed(n)) {
        ++resolvable_backed_;
        bump(c_.resolver_backed_semantic_type_counts, field.semantic_type);
      } else {
        ++c_.unbacked_resolvable_field_count;
        bump(c_.unbacked_resolvable_semantic_type_counts, field.semantic_type);
      }
      // Only resolvable fields with a known T feed the known totals. Their n is added even when it
      // is 0, so an unbacked field raises the missing count by its whole T.
      if (field.coverage.total_distinct_values) {
        known_total_ = saturating_add(known_total_, *field.coverage.total_distinct_values);
        known_resolver_ = saturating_add(known_resolver_, n);
      }
    }
    if (field.stats.high_cardinality) ++c_.high_cardinality_field_count;
    if (field.coverage.truncated) ++c_.truncated_field_count;
  }

  // The counts, with backed fields counted among all fields or among the resolvable ones.
  FieldGroupCounts finish(bool backed_among_all) && {
    // Example: field A is resolvable with n = 4, and field B is not resolvable with n = 2. That
    // gives backed_ = 2 and resolvable_backed_ = 1, so a table shows 2 and the summary shows 1.
    c_.resolver_backed_field_count = backed_among_all ? backed_ : resolvable_backed_;
    // Skipped fields are exactly those that are not resolvable.
    c_.skipped_field_count = floored_difference(c_.field_count, c_.resolvable_field_count);
    c_.known.total_distinct_values = known_total_;
    c_.known.resolver_value_count = known_resolver_;
    // Missing is taken from the sums, not per field. With T = 100, n = 130 and T = 50, n = 0, the
    // result is total 150, resolver 130 and missing 20, because one field's surplus offsets the
    // other's shortfall.
    c_.known.missing_distinct_values = floored_difference(known_total_, known_resolver_);
    // A zero known total leaves the ratio absent, unlike known_ratio, which gives 1.0 for a single
    // field whose T is 0.
    if (known_total_ != 0) c_.known.coverage_ratio = capped_ratio(known_resolver_, known_total_);
    // finish is &&-qualified, so callers write std::move(tally).finish(...); it moves the counts
    // out and leaves the tally spent.
    return std::move(c_);
  }

 private:
  FieldGroupCounts c_;
  std::uint64_t backed_ = 0;
  std::uint64_t resolvable_backed_ = 0;
  std::uint64_t known_total_ = 0;
  std::uint64_t known_resolver_ = 0;
};

// The reports of the fields that pass `filter`, in order.
std::vector<FieldReport> report_fields(const std::vector<CatalogField>& fields,
                                       const FieldFilter& filter) {
  std::vector<FieldReport> reports;
  for (const CatalogField& field : fields) {
    if (filter.passes(field)) reports.push_back(report_field(field));
  }
  return reports;
}

// The reports of the fields of every table that pass `filter`, in catalog order.
std::vector<FieldReport> report_all_fields(const CatalogDirectory& directory,
                                           const FieldFilter& filter) {
  std::vector<FieldReport> reports;
  for (const CatalogTable& table : directory.tables()) {
    for (const CatalogField& field : table.fields) {
      if (filter.passes(field)) reports.push_back(report_field(field));
    }
  }
  return reports;
}

std::vector<ValueListEntry> value_list(const FieldProfile& field, bool include_aliases,
                                       std::optional<std::uint64_t> limit) {
  // Example: 10 stored value counts give 3 entries with limit 3, none with limit 0, and all 10
  // with limit 20 or no limit.
  const std::size_t n = limit && *limit < field.value_counts.size()
                            ? static_cast<std::size_t>(*limit)
                            : field.value_counts.size();
  std::vector<ValueListEntry> entries(n);
  // The entries point into field.value_counts, so the profile must outlive the listing.
  for (std::size_t i = 0; i < n; ++i) entries[i].value = &field.value_counts[i];
  if (!include_aliases) return entries;
  // The first value alias entry of each value text.
  HashMap<std::string_view, const FieldValueAliases*> first;
  first.reserve(field.value_aliases.size());
  // try_emplace keeps the first alias entry of each value text and ignores later duplicates. The
  // keys view the alias entries' own strings.
  for (const FieldValueAliases& entry : field.value_aliases) first.try_emplace(entry.value, &entry);
  for (ValueListEntry& entry : entries) {
    auto it = first.find(std::string_view(entry.value->value));
    // A value without an alias entry gets an empty span rather than none, so when aliases are
    // asked for, every entry's aliases member is present.
    entry.aliases = it == first.end() ? std::span<const FieldAlias>()
                                      : std::span<const FieldAlias>(it->second->aliases);
  }
  return entries;
}

}  // namespace

std::optional<double> known_ratio(std::optional<std::uint64_t> total, std::uint64_t count) {
  if (!total) return std::nullopt;
  // A zero total counts as fully covered, returning 1.0 before capped_ratio could divide by 0.
  if (*total == 0) return 1.0;
  return capped_ratio(count, *total);
}

std::optional<std::uint64_t> known_missing(std::optional<std::uint64_t> total,
                                           std::uint64_t count) {
  if (!total) return std::nullopt;
  // Example: T = 10 with count 12 gives 0 missing, not a wrapped value.
  return floored_difference(*total, count);
}

CountCoverage count_coverage(std::optional<std::uint64_t> total, std::uint64_t count) {
  return {known_ratio(total, count), known_missing(total, count)};
}

std::string_view resolver_coverage_status(std::optional<std::uint64_t> total, std::uint64_t n) {
  // With T unknown, a nonzero n cannot be judged against it, so it reads "unknown"; a zero n still
  // reads "unbacked".
  if (!total) return n == 0 ? "unbacked" : "unknown";
  // A known empty value space reads "empty" even when n is 0, because this test comes before the
  // unbacked one.
  if (*total == 0) return "empty";
  if (n == 0) return "unbacked";
  // Example: T = 40 reads "partial" with n = 39 and "full" with n = 40 or n = 55.
  return n < *total ? "partial" : "full";
}

ResolverCoverage resolver_coverage(std::optional<std::uint64_t> total, std::uint64_t n) {
  return {resolver_coverage_status(total, n), count_coverage(total, n)};
}

std::string_view readiness_status(bool resolvable, std::uint64_t n) {
  if (!resolvable) return "skipped";
  return is_backed(n) ? "resolver_backed" : "resolver_unbacked";
}

std::vector<std::string_view> readiness_reasons(bool resolvable, std::uint64_t n,
                                                std::optional<std::uint64_t> total, bool truncated,
                                                bool high_cardinality) {
  std::vector<std::string_view> reasons;
  if (!resolvable) {
    reasons.push_back("skipped_by_profiler");
  } else if (is_backed(n)) {
    reasons.push_back("persisted_resolver_available");
    if (!total) {
      reasons.push_back("distinct_total_unknown");
    } else if (*total == 0) {
      reasons.push_back("empty_distinct_value_space");
    } else if (n < *total) {
      reasons.push_back("known_distinct_values_partially_covered");
    } else {
      reasons.push_back("known_distinct_values_fully_covered");
    }
  } else {
    reasons.push_back("persisted_resolver_missing");
    // An unbacked field with a known T gets no coverage word, even when T is 0.
    if (!total) reasons.push_back("distinct_total_unknown");
  }
  if (truncated) reasons.push_back("profile_sample_truncated");
  if (high_cardinality) reasons.push_back("high_cardinality");
  return reasons;
}

Readiness readiness(bool resolvable, std::uint64_t n, std::optional<std::uint64_t> total,
                    bool truncated, bool high_cardinality) {
  return {readiness_status(resolvable, n),
          readiness_reasons(resolvable, n, total, truncated, high_cardinality)};
}

bool FieldFilter::passes(const CatalogField& field) const {
  const FieldProfile& profile = *field.profile;
  // Each given member must match exactly. A field with an absent n and one with n = 0 both fail
  // resolver_backed = true.
  if (resolvable && profile.eligibility.resolvable != *resolvable) return false;
  if (semantic_type && profile.semantic_type != *semantic_type) return false;
  if (resolver_backed && field.resolver_backed() != *resolver_backed) return false;
  return true;
}

ArgumentResult<FieldFilter> parse_field_filter(const FieldFilterArguments& arguments) {
  FieldFilter filter;
  filter.resolvable = arguments.resolvable;
  filter.resolver_backed = arguments.resolver_backed;
  if (arguments.semantic_type) {
    // The two boolean filters are copied as given; only the type name can fail, and its error ends
    // the call.
    VK_ASSIGN_OR_RETURN(filter.semantic_type,
                        parse_semantic_type(*arguments.semantic_type, "semantic_type"));
  }
  return filter;
}

bool table_passes(const CatalogTable& table, const FieldFilter& filter) {
  // Without this early return, a table with no fields would fail, since any_of over an empty range
  // is false.
  if (!filter.any()) return true;
  return std::any_of(table.fields.begin(), table.fields.end(),
                     [&](const CatalogField& f) { return filter.passes(f); });
}

FieldGroupCounts count_table(const CatalogTable& table) {
  FieldTally tally;
  for (const CatalogField& field : table.fields)
    tally.add(*field.profile, field.resolver_count_or_zero());
  return std::move(tally).finish(/*backed_among_all=*/true);
}

std::string field_path(std::string_view table, std::string_view field) {
  std::string path;
  // Example: table "orders" and field "id" give "orders.id"; the reserve matches that length
  // exactly.
  path.reserve(table.size() + 1 + field.size());
  path.append(table).append(".").append(field);
  return path;
}

FieldReport report_field(const CatalogField& field) {
  const FieldProfile& f = *field.profile;
  // An absent n is taken as 0, so a field with no resolver match reports as unbacked, and with a
  // known nonzero T its coverage ratio is 0.
  const std::uint64_t n = field.resolver_count_or_zero();
  const std::optional<std::uint64_t> total = f.coverage.total_distinct_values;
  FieldReport report;
  report.field = &f;
  // The path uses the field's own table member, not the holding table's name, and is not
  // normalised.
  report.path = field_path(f.table, f.name);
  report.resolver_backed = field.resolver_backed();
  report.readiness =
      readiness(f.eligibility.resolvable, n, total, f.coverage.truncated, f.stats.high_cardinality);
  report.resolver_value_count = n;
  report.resolver_coverage = resolver_coverage(total, n);
  report.sample_coverage = count_coverage(total, f.coverage.sampled_distinct_values);
  return report;
}

TableReport report_table(const CatalogTable& table, bool include_fields) {
  TableReport report;
  report.table = table.profile;
  report.counts = count_table(table);
  // Here the count repeats resolvable_field_count; the summary's member of the same name counts
  // stored resolvers instead.
  report.resolver_field_count = report.counts.resolvable_field_count;
  // A default FieldFilter passes every field, so every field of the table is reported.
  if (include_fields) report.fields = report_fields(table.fields, FieldFilter());
  return report;
}

ArgumentResult<std::vector<TableReport>> list_tables(const CatalogDirectory& directory,
                                                     const FieldFilterArguments& arguments,
                                                     bool include_fields) {
  // A bad semantic type name ends the call before any table is examined.
  VK_ASSIGN_OR_RETURN(const FieldFilter filter, parse_field_filter(arguments));
  std::vector<TableReport> reports;
  for (const CatalogTable& table : directory.tables()) {
    if (table_passes(table, filter)) reports.push_back(report_table(table, include_fields));
  }
  return reports;
}

std::optional<TableReport> find_table_report(const CatalogDirectory& directory,
                                             std::string_view name, bool include_fields) {
  const CatalogTable* table = directory.find_table(name);
  if (table == nullptr) return std::nullopt;
  return report_table(*table, include_fields);
}

ArgumentResult<std::vector<FieldReport>> list_fields(const CatalogDirectory& directory,
                                                     const FieldFilterArguments& arguments) {
  VK_ASSIGN_OR_RETURN(const FieldFilter filter, parse_field_filter(arguments));
  return report_all_fields(directory, filter);
}

ArgumentResult<std::vector<FieldReport>> list_table_fields(const CatalogDirectory& directory,
                                                           std::string_view table,
                                                           const FieldFilterArguments& arguments) {
  const CatalogTable* found = directory.find_table(table);
  if (found == nullptr) {
    std::string message = "table '";
    message.append(table).append("' is not present in the catalog");
    return ArgumentError{std::move(message)};
  }
  VK_ASSIGN_OR_RETURN(const FieldFilter filter, parse_field_filter(arguments));
  return report_fields(found->fields, filter);
}

std::vector<FieldReport> list_eligible_fields(const CatalogDirectory& directory) {
  // Only resolvable is set, in member order resolvable, semantic_type, resolver_backed; the other
  // two are left open.
  return report_all_fields(directory, FieldFilter{true, std::nullopt, std::nullopt});
}

std::optional<FieldReport> find_field_report(const CatalogDirectory& directory,
                                             std::string_view table, std::string_view field) {
  const CatalogField* found = directory.find_field(table, field);
  if (found == nullptr) return std::nullopt;
  return report_field(*found);
}

std::optional<std::vector<ValueListEntry>> list_field_values(const CatalogDirectory& directory,
                                                             std::string_view table,
                                                             std::string_view field,
                                                             bool include_aliases,
                                                             std::optional<std::uint64_t> limit) {
  const CatalogField* found = directory.find_field(table, field);
  if (found == nullptr) return std::nullopt;
  return value_list(*found->profile, include_aliases, limit);
}

std::optional<FieldValuesReport> report_field_values(const CatalogDirectory& directory,
                                                     std::string_view table, std::string_view field,
                                                     const FieldValuesRequest& request) {
  const CatalogField* found = directory.find_field(table, field);
  if (found == nullptr) return std::nullopt;
  const FieldProfile& f = *found->profile;
  const MappingPipelineSnapshot* resolver = found->listed_resolver;
  // The listed resolver is the first stored one of the field's forms, while resolver_value_count
  // comes from the last. When several share the forms, this n can differ from report_field's:
  // counts 5 then 9 give 5 here and 9 there.
  const std::uint64_t n =
      resolver != nullptr ? resolver->persisted_value_count : found->resolver_count_or_zero();
  const std::optional<std::uint64_t> total = f.coverage.total_distinct_values;
  FieldValuesReport report;
  report.field = &f;
  report.path = field_path(f.table, f.name);
  // Backing is judged from this n, not from resolver_backed(), so it agrees with the count shown.
  report.resolver_backed = n != 0;
  report.resolver_value_count = n;
  report.resolver_coverage = resolver_coverage(total, n);
  report.values = value_list(f, request.include_aliases, request.limit);
  report.retained_value_count = f.value_counts.size();
  report.returned_value_count = report.values.size();
  // Example: 10 retained value counts with limit 3 return 3 and omit 7.
  report.omitted_value_count =
      floored_difference(report.retained_value_count, report.returned_value_count);
  report.sample_coverage = count_coverage(total, f.coverage.sampled_distinct_values);
  if (request.include_resolver_values && resolver != nullptr)
    report.resolver_values = truncate_values(request.resolver_limit, request.limit, *resolver);
  report.resolver_values_returned_count = report.resolver_values.size();
  // The omitted count compares n with the strings returned, so it includes values cut by the
  // limit. For example, n = 250 under the default 100 gives 150 omitted. Without a listed resolver
  // or a request for resolver values, it equals n.
  report.resolver_values_omitted_count =
      floored_difference(n, report.resolver_values_returned_count);
  return report;
}

CatalogSummary summarize_catalog(const WrappedCatalog& catalog) {
  const CatalogState& state = *catalog.state;
  FieldTally tally;
  CatalogSummary s;
  if (catalog.database_path) s.database_path = *catalog.database_path;
  for (const CatalogTable& table : catalog.directory.tables()) {
    for (const CatalogField& entry : table.fields) {
      const FieldProfile& field = *entry.profile;
      const std::uint64_t n = entry.resolver_count_or_zero();
      tally.add(field, n);
      const std::optional<std::uint64_t> total = field.coverage.total_distinct_values;
      // The per-type totals take the same fields as the tally's known totals. Bumping with n = 0
      // still creates the type's resolver entry, so both maps hold the same types.
      if (field.eligibility.resolvable && total) {
        bump(s.known_total_distinct_values_by_semantic_type, field.semantic_type, *total);
        bump(s.known_resolver_value_count_by_semantic_type, field.semantic_type, n);
      }
    }
  }
  s.format_version = state.snapshot_version;
  s.table_count = state.catalog.tables.size();
  // The summary counts backed fields among the resolvable fields only.
  s.fields = std::move(tally).finish(/*backed_among_all=*/false);
  // This counts stored resolvers, including any without a table or column that no field links to.
  s.resolver_field_count = state.resolvers.size();
  s.indexed_value_count = catalog.runtime.indexed_value_count();
  s.persisted_value_count = persisted_value_count(state);
  for (const auto& [type, total] : s.known_total_distinct_values_by_semantic_type) {
    auto it = s.known_resolver_value_count_by_semantic_type.find(type);
    const std::uint64_t resolver =
        it == s.known_resolver_value_count_by_semantic_type.end() ? 0 : it->second;
    s.known_resolver_missing_distinct_values_by_semantic_type[type] =
        floored_difference(total, resolver);
    // The per-type ratio is skipped for a type whose summed known total is 0, while its missing
    // count is still recorded.
    if (total != 0)
      s.known_resolver_coverage_ratio_by_semantic_type[type] = capped_ratio(resolver, total);
  }
  s.estimated_memory_bytes = estimate_catalog_memory(state);
  return s;
}

CatalogReport report_catalog(const WrappedCatalog& catalog) {
  CatalogReport report;
  report.summary = summarize_catalog(catalog);
  report.tables.reserve(catalog.directory.tables().size());
  for (const CatalogTable& table : catalog.directory.tables())
    report.tables.push_back(report_table(table, /*include_fields=*/true));
  return report;
}

std::uint64_t field_count(const CatalogModel& catalog) {
  std::uint64_t n = 0;
  // This counts the model's fields directly from its tables, not through a directory.
  for (const TableProfile& t : catalog.tables) n += t.fields.size();
  return n;
}

std::uint64_t persisted_value_count(const CatalogState& state) {
  std::uint64_t n = 0;
  for (const MappingPipelineSnapshot& r : state.resolvers)
    n = saturating_add(n, r.persisted_value_count);
  return n;
}

std::vector<std::string> truncate_values(std::optional<std::uint64_t> resolver_limit,
                                         std::optional<std::uint64_t> limit,
                                         const MappingPipelineSnapshot& resolver) {
  // Example: with no resolver_limit and limit 20, 20 values are kept; with neither given, 100. A
  // resolver_limit of 0 returns nothing without listing any values.
  const std::uint64_t keep = resolver_limit.value_or(limit.value_or(kDefaultResolverValueLimit));
  if (keep == 0) return {};
  std::vector<std::string> values = list_resolver_values(resolver.pipeline);
  // The full list is built before the cut, so listing costs the same whatever the limit.
  if (values.size() > keep) values.resize(static_cast<std::size_t>(keep));
  return values;
}

}  // namespace vk::db
