/*
 * Tests the listing layer built on CatalogDirectory, which pairs table profiles with resolver
 * snapshots by identifier forms, so that differently spelled names meet. Reports, filters,
 * per-table counts, catalog summaries and value listings are read from that directory. Each test
 * first builds its tables and resolvers with the helpers field, resolver_of and state_of, then the
 * directory over them. The reports hold pointers back into those vectors, as the address checks
 * show, so the vectors must stay alive and in place while the directory and its reports are used.
 */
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

// The largest uint64, used to show that summed known totals stop at this value instead of
// wrapping.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// One row of the readiness table: the field's inputs, then the expected status, coverage status,
// ratio, missing count and reasons.
struct ReadinessCase {
  const char* name;
  bool resolvable;
  std::optional<std::uint64_t> total;
  // Value count of the field's resolver; 0 stands for a resolver that backs nothing.
  std::uint64_t n;
  bool truncated, high_cardinality;
  std::string_view status, coverage_status;
  std::optional<double> ratio;
  std::optional<std::uint64_t> missing;
  std::vector<std::string_view> reasons;
};

TEST(FieldReadiness, StatusReasonsAndResolverCoverage) {
  // Coverage is n against the known total, capped at full: 40 of 100 gives 0.4 with 60 missing, 40
  // of 10 gives 1.0 with 0 missing, and 1000 of 20000 gives 0.05 with 19000 missing. A total of 0
  // counts as 'empty' with ratio 1.0, and an unknown total leaves both figures unknown.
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
    // Every case's field samples the same two values, 'a' and 'b'.
    FieldProfile f = field("t", "f", {"a", "b"}, c.resolvable);
    f.coverage.total_distinct_values = c.total;
    f.coverage.truncated = c.truncated;
    f.stats.high_cardinality = c.high_cardinality;
    const std::vector<TableProfile> tables = {{"t", {f}}};
    const std::vector<MappingPipelineSnapshot> resolvers = {resolver_of(f, c.n)};
    // The directory points into tables and resolvers, both of which live until the checks at the
    // end of this loop body.
    const CatalogDirectory directory(tables, resolvers);
    const FieldReport r = report_field(directory.tables()[0].fields[0]);
    EXPECT_EQ(r.field, &tables[0].fields[0]);
    EXPECT_EQ(r.path, "t.f");
    // Backed means a nonzero resolver count, not merely that a resolver snapshot exists.
    EXPECT_EQ(r.resolver_backed, c.n != 0);
    EXPECT_EQ(r.resolver_value_count, c.n);
    // An unresolvable field is 'skipped' whatever its resolver, yet its resolver coverage is still
    // worked out from n.
    EXPECT_EQ(r.readiness.status, c.status);
    EXPECT_EQ(r.readiness.reasons, c.reasons);
    EXPECT_EQ(r.resolver_coverage.status, c.coverage_status);
    EXPECT_EQ(r.resolver_coverage.coverage.ratio, c.ratio);
    EXPECT_EQ(r.resolver_coverage.coverage.missing, c.missing);
    // The coverage dict's figures: the sample's 2 distinct values against the same total.
    EXPECT_EQ(r.sample_coverage.ratio, known_ratio(c.total, 2));
    EXPECT_EQ(r.sample_coverage.missing, known_missing(c.total, 2));
  }
}

