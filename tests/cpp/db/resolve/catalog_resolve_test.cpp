/*
 * Checks resolve_catalog against a five-field sports catalog that the fixture builds once. Most
 * tests go through the local resolve helper, then read each candidate's table.field path, or the
 * fixture's shown strings, to check ranking order, filters, option validation, the single-pass
 * modes, typo and alias matching, context conflicts and preferences. Tests that need another
 * catalog, or a context wider than the text, call resolve_catalog directly.
 */
#include "db/resolve/catalog_resolve.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cpp/db/resolve/catalog_fixture.hpp"

namespace vk::db {
namespace {

using testing::catalog_of;
using testing::FieldSpec;
using testing::shown;

constexpr SemanticType kEntity = SemanticType::kEntityName;
constexpr SemanticType kPlace = SemanticType::kLocation;
constexpr SemanticType kCategory = SemanticType::kCategory;

const WrappedCatalog& sports() {
  // A function-local static, so the catalog is built on first use and shared by every test.
  // 'Shelbyville Sharks' sits in three entity fields, which the ranking and filter tests count on,
  // and the city field gives Springfield the alias Spfld.
  static const WrappedCatalog catalog = catalog_of({
      {"teams", "name", kEntity, {"Springfield Isotopes", "Shelbyville Sharks", "Capital City"}},
      {"games", "home_team", kEntity, {"Springfield Isotopes", "Shelbyville Sharks"}},
      {"games", "away_team", kEntity, {"Shelbyville Sharks", "Capital City"}},
      {"venues",
       "city",
       kPlace,
       {"Springfield", "Shelbyville", "Ogdenville"},
       {{"Springfield", "Spfld"}}},
      {"venues", "kind", kCategory, {"Stadium", "Arena"}},
  });
  return catalog;
}

ArgumentResult<std::vector<CatalogCandidate>> resolve(
    std::string_view text, CatalogResolveOptions options = {},
    CatalogResolveMode mode = CatalogResolveMode::kFullCascade) {
  // Uses the one text as query, matched text and context alike, with the full cascade unless a
  // mode is given.
  return resolve_catalog(sports(), text, text, text, options, mode, true);
}

std::vector<std::string> paths(const std::vector<CatalogCandidate>& list) {
  std::vector<std::string> out;
  // Keeps the result order, so comparing paths also checks the ranking.
  for (const CatalogCandidate& c : list) out.push_back(c.table + "." + c.field);
  return out;
}

TEST(ResolveCatalog, OneCandidatePerFieldHoldingTheValue) {
  ArgumentResult<std::vector<CatalogCandidate>> r = resolve("Shelbyville Sharks");
  ASSERT_TRUE(r) << r.error().message;
  // Equal scores fall through to the names, byte-wise.
  EXPECT_EQ(paths(*r),
            (std::vector<std::string>{"teams.name", "games.away_team", "games.home_team"}));
  for (const CatalogCandidate& c : *r) {
    EXPECT_EQ(c.resolver_candidate.name, "Shelbyville Sharks");
    EXPECT_EQ(c.matched_text, "Shelbyville Sharks");
    // Only the resolver value count differs by field: teams.name has three values, and each games
    // field has two.
    EXPECT_EQ(c.sampled_value_count, 1u);
    EXPECT_EQ(c.field_resolver_value_count, c.table == "teams" ? 3u : 2u);
  }
  // The name field of its table ranks first: the naming term and no role word.
  EXPECT_GT((*r)[0].ranking_score, (*r)[1].ranking_score);

  CatalogResolveOptions one;
  // Cutting to one keeps only the top-ranked teams.name.
  one.top_n = 1;
  r = resolve("Shelbyville Sharks", one);
  ASSERT_TRUE(r);
  EXPECT_EQ(paths(*r), (std::vector<std::string>{"teams.name"}));
}

TEST(ResolveCatalog, Filters) {
  struct Case {
    std::optional<std::string> table;
    std::optional<std::string> field;
    std::optional<SemanticType> type;
    std::vector<std::string> paths;
  };
  // Table and field filters ignore case and treat spaces and hyphens like underscores. kCategory
  // leaves nothing because venues.kind does not hold the text, and an unknown table gives an empty
  // list rather than an error.
  const std::vector<Case> cases = {
      {"GAMES", std::nullopt, std::nullopt, {"games.away_team", "games.home_team"}},
      {std::nullopt, "Away Team", std::nullopt, {"games.away_team"}},
      {"games", "home-team", std::nullopt, {"games.home_team"}},
      {std::nullopt, std::nullopt, kEntity, {"teams.name", "games.away_team", "games.home_team"}},
      {std::nullopt, std::nullopt, kCategory, {}},
      {"nowhere", std::nullopt, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    CatalogResolveOptions o;
    o.table = c.table;
    o.field = c.field;
    o.semantic_type = c.type;
    ArgumentResult<std::vector<CatalogCandidate>> r = resolve("Shelbyville Sharks", o);
    ASSERT_TRUE(r);
    EXPECT_EQ(paths(*r), c.paths) << c.table.value_or("-") << " " << c.field.value_or("-");
  }
}

TEST(ResolveCatalog, Errors) {
  CatalogResolveOptions zero;
  // A zero top_n is refused even with an empty catalog.
  zero.top_n = 0;
  const WrappedCatalog empty = catalog_of({});
  ArgumentResult<std::vector<CatalogCandidate>> r =
      resolve_catalog(empty, "x", "x", "x", zero, CatalogResolveMode::kFullCascade, true);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "top_n must be greater than 0");

  // Margins are checked only for a field that has priors.
  CatalogResolveOptions bad;
  bad.prior_options.raw_score_margin = -1.0;
  bad.prior_options.context_year = 2020;
  // No prior is given in the options or stored for Capital City here, so the negative margin
  // passes.
  EXPECT_TRUE(resolve("Capital City", bad));
  bad.prior_options.raw_score_margin = 0.5;
  bad.prior_options.max_raw_score_boost = -1.0;
  // A prior given in the options makes this a field with priors, so the negative boost is now
  // refused.
  bad.priors = std::vector<Prior>{{"Capital City", 0.9, std::nullopt, std::nullopt}};
  r = resolve("Capital City", bad);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "max_raw_score_boost must be a finite non-negative number");

