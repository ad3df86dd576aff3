/*
 * Checks catalog_response, which turns a ranked list of catalog candidates into a response
 * carrying per-candidate ambiguity, a summary of the ambiguous group, match kinds, and field
 * readiness and coverage. Also checks resolve_catalog_text, which runs the whole-text or span
 * engine over a catalog. The candidate helper fixes table T and the field statistics, so each test
 * varies only the field, value, ranking score and resolver value count. The response keeps the
 * input order of candidates, as the index checks show.
 */
#include "db/resolve/catalog_response.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cpp/db/resolve/catalog_fixture.hpp"

namespace vk::db {
namespace {

// Ranking and raw score are equal. The 100 known distinct values with 30 sampled give a sample
// coverage of 0.3, and n resolver values give a resolver coverage of n/100, so the default 40
// gives 0.4 with 60 missing.
CatalogCandidate candidate(std::string field, std::string value, double ranking,
                           std::uint64_t n = 40) {
  CatalogCandidate c;
  c.table = "T";
  c.field = std::move(field);
  c.resolver_candidate.name = std::move(value);
  c.resolver_candidate.raw_score = ranking;
  c.matched_text = "q";
  c.ranking_score = ranking;
  c.field_resolver_value_count = n;
  c.field_summary.stats.total_distinct_values = 100;
  c.field_summary.stats.sampled_distinct_values = 30;
  return c;
}

// Leader, a member of another field within the margin, a non-member, then a member again.
TEST(CatalogResponse, PerCandidateAmbiguityAndTheSummary) {
  // With the leader at 5.0 and a margin of 0.5, only Pariss at 4.5 in field c falls within it,
  // which makes a group of two. Parma at 3.0 shares the leader's field and trails by 2.0, and
  // Parys at 2.0 trails by 3.0.
  std::vector<CatalogCandidate> list = {candidate("a", "Paris", 5.0), candidate("a", "Parma", 3.0),
                                        candidate("b", "Parys", 2.0),
                                        candidate("c", "Pariss", 4.5)};
  // The matched alias makes the leader's match kind "alias". first_matched_alias returns the first
  // evidence entry as written, 'Paname'.
  list[0].resolver_candidate.matched_alias = "paname";
  list[0].matched_alias_evidence = {{"Paname", "metadata", 3, 1900, std::nullopt},
                                    {"paname", "nickname", 1, std::nullopt, std::nullopt}};
  const CatalogResponse r = catalog_response("q!", std::move(list));
  EXPECT_EQ(r.query, "q!");
  EXPECT_TRUE(r.ambiguous);
  ASSERT_EQ(r.candidates.size(), 4u);

  const std::vector<std::string_view> kinds = {"field_role", "score_tie"};
  const CatalogResponseCandidate& leader = r.candidates[0];
  EXPECT_EQ(leader.path, "T.a");
  EXPECT_TRUE(leader.ambiguity.ambiguous);
  // The main kind is the first of the kinds.
  EXPECT_EQ(leader.ambiguity.kind, "field_role");
  EXPECT_EQ(leader.ambiguity.kinds, kinds);
  EXPECT_EQ(leader.ambiguity.rank, 1u);
  EXPECT_EQ(leader.ambiguity.group_size, 2u);
  EXPECT_EQ(leader.ambiguity.margin, 0.5);
  // The gap is the leader's score minus this candidate's: 0 here, and 5.0 - 3.0 = 2.0 for Parma.
  EXPECT_EQ(leader.ranking_score_gap, 0.0);
  EXPECT_EQ(leader.match_kind, "alias");
  ASSERT_NE(leader.first_matched_alias(), nullptr);
  EXPECT_EQ(leader.first_matched_alias()->alias, "Paname");

  const CatalogResponseCandidate& outside = r.candidates[1];
  EXPECT_FALSE(outside.ambiguity.ambiguous);
  EXPECT_EQ(outside.ambiguity.kind, std::nullopt);
  EXPECT_TRUE(outside.ambiguity.kinds.empty());
  EXPECT_EQ(outside.ambiguity.rank, 0u);
  EXPECT_EQ(outside.ambiguity.group_size, 2u);  // the list's, grouped or not
  EXPECT_EQ(outside.ranking_score_gap, 2.0);
  EXPECT_EQ(outside.match_kind, "canonical");
  EXPECT_EQ(outside.first_matched_alias(), nullptr);
  // Pariss is the group's second member, so its rank is 2; non-members have rank 0.
  EXPECT_EQ(r.candidates[3].ambiguity.rank, 2u);

  ASSERT_TRUE(r.ambiguity.has_value());
  const CatalogAmbiguitySummary& s = *r.ambiguity;
  EXPECT_EQ(s.kind, "field_role");
  EXPECT_EQ(s.kinds, kinds);
  EXPECT_EQ(s.top_value, "Paris");
  EXPECT_EQ(s.top_path, "T.a");
  EXPECT_EQ(s.runner_up_value, "Pariss");  // the first member after the leader
  EXPECT_EQ(s.runner_up_path, "T.c");
  // 5.0 - 4.5 = 0.5, the same as the margin, so a gap equal to the margin still counts as within
  // it.
  EXPECT_EQ(s.ranking_score_gap, 0.5);
  EXPECT_EQ(s.candidates_within_margin, 2u);
  EXPECT_EQ(s.ranking_score_margin, 0.5);
}

TEST(CatalogResponse, OneCandidateAndNone) {
  // A single candidate forms a group of one: no ambiguity, no summary and rank 0.
  const CatalogResponse one = catalog_response("x", {candidate("a", "Oslo", 1.0)});
  EXPECT_FALSE(one.ambiguous);
  EXPECT_FALSE(one.ambiguity.has_value());
  const CandidateAmbiguity& a = one.candidates[0].ambiguity;
  EXPECT_FALSE(a.ambiguous);  // the leader of a group that is not ambiguous
  EXPECT_EQ(a.rank, 0u);
  EXPECT_EQ(a.group_size, 1u);
  EXPECT_TRUE(a.kinds.empty());

  // An empty list yields an empty response, not an error.
  const CatalogResponse none = catalog_response("", {});
  EXPECT_FALSE(none.ambiguous);
  EXPECT_FALSE(none.ambiguity.has_value());
  EXPECT_TRUE(none.candidates.empty());
}

// A candidate's field figures: a resolvable field's readiness and coverage from its own copies.
TEST(CatalogResponse, FieldReadinessAndCoverage) {
  CatalogCandidate backed = candidate("a", "v", 1.0, 40);
  // A truncated profile sample adds its own reason after the coverage reason.
  backed.field_summary.stats.truncated = true;
  CatalogCandidate unbacked = candidate("b", "v", 0.0, 0);
  // Zero resolver values make the field unbacked, and clearing the known total leaves the sample
  // coverage without a ratio.
  unbacked.field_summary.stats.total_distinct_values.reset();
  const CatalogResponse r = catalog_response("v", {backed, unbacked});
  const CatalogResponseCandidate& b = r.candidates[0];
  EXPECT_EQ(b.field_readiness.status, "resolver_backed");
  EXPECT_EQ(b.field_readiness.reasons,
            (std::vector<std::string_view>{"persisted_resolver_available",
                                           "known_distinct_values_partially_covered",
                                           "profile_sample_truncated"}));
  EXPECT_EQ(b.field_sample_coverage.ratio, 0.3);
  EXPECT_EQ(b.field_sample_coverage.missing, 70u);
  EXPECT_EQ(b.field_resolver_coverage.status, "partial");
  EXPECT_EQ(b.field_resolver_coverage.coverage.ratio, 0.4);
  EXPECT_EQ(b.field_resolver_coverage.coverage.missing, 60u);
  const CatalogResponseCandidate& u = r.candidates[1];
  EXPECT_EQ(u.field_readiness.status, "resolver_unbacked");
  EXPECT_EQ(u.field_readiness.reasons, (std::vector<std::string_view>{"persisted_resolver_missing",
                                                                      "distinct_total_unknown"}));
  EXPECT_EQ(u.field_resolver_coverage.status, "unbacked");
  EXPECT_EQ(u.field_sample_coverage.ratio, std::nullopt);
}

// The engine each resolve method family runs, and its errors unchanged.
TEST(ResolveCatalogText, WholeTextAndSpans) {
  using testing::catalog_of;
  const WrappedCatalog catalog =
      catalog_of({{"cities", "name", SemanticType::kLocation, {"Paris", "Berlin"}},
                  {"countries", "name", SemanticType::kLocation, {"France", "Germany"}}});
  CatalogResolveOptions options;
  const auto whole =
      resolve_catalog_text(catalog, "Paris", options, CatalogResolveEngine::kWholeText);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->query, "Paris");
  ASSERT_FALSE(whole->candidates.empty());
  EXPECT_EQ(whole->candidates[0].path, "cities.name");
  // The span engine finds both city names in the sentence. Their order is not checked, so the two
  // leading results are sorted before comparing, and each shows the lower-case span it matched.
  const auto spans = resolve_catalog_text(catalog, "flights from Paris to Berlin", options,
                                          CatalogResolveEngine::kSpans);
  ASSERT_TRUE(spans.has_value());
  EXPECT_EQ(spans->query, "flights from Paris to Berlin");
  ASSERT_GE(spans->candidates.size(), 2u);
  std::vector<std::string> found =
      testing::shown({spans->candidates[0].candidate, spans->candidates[1].candidate});
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found,
            (std::vector<std::string>{"cities.name=Berlin<-berlin", "cities.name=Paris<-paris"}));
  // Both engines refuse a zero top_n with the same message resolve_catalog gives.
  options.top_n = 0;
  for (CatalogResolveEngine engine :
       {CatalogResolveEngine::kWholeText, CatalogResolveEngine::kSpans}) {
    const auto refused = resolve_catalog_text(catalog, "Paris", options, engine);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "top_n must be greater than 0");
  }
}

}  // namespace
}  // namespace vk::db
