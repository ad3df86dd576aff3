/*
 * Checks how wrap_catalog and collect_alias_collisions turn hand-made catalog states into field
 * index entries. wrap_catalog takes a CatalogState and an optional database path and gives a
 * WrappedCatalog with one entry per stored resolver, or fails when the runtime cannot attach a
 * resolver. collect_alias_collisions builds one entry from a resolver's alias evidence, or from
 * the profile's own aliases when the resolver has none. The tests check collision figures,
 * reasons, and how evidence records are keyed and ordered.
 */
#include "db/catalog/wrapped_catalog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cpp/db/catalog/catalog_test_util.hpp"

namespace vk::db {
namespace {

using testing::field;
using testing::resolver_of;
using testing::state_of;

// Source defaults to "metadata" and the two trailing optional members stay empty, so most tests
// give only a value and an alias.
AliasEvidence evidence(std::string value, std::string alias, std::uint64_t count = 1,
                       std::string source = "metadata") {
  return {std::move(value), std::move(alias), std::move(source), count, std::nullopt, std::nullopt};
}

// The records of one key as "alias|source|count".
std::vector<std::string> records(const FieldIndexEntry& e, std::string_view value,
                                 std::string_view alias) {
  std::vector<std::string> out;
  // Entries are keyed by the normalized value and alias, so callers pass the normal forms; an
  // absent key yields an empty list rather than failing the test.
  auto it = e.alias_evidence.find(std::pair(value, alias));
  if (it == e.alias_evidence.end()) return out;
  for (const FieldAlias& a : it->second)
    out.push_back(a.alias + "|" + a.source_field + "|" + std::to_string(a.count));
  return out;
}

// The id field has no resolver, so only the two fields with stored resolvers get entries, in
// resolver order. The runtime indexes 5 values: 3 from the name resolver (its entries list "Acme"
// twice) plus 2 from status.
TEST(WrapCatalog, OneEntryPerStoredResolverSharingItsPipeline) {
  FieldProfile name = field("Cust_Orders", "Cust Nm", {"Acme", "Globex", "Acme"});
  name.value_counts[2].count = 5;  // a later equal text replaces the count
  FieldProfile status = field("Cust_Orders", "status", {"open", "closed"});
  FieldProfile key = field("Cust_Orders", "id", {}, /*resolvable=*/false);
  MappingPipelineSnapshot with_priors = resolver_of(status);
  with_priors.priors = {{"open", 0.9, 2001, std::nullopt}};
  Result<WrappedCatalog> wrapped = wrap_catalog(
      state_of({{"Cust_Orders", {key, name, status}}}, {resolver_of(name), with_priors}),
      std::string("shop.db"));
  ASSERT_TRUE(wrapped) << wrapped.error().message();
  const WrappedCatalog& c = *wrapped;
  ASSERT_EQ(c.entries.size(), 2u);
  const FieldIndexEntry& e = c.entries[0];
  EXPECT_EQ(e.table, "Cust_Orders");
  EXPECT_EQ(e.field, "Cust Nm");
  EXPECT_EQ(e.table_tokens, (std::vector<std::string>{"customer", "orders"}));
  EXPECT_EQ(e.normalized_field, "customer name");
  EXPECT_EQ(e.field_tokens, (std::vector<std::string>{"customer", "name"}));
  EXPECT_EQ(e.value_counts.at("Acme"), 5u);
  EXPECT_EQ(e.persisted_value_count, 3u);
  // The entry points at the pipeline held in the wrapped state rather than a copy of it.
  EXPECT_EQ(e.pipeline.get(), &c.state->resolvers[0].pipeline);
  EXPECT_FALSE(e.default_prior_context.has_value());
  // A prior context exists only for the resolver that carries priors; its margin and boost come
  // out as 0.5 and 0.75 with no context years.
  const PriorContext& priors = c.entries[1].default_prior_context.value();
  EXPECT_EQ(priors.priors, with_priors.priors);
  EXPECT_EQ(priors.raw_score_margin, 0.5);
  EXPECT_EQ(priors.max_raw_score_boost, 0.75);
  EXPECT_FALSE(priors.context_year || priors.context_start_year || priors.context_end_year);
  EXPECT_EQ(c.database_path, "shop.db");
  EXPECT_EQ(c.runtime.indexed_value_count(), 5u);
}

// A table with fields but no resolvers gives no entries, and a missing path stays unset.
TEST(WrapCatalog, StateWithoutResolvers) {
  Result<WrappedCatalog> wrapped =
      wrap_catalog(state_of({{"t", {field("t", "a", {"x"}, false)}}}, {}), std::nullopt);
  ASSERT_TRUE(wrapped);
  EXPECT_TRUE(wrapped->entries.empty());
  EXPECT_FALSE(wrapped->database_path);
}

// The resolver names a column that is absent from table t, and the runtime's nested error text
// becomes the wrap's error.
TEST(WrapCatalog, ResolverTheRuntimeCannotAttachFailsTheWrap) {
  FieldProfile f = field("t", "a", {"x"});
  MappingPipelineSnapshot stray = resolver_of(f);
  stray.column = "missing";
  Result<WrappedCatalog> wrapped = wrap_catalog(state_of({{"t", {f}}}, {stray}), std::nullopt);
  ASSERT_FALSE(wrapped);
  EXPECT_EQ(wrapped.error().message(),
            "schema error: pipeline error: mapping pipeline snapshot field t.missing is not "
            "present in schema");
}

// Builds a one-table catalog holding only `f`, with nullptr as the second argument.
FieldIndexEntry entry_for(const FieldProfile& f, std::vector<AliasEvidence> items) {
  MappingPipelineSnapshot r = resolver_of(f);
  r.alias_evidence = std::move(items);
  CatalogModel catalog;
  catalog.tables = {{f.table, {f}}};
  return collect_alias_collisions(r, nullptr, catalog);
}

// "St. Pete" and "ST PETE" normalize to one alias shared by two values, giving one collision of
// size 2. The alias "..." has no normal form, so 3 keys remain.
TEST(CollectAliasCollisions, SharedAliasOfTwoValuesIsOneCollision) {
  FieldProfile f = field("t", "city", {"Saint Petersburg", "Sankt Peterburg", "Oslo"});
  f.stats.alias_collision_count = 7;  // the profile's own figures are replaced, not kept
  const FieldIndexEntry e = entry_for(
      f, {evidence("Saint Petersburg", "St. Pete"), evidence("Sankt Peterburg", "ST PETE"),
          evidence("Oslo", "Christiania"), evidence("Oslo", "...")});
  EXPECT_EQ(e.summary.stats.alias_collision_count, 1u);
  EXPECT_EQ(e.summary.stats.alias_collision_value_count, 2u);
  EXPECT_EQ(e.summary.stats.max_alias_collision_size, 2u);
  EXPECT_EQ(e.summary.reasons, (std::vector<std::string>{"alias_collisions"}));
  EXPECT_EQ(e.alias_evidence.size(), 3u);  // an alias without a normal form is not filed
  EXPECT_EQ(records(e, "oslo", "christiania"),
            (std::vector<std::string>{"Christiania|metadata|1"}));
}

// The reason list is copied from the profile's eligibility; a found collision does not append
// "alias_collisions" when it is already there.
TEST(CollectAliasCollisions, ReasonKeptOrAddedOnce) {
  FieldProfile f = field("t", "city", {"Oslo", "Bergen"});
  f.eligibility.reasons = {"location_like", "alias_collisions"};
  // Without a shared alias the copied reason stays and the figures are 0.
  FieldIndexEntry e = entry_for(f, {evidence("Oslo", "Christiania")});
  EXPECT_EQ(e.summary.reasons, f.eligibility.reasons);
  EXPECT_EQ(e.summary.stats.alias_collision_count, 0u);
  // With one, the reason is not added a second time.
  e = entry_for(f, {evidence("Oslo", "Norway city"), evidence("Bergen", "Norway city")});
  EXPECT_EQ(e.summary.reasons, f.eligibility.reasons);
  EXPECT_EQ(e.summary.stats.alias_collision_count, 1u);
}

// "N.Y.C." files under "n y c", apart from "nyc". Within one key, count 4 sorts first despite its
// source; the two b_col records of count 1 then order by alias bytes, with "Nyc" before "nyc".
TEST(CollectAliasCollisions, RecordsOfOneKeySortedByCountSourceAndAlias) {
  const FieldProfile f = field("t", "city", {"New York"});
  const FieldIndexEntry e = entry_for(
      f, {evidence("New York", "nyc", 1, "b_col"), evidence("New York", "NYC", 4, "z_col"),
          evidence("new york", "N.Y.C.", 1, "a_col"), evidence("New York", "Nyc", 1, "b_col")});
  EXPECT_EQ(records(e, "new york", "n y c"), (std::vector<std::string>{"N.Y.C.|a_col|1"}));
  EXPECT_EQ(records(e, "new york", "nyc"),
            (std::vector<std::string>{"NYC|z_col|4", "Nyc|b_col|1", "nyc|b_col|1"}));
}

// With empty resolver evidence the profile aliases are filed unchanged, with all their members.
// The "!!" value has no normal form and is dropped. "Bjørgvin" keys as "bjorgvin" but its record
// keeps the original text.
TEST(CollectAliasCollisions, WithoutResolverEvidenceTheProfileAliasesServe) {
  FieldProfile f = field("t", "city", {"Oslo", "Bergen"});
  f.value_aliases = {{"Oslo", {{"Christiania", "location_exonym", 2, 1624, 1924}}},
                     {"Bergen", {{"Bjørgvin", "metadata", 1, std::nullopt, std::nullopt}}},
                     {"!!", {{"nothing", "metadata", 1, std::nullopt, std::nullopt}}}};
  const FieldIndexEntry e = entry_for(f, {});
  EXPECT_EQ(e.alias_evidence.size(), 2u);
  const FieldAlias& christiania =
      e.alias_evidence.find(std::pair("oslo", "christiania"))->second[0];
  EXPECT_EQ(christiania, f.value_aliases[0].aliases[0]);
  EXPECT_EQ(records(e, "bergen", "bjorgvin"), (std::vector<std::string>{"Bjørgvin|metadata|1"}));
}

}  // namespace
}  // namespace vk::db