TEST(CatalogDirectory, ResolverCountsByIdentifierFormsLaterResolversWinning) {
  const FieldProfile f = field("Cust_Orders", "Cust Nm", {"a"});
  const FieldProfile other = field("orders", "name", {});
  MappingPipelineSnapshot first = resolver_of(f, 3);
  MappingPipelineSnapshot second = resolver_of(f, 9);
  // A second spelling of the table and column; the field's forms match it, as the checks below
  // expect.
  second.table = "customer orders";
  second.column = "CUSTOMER-NAME";
  MappingPipelineSnapshot nameless = resolver_of(f, 1);
  // With no column this resolver matches no field, so its count of 1 is never used.
  nameless.column.reset();
  const std::vector<TableProfile> tables = {{"Cust_Orders", {f}}, {"orders", {other}}};
  const std::vector<MappingPipelineSnapshot> resolvers = {nameless, first, second};
  const CatalogDirectory directory(tables, resolvers);
  const CatalogField& named = directory.tables()[0].fields[0];
  EXPECT_EQ(named.table_form, "customer orders");
  EXPECT_EQ(named.name_form, "customer name");
  EXPECT_EQ(named.resolver_value_count, 9u);        // the count of the last resolver of the forms
  EXPECT_EQ(named.listed_resolver, &resolvers[1]);  // the value listing reads the first
  const CatalogField& unbacked = directory.tables()[1].fields[0];
  // A field with no resolver has no count at all, and resolver_count_or_zero turns that into 0.
  EXPECT_EQ(unbacked.resolver_value_count, std::nullopt);
  EXPECT_EQ(unbacked.resolver_count_or_zero(), 0u);
  EXPECT_EQ(unbacked.listed_resolver, nullptr);
}

TEST(CatalogDirectory, LookupsByIdentifierFormsFirstMatchWins) {
  FieldProfile moved = field("Orders", "Status", {});  // a field naming another table
  const std::vector<TableProfile> tables = {
      {"Orders", {field("Orders", "order_id", {}), field("Orders", "status", {})}},
      {"customers", {field("customers", "status", {}), moved}},
  };
  const CatalogDirectory directory(tables, {});
  // Lookups compare identifier forms, so 'ORDERS' finds 'Orders'.
  EXPECT_EQ(directory.find_table("ORDERS")->profile, &tables[0]);
  EXPECT_EQ(directory.find_table("suppliers"), nullptr);
  // 'Order ID' and 'order_id' share a form.
  EXPECT_EQ(directory.find_field("orders", "Order ID")->profile, &tables[0].fields[0]);
  // Only the named table is searched, so the customers field is found and not the one in Orders.
  EXPECT_EQ(directory.find_field("customers", "STATUS")->profile, &tables[1].fields[0]);
  // order_id exists only in Orders, so looking for it in customers gives null.
  EXPECT_EQ(directory.find_field("customers", "order_id"), nullptr);
  // The walk yields every field with that name form, in table order and then field order, and ends
  // with null. The moved field counts, even though its profile names another table.
  CatalogDirectory::FieldNameWalk walk(directory, "status");
  EXPECT_EQ(walk.next()->profile, &tables[0].fields[1]);
  EXPECT_EQ(walk.next()->profile, &tables[1].fields[0]);
  EXPECT_EQ(walk.next()->profile, &tables[1].fields[1]);
  EXPECT_EQ(walk.next(), nullptr);
}

