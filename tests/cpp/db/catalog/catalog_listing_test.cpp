#include "db/catalog/catalog_listing.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/cpp/db/catalog/catalog_test_util.hpp"

namespace vk::db {
namespace {

using testing::field;
using testing::resolver_of;
using testing::state_of;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

struct ReadinessCase {
  const char* name;
  bool resolvable;
  std::optional<std::uint64_t> total;
  std::uint64_t n;
  bool truncated, high_cardinality;
  std::string_view status, coverage_status;
  std::optional<double> ratio;
  std::optional<std::uint64_t> missing;
  std::vector<std::string_view> reasons;
};

TEST(FieldReadiness, StatusReasonsAndResolverCoverage) {
  const std::vector<ReadinessCase> cases = {
      {"backed, fully covered",
       true,
       100,
       100,
       false,
       false,
       "resolver_backed",
       "full",
       1.0,
       0,
       {"persisted_resolver_available", "known_distinct_values_fully_covered"}},
      {"more resolver values than the known total",
       true,
       10,
       40,
       false,
       false,
       "resolver_backed",
       "full",
       1.0,
       0,
       {"persisted_resolver_available", "known_distinct_values_fully_covered"}},
      {"partly covered",
       true,
       100,
       40,
       false,
       false,
       "resolver_backed",
       "partial",
       0.4,
       60,
       {"persisted_resolver_available", "known_distinct_values_partially_covered"}},
      {"backed, total unknown",
       true,
       std::nullopt,
       5,
       false,
       false,
       "resolver_backed",
       "unknown",
       std::nullopt,
       std::nullopt,
       {"persisted_resolver_available", "distinct_total_unknown"}},
      {"backed, empty value space",
       true,
       0,
       3,
       false,
       false,
       "resolver_backed",
       "empty",
       1.0,
       0,
       {"persisted_resolver_available", "empty_distinct_value_space"}},
      {"unbacked with a total of 0",
       true,
       0,
       0,
       false,
       false,
       "resolver_unbacked",
       "empty",
       1.0,
       0,
       {"persisted_resolver_missing"}},
      {"unbacked with a known total",
       true,
       8,
       0,
       false,
       false,
       "resolver_unbacked",
       "unbacked",
       0.0,
       8,
       {"persisted_resolver_missing"}},
      {"unbacked, total unknown",
       true,
       std::nullopt,
       0,
       false,
       false,
       "resolver_unbacked",
       "unbacked",
       std::nullopt,
       std::nullopt,
       {"persisted_resolver_missing", "distinct_total_unknown"}},
      {"not resolvable but with a resolver",
       false,
       10,
       4,
       false,
       false,
       "skipped",
       "partial",
       0.4,
       6,
       {"skipped_by_profiler"}},
      {"truncated and of high cardinality",
       true,
       20000,
       1000,
       true,
       true,
       "resolver_backed",
       "partial",
       0.05,
       19000,
       {"persisted_resolver_available", "known_distinct_values_partially_covered",
        "profile_sample_truncated", "high_cardinality"}},
  };
  for (const ReadinessCase& c : cases) {
    SCOPED_TRACE(c.name);
    FieldProfile f = field("t", "f", {}, c.resolvable);
    f.coverage.total_distinct_values = c.total;
    f.coverage.truncated = c.truncated;
    f.stats.high_cardinality = c.high_cardinality;
    EXPECT_EQ(readiness_status(f, c.n), c.status);
    EXPECT_EQ(field_readiness_reasons(f, c.n), c.reasons);
    EXPECT_EQ(resolver_coverage_status(c.total, c.n), c.coverage_status);
    EXPECT_EQ(known_ratio(c.total, c.n), c.ratio);
    EXPECT_EQ(known_missing(c.total, c.n), c.missing);
  }
}

TEST(ResolverCountMap, KeyedByIdentifierFormsLaterResolversWinning) {
  const FieldProfile f = field("Cust_Orders", "Cust Nm", {"a"});
  MappingPipelineSnapshot first = resolver_of(f, 3);
  MappingPipelineSnapshot second = resolver_of(f, 9);
  second.table = "customer orders";
  second.column = "CUSTOMER-NAME";
  MappingPipelineSnapshot nameless = resolver_of(f, 1);
  nameless.column.reset();
  const ResolverCountMap map = resolver_map_by_field({first, second, nameless});
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(field_resolver_value_count(f, map), 9u);
  EXPECT_EQ(field_resolver_value_count(field("orders", "name", {}), map), std::nullopt);
  // The value listing takes the first matching resolver instead.
  const CatalogState state = state_of({{"Cust_Orders", {f}}}, {nameless, first, second});
  EXPECT_EQ(find_field_resolver(state, f), &state.resolvers[1]);
}

TEST(FieldFilter, EveryGivenFilterHolds) {
  const FieldProfile backed = field("t", "a", {"x"});
  const FieldProfile unbacked = field("t", "b", {"x"});
  const FieldProfile skipped = field("t", "c", {"x"}, false, SemanticType::kIdentifier);
  const ResolverCountMap map =
      resolver_map_by_field({resolver_of(backed), resolver_of(unbacked, 0)});
  FieldFilter none;
  EXPECT_TRUE(none.passes(skipped, map));
  FieldFilter by_backing{std::nullopt, std::nullopt, false};
  EXPECT_FALSE(by_backing.passes(backed, map));
  EXPECT_TRUE(by_backing.passes(unbacked, map));  // a resolver of 0 values backs nothing
  FieldFilter by_type{true, SemanticType::kIdentifier, std::nullopt};
  EXPECT_FALSE(by_type.passes(skipped, map));
  const TableProfile table{"t", {backed, unbacked, skipped}};
  EXPECT_TRUE(table_passes(table, FieldFilter{false, std::nullopt, std::nullopt}, map));
  const TableProfile empty{"e", {}};
  EXPECT_TRUE(table_passes(empty, none, map));
  EXPECT_FALSE(table_passes(empty, by_backing, map));
}

TEST(TableCounts, CountsOverAllFieldsAndKnownTotals) {
  FieldProfile city = field("t", "city", {"Oslo"}, true, SemanticType::kLocation);
  city.coverage.total_distinct_values = kMax;  // known totals saturate
  FieldProfile region = field("t", "region", {"East"}, true, SemanticType::kLocation);
  region.coverage.total_distinct_values = 10;
  FieldProfile unknown = field("t", "district", {"x"}, true, SemanticType::kCategory);
  unknown.coverage.total_distinct_values.reset();
  unknown.coverage.truncated = true;
  FieldProfile key = field("t", "id", {}, false, SemanticType::kIdentifier);
  key.stats.high_cardinality = true;
  key.stats.truncated = true;  // the statistic; only the coverage flag counts as truncated
  const TableProfile table{"t", {city, region, unknown, key}};
  const ResolverCountMap map = resolver_map_by_field(
      {resolver_of(city, 7), resolver_of(region, 0), resolver_of(unknown, 2), resolver_of(key, 4)});
  const FieldGroupCounts c = count_table(table, map);
  EXPECT_EQ(c.field_count, 4u);
  EXPECT_EQ(c.resolvable_field_count, 3u);
  EXPECT_EQ(c.resolver_backed_field_count, 3u);  // city, district and the unresolvable key
  EXPECT_EQ(c.unbacked_resolvable_field_count, 1u);
  EXPECT_EQ(c.skipped_field_count, 1u);
  EXPECT_EQ(c.semantic_type_counts,
            (TypeCounts{{"category", 1}, {"identifier", 1}, {"location", 2}}));
  EXPECT_EQ(c.resolver_backed_semantic_type_counts, (TypeCounts{{"category", 1}, {"location", 1}}));
  EXPECT_EQ(c.unbacked_resolvable_semantic_type_counts, (TypeCounts{{"location", 1}}));
  EXPECT_EQ(c.high_cardinality_field_count, 1u);
  EXPECT_EQ(c.truncated_field_count, 1u);
  EXPECT_EQ(c.known.total_distinct_values, kMax);
  EXPECT_EQ(c.known.resolver_value_count, 7u);
  EXPECT_EQ(c.known.missing_distinct_values, kMax - 7);
  EXPECT_EQ(count_table(TableProfile{"e", {}}, map).known.coverage_ratio, std::nullopt);
}

TEST(CatalogSummary, PerTypeKnownTotals) {
  FieldProfile full = field("t", "a", std::vector<std::string>(10, "v"));
  FieldProfile empty = field("t", "b", {});
  empty.coverage.total_distinct_values = 0;
  auto summary_of = [](std::vector<FieldProfile> fields,
                       std::vector<MappingPipelineSnapshot> resolvers) {
    Result<WrappedCatalog> c =
        wrap_catalog(state_of({{"t", std::move(fields)}}, std::move(resolvers)), std::nullopt);
    EXPECT_TRUE(c);
    return summarize_catalog(*c);
  };
  CatalogSummary s = summary_of({full, empty}, {resolver_of(full, 10), resolver_of(empty, 0)});
  EXPECT_EQ(s.known_total_distinct_values_by_semantic_type, (TypeCounts{{"category", 10}}));
  EXPECT_EQ(s.known_resolver_value_count_by_semantic_type, (TypeCounts{{"category", 10}}));
  EXPECT_EQ(s.known_resolver_missing_distinct_values_by_semantic_type,
            (TypeCounts{{"category", 0}}));
  EXPECT_EQ(s.known_resolver_coverage_ratio_by_semantic_type,
            (std::map<std::string_view, double>{{"category", 1.0}}));
  EXPECT_EQ(s.fields.resolver_backed_field_count, 1u);
  EXPECT_EQ(s.fields.unbacked_resolvable_field_count, 1u);
  EXPECT_EQ(s.resolver_field_count, 2u);
  EXPECT_EQ(s.persisted_value_count, 10u);

  s = summary_of({empty}, {resolver_of(empty, 0)});
  EXPECT_EQ(s.known_total_distinct_values_by_semantic_type, (TypeCounts{{"category", 0}}));
  EXPECT_EQ(s.known_resolver_missing_distinct_values_by_semantic_type,
            (TypeCounts{{"category", 0}}));
  EXPECT_TRUE(s.known_resolver_coverage_ratio_by_semantic_type.empty());
  EXPECT_EQ(s.fields.known.coverage_ratio, std::nullopt);
}

TEST(TruncateValues, ResolverLimitThenLimitThenOneHundred) {
  std::vector<std::string> values;
  for (int i = 0; i < 150; ++i) values.push_back("v" + std::to_string(1000 + i));
  values.push_back("Zed");
  const MappingPipelineSnapshot r = resolver_of(field("t", "a", values));
  EXPECT_EQ(truncate_values(std::nullopt, std::nullopt, r).size(), 100u);
  EXPECT_EQ(truncate_values(std::nullopt, std::nullopt, r).front(), "Zed");  // byte order
  EXPECT_EQ(truncate_values(std::nullopt, 5, r).size(), 5u);
  EXPECT_EQ(truncate_values(3, 5, r).size(), 3u);
  EXPECT_TRUE(truncate_values(0, 5, r).empty());
  EXPECT_EQ(truncate_values(kMax, std::nullopt, r).size(), 151u);
}

}  // namespace
}  // namespace vk::db
