/*
 * Tests building a schema index from tables and looking names and fields up in it. Table names are
 * normalised and stored with shorter or plural variants, each mapped to the table's position.
 * Field values that normalise to nothing get no value entry. Field lookups use exact bytes, while
 * resolve_table_name normalises its input before the key lookup.
 */
#include "core/ner/schema/schema_index.hpp"

#include <gtest/gtest.h>

#include <map>

#include "core/normalize/identifier.hpp"

namespace vk {
namespace {

// Each table gets its raw name, that name's normalize_identifier form and no fields, so a name's
// index in the list is the position the expected keys refer to.
std::vector<SchemaTable> tables_named(const std::vector<std::string>& names) {
  std::vector<SchemaTable> tables;
  for (const std::string& name : names) tables.push_back({name, normalize_identifier(name), {}});
  return tables;
}

// Copying into an ordered std::map makes the comparison independent of the index's own iteration
// order.
std::map<std::string, std::uint64_t> keys_of(const CoreCatalog& core) {
  return {core.tables_by_name.begin(), core.tables_by_name.end()};
}

// Rows give the whole expected key map, so a missing or extra variant fails the row. For example,
// "cust_mstr" normalises to "customer master" and adds "customer" and "customers", while a lone
// "detail" gets no shorter key.
TEST(SchemaIndex, TableKeys) {
  const struct {
    std::vector<std::string> tables;
    std::map<std::string, std::uint64_t> keys;
  } rows[] = {
      {{}, {}},
      {{"customer master"}, {{"customer master", 0}, {"customer", 0}, {"customers", 0}}},
      {{"cust_mstr"}, {{"customer master", 0}, {"customer", 0}, {"customers", 0}}},
      {{"Category Catalog"}, {{"category catalog", 0}, {"category", 0}, {"categories", 0}}},
      {{"status detail"}, {{"status detail", 0}, {"status", 0}}},
      {{"sales order detail"}, {{"sales order detail", 0}, {"sales order", 0}}},
      {{"detail"}, {{"detail", 0}}},
      {{"order header", "order detail"}, {{"order header", 0}, {"order detail", 1}}},
      // A table's own name wins over another's variant, in either order.
      {{"customer", "customer master"},
       {{"customer", 0}, {"customer master", 1}, {"customers", 1}}},
      {{"customer master", "customers"},
       {{"customer master", 0}, {"customer", 0}, {"customers", 1}}},
      // Names that normalise alike: the later table; an empty name is a key too.
      {{"Orders", "orders!", "---"}, {{"orders", 1}, {"", 2}}},
  };
  // Printing the row's table names on failure identifies which row broke.
  for (const auto& row : rows) {
    EXPECT_EQ(keys_of(build_schema_index(tables_named(row.tables))), row.keys)
        << ::testing::PrintToString(row.tables);
  }
}

// Positions count every value, kept or not: "---" at index 1 of field x is skipped but "Lyon"
// stays at 2, and the empty second value of z is skipped.
TEST(SchemaIndex, ValueEntriesKeepPositions) {
  std::vector<SchemaTable> tables = tables_named({"a", "b"});
  tables[0].fields = {{"x", {"Paris", "---", "Lyon"}, {}}, {"y", {}, {}}};
  tables[1].fields = {{"z", {"Paris", ""}, {}}};
  const CoreCatalog core = build_schema_index(tables);
  // Each entry reads as table, field, value index, in table then field then value order.
  EXPECT_EQ(core.value_entries, (std::vector<ValueEntry>{{0, 0, 0}, {0, 0, 2}, {1, 0, 0}}));
  EXPECT_EQ(core.indexed_value_count(), 3u);
  // The index holds the input tables unchanged beside its keys.
  EXPECT_EQ(core.schema_tables, tables);
}

// Two tables share the name "orders": only table 2 has "total", so a miss on it shows lookups stop
// at table 0.
TEST(SchemaIndex, Lookups) {
  std::vector<SchemaTable> tables = tables_named({"orders", "Customer Master", "orders"});
  tables[0].fields = {{"id", {}, {}}};
  tables[2].fields = {{"id", {}, {}}, {"total", {}, {}}};
  const CoreCatalog core = build_schema_index(tables);

  // Exact bytes, and only the first table of a name.
  using Position = std::pair<std::size_t, std::size_t>;
  EXPECT_EQ(find_schema_field(core, "orders", "id"), (Position{0, 0}));
  EXPECT_EQ(find_schema_field(core, "orders", "total"), std::nullopt);
  EXPECT_EQ(find_schema_field(core, "Orders", "id"), std::nullopt);

  // find_table expects an already normalised key and reaches "Customer Master" through its plural
  // variant, and resolve_table_name first turns "CUSTOMERS" into "customers".
  ASSERT_NE(find_table(core, "customers"), nullptr);
  EXPECT_EQ(find_table(core, "customers")->name, "Customer Master");
  EXPECT_EQ(find_table(core, "Customers"), nullptr);  // keys are already normalised
  EXPECT_EQ(resolve_table_name(core, "CUSTOMERS"), "Customer Master");
  EXPECT_EQ(resolve_table_name(core, "Orders"), "orders");
  EXPECT_EQ(resolve_table_name(core, "invoices"), std::nullopt);

  // Only new, non-empty normal forms are appended: "Straße", "STRASSE" and "strasse " all give
  // "strasse", and "--" normalises to nothing.
  std::vector<std::string> list;
  for (const char* text : {"Straße", "STRASSE", "--", "strasse ", "Zürich"})
    push_unique_normalized(list, text);
  EXPECT_EQ(list, (std::vector<std::string>{"strasse", "zurich"}));
}

}  // namespace
}  // namespace vk