TEST(FieldFilter, EveryGivenFilterHolds) {
  const FieldProfile backed = field("t", "a", {"x"});
  const FieldProfile unbacked = field("t", "b", {"x"});
  const FieldProfile skipped = field("t", "c", {"x"}, false, SemanticType::kIdentifier);
  const std::vector<TableProfile> tables = {{"t", {backed, unbacked, skipped}}, {"e", {}}};
  // unbacked gets a resolver of 0 values, so it counts as not backed.
  const std::vector<MappingPipelineSnapshot> resolvers = {resolver_of(backed),
                                                          resolver_of(unbacked, 0)};
  const CatalogDirectory directory(tables, resolvers);
  const CatalogTable& table = directory.tables()[0];
  // A filter with nothing set lets every field through.
  FieldFilter none;
  EXPECT_TRUE(none.passes(table.fields[2]));
  // The third member asks about backing; false lets only unbacked fields through.
  FieldFilter by_backing{std::nullopt, std::nullopt, false};
  EXPECT_FALSE(by_backing.passes(table.fields[0]));
  EXPECT_TRUE(by_backing.passes(table.fields[1]));  // a resolver of 0 values backs nothing
  FieldFilter by_type{true, SemanticType::kIdentifier, std::nullopt};
  // The type matches, but the field is not resolvable, and every member that is set must hold.
  EXPECT_FALSE(by_type.passes(table.fields[2]));
  // The table passes on its skipped field, though the other two fail this filter.
  EXPECT_TRUE(table_passes(table, FieldFilter{false, std::nullopt, std::nullopt}));
  const CatalogTable& empty = directory.tables()[1];
  // An empty table passes the filter with nothing set but fails one that asks about backing.
  EXPECT_TRUE(table_passes(empty, none));
  EXPECT_FALSE(table_passes(empty, by_backing));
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
  const std::vector<TableProfile> tables = {{"t", {city, region, unknown, key}}, {"e", {}}};
  const std::vector<MappingPipelineSnapshot> resolvers = {
      resolver_of(city, 7), resolver_of(region, 0), resolver_of(unknown, 2), resolver_of(key, 4)};
  const CatalogDirectory directory(tables, resolvers);
  const FieldGroupCounts c = count_table(directory.tables()[0]);
  EXPECT_EQ(c.field_count, 4u);
  // city, region and district; the key is not resolvable.
  EXPECT_EQ(c.resolvable_field_count, 3u);
  EXPECT_EQ(c.resolver_backed_field_count, 3u);  // city, district and the unresolvable key
  EXPECT_EQ(c.unbacked_resolvable_field_count, 1u);
  // Only the key is skipped.
  EXPECT_EQ(c.skipped_field_count, 1u);
  EXPECT_EQ(c.semantic_type_counts,
            (TypeCounts{{"category", 1}, {"identifier", 1}, {"location", 2}}));
  // Only resolvable fields enter the per-type backed counts, so the key's identifier type is
  // missing here, though the key has a resolver.
  EXPECT_EQ(c.resolver_backed_semantic_type_counts, (TypeCounts{{"category", 1}, {"location", 1}}));
  EXPECT_EQ(c.unbacked_resolvable_semantic_type_counts, (TypeCounts{{"location", 1}}));
  // Only the key is of high cardinality.
  EXPECT_EQ(c.high_cardinality_field_count, 1u);
  EXPECT_EQ(c.truncated_field_count, 1u);
  // Adding region's 10 to city's kMax stays at kMax; district's unknown total is left out.
  EXPECT_EQ(c.known.total_distinct_values, kMax);
  // This is city's 7 plus region's 0; neither district, whose total is unknown, nor the key's 4 is
  // added.
  EXPECT_EQ(c.known.resolver_value_count, 7u);
  EXPECT_EQ(c.known.missing_distinct_values, kMax - 7);
  // With no fields there is no known total, and so no ratio.
  EXPECT_EQ(count_table(directory.tables()[1]).known.coverage_ratio, std::nullopt);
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
  // full's resolver covers all 10 values, while empty has a known total of 0 and a resolver
  // holding none.
  CatalogSummary s = summary_of({full, empty}, {resolver_of(full, 10), resolver_of(empty, 0)});
  // Both fields are of the category type, so their totals add up to 10 + 0.
  EXPECT_EQ(s.known_total_distinct_values_by_semantic_type, (TypeCounts{{"category", 10}}));
  EXPECT_EQ(s.known_resolver_value_count_by_semantic_type, (TypeCounts{{"category", 10}}));
  EXPECT_EQ(s.known_resolver_missing_distinct_values_by_semantic_type,
            (TypeCounts{{"category", 0}}));
  EXPECT_EQ(s.known_resolver_coverage_ratio_by_semantic_type,
            (std::map<std::string_view, double>{{"category", 1.0}}));
  EXPECT_EQ(s.fields.resolver_backed_field_count, 1u);
  // empty's resolver holds 0 values, so the field is resolvable but unbacked.
  EXPECT_EQ(s.fields.unbacked_resolvable_field_count, 1u);
  // As in the table listings, this counts resolvable fields, whether backed or not.
  EXPECT_EQ(s.resolver_field_count, 2u);
  // The sum of the resolvers' counts, 10 + 0.
  EXPECT_EQ(s.persisted_value_count, 10u);

  s = summary_of({empty}, {resolver_of(empty, 0)});
  EXPECT_EQ(s.known_total_distinct_values_by_semantic_type, (TypeCounts{{"category", 0}}));
  EXPECT_EQ(s.known_resolver_missing_distinct_values_by_semantic_type,
            (TypeCounts{{"category", 0}}));
  // With only a zero total, the per-type ratio is left out instead of being worked out as 0 of 0.
  EXPECT_TRUE(s.known_resolver_coverage_ratio_by_semantic_type.empty());
  EXPECT_EQ(s.fields.known.coverage_ratio, std::nullopt);
}

