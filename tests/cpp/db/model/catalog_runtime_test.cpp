#include "db/model/catalog_runtime.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "core/pipeline/lookup_tables.hpp"
#include "core/pipeline/memory.hpp"
#include "tests/cpp/core/pipeline/snapshot_fixtures.hpp"

namespace vk::db {
namespace {

FieldProfile field(std::string table, std::string name, bool resolvable,
                   std::vector<ValueCount> values = {}) {
  FieldProfile f;
  f.table = std::move(table);
  f.name = std::move(name);
  f.eligibility.resolvable = resolvable;
  f.value_counts = std::move(values);
  return f;
}

MappingPipelineSnapshot resolver(std::optional<std::string> table,
                                 std::optional<std::string> column) {
  MappingPipelineSnapshot s;
  s.table = std::move(table);
  s.column = std::move(column);
  return s;
}

TEST(CatalogRuntime, SchemaRecordsFollowTheCatalog) {
  CatalogState state;
  FieldProfile customer = field("Orders", "customer_id", false, {{"c1", 4}});
  customer.foreign_key_ref = FieldForeignKeyRef{"customers", "id"};
  customer.is_foreign_key = true;
  state.catalog.tables = {
      {"Orders", {customer, field("Orders", "status", true, {{"open", 2}, {"---", 1}})}},
      {"customers", {field("customers", "name", true, {{"Ann", 1}})}},
  };
  state.resolvers = {resolver("Orders", "status"), resolver("customers", "name")};
  auto core = build_catalog_runtime(state);
  ASSERT_TRUE(core) << core.error().message();

  ASSERT_EQ(core->schema_tables.size(), 2u);
  const SchemaTable& orders = core->schema_tables[0];
  EXPECT_EQ(orders.name, "Orders");
  EXPECT_EQ(orders.normalized_name, "orders");
  ASSERT_EQ(orders.fields.size(), 2u);
  // A field that is not resolvable keeps no values, even with a sample.
  EXPECT_EQ(orders.fields[0],
            (SchemaField{"customer_id", {}, SchemaForeignKey{"customers", "id"}}));
  EXPECT_EQ(orders.fields[1], (SchemaField{"status", {"open", "---"}, std::nullopt}));
  EXPECT_EQ(core->value_entries, (std::vector<ValueEntry>{{0, 1, 0}, {1, 0, 0}}));
  EXPECT_EQ(find_schema_field(*core, "customers", "name"),
            (std::pair<std::size_t, std::size_t>{1, 0}));

  const std::vector<const FieldProfile*> resolvable =
      resolvable_fields(std::as_const(state.catalog));
  ASSERT_EQ(resolvable.size(), 2u);
  EXPECT_EQ(resolvable[0], &state.catalog.tables[0].fields[1]);
  EXPECT_EQ(resolvable[1], &state.catalog.tables[1].fields[0]);
}

TEST(CatalogRuntime, RebuildChecks) {
  const std::string prefix = "schema error: pipeline error: ";
  const TableProfile first{"t", {field("t", "a", true)}};
  const TableProfile second{"t", {field("t", "b", false)}};
  const struct {
    const char* name;
    std::vector<TableProfile> tables;
    std::vector<MappingPipelineSnapshot> resolvers;
    std::string error;  // "" when the rebuild succeeds
  } rows[] = {
      {"empty catalog", {}, {}, ""},
      {"resolver of a resolvable field", {first}, {resolver("t", "a")}, ""},
      {"field's own table text names no table",
       {{"t", {field("u", "a", true)}}},
       {},
       prefix + "sample coverage field u.a is not present in schema"},
      {"the same field when not resolvable", {{"t", {field("u", "a", false)}}}, {}, ""},
      {"resolvable field only in the second table of that name",
       {first, {"t", {field("t", "b", true)}}},
       {},
       prefix + "sample coverage field t.b is not present in schema"},
      {"resolver of a field only in the second table",
       {first, second},
       {resolver("t", "b")},
       prefix + "mapping pipeline snapshot field t.b is not present in schema"},
      {"resolver without table",
       {first},
       {resolver(std::nullopt, "a")},
       prefix + "mapping pipeline snapshot is missing table metadata"},
      {"resolver without column",
       {first},
       {resolver("t", std::nullopt)},
       prefix + "mapping pipeline snapshot is missing column metadata"},
      {"resolver names no field",
       {first},
       {resolver("t", "a"), resolver("orders", "customer")},
       prefix + "mapping pipeline snapshot field orders.customer is not present in schema"},
  };
  for (const auto& row : rows) {
    CatalogState state;
    state.catalog.tables = row.tables;
    state.resolvers = row.resolvers;
    auto core = build_catalog_runtime(state);
    EXPECT_EQ(core ? "" : core.error().message(), row.error) << row.name;
  }
}

TEST(CatalogRuntime, MemoryEstimate) {
  CatalogState state;
  state.catalog.tables = {{"t", {field("t", "a", true, {{"x", 1}})}}};
  EXPECT_EQ(estimate_catalog_memory(state), 200u);

  MappingPipelineSnapshot s = vk::testing::sample_snapshot();
  s.table.reset();
  s.column.reset();
  s.priors.clear();
  s.priors.shrink_to_fit();
  s.alias_evidence.clear();
  s.alias_evidence.shrink_to_fit();
  state.resolvers.push_back(std::move(s));
  const std::uint64_t unbuilt = estimate_resolver_memory(state.resolvers[0].pipeline);
  EXPECT_EQ(estimate_catalog_memory(state), 200 + 2008 + unbuilt);
  // Lookup tables built by resolving are held too, and counted from then on.
  (void)lookup_tables(state.resolvers[0].pipeline);
  const std::uint64_t pipeline = estimate_resolver_memory(state.resolvers[0].pipeline);
  ASSERT_GT(pipeline, unbuilt);
  EXPECT_EQ(estimate_catalog_memory(state), 200 + 2008 + pipeline);

  // Names, priors and evidence add their capacities: 48 per prior slot, 96 per evidence slot.
  MappingPipelineSnapshot& r = state.resolvers[0];
  r.table = "t";
  r.column = "a";
  r.priors.reserve(3);
  r.priors.push_back({"p", 1.0, std::nullopt, std::nullopt});
  r.alias_evidence.reserve(1);
  r.alias_evidence.push_back({"v", "a", "metadata", 1, std::nullopt, std::nullopt});
  const std::uint64_t text = std::string().capacity();  // each text here is short
  EXPECT_EQ(estimate_catalog_memory(state),
            200 + 2008 + pipeline + 2 * text + 48 * 3 + text + 96 * 1 + 3 * text);
}

}  // namespace
}  // namespace vk::db
