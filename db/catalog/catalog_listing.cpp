#include "db/catalog/catalog_listing.hpp"

#include <algorithm>
#include <limits>

#include "core/normalize/identifier.hpp"
#include "core/pipeline/memory.hpp"
#include "db/model/catalog_runtime.hpp"

namespace vk::db {
namespace {

constexpr std::uint64_t kDefaultResolverValueLimit = 100;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

std::uint64_t floored_difference(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : 0;
}

// min(count / total, 1.0); `total` is not 0.
double capped_ratio(std::uint64_t count, std::uint64_t total) {
  return std::min(static_cast<double>(count) / static_cast<double>(total), 1.0);
}

void bump(TypeCounts& counts, SemanticType type, std::uint64_t by = 1) {
  std::uint64_t& c = counts[shown_name(type)];
  c = saturating_add(c, by);
}

bool is_backed(std::uint64_t n) {
  return n != 0;
}

// The one walk of a table dict and of the summary over their fields.
class FieldTally {
 public:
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
    c_.resolver_backed_field_count = backed_among_all ? backed_ : resolvable_backed_;
    c_.skipped_field_count = floored_difference(c_.field_count, c_.resolvable_field_count);
    c_.known.total_distinct_values = known_total_;
    c_.known.resolver_value_count = known_resolver_;
    c_.known.missing_distinct_values = floored_difference(known_total_, known_resolver_);
    if (known_total_ != 0) c_.known.coverage_ratio = capped_ratio(known_resolver_, known_total_);
    return std::move(c_);
  }

 private:
  FieldGroupCounts c_;
  std::uint64_t backed_ = 0;
  std::uint64_t resolvable_backed_ = 0;
  std::uint64_t known_total_ = 0;
  std::uint64_t known_resolver_ = 0;
};

}  // namespace

ResolverCountMap resolver_map_by_field(const std::vector<MappingPipelineSnapshot>& resolvers) {
  ResolverCountMap map;
  for (const MappingPipelineSnapshot& r : resolvers) {
    if (!r.table || !r.column) continue;
    map.insert_or_assign(std::pair(normalize_identifier(*r.table), normalize_identifier(*r.column)),
                         r.persisted_value_count);
  }
  return map;
}

std::optional<std::uint64_t> field_resolver_value_count(const FieldProfile& field,
                                                        const ResolverCountMap& map) {
  if (map.empty()) return std::nullopt;
  auto it =
      map.find(std::pair(normalize_identifier(field.table), normalize_identifier(field.name)));
  if (it == map.end()) return std::nullopt;
  return it->second;
}

std::uint64_t resolver_value_count_or_zero(const FieldProfile& field, const ResolverCountMap& map) {
  return field_resolver_value_count(field, map).value_or(0);
}

std::optional<double> known_ratio(std::optional<std::uint64_t> total, std::uint64_t count) {
  if (!total) return std::nullopt;
  if (*total == 0) return 1.0;
  return capped_ratio(count, *total);
}

std::optional<std::uint64_t> known_missing(std::optional<std::uint64_t> total,
                                           std::uint64_t count) {
  if (!total) return std::nullopt;
  return floored_difference(*total, count);
}

std::string_view resolver_coverage_status(std::optional<std::uint64_t> total, std::uint64_t n) {
  if (!total) return n == 0 ? "unbacked" : "unknown";
  if (*total == 0) return "empty";
  if (n == 0) return "unbacked";
  return n < *total ? "partial" : "full";
}

std::string_view readiness_status(bool resolvable, std::uint64_t n) {
  if (!resolvable) return "skipped";
  return is_backed(n) ? "resolver_backed" : "resolver_unbacked";
}

std::string_view readiness_status(const FieldProfile& field, std::uint64_t n) {
  return readiness_status(field.eligibility.resolvable, n);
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
    if (!total) reasons.push_back("distinct_total_unknown");
  }
  if (truncated) reasons.push_back("profile_sample_truncated");
  if (high_cardinality) reasons.push_back("high_cardinality");
  return reasons;
}

std::vector<std::string_view> field_readiness_reasons(const FieldProfile& field, std::uint64_t n) {
  return readiness_reasons(field.eligibility.resolvable, n, field.coverage.total_distinct_values,
                           field.coverage.truncated, field.stats.high_cardinality);
}