TEST(TruncateValues, ResolverLimitThenLimitThenOneHundred) {
  std::vector<std::string> values;
  // 150 values from v1000 to v1149, plus 'Zed': 151 in all.
  for (int i = 0; i < 150; ++i) values.push_back("v" + std::to_string(1000 + i));
  values.push_back("Zed");
  const MappingPipelineSnapshot r = resolver_of(field("t", "a", values));
  // With neither limit given, 100 values are kept.
  EXPECT_EQ(truncate_values(std::nullopt, std::nullopt, r).size(), 100u);
  EXPECT_EQ(truncate_values(std::nullopt, std::nullopt, r).front(), "Zed");  // byte order
  EXPECT_EQ(truncate_values(std::nullopt, 5, r).size(), 5u);
  // The first limit wins over the second: 3, not 5.
  EXPECT_EQ(truncate_values(3, 5, r).size(), 3u);
  // A limit of 0 is kept as given and returns nothing; it does not fall back to the other limit.
  EXPECT_TRUE(truncate_values(0, 5, r).empty());
  // A limit beyond the count returns all 151 values.
  EXPECT_EQ(truncate_values(kMax, std::nullopt, r).size(), 151u);
}

// Two tables: orders (a resolvable location field with a resolver, an unbacked category field,
// an unresolvable key) and an empty table.
struct ListingCatalog {
  std::vector<TableProfile> tables;
  std::vector<MappingPipelineSnapshot> resolvers;
  // Built last in the constructor, once both vectors hold their final contents, because it points
  // into them.
  CatalogDirectory directory;

  ListingCatalog() {
    FieldProfile city =
        field("Orders", "Ship City", {"Oslo", "Bergen", "Tromsø"}, true, SemanticType::kLocation);
    // A count of 4, which the value listing reports for Oslo.
    city.value_counts[0].count = 4;
    // 5 known distinct values against the first resolver's 3 makes the coverage partial.
    city.coverage.total_distinct_values = 5;
    // Oslo has two alias entries; the value listing shows only the first, Christiania.
    city.value_aliases = {{"Bergen", {{"Bjørgvin", "metadata", 2, 1100, std::nullopt}}},
                          {"Oslo", {{"Christiania", "metadata", 5, std::nullopt, 1924}}},
                          {"Oslo", {{"Kristiania", "metadata", 1, std::nullopt, std::nullopt}}}};
    FieldProfile status = field("Orders", "status", {"open"});
    FieldProfile key = field("Orders", "id", {}, false, SemanticType::kIdentifier);
    tables = {{"Orders", {city, status, key}}, {"empty", {}}};
    // A second resolver for the same field, spelled 'ORDERS' and holding 40 values: the count map
    // keeps this later one, while the value listing reads the first.
    MappingPipelineSnapshot later = resolver_of(city, 40);
    later.table = "ORDERS";
    // resolver_of(city) without a count holds 3 values here, the count the value report expects.
    resolvers = {resolver_of(city), later};
    directory = CatalogDirectory(tables, resolvers);
  }
};

// Collects each report's 'table.field' path, in report order.
std::vector<std::string> paths(const std::vector<FieldReport>& reports) {
  std::vector<std::string> out;
  for (const FieldReport& r : reports) out.push_back(r.path);
  return out;
}

