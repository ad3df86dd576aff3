/*
 * Tests check_cross_field_ambiguity, which takes a group of scored entries and a margin (0.5 here)
 * and returns the list of ambiguity kinds found, in a fixed order. A table of cases covers empty
 * groups, score ties at and beyond the margin, differing fields or tables, out-of-group members
 * and NaN scores. A final check shows how absent tables compare.
 */
#include "core/scoring/cross_field.hpp"

#include <gtest/gtest.h>

namespace vk {
namespace {

// Builds one entry; in_group defaults to true, so only the cases about out-of-group members pass
// false.
AmbiguityGroupEntry entry(std::string value, std::string table, std::string field, double score,
                          bool in_group = true) {
  return {std::move(value), std::move(table), std::move(field), score, in_group};
}

TEST(CrossFieldAmbiguity, Kinds) {
  using K = std::vector<std::string_view>;
  struct Case {
    const char* name;
    std::vector<AmbiguityGroupEntry> entries;
    K kinds;
  };
  // With leader 10.0 and margin 0.5, a runner-up at 9.6 or exactly 9.5 gives score_tie, so the
  // margin is inclusive; 9.4 gives ambiguous_candidate_set instead.
  const Case cases[] = {
      {"empty", {}, {}},
      {"single", {entry("a", "t", "f", 10)}, {}},
      {"one in group", {entry("a", "t", "f", 10), entry("b", "t", "f", 10, false)}, {}},
      {"tie", {entry("a", "t", "f", 10.0), entry("b", "t", "f", 9.6)}, {"score_tie"}},
      {"tie at the margin", {entry("a", "t", "f", 10.0), entry("b", "t", "f", 9.5)}, {"score_tie"}},
      {"beyond the margin",
       {entry("a", "t", "f", 10.0), entry("b", "t", "f", 9.4)},
       {"ambiguous_candidate_set"}},
      {"same value in another field",
       {entry("New York", "t", "city", 10.0), entry("new-york", "t", "state", 8.0)},
       {"field_role", "same_value"}},
      {"other table within the margin",
       {entry("a", "t", "f", 10.0), entry("b", "u", "f", 9.8)},
       {"field_role", "score_tie"}},
      {"flags collect over members",
       {entry("a", "t", "f", 10.0), entry("b", "u", "g", 2.0), entry("c", "t", "f", 9.9)},
       {"field_role", "score_tie"}},
      {"out-of-group members never count",
       {entry("a", "t", "f", 10.0), entry("a", "u", "f", 10.0, false), entry("c", "t", "f", 1.0)},
       {"ambiguous_candidate_set"}},
      {"empty leader form never matches",
       {entry("--", "t", "f", 10.0), entry("!!", "u", "f", 1.0)},
       {"field_role"}},
      {"NaN difference is no tie",
       {entry("a", "t", "f", std::numeric_limits<double>::quiet_NaN()), entry("b", "t", "f", 1.0)},
       {"ambiguous_candidate_set"}},
  };
  for (const Case& c : cases) {
    // Labels any failure with the case name, since every case shares one EXPECT_EQ.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check_cross_field_ambiguity(c.entries, 0.5), c.kinds);
  }

  // An absent table differs from a present one; two absent tables are the same.
  std::vector<AmbiguityGroupEntry> absent = {entry("a", "t", "f", 1.0), entry("b", "t", "f", 1.0)};
  // Clearing the optional makes this entry's table absent.
  absent[0].table.reset();
  EXPECT_EQ(check_cross_field_ambiguity(absent, 0.5), (K{"field_role", "score_tie"}));
  absent[1].table.reset();
  EXPECT_EQ(check_cross_field_ambiguity(absent, 0.5), (K{"score_tie"}));
}

}  // namespace
}  // namespace vk
