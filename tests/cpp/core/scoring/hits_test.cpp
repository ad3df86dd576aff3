#include "core/scoring/hits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/pipeline/pipeline.hpp"

namespace vk {
namespace {

TEST(ShortFormAlias, Table) {
  struct Case {
    const char* alias;
    bool short_form;
  };
  const Case cases[] = {
      {"nyc", true},      // one word of at most five letters
      {"abcdef", false},  // six lowercase letters
      {"new york", false},
      {"ab cd", false},                            // whitespace: not a single word
      {"a1-b", true},                              // digit and separator
      {"A1", true},                                // digit and no lowercase letter
      {"IBM CORP", true},                          // no lowercase, 7 bytes without spaces
      {"ABCDEFGHI", false},                        // no lowercase but 9 bytes, 9 letters
      {"\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4", true},  // 4 Greek letters, 8 bytes
      {"\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6", false},  // 6 Greek letters, 12 bytes
      {"abcdefghijk12", false},                                     // 13 characters
      {"a-b-c-d-e-f-1", false},                                     // 13 characters
      {"", false},
      {"   ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_short_form_alias(c.alias), c.short_form) << c.alias;
}

TEST(ScoreAgainstAliases, Outcomes) {
  const MappingWeights w;
  // No alias: the value outcome.
  AliasComparison r = score_against_aliases("acme", "acme corp", std::nullopt, w, nullptr);
  EXPECT_FALSE(r.matched_alias);
  EXPECT_EQ(r.compared_text, "acme corp");
  EXPECT_EQ(r.raw_score, plain_raw_score(compute_metrics("acme", "acme corp"), w));

  // A better, long alias wins.
  r = score_against_aliases("globex holdings", "initech", std::string("globex holdings"), w,
                            nullptr);
  EXPECT_EQ(r.matched_alias, "globex holdings");
  EXPECT_EQ(r.compared_text, "globex holdings");
  EXPECT_EQ(r.metrics.exact, 1.0);

  // Equal scores: the value outcome, no matched alias.
  r = score_against_aliases("acme", "acme", std::string("acme"), w, nullptr);
  EXPECT_FALSE(r.matched_alias);

  // A better short-form alias wins only when the query equals it.
  r = score_against_aliases("zqx", "zephyr quantum", std::string("zqxv"), w, nullptr);
  EXPECT_FALSE(r.matched_alias);
  EXPECT_EQ(r.compared_text, "zephyr quantum");
  r = score_against_aliases("zqxv", "zephyr quantum", std::string("zqxv"), w, nullptr);
  EXPECT_EQ(r.matched_alias, "zqxv");
}

TEST(ScoreAgainstAliases, InitialismOutcomeScoresTheInitialismAgainstItself) {
  const MappingWeights w;
  const AliasComparison r = score_against_aliases(
      "ibm", "big blue", std::string("international business machines"), w, nullptr);
  ASSERT_EQ(r.matched_alias, "international business machines");
  EXPECT_EQ(r.compared_text, "international business machines");
  MetricVector self = compute_metrics("ibm", "ibm");
  self.initialism = 1.0;
  EXPECT_EQ(r.metrics.exact, 1.0);
  EXPECT_EQ(r.raw_score, plain_raw_score(self, w));
}

// A query that is one of the alias's words hits part of the alias; that the alias's initials
// spell it too is chance ('cn' and 'cn nm'), so it is compared with the alias as it stands.
TEST(ScoreAgainstAliases, NoInitialismOutcomeForAWordOfTheAlias) {
  const MappingWeights w;
  const double exact = plain_raw_score(compute_metrics("cn", "cn"), w);
  const AliasComparison part =
      score_against_aliases("cn", "nei mongol zizhiqu", std::string("cn nm"), w, nullptr);
  EXPECT_EQ(part.metrics.exact, 0.0);
  EXPECT_EQ(part.raw_score, plain_raw_score(compute_metrics("cn", "cn nm"), w));
  EXPECT_LT(part.raw_score, exact);
  // Initials that are not a word of the alias are still read as initials, above an exact hit.
  const AliasComparison initials =
      score_against_aliases("cn", "nei mongol zizhiqu", std::string("capital north"), w, nullptr);
  EXPECT_EQ(initials.metrics.exact, 1.0);
  EXPECT_GT(initials.raw_score, exact);
  // So is an alias equal to the query whose words are its initials.
  EXPECT_EQ(score_against_aliases("c n", "x", std::string("c n"), w, nullptr).metrics.initialism,
            1.0);
  // reads_as_initials says which of them were read as initials.
  EXPECT_FALSE(reads_as_initials("cn", "cn nm"));
  EXPECT_TRUE(reads_as_initials("cn", "capital north"));
  EXPECT_TRUE(reads_as_initials("c n", "c n"));
  EXPECT_FALSE(reads_as_initials("cn", "cn"));  // a one-word alias has no initials
}

// Beside a hit that is the query itself, no other hit of the list is read by its initials.
TEST(ScoreHits, InitialsDoNotOutrankAWholeHit) {
  const MappingPipeline p = build_mapping_pipeline(
      {{"IBM Corp", {"IBM"}}, {"Magic Circle", {"Intl Brotherhood Magicians"}}}, ResolverConfig{});
  const LookupPair whole{"ibm corp", std::string_view("ibm")};
  const LookupPair initials{"magic circle", std::string_view("intl brotherhood magicians")};
  const MappingWeights w;
  const double exact = plain_raw_score(compute_metrics("ibm", "ibm"), w);
  const auto score_of = [&](const std::vector<LookupPair>& hits, std::string_view name) {
    for (const ResolverCandidate& c :
         score_lookup_hits(p, "ibm", hits, std::nullopt, w, nullptr, false).candidates) {
      if (c.name == name) return c.raw_score;
    }
    return std::nan("");
  };
  EXPECT_GT(score_of({initials}, "Magic Circle"), exact);  // alone: read as initials
  EXPECT_EQ(score_of({whole, initials}, "IBM Corp"), exact);
  EXPECT_LT(score_of({whole, initials}, "Magic Circle"), exact);
  EXPECT_LT(score_of({initials, whole}, "Magic Circle"), exact);  // in either order
  // A value whose normal form is the query is a whole hit as well.
  const MappingPipeline values = build_mapping_pipeline(
      {{"IBM", {}}, {"Magic Circle", {"Intl Brotherhood Magicians"}}}, ResolverConfig{});
  const std::vector<LookupPair> hits = {{"ibm", std::nullopt}, initials};
  const ScoredHits scored = score_lookup_hits(values, "ibm", hits, std::nullopt, w, nullptr, false);
  ASSERT_EQ(scored.candidates.size(), 2u);
  EXPECT_LT(scored.candidates[1].raw_score, scored.candidates[0].raw_score);
}

TEST(ScoreHits, CandidatesPerValueAndHitNamesOnce) {
  const MappingPipeline p = build_mapping_pipeline(
      {{"Widget 12345", {"Gizmo 12345"}}, {"WIDGET 12345", {}}, {"Other", {}}}, ResolverConfig{});
  const std::vector<LookupPair> hits = {{"missing", std::nullopt},
                                        {"widget 12345", std::nullopt},
                                        {"widget 12345", std::string_view("gizmo 12345")}};
  // Two hits of one normal form with two values: four candidates, each name once.
  const ScoredHits lookup =
      score_lookup_hits(p, "gizmo 12345", hits, std::nullopt, MappingWeights{}, nullptr, false);
  ASSERT_EQ(lookup.candidates.size(), 4u);
  EXPECT_EQ(lookup.names, (std::vector<std::string>{"Widget 12345", "WIDGET 12345"}));
  EXPECT_FALSE(lookup.candidates[0].matched_alias);
  EXPECT_EQ(lookup.candidates[2].matched_alias, "gizmo 12345");
  EXPECT_EQ(lookup.candidates[2].features.exact, 1.0);
  // The evidence test withholds the plain hit: "gizmo" and "widget" share nothing.
  EXPECT_EQ(score_lookup_hits(p, "gizmo 12345", hits, std::nullopt, MappingWeights{}, nullptr, true)
                .candidates.size(),
            2u);

  // A floor equal to the raw score keeps the hit; one just above drops it.
  const double raw = lookup.candidates[2].raw_score;
  EXPECT_EQ(
      score_lookup_hits(p, "gizmo 12345", {hits[2]}, raw, {}, nullptr, true).candidates.size(), 2u);
  EXPECT_TRUE(
      score_lookup_hits(p, "gizmo 12345", {hits[2]}, std::nextafter(raw, 1e9), {}, nullptr, true)
          .candidates.empty());

  // Exact key hits compare key forms; a hit text without a key is skipped alone.
  const ScoredHits keyed = score_exact_key_hits(
      p, "widget-12345", {{"other", std::nullopt}, {"widget 12345", std::nullopt}}, std::nullopt,
      MappingWeights{}, nullptr, alphanumeric_code_key);
  ASSERT_EQ(keyed.candidates.size(), 2u);
  EXPECT_EQ(keyed.candidates[0].features.exact, 1.0);  // "widget12345" against itself
  EXPECT_TRUE(score_exact_key_hits(p, "other", hits, std::nullopt, MappingWeights{}, nullptr,
                                   alphanumeric_code_key)
                  .candidates.empty());  // no key for the query
}

TEST(DistinctNames, KeepsFirstProductionOrderPastTheLinearLimit) {
  std::mt19937 rng(5);
  std::vector<std::string> pool;
  for (int i = 0; i < 60; ++i) pool.push_back("value " + std::to_string(i));
  for (int round = 0; round < 200; ++round) {
    detail::DistinctNames names;
    std::vector<std::string> expected;
    const std::size_t n = rng() % 120;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& v = pool[rng() % (1 + round % pool.size())];
      names.add(v);
      if (std::find(expected.begin(), expected.end(), v) == expected.end()) expected.push_back(v);
    }
    ASSERT_EQ(names.take(), expected);
  }
}

}  // namespace
}  // namespace vk