TEST(Listings, FiltersLookupsAndTheirErrors) {
  const ListingCatalog c;
  const auto all = list_tables(c.directory, {}, false);
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 2u);
  // Fields are not listed unless asked for.
  EXPECT_FALSE((*all)[0].fields.has_value());
  EXPECT_EQ((*all)[0].resolver_field_count, 2u);  // the table's resolvable field count
  EXPECT_EQ((*all)[0].counts.resolver_backed_field_count, 1u);

  // The filter chooses tables; 'LOC' is accepted as a semantic type, while 'colour' below is
  // refused.
  const auto backed = list_tables(c.directory, {std::nullopt, "LOC", true}, true);
  ASSERT_TRUE(backed.has_value());
  ASSERT_EQ(backed->size(), 1u);  // a table without fields passes no filter
  // A passing table lists all of its fields, not only the ones that passed the filter.
  EXPECT_EQ(paths(*(*backed)[0].fields),
            (std::vector<std::string>{"Orders.Ship City", "Orders.status", "Orders.id"}));
  EXPECT_EQ(list_tables(c.directory, {std::nullopt, "colour", std::nullopt}, false).error().message,
            "unknown semantic_type 'colour'");

  // Not resolvable: only the key.
  EXPECT_EQ(paths(list_fields(c.directory, {false, std::nullopt, std::nullopt}).value()),
            (std::vector<std::string>{"Orders.id"}));
  // The eligible fields are the resolvable ones, whether backed or not.
  EXPECT_EQ(paths(list_eligible_fields(c.directory)),
            (std::vector<std::string>{"Orders.Ship City", "Orders.status"}));
  // The table is looked up before the filter is read.
  EXPECT_EQ(list_table_fields(c.directory, "Nope", {std::nullopt, "colour", std::nullopt})
                .error()
                .message,
            "table 'Nope' is not present in the catalog");
  // Once the table is found, the unknown type is reported.
  EXPECT_EQ(list_table_fields(c.directory, "orders", {std::nullopt, "colour", std::nullopt})
                .error()
                .message,
            "unknown semantic_type 'colour'");
  // Neither status nor id has a resolver, so both pass the not-backed filter.
  EXPECT_EQ(
      paths(list_table_fields(c.directory, "ORDERS", {std::nullopt, std::nullopt, false}).value()),
      (std::vector<std::string>{"Orders.status", "Orders.id"}));

  // The lookup ignores case; with fields asked for, all three are listed.
  const std::optional<TableReport> table = find_table_report(c.directory, "orders", true);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->table, &c.tables[0]);
  EXPECT_EQ(table->fields->size(), 3u);
  EXPECT_FALSE(find_table_report(c.directory, "nope", true).has_value());
  // 'ship_city' finds 'Ship City'; its count is the later resolver's 40.
  const std::optional<FieldReport> city = find_field_report(c.directory, "ORDERS", "ship_city");
  ASSERT_TRUE(city.has_value());
  EXPECT_EQ(city->resolver_value_count, 40u);
  // The empty table has no such field, so the result is simply empty rather than an error.
  EXPECT_FALSE(find_field_report(c.directory, "empty", "ship city").has_value());
}

