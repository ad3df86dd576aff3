#include "db/resolve/catalog_ambiguity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vk::db {
namespace {

struct Row {
  const char* field;
  const char* value;
  const char* matched;
  double ranking;
  double raw;
};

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

TEST(CatalogAmbiguity, Groups) {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CatalogAmbiguity a = group_catalog_ambiguity(list_of(c.rows));
    EXPECT_EQ(a.group_ranks, c.ranks);
    EXPECT_EQ(a.kinds, c.kinds);
    std::uint64_t members = 0;
    for (std::size_t i = 0; i < c.ranks.size(); ++i) {
      EXPECT_EQ(a.in_group[i], c.ranks[i] != 0);
      members += c.ranks[i] != 0;
    }
    EXPECT_EQ(a.group_size, members);
    EXPECT_EQ(a.ambiguous, members > 1);
    EXPECT_EQ(a.top_ranking_score, c.rows[0].ranking);
    EXPECT_EQ(a.margin, 0.5);
  }
}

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