  // Here the prior is stored with the field itself, so the check still applies after the options'
  // priors are cleared.
  const WrappedCatalog stored =
      catalog_of({{"t", "name", kEntity, {"Alpha", "Alpha Beta"}, {}, {{"Alpha", 1.0, {}, {}}}}});
  bad.priors.reset();
  r = resolve_catalog(stored, "alpha", "alpha", "alpha", bad, CatalogResolveMode::kFullCascade,
                      true);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "max_raw_score_boost must be a finite non-negative number");
}

TEST(ResolveCatalog, TextsThatFindNothing) {
  // Blank, punctuation-only and unknown texts succeed with an empty list rather than an error.
  for (const char* text : {"", "  ", "?!", "zzzzqqqq"}) {
    ArgumentResult<std::vector<CatalogCandidate>> r = resolve(text);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->empty()) << text;
  }
  // The token lookup alone needs two words; the exact pass alone needs the whole normal form.
  ArgumentResult<std::vector<CatalogCandidate>> r =
      resolve("Ogdenville", {}, CatalogResolveMode::kTokenLookup);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->empty());
  r = resolve("Ogdenvile", {}, CatalogResolveMode::kExactOnly);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->empty());
  // Exact matching ignores case: the lower-case text finds Ogdenville, shown as
  // path=value<-matched text.
  r = resolve("ogdenville", {}, CatalogResolveMode::kExactOnly);
  ASSERT_TRUE(r);
  EXPECT_EQ(shown(*r), (std::vector<std::string>{"venues.city=Ogdenville<-ogdenville"}));
}

TEST(ResolveCatalog, TypoAliasAndConflicts) {
  // The full cascade recovers the one-letter typo and ranks the city first.
  ArgumentResult<std::vector<CatalogCandidate>> r = resolve("Ogdenvile");
  ASSERT_TRUE(r);
  ASSERT_FALSE(r->empty());
  EXPECT_EQ(shown(*r)[0], "venues.city=Ogdenville<-Ogdenvile");

  // The alias is matched from its lower-case form and reports the canonical value.
  r = resolve("spfld");
  ASSERT_TRUE(r);
  ASSERT_FALSE(r->empty());
  const CatalogCandidate& alias = (*r)[0];
  EXPECT_EQ(alias.resolver_candidate.name, "Springfield");
  EXPECT_EQ(alias.resolver_candidate.matched_alias, "spfld");  // the alias's normal form
  ASSERT_EQ(alias.matched_alias_evidence.size(), 1u);
  EXPECT_EQ(alias.matched_alias_evidence[0].source_field, "metadata");
  EXPECT_GT(alias.alias_evidence_boost, 0.0);  // a count of 3

  // A context word the value does not explain drops the candidate; a kind word does not.
  CatalogResolveOptions o;
  o.field = "city";
  // Holds the query and matched text fixed and varies only the context, while the field filter
  // limits results to venues.city.
  const auto span = [&](std::string_view context) {
    return resolve_catalog(sports(), "springfield", "springfield", context, o,
                           CatalogResolveMode::kFullCascade, true);
  };
  r = span("springfield city");
  ASSERT_TRUE(r);
  EXPECT_EQ(shown(*r), (std::vector<std::string>{"venues.city=Springfield<-springfield"}));
  r = span("springfield oregon");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->empty());
}

TEST(ResolveCatalog, PreferencesRaiseTheirField) {
  CatalogResolveOptions o;
  // Without preferences teams.name ranks first. Preferring games and 'away team', spelled with a
  // space, moves games.away_team to the top with a boost of 20.
  o.preferences.preferred_table = "games";
  o.preferences.preferred_field = "away team";
  ArgumentResult<std::vector<CatalogCandidate>> r = resolve("Shelbyville Sharks", o);
  ASSERT_TRUE(r);
  ASSERT_FALSE(r->empty());
  EXPECT_EQ((*r)[0].field, "away_team");
  EXPECT_EQ((*r)[0].preference.context_preference_boost, 20.0);
}

}  // namespace
}  // namespace vk::db
