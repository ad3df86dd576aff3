#include "db/resolve/resolve_arguments.hpp"

#include <gtest/gtest.h>

#include <string>

#include "db/catalog/name_lookup.hpp"

namespace vk::db {
namespace {

using T = SemanticType;

FieldProfile field(const char* table, const char* name, T type, bool resolvable,
                   std::vector<std::string> reasons = {}) {
  FieldProfile f;
  f.table = table;
  f.name = name;
  f.semantic_type = type;
  f.eligibility.resolvable = resolvable;
  f.eligibility.reasons = std::move(reasons);
  return f;
}

// Two tables; "status" is in both, "country" only in customers.
const std::vector<TableProfile>& catalog() {
  static const std::vector<TableProfile> tables = {
      {"Orders",
       {field("Orders", "order_id", T::kIdentifier, false, {"identifier_like", "high_cardinality"}),
        field("Orders", "customer_name", T::kEntityName, true),
        field("Orders", "status", T::kCategory, true)}},
      {"customers",
       {field("customers", "name", T::kEntityName, true),
        field("customers", "country", T::kLocation, true),
        field("customers", "status", T::kCategory, true)}},
  };
  return tables;
}

TEST(SemanticTypeNames, Parse) {
  const struct {
    const char* text;
    std::optional<T> type;
  } cases[] = {
      {"CAT", T::kCategory},
      {"entity name", T::kEntityName},
      {"Entity-Name", T::kEntityName},
      {"nm", T::kEntityName},
      {"dt", T::kTemporal},
      {"Long Text", T::kLongText},
      {"ID", T::kIdentifier},
      {"geography", T::kLocation},
      {"LongText", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ArgumentResult<T> parsed = parse_semantic_type(c.text, "semantic_type");
    if (c.type) {
      ASSERT_TRUE(parsed.has_value());
      EXPECT_EQ(*parsed, *c.type);
    } else {
      ASSERT_FALSE(parsed.has_value());
      EXPECT_EQ(parsed.error().message, std::string("unknown semantic_type '") + c.text + "'");
    }
  }
}

TEST(NameLookup, FirstMatchInCatalogOrder) {
  EXPECT_EQ(find_table_profile(catalog(), "CUSTOMERS"), &catalog()[1]);
  EXPECT_EQ(find_table_profile(catalog(), "suppliers"), nullptr);
  EXPECT_EQ(find_field_profile(catalog(), "orders", "Customer Name"), &catalog()[0].fields[1]);
  EXPECT_EQ(find_field_profile(catalog(), "orders", "country"), nullptr);
  FieldNameWalk walk(catalog(), "status");
  EXPECT_EQ(walk.next(), &catalog()[0].fields[2]);
  EXPECT_EQ(walk.next(), &catalog()[1].fields[2]);
  EXPECT_EQ(walk.next(), nullptr);
}

TEST(ResolveTarget, Messages) {
  const struct {
    std::optional<const char*> table;
    std::optional<const char*> field;
    const char* error;  // empty when accepted
  } cases[] = {
      {{}, {}, ""},
      {"ORDERS", {}, ""},
      {"orders", "Customer-Name", ""},
      {{}, "order id", ""},  // without a table any existing field will do
      {"nope", {}, "table 'nope' is not present in the catalog"},
      {"nope", "name", "table 'nope' is not present in the catalog"},
      {"orders", "country", "field 'orders.country' is not present in the catalog"},
      {"orders", "Order ID",
       "field 'Orders.order_id' is not resolver-worthy: identifier_like, high_cardinality"},
      {{}, "nope", "field 'nope' is not present in the catalog"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const auto view = [](std::optional<const char*> s) {
      return s ? std::optional<std::string_view>(*s) : std::nullopt;
    };
    const ArgumentResult<void> r = select_resolve_target(catalog(), view(c.table), view(c.field));
    EXPECT_EQ(r.has_value() ? std::string() : r.error().message, c.error);
  }
}

TEST(Preferences, ParseAndCheck) {
  const auto p = parse_preferences(catalog(), "ORDERS", "customer name", "entity");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->preferred_table, "orders");
  EXPECT_EQ(p->preferred_field, "customer name");
  EXPECT_EQ(p->preferred_semantic_type, T::kEntityName);
  EXPECT_TRUE(p->context_values.empty());

  EXPECT_EQ(parse_preferences(catalog(), {}, {}, "colour").error().message,
            "unknown preferred_semantic_type 'colour'");
  EXPECT_EQ(parse_preferences(catalog(), "orders", "order_id", "colour").error().message,
            "field 'Orders.order_id' is not resolver-worthy: identifier_like, high_cardinality");
  const auto field_only = parse_preferences(catalog(), {}, "Order_ID", {});
  ASSERT_TRUE(field_only.has_value());
  EXPECT_EQ(field_only->preferred_field, "order id");
  EXPECT_FALSE(field_only->preferred_table.has_value());
}

struct EntryCase {
  const char* name;
  ContextEntryTexts entry;
  ContextValue expected;  // when error is empty
  const char* error;
};

TEST(ContextEntries, ParseInferAndCheck) {
  const EntryCase cases[] = {
      {"field and value",
       {{}, "Country", "France", {}, {}},
       {{}, "country", "france", T::kLocation},
       ""},
      {"field in two tables", {{}, "STATUS", {}, {}, {}}, {{}, "status", {}, {}}, ""},
      {"table and field",
       {"orders", "status", {}, {}, {}},
       {"orders", "status", {}, T::kCategory},
       ""},
      {"given type kept", {{}, "country", {}, "code", {}}, {{}, "country", {}, T::kCode}, ""},
      {"table alone", {"customers", {}, "x", {}, {}}, {"customers", {}, "x", {}}, ""},
      {"type alone", {{}, {}, {}, "location", {}}, {{}, {}, {}, T::kLocation}, ""},
      {"path alone",
       {{}, {}, {}, {}, "orders.customer_name"},
       {"orders", "customer name", {}, T::kEntityName},
       ""},
      {"path fills the missing slot",
       {"orders", {}, {}, {}, "customers.status"},
       {"orders", "status", {}, T::kCategory},
       ""},
      {"path without a point",
       {{}, {}, "x", {}, "orders"},
       {},
       "context_values[7] must include at least one of table, field, or semantic_type"},
      {"name that normalises to nothing",
       {"!!", "country", {}, {}, {}},
       {{}, "country", {}, T::kLocation},
       ""},
      {"value alone",
       {{}, {}, "acme", {}, {}},
       {},
       "context_values[7] must include at least one of table, field, or semantic_type"},
      {"unknown type", {"orders", {}, {}, "colour", {}}, {}, "unknown semantic_type 'colour'"},
      {"unknown table",
       {"42", {}, {}, {}, {}},
       {},
       "context_values[7] is invalid: ValueError: table '42' is not present in the catalog"},
      {"normalised names in the message",
       {"ORDERS", "Zip-Code", {}, {}, {}},
       {},
       "context_values[7] is invalid: ValueError: field 'orders.zip code' is not present in the "
       "catalog"},
      {"field not resolvable",
       {"orders", "order id", {}, {}, {}},
       {},
       "context_values[7] is invalid: ValueError: field 'Orders.order_id' is not "
       "resolver-worthy: identifier_like, high_cardinality"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ArgumentResult<ContextValue> r = parse_context_entry(catalog(), 7, c.entry);
    if (*c.error == '\0') {
      ASSERT_TRUE(r.has_value()) << r.error().message;
      EXPECT_EQ(*r, c.expected);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().message, c.error);
    }
  }
}

TEST(ContextEntries, BindingMessagesAndSlots) {
  EXPECT_EQ(context_entry_shape_message(0),
            "context_values[0] must be a dict, (table, field, value), or (table, field, value, "
            "semantic_type)");
  EXPECT_EQ(context_entry_slot_message(2, "table", "RuntimeError: boom"),
            "context_values[2] table value is invalid: RuntimeError: boom");
  EXPECT_EQ(context_slot_text("\xE3\x80\x80 France\xC2\xA0\n"), "France");
  EXPECT_EQ(context_slot_text(" \t\xE2\x80\xA8"), std::nullopt);
  EXPECT_EQ(context_slot_text("a b"), "a b");
}

}  // namespace
}  // namespace vk::db
