/*
 * Tests the table-level alias passes on fields built in memory. add_generated_aliases runs each
 * generator only where its gate lets it, and add_location_table_aliases adds exonyms and region
 * forms to location columns. record_alias_collisions counts aliases shared by several values and
 * adds one reason for them. Each test checks which kinds of alias appear, their order and counts,
 * or the collision figures kept in FieldStats.
 */
#include "db/assembly/table_aliases.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/aliases/generator_chain.hpp"
#include "tests/cpp/db/assembly/build_test_util.hpp"

namespace vk::db {
namespace {

using testing::aliases_of;
using testing::field_with_values;

// Collects the source_field kinds across every value's aliases, so a case can state which
// generators fired without listing alias texts.
std::set<std::string> kinds_of(const FieldProfile& field) {
  std::set<std::string> kinds;
  for (const FieldValueAliases& e : field.value_aliases) {
    for (const FieldAlias& a : e.aliases) kinds.insert(a.source_field);
  }
  return kinds;
}

// One gate case: a single column with its type, resolvability and values, and the set of kinds
// expected from it.
struct GateCase {
  const char* column;
  SemanticType type;
  bool resolvable;
  std::vector<std::string> values;
  std::set<std::string> kinds;
};

// product_code has the same type and values as country_code yet expects no location code aliases,
// so the column name is part of that gate. The unresolvable name gets nothing, even with its
// embedded (AWI).
TEST(GeneratedAliases, EachGeneratorRunsBehindItsGate) {
  const std::vector<GateCase> cases = {
      {"name", SemanticType::kEntityName, false, {"Acme Widgets Inc (AWI)", "Globex Corp"}, {}},
      {"product_category",
       SemanticType::kCategory,
       true,
       {"Hardware/Tools", "Colour Printers", "Active"},
       {"generated_delimiter_alias", "generated_spelling_variant_alias"}},
      {"order_status",
       SemanticType::kCategory,
       true,
       {"Active", "Closed"},
       {"generated_status_alias"}},
      {"country_code", SemanticType::kCode, true, {"DE", "FR"}, {"generated_location_code_alias"}},
      {"state_code", SemanticType::kCode, true, {"TX", "OH"}, {"generated_location_code_alias"}},
      {"product_code", SemanticType::kCode, true, {"DE", "FR"}, {}},
      {"city",
       SemanticType::kLocation,
       true,
       {"Fort Worth", "City of Boston", "France"},
       {"generated_location_name_abbreviation_alias", "generated_location_prefix_alias",
        "generated_location_demonym_alias"}},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.column);
    std::vector<FieldProfile> fields = {field_with_values(c.values, c.type, c.column)};
    fields[0].eligibility.resolvable = c.resolvable;
    add_generated_aliases(fields);
    EXPECT_EQ(kinds_of(fields[0]), c.kinds);
  }
}

TEST(GeneratedAliases, EmbeddedAliasesFirstThenTheChainInOrder) {
  std::vector<FieldProfile> fields = {field_with_values(
      {"Acme Widgets Incorporated (AWI)", "The Initech Group", "Globex Corporation"})};
  // The first value's count is 0 and the second's is 7, to show how value counts carry into
  // embedded aliases.
  fields[0].value_counts[0].count = 0;
  fields[0].value_counts[1].count = 7;
  fields[0].eligibility.reasons = {"entity_value_like"};
  add_generated_aliases(fields);

  // Embedded aliases carry the value's count (0 counts as 1); every chain item its own (1).
  std::vector<std::string> order = {"embedded_alias"};
  // Kinds are ranked by position: embedded_alias at 0, then each generator in chain order.
  for (const GeneratorSlot& slot : generator_chain()) order.emplace_back(slot.kind);
  std::size_t last = 0;
  bool embedded = false;
  for (const FieldValueAliases& e : fields[0].value_aliases) {
    std::size_t rank = 0;
    for (const FieldAlias& a : e.aliases) {
      const auto at = std::find(order.begin(), order.end(), a.source_field);
      ASSERT_NE(at, order.end()) << a.source_field;
      const std::size_t r = static_cast<std::size_t>(at - order.begin());
      // Within one value a kind's rank may never fall, so embedded aliases come before chain
      // aliases, and chain kinds keep their order.
      EXPECT_GE(r, rank) << e.value << ": " << a.alias;
      rank = r;
      last = std::max(last, r);
      if (r == 0) {
        embedded = true;
        EXPECT_EQ(a.count, e.value == "The Initech Group" ? 7u : 1u) << a.alias;
      } else {
        EXPECT_EQ(a.count, 1u) << a.alias;
      }
    }
  }
  // Both an embedded alias and at least one chain alias must have appeared, or the order check
  // proves nothing.
  EXPECT_TRUE(embedded);
  EXPECT_GT(last, 0u);
}

TEST(LocationTableAliases, ExonymsThenRegionFormsWithTheValueCount) {
  // Only the first field is a location named place; the country_name location and the category
  // column test the other gates.
  std::vector<FieldProfile> fields = {
      field_with_values({"Germany", "Texas", "District of Columbia"}, SemanticType::kLocation,
                        "place"),
      field_with_values({"Germany", "Texas"}, SemanticType::kLocation, "country_name"),
      field_with_values({"Germany", "Texas"}, SemanticType::kCategory, "place"),
  };
  // Germany's count of 4 carries to its exonyms, while Texas's count of 0 is expected to give its
  // region forms a count of 1.
  fields[0].value_counts[0].count = 4;
  fields[0].value_counts[1].count = 0;
  add_location_table_aliases(fields);
  EXPECT_EQ(
      aliases_of(fields[0]),
      (std::vector<std::string>{
          "Germany: Deutschland|location_exonym|4, Federal Republic of "
          "Germany|location_exonym|4, FRG|location_exonym|4, Allemagne|location_exonym|4, "
          "Alemania|location_exonym|4, Germania|location_exonym|4",
          "Texas: TX|location_abbreviation|1, Tex.|location_abbreviation|1",
          "District of Columbia: DC|location_abbreviation|1, D.C.|location_abbreviation|1, "
          "Washington DC|location_abbreviation|1, Washington, D.C.|location_abbreviation|1"}));
  // A country column keeps its exonyms but gains no region forms (docs/design.md, item 8).
  EXPECT_EQ(kinds_of(fields[1]), (std::set<std::string>{"location_exonym"}));
  EXPECT_TRUE(fields[2].value_aliases.empty());
}

// The figures compared are the number of collision groups, the values summed over those groups,
// and the largest group's size.
struct CollisionCase {
  const char* name;
  std::vector<FieldValueAliases> entries;
  GroupFigures want;
};

// Test alias with count 1 and its last two members empty; its source defaults to s.
FieldAlias alias(std::string text, std::string source = "s") {
  return FieldAlias{std::move(text), std::move(source), 1, {}, {}};
}

TEST(AliasCollisions, CountsTheValuesEachAliasStandsUnder) {
  // yy under A1, A2 and A3 and xx under A1 and A2 make groups of 3 and 2, so 2 groups, 5 values
  // and a largest size of 3. AC and ac. collide as one alias, so aliases are compared in a normal
  // form.
  const std::vector<CollisionCase> cases = {
      {"one alias under two values",
       {{"Acme", {alias("AC")}}, {"Acme Co", {alias("ac.", "t")}}},
       {1, 2, 2}},
      {"aliases under two and three values",
       {{"A1", {alias("xx"), alias("yy")}},
        {"A2", {alias("XX"), alias("YY")}},
        {"A3", {alias("yy")}}},
       {2, 5, 3}},
      {"one value, two sources", {{"Acme", {alias("AC"), alias("AC", "t")}}}, {0, 0, 0}},
      {"values that normalise alike count once",
       {{"Acme", {alias("AC")}}, {"ACME", {alias("AC")}}},
       {0, 0, 0}},
      {"empty normal forms and aliases equal to their value are skipped",
       {{"--", {alias("AC")}}, {"Acme", {alias("AC"), alias("acme")}}, {"AC", {alias("acme")}}},
       {0, 0, 0}},
  };
  for (const CollisionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FieldProfile> fields = {field_with_values({})};
    fields[0].value_aliases = c.entries;
    // Preset to 9 so each case shows the figures are overwritten, not added to.
    fields[0].stats.alias_collision_count = 9;
    record_alias_collisions(fields);
    const FieldStats& s = fields[0].stats;
    EXPECT_EQ((GroupFigures{s.alias_collision_count, s.alias_collision_value_count,
                            s.max_alias_collision_size}),
              c.want);
    const bool reason =
        std::find(fields[0].eligibility.reasons.begin(), fields[0].eligibility.reasons.end(),
                  "alias_collisions") != fields[0].eligibility.reasons.end();
    // The reason is present exactly when at least one group was found.
    EXPECT_EQ(reason, c.want.groups > 0);
  }
}

TEST(AliasCollisions, ReasonOnceAfterTheProfilersReasons) {
  std::vector<FieldProfile> fields = {field_with_values({})};
  fields[0].eligibility = FieldEligibility{false, 0.0, {"entity_name_like"}};
  fields[0].value_aliases = {{"Acme", {alias("AC")}}, {"Acme Co", {alias("AC")}}};
  // Run twice: the reason must be added once, after the profiler's own, with resolvability left as
  // it was.
  record_alias_collisions(fields);
  record_alias_collisions(fields);
  EXPECT_EQ(fields[0].eligibility,
            (FieldEligibility{false, 0.0, {"entity_name_like", "alias_collisions"}}));
}

}  // namespace
}  // namespace vk::db
