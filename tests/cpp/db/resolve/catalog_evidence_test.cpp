/*
 * Checks the evidence scorers that turn preferences, context values, query wording and alias
 * records into additive boosts. Join distances come from a four-table chain of foreign keys, given
 * either as a path function or as the catalog itself. Boosts are compared with exact double
 * equality, so expected values are spelled as sums whose rounding has to match the scorer's. The
 * last tests cover alias evidence lookup and the plural-insensitive word helpers.
 */
#include "db/resolve/catalog_evidence.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "core/ner/schema/schema_index.hpp"
#include "core/normalize/identifier.hpp"

namespace vk::db {
namespace {

using T = SemanticType;
using Texts = std::vector<std::string>;

// A schema of four tables in a chain of foreign keys:
// order_items -> orders -> customers -> regions.
const CoreCatalog& chain_schema() {
  // Built once on first call and shared by every test through the returned reference.
  static const CoreCatalog core = [] {
    // Each table gets an "id" field and, when fk_column is given, a field whose foreign key points
    // at referenced.id.
    const auto table = [](const char* name, const char* fk_column, const char* referenced) {
      SchemaTable t{name, normalize_identifier(name), {{"id", {}, {}}}};
      if (fk_column != nullptr) {
        t.fields.push_back({fk_column, {}, SchemaForeignKey{referenced, "id"}});
      }
      return t;
    };
    return build_schema_index(
        {table("order_items", "order_id", "orders"), table("orders", "customer_id", "customers"),
         table("customers", "region_id", "regions"), table("regions", nullptr, nullptr)});
  }();
  return core;
}

// Wraps join_path_text so tests can pass a path function; other calls hand over chain_schema()
// instead.
std::vector<std::string> chain_paths(std::string_view from, std::string_view to) {
  return join_path_text(chain_schema(), from, to);
}

// Any preference left empty is unset and does not count.
CatalogPreferences prefer(std::optional<std::string> table, std::optional<std::string> field,
                          std::optional<T> type = std::nullopt) {
  CatalogPreferences p;
  p.preferred_table = std::move(table);
  p.preferred_field = std::move(field);
  p.preferred_semantic_type = type;
  return p;
}

// The candidate is Customers.Name, an entity name. From the table: table and field give 20.0 and
// the right type adds 0.75; the table alone gives 4.0, the field alone 12.0. A preferred table one
// join away gives 2.0, two joins 1.25, and nothing once a field is also given. "order items" finds
// order_items.
TEST(PreferenceEvidence, Boosts) {
  const struct {
    const char* name;
    CatalogPreferences preferences;
    double boost;
    bool table_match;
    bool field_match;
    std::optional<std::uint64_t> hops;
  } cases[] = {
      {"table and field", prefer("customers", "name"), 20.0, true, true, {}},
      {"table, field and type", prefer("customers", "name", T::kEntityName), 20.75, true, true, {}},
      {"table, another field", prefer("customers", "email"), 0.0, true, false, {}},
      {"table alone", prefer("customers", {}), 4.0, true, false, {}},
      {"field alone", prefer({}, "name"), 12.0, false, true, {}},
      {"another type", prefer({}, {}, T::kLocation), 0.0, false, false, {}},
      {"one join away", prefer("orders", {}), 2.0, false, false, 1},
      {"two joins away", prefer("order items", {}), 1.25, false, false, 2},
      {"two joins away with a field", prefer("order items", "name"), 0.0, false, true, 2},
      {"unknown table", prefer("suppliers", {}), 0.0, false, false, {}},
      {"empty identifier form", prefer("", {}), 0.0, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PreferenceEvidence ev =
        preference_boost(c.preferences, chain_paths, "Customers", "Name", T::kEntityName);
    EXPECT_EQ(ev.context_preference_boost, c.boost);
    EXPECT_EQ(ev.preferred_table_match, c.table_match);
    EXPECT_EQ(ev.preferred_field_match, c.field_match);
    EXPECT_EQ(ev.preferred_table_join_match, c.hops.has_value());
    EXPECT_EQ(ev.preferred_table_join_hops, c.hops);
    // The join path holds one edge per hop, and none without a join match.
    EXPECT_EQ(ev.preferred_table_join_path.size(), c.hops.value_or(0));
  }
  // Lowercase names match too, and the path runs from the preferred table toward the candidate's.
  const PreferenceEvidence two_hops =
      preference_boost(prefer("order items", {}), chain_schema(), "customers", "name", T::kCode);
  EXPECT_EQ(two_hops.preferred_table_join_path,
            (Texts{"order_items.order_id -> orders.id", "orders.customer_id -> customers.id"}));
  // Two rounds, so the second reads from the cache and must equal both the first and the uncached
  // paths.
  const JoinPathCache cache(chain_schema());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(cache("order items", "customers"), two_hops.preferred_table_join_path);
    EXPECT_EQ(cache("Regions", "orders"), chain_paths("Regions", "orders"));
  }
}

// Builds a context value; any part left empty does not match.
ContextValue context(std::optional<std::string> table, std::optional<std::string> field = {},
                     std::optional<std::string> value = {}, std::optional<T> type = {}) {
  return ContextValue{std::move(table), std::move(field), std::move(value), type};
}

// Boosts traced from the table: own table 1.25 then 0.25 per repeat, with five giving three
// repeats; each one-join table 0.65 and a two-join table 0.4, uncapped; field 0.75 then 0.15; type
// 0.25 then 0.05 per repeat, three at most; the value 0.15 once. "acme corp" matches "Acme Corp.",
// so case and the trailing dot are ignored.
TEST(ContextValueEvidence, Boosts) {
  const ContextValue own_table = context("customers");
  const ContextValue joined = context("orders");
  const ContextValue far = context("order items");
  const struct {
    const char* name;
    std::vector<ContextValue> values;
    double boost;
  } cases[] = {
      {"none", {}, 0.0},
      {"three on the table", {own_table, own_table, own_table}, 1.25 + 0.25 * 2},
      {"five on the table",
       {own_table, own_table, own_table, own_table, own_table},
       1.25 + 0.25 * 3},
      {"joins, no cap", {joined, joined, joined, far}, ((0.65 + 0.65) + 0.65) + 0.4},
      {"field twice", {context({}, "name"), context({}, "name")}, 0.75 + 0.15},
      {"type five times", std::vector<ContextValue>(5, context({}, {}, {}, T::kEntityName)),
       0.25 + 0.05 * 3},
      {"value once however often",
       {context({}, {}, "acme corp"), context({}, {}, "acme corp")},
       0.15},
      {"all in order",
       {context("orders", "name", "acme corp", T::kEntityName), own_table},
       (((0.65 + 1.25) + 0.75) + 0.25) + 0.15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ContextValueEvidence ev = context_value_boost(c.values, chain_paths, "customers", "name",
                                                        T::kEntityName, "Acme Corp.");
    EXPECT_EQ(ev.context_value_boost, c.boost);
    // context_value_count counts every value given, matching or not.
    EXPECT_EQ(ev.context_value_count, c.values.size());
  }
  // Here two values join, one names the table, one carries the field and the value "acme corp"
  // against "ACME corp", and "other" matches nothing.
  const ContextValueEvidence ev = context_value_boost(
      {joined, far, own_table, context({}, "name", "acme corp"), context({}, {}, "other")},
      chain_schema(), "customers", "name", T::kEntityName, "ACME corp");
  EXPECT_EQ(ev.context_value_table_matches, 1u);
  EXPECT_EQ(ev.context_value_table_join_matches, 2u);
  // Join paths are kept in the order of the context values, one edge per hop.
  EXPECT_EQ(ev.context_value_table_join_paths,
            (Texts{"orders.customer_id -> customers.id", "order_items.order_id -> orders.id"}));
  EXPECT_EQ(ev.context_value_field_matches, 1u);
  EXPECT_EQ(ev.context_value_semantic_type_matches, 0u);
  EXPECT_EQ(ev.context_value_exact_value_matches, 1u);
}

// From the table: "vs" beside an opponent field, or "opponents" against "opp name", is a
// field_role cue worth 1.25. A code word is +0.4 on a code field but -0.2 on a name field. Table
// and field names in the text are cues of their own, and blank text gives nothing.
TEST(QueryContextEvidence, Cues) {
  const struct {
    const char* name;
    const char* text;
    const char* table;
    const char* field;
    T type;
    double boost;
    Texts cues;
  } cases[] = {
      {"role cue", "acme vs", "games", "opponent", T::kEntityName, 1.25, {"field_role"}},
      {"plural cue, short role word",
       "opponents acme",
       "games",
       "opp name",
       T::kUnknown,
       1.25,
       {"field_role"}},
      {"largest role wins",
       "home venue",
       "games",
       "home venue",
       T::kUnknown,
       ((0.0 + 1.15) + 0.0) + 1.0,
       {"field_name", "field_role"}},
      {"code word, name field",
       "acme ticker",
       "firms",
       "issuer",
       T::kEntityName,
       -0.2,
       {"code_context_mismatch"}},
      {"code word, code field",
       "acme ticker",
       "firms",
       "symbol",
       T::kCode,
       (0.8 + 0.0) + 0.4,
       {"semantic_type", "code_context"}},
      {"kind word", "acme company", "firms", "issuer", T::kEntityName, 0.6, {"semantic_type"}},
      {"names in the text",
       "Acme region sales",
       "sales",
       "region",
       T::kNumeric,
       ((0.0 + 0.0) + 0.0) + 0.35 + 1.0,
       {"table_name", "field_name"}},
      {"empty text", "  ", "sales", "region", T::kCode, 0.0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QueryContextEvidence ev = query_context_boost(c.text, c.table, c.field, c.type);
    EXPECT_EQ(ev.query_context_boost, c.boost);
    EXPECT_EQ(ev.query_context_cues, c.cues);
  }
}

// Alias evidence is keyed by normalised value and alias, so "Acme Corporation" and "ACME-Co" reach
// the two records under "acme corporation" and "acme co".
TEST(AliasEvidence, LookupAndBoost) {
  FieldIndexEntry entry;
  entry.alias_evidence[{"acme corporation", "acme co"}] = {{"ACME Co", "ticker_alias", 7, {}, {}},
                                                           {"Acme co.", "metadata", 1, 2001, 2009}};
  const auto records = lookup_matched_alias_evidence(entry, "Acme Corporation", "ACME-Co");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].valid_to_year, 2009);
  // No match comes back without an alias, for another value, or for a value like "!!".
  EXPECT_TRUE(lookup_matched_alias_evidence(entry, "Acme Corporation", std::nullopt).empty());
  EXPECT_TRUE(lookup_matched_alias_evidence(entry, "Acme", "ACME Co").empty());
  EXPECT_TRUE(lookup_matched_alias_evidence(entry, "!!", "ACME Co").empty());

  // Only the count-7 record scores, 0.12 times ln 7; the count-1 record adds nothing.
  EXPECT_EQ(alias_evidence_boost(records, "acme co"), 0.12 * std::log(7.0));
  EXPECT_EQ(alias_evidence_boost({records[1]}, "acme co"), 0.0);  // count 1
  EXPECT_EQ(alias_evidence_boost(records, "acme"), 0.0);          // not the matched alias
  EXPECT_EQ(alias_evidence_boost(records, ""), 0.0);
  // "x" and "X" both match the alias "x", and the count of 300 takes the boost to the 0.65 cap.
  EXPECT_EQ(alias_evidence_boost({{"x", "s", 2, {}, {}}, {"X", "s", 300, {}, {}}}, "x"), 0.65);
  // The cap is reached between 225 and 226: 0.12 times ln 226 is about 0.6505, and ln 225 gives
  // about 0.6499.
  EXPECT_EQ(alias_count_boost(226), 0.65);
  EXPECT_LT(alias_count_boost(225), 0.65);
}

// A word matches a list word or that word plus "s", so "bu" matches "bus" and "opponentss" matches
// nothing.
TEST(EvidenceWords, PluralInsensitive) {
  constexpr auto words = std::to_array<std::string_view>({"opponent", "opp", "bus"});
  EXPECT_TRUE(plural_insensitive_eq("opponents", words));
  EXPECT_TRUE(plural_insensitive_eq("bu", words));  // a list word is the word plus "s"
  EXPECT_FALSE(plural_insensitive_eq("opponentss", words));
  EXPECT_FALSE(plural_insensitive_eq("op", words));
  // "opps" in the second text matches "opp"; "team name" and "home" hold no list word.
  EXPECT_TRUE(any_token_in("team name", "home opps", words));
  EXPECT_FALSE(any_token_in("team name", "home", words));
  EXPECT_EQ(join_edge_text("a", "b", "c", "d"), "a.b -> c.d");
}

}  // namespace
}  // namespace vk::db