TEST(ValueListings, ValuesAliasesAndResolverValues) {
  const ListingCatalog c;
  // Aliases are asked for, and at most 2 values are returned.
  const auto values = list_field_values(c.directory, "orders", "Ship City", true, 2);
  ASSERT_TRUE(values.has_value());
  ASSERT_EQ(values->size(), 2u);
  EXPECT_EQ((*values)[0].value->value, "Oslo");
  // Values carry their sample count, here the 4 set in the fixture.
  EXPECT_EQ((*values)[0].value->count, 4u);
  // The first alias entry of the text only.
  ASSERT_TRUE((*values)[0].aliases.has_value());
  ASSERT_EQ((*values)[0].aliases->size(), 1u);
  EXPECT_EQ((*values)[0].aliases->front().alias, "Christiania");
  // Bergen's only entry, Bjørgvin.
  EXPECT_EQ((*values)[1].aliases->front().alias, "Bjørgvin");
  const auto plain = list_field_values(c.directory, "orders", "status", false, std::nullopt);
  ASSERT_EQ(plain->size(), 1u);
  // When aliases are not asked for, the member is absent rather than empty.
  EXPECT_FALSE(plain->front().aliases.has_value());
  const auto none = list_field_values(c.directory, "orders", "status", true, std::nullopt);
  ASSERT_TRUE(none->front().aliases.has_value());
  // Aliases asked for but none known: present and empty.
  EXPECT_TRUE(none->front().aliases->empty());
  // A limit of 0 returns no values; it does not mean "no limit".
  EXPECT_TRUE(list_field_values(c.directory, "orders", "ship city", false, 0)->empty());
  // An unknown field gives no result at all.
  EXPECT_FALSE(list_field_values(c.directory, "orders", "nope", false, 0).has_value());

  // n is the first matching resolver's count (3 values), not the count map's last (40).
  FieldValuesRequest request{false, 1, true, std::nullopt};
  const std::optional<FieldValuesReport> r =
      report_field_values(c.directory, "Orders", "ship city", request);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->path, "Orders.Ship City");
  EXPECT_EQ(r->resolver_value_count, 3u);
  EXPECT_TRUE(r->resolver_backed);
  EXPECT_EQ(r->resolver_coverage.status, "partial");  // 3 of the 5 known
  // The 3 retained values split into 1 returned under the limit and 2 omitted.
  EXPECT_EQ(r->retained_value_count, 3u);
  EXPECT_EQ(r->returned_value_count, 1u);
  EXPECT_EQ(r->omitted_value_count, 2u);
  EXPECT_EQ(r->resolver_values, (std::vector<std::string>{"Bergen"}));  // cut by `limit`
  EXPECT_EQ(r->resolver_values_returned_count, 1u);
  EXPECT_EQ(r->resolver_values_omitted_count, 2u);

  request.include_resolver_values = false;
  const std::optional<FieldValuesReport> unasked =
      report_field_values(c.directory, "orders", "ship city", request);
  EXPECT_TRUE(unasked->resolver_values.empty());
  // When resolver values are not asked for, none are returned and all 3 count as omitted.
  EXPECT_EQ(unasked->resolver_values_omitted_count, 3u);
  request.include_resolver_values = true;
  const std::optional<FieldValuesReport> status =
      report_field_values(c.directory, "orders", "status", request);
  EXPECT_EQ(status->resolver_value_count, 0u);  // no resolver: the count map's 0 as well
  EXPECT_FALSE(status->resolver_backed);
  EXPECT_TRUE(status->resolver_values.empty());
  EXPECT_EQ(status->resolver_coverage.status, "unbacked");
}

TEST(CatalogReport, SummaryAndEveryTableWithItsFields) {
  const ListingCatalog c;
  // Only the first resolver goes into the wrapped state, and 'a.db' becomes the summary's database
  // path.
  Result<WrappedCatalog> wrapped = wrap_catalog(state_of(c.tables, {c.resolvers[0]}), "a.db");
  ASSERT_TRUE(wrapped) << wrapped.error().message();
  const CatalogReport report = report_catalog(*wrapped);
  EXPECT_EQ(report.summary.database_path, "a.db");
  EXPECT_EQ(report.summary.table_count, 2u);
  ASSERT_EQ(report.tables.size(), 2u);
  // Every table comes with its fields listed, even the empty table, whose list is present but
  // empty.
  EXPECT_EQ(report.tables[0].fields->size(), 3u);
  EXPECT_TRUE(report.tables[1].fields->empty());
  // The table pointer refers into the wrapped state's own catalog, not into the fixture's vectors.
  EXPECT_EQ(report.tables[0].table, &wrapped->state->catalog.tables[0]);
}

}  // namespace
}  // namespace vk::db
