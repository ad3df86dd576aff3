/*
 * Checks how group_catalog_ambiguity splits a ranked candidate list into the leader's ambiguity
 * group and the rest, reporting 1-based group ranks, ambiguity kinds, size and the 0.5 margin. The
 * table-driven test builds candidates through list_of, so the input order is the ranking and row 0
 * is the leader. Two tests call rerank_catalog_candidates before grouping, so grouping sees the
 * reranked scores and order. The last test fixes the defaults for an empty list.
 */
#include "db/resolve/catalog_ambiguity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "db/resolve/catalog_rerank.hpp"

namespace vk::db {
namespace {

// One candidate: field, resolver value, the query text it matched, ranking score and raw resolver
// score, so cases can move ranking and raw apart.
struct Row {
  const char* field;
  const char* value;
  const char* matched;
  double ranking;
  double raw;
};

// Every row goes into table "t", so only field, value, matched text and the two scores differ
// between candidates; the order of rows is kept.
std::vector<CatalogCandidate> list_of(const std::vector<Row>& rows) {
  std::vector<CatalogCandidate> out;
  for (const Row& r : rows) {
    CatalogCandidate c;
    c.table = "t";
    c.field = r.field;
    c.resolver_candidate.name = r.value;
    c.resolver_candidate.raw_score = r.raw;
    c.matched_text = r.matched;
    c.ranking_score = r.ranking;
    out.push_back(std::move(c));
  }
  return out;
}

// Each case gives a group rank per row, 0 meaning outside the group, and the kinds in the order
// reported. In the table, 5.0 against 4.5 is exactly the margin and still joins, so the margin is
// inclusive. Another field's same value joins on raw score even at ranking 2.0 (raw 4.75, 4.5 in,
// 4.4 out), and only when the matched text agrees; "Paris" and "paris" count as one text.
TEST(CatalogAmbiguity, Groups) {
  // A NaN ranking keeps "Nice" out, and "Pau" behind it still gets rank 2, so ranks count members
  // only.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::vector<std::uint64_t> ranks;
    std::vector<std::string_view> kinds;
  };
  const std::vector<Case> cases = {
      {"one candidate", {{"a", "Paris", "paris", 5.0, 5.0}}, {1}, {}},
      {"same field, exactly 0.5 apart",
       {{"a", "Paris", "paris", 5.0, 5.0}, {"a", "Parys", "paris", 4.5, 4.0}},
       {1, 2},
       {"score_tie"}},
      {"the same value in two fields, far apart in ranking but not in raw score",
       {{"a", "Paris", "Paris", 5.0, 5.0}, {"b", "PARIS", "paris", 2.0, 4.75}},
       {1, 2},
       {"field_role", "same_value"}},
      {"other values of other fields within the margin",
       {{"a", "Paris", "paris", 5.0, 5.0}, {"b", "Parma", "paris", 4.9, 1.0}},
       {1, 2},
       {"field_role", "score_tie"}},
      {"the same value of another field, raw score exactly 0.5 away",
       {{"a", "Paris", "paris", 5.0, 5.0}, {"b", "Paris", "paris", 4.0, 4.5}},
       {1, 2},
       {"field_role", "same_value"}},
      {"the same value of another field, raw score 0.6 away",
       {{"a", "Paris", "paris", 5.0, 5.0}, {"b", "Paris", "paris", 4.0, 4.4}},
       {1, 0},
       {}},
      {"the same value of another field from another text",
       {{"a", "Paris", "paris", 5.0, 5.0}, {"b", "Paris", "paris france", 4.0, 5.0}},
       {1, 0},
       {}},
      {"a leader whose value normalises to nothing",
       {{"a", "--", "x", 5.0, 5.0}, {"b", "..", "x", 1.0, 5.0}, {"b", "!!", "x", 4.6, 1.0}},
       {1, 0, 2},
       {"field_role", "score_tie"}},
      {"members after non-members",
       {{"a", "Paris", "paris", 5.0, 5.0},
        {"a", "Lyon", "paris", 4.0, 4.0},
        {"a", "Nice", "paris", nan, 4.0},
        {"a", "Pau", "paris", 4.75, 4.0}},
       {1, 0, 0, 2},
       {"score_tie"}},
  };
  // SCOPED_TRACE tags any failure with the case name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CatalogAmbiguity a = group_catalog_ambiguity(list_of(c.rows));
    EXPECT_EQ(a.group_ranks, c.ranks);
    EXPECT_EQ(a.kinds, c.kinds);
    std::uint64_t members = 0;
    for (std::size_t i = 0; i < c.ranks.size(); ++i) {
      // in_group has to agree with the rank table: member exactly where the rank is nonzero.
      EXPECT_EQ(a.in_group[i], c.ranks[i] != 0);
      members += c.ranks[i] != 0;
    }
    // group_size counts the members, and the list is ambiguous only with two or more.
    EXPECT_EQ(a.group_size, members);
    EXPECT_EQ(a.ambiguous, members > 1);
    // top_ranking_score is the first row's ranking score, even when that row's value normalises to
    // nothing.
    EXPECT_EQ(a.top_ranking_score, c.rows[0].ranking);
    EXPECT_EQ(a.margin, 0.5);
  }
}