bool FieldFilter::passes(const FieldProfile& field, const ResolverCountMap& map) const {
  if (resolvable && field.eligibility.resolvable != *resolvable) return false;
  if (semantic_type && field.semantic_type != *semantic_type) return false;
  if (resolver_backed && is_backed(resolver_value_count_or_zero(field, map)) != *resolver_backed) {
    return false;
  }
  return true;
}

bool table_passes(const TableProfile& table, const FieldFilter& filter,
                  const ResolverCountMap& map) {
  if (!filter.any()) return true;
  return std::any_of(table.fields.begin(), table.fields.end(),
                     [&](const FieldProfile& f) { return filter.passes(f, map); });
}

FieldGroupCounts count_table(const TableProfile& table, const ResolverCountMap& map) {
  FieldTally tally;
  for (const FieldProfile& field : table.fields)
    tally.add(field, resolver_value_count_or_zero(field, map));
  return std::move(tally).finish(/*backed_among_all=*/true);
}

CatalogSummary summarize_catalog(const WrappedCatalog& catalog) {
  const CatalogState& state = *catalog.state;
  const ResolverCountMap map = resolver_map_by_field(state.resolvers);
  FieldTally tally;
  CatalogSummary s;
  for (const TableProfile& table : state.catalog.tables) {
    for (const FieldProfile& field : table.fields) {
      const std::uint64_t n = resolver_value_count_or_zero(field, map);
      tally.add(field, n);
      const std::optional<std::uint64_t> total = field.coverage.total_distinct_values;
      if (field.eligibility.resolvable && total) {
        bump(s.known_total_distinct_values_by_semantic_type, field.semantic_type, *total);
        bump(s.known_resolver_value_count_by_semantic_type, field.semantic_type, n);
      }
    }
  }
  s.format_version = state.snapshot_version;
  s.table_count = state.catalog.tables.size();
  s.fields = std::move(tally).finish(/*backed_among_all=*/false);
  s.resolver_field_count = state.resolvers.size();
  s.indexed_value_count = catalog.runtime.indexed_value_count();
  s.persisted_value_count = persisted_value_count(state);
  for (const auto& [type, total] : s.known_total_distinct_values_by_semantic_type) {
    auto it = s.known_resolver_value_count_by_semantic_type.find(type);
    const std::uint64_t resolver =
        it == s.known_resolver_value_count_by_semantic_type.end() ? 0 : it->second;
    s.known_resolver_missing_distinct_values_by_semantic_type[type] =
        floored_difference(total, resolver);
    if (total != 0)
      s.known_resolver_coverage_ratio_by_semantic_type[type] = capped_ratio(resolver, total);
  }
  s.estimated_memory_bytes = estimate_catalog_memory(state);
  return s;
}

std::uint64_t field_count(const CatalogModel& catalog) {
  std::uint64_t n = 0;
  for (const TableProfile& t : catalog.tables) n += t.fields.size();
  return n;
}

std::uint64_t persisted_value_count(const CatalogState& state) {
  std::uint64_t n = 0;
  for (const MappingPipelineSnapshot& r : state.resolvers)
    n = saturating_add(n, r.persisted_value_count);
  return n;
}

const MappingPipelineSnapshot* find_field_resolver(const CatalogState& state,
                                                   const FieldProfile& field) {
  const std::string table = normalize_identifier(field.table);
  const std::string name = normalize_identifier(field.name);
  for (const MappingPipelineSnapshot& r : state.resolvers) {
    if (r.table && r.column && normalize_identifier(*r.table) == table &&
        normalize_identifier(*r.column) == name) {
      return &r;
    }
  }
  return nullptr;
}

std::vector<std::string> truncate_values(std::optional<std::uint64_t> resolver_limit,
                                         std::optional<std::uint64_t> limit,
                                         const MappingPipelineSnapshot& resolver) {
  const std::uint64_t keep = resolver_limit.value_or(limit.value_or(kDefaultResolverValueLimit));
  if (keep == 0) return {};
  std::vector<std::string> values = list_resolver_values(resolver.pipeline);
  if (values.size() > keep) values.resize(static_cast<std::size_t>(keep));
  return values;
}

HashMap<std::string_view, const FieldValueAliases*> first_value_aliases(const FieldProfile& field) {
  HashMap<std::string_view, const FieldValueAliases*> first;
  first.reserve(field.value_aliases.size());
  for (const FieldValueAliases& entry : field.value_aliases) first.try_emplace(entry.value, &entry);
  return first;
}

}  // namespace vk::db