// Rule E lowers an alias hit whose text is a name field's value; group membership still reads
// its score before the penalty.
TEST(CatalogAmbiguity, AliasHitBehindTheValueItNames) {
  // Every hit has raw score 16.0 and matched text "Holland", so only table, field, semantic type,
  // alias and ranking score tell them apart.
  const auto hit = [](std::string table, std::string field, SemanticType type, std::string value,
                      std::optional<std::string> alias, double ranking) {
    CatalogCandidate c;
    c.table = std::move(table);
    c.field = std::move(field);
    c.semantic_type = type;
    c.resolver_candidate.name = std::move(value);
    c.resolver_candidate.matched_alias = std::move(alias);
    c.resolver_candidate.raw_score = 16.0;
    c.matched_text = "Holland";
    c.ranking_score = ranking;
    return c;
  };
  // Reranks the list in place, then groups it; labels follow the reranked positions, not the input
  // order.
  const auto groups = [](std::vector<CatalogCandidate> list) {
    rerank_catalog_candidates(list, 10, true);
    std::vector<std::string> out;
    const CatalogAmbiguity a = group_catalog_ambiguity(list);
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Each label is table.field with " in" or " out", so one comparison checks both order and
      // membership.
      out.push_back(list[i].table + "." + list[i].field + (a.in_group[i] ? " in" : " out"));
    }
    return out;
  };
  using T = SemanticType;
  // Before the penalty: 0.25 ahead of the leader (the penalty alone put the leader first), 0.5
  // behind (the margin, inclusive), 0.75 behind.
  EXPECT_EQ(groups({hit("cities", "name", T::kEntityName, "Holland", {}, 17.0),
                    hit("cities", "country_code", T::kCode, "NL", "holland", 17.25),
                    hit("regions", "country_code", T::kCode, "NL", "holland", 16.5),
                    hit("towns", "country_code", T::kCode, "NL", "holland", 16.25)}),
            (std::vector<std::string>{"cities.name in", "cities.country_code in",
                                      "regions.country_code in", "towns.country_code out"}));
  // No penalty beside a leader outside a name field: the plain margin decides.
  EXPECT_EQ(groups({hit("cities", "name", T::kLocation, "Holland", {}, 17.0),
                    hit("cities", "country_code", T::kCode, "NL", "holland", 16.25)}),
            (std::vector<std::string>{"cities.name in", "cities.country_code out"}));
  // A hit without an alias is not lowered, and not judged as though it were.
  EXPECT_EQ(groups({hit("cities", "name", T::kEntityName, "Holland", {}, 17.0),
                    hit("regions", "code", T::kCode, "NL-HO", {}, 16.25)}),
            (std::vector<std::string>{"cities.name in", "regions.code out"}));
}

// A hit through the initials of an alias goes below the whole hit of its text and out of its
// group, also where rule E's score before its penalty would have kept it in.
TEST(CatalogAmbiguity, InitialsHitIsNoRival) {
  // The first candidate is a name field whose value is the matched text "IO" at 17.0; the second
  // reaches "IO" through the initials of its alias, at 17.9.
  std::vector<CatalogCandidate> list(2);
  list[0].table = "companies";
  list[0].field = "name";
  list[0].semantic_type = SemanticType::kEntityName;
  list[0].resolver_candidate.name = "IO";
  list[0].ranking_score = 17.0;
  CatalogCandidate& zone = list[1];
  zone.table = "cities";
  zone.field = "timezone";
  zone.semantic_type = SemanticType::kEntityName;
  zone.resolver_candidate.name = "Europe/Isle_of_Man";
  zone.resolver_candidate.matched_alias = "isle of man";
  // Exact and initialism features both at 1.0 are what make is_partial_hit true for the zone
  // below.
  zone.resolver_candidate.features.exact = 1.0;
  zone.resolver_candidate.features.initialism = 1.0;
  zone.ranking_score = 17.9;
  // Both hits share the matched text, which is_alias_of_named_value compares.
  for (CatalogCandidate& c : list) c.matched_text = "IO";
  ASSERT_TRUE(is_partial_hit(zone));
  // After reranking the zone stays second but drops from 17.9 to 16.0, 1.0 behind the leader and
  // outside the 0.5 margin.
  rerank_catalog_candidates(list, 10, true);
  ASSERT_EQ(list[1].resolver_candidate.name, "Europe/Isle_of_Man");
  EXPECT_EQ(list[1].ranking_score, 16.0);
  ASSERT_TRUE(is_alias_of_named_value(list[1], list[0]));
  const CatalogAmbiguity a = group_catalog_ambiguity(list);
  // Only the leader is left, so a group of one is not ambiguous.
  EXPECT_EQ(a.in_group, (std::vector<bool>{true, false}));
  EXPECT_FALSE(a.ambiguous);
}

// With nothing to rank, top_ranking_score is empty, every per-candidate vector is empty and the
// margin still reads 0.5.
TEST(CatalogAmbiguity, EmptyList) {
  const CatalogAmbiguity a = group_catalog_ambiguity({});
  EXPECT_FALSE(a.top_ranking_score);
  EXPECT_TRUE(a.kinds.empty() && a.in_group.empty() && a.group_ranks.empty());
  EXPECT_EQ(a.group_size, 0u);
  EXPECT_EQ(a.margin, 0.5);
  EXPECT_FALSE(a.ambiguous);
}

}  // namespace
}  // namespace vk::db
