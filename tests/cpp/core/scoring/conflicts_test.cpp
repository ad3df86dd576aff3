#include "core/scoring/conflicts.hpp"

#include <gtest/gtest.h>

namespace vk {
namespace {

using ConflictTest = bool (*)(std::string_view, std::string_view);

struct Case {
  const char* test_name;
  ConflictTest test;
  const char* a;
  const char* b;
  bool conflict;
};

TEST(ConflictTests, Table) {
  const Case cases[] = {
      {"numeric", numeric_token_conflict, "tier 2", "tier 02", false},
      {"numeric", numeric_token_conflict, "acme", "acme 12", false},
      {"numeric", numeric_token_conflict, "route 66", "route", false},
      {"numeric", numeric_token_conflict, "a1b2", "x2", false},
      {"numeric", numeric_token_conflict, "acme 12", "acme 13", true},
      {"numeric", numeric_token_conflict, "000", "0", false},

      {"pair", qualifier_pair_conflict, "tier 2", "tier ii", false},
      {"pair", qualifier_pair_conflict, "tier 2", "premier", true},
      {"pair", qualifier_pair_conflict, "tier 2", "", true},
      {"pair", qualifier_pair_conflict, "tier 2 class 3", "tier 2", true},
      {"pair", qualifier_pair_conflict, "grade 5", "grade 5 unit 7", false},
      {"pair", qualifier_pair_conflict, "acme 12", "acme 13", true},
      {"pair", qualifier_pair_conflict, "tier 2 room 5", "tier two room 6", true},

      {"nonexistent", nonexistent_mention_conflict, "Fake Company", "Acme Corp", true},
      {"nonexistent", nonexistent_mention_conflict, "fake company", "fake news inc", false},
      {"nonexistent", nonexistent_mention_conflict, "Acme", "Fake Acme", false},
      {"nonexistent", nonexistent_mention_conflict, "Not-Real Co.", "Real Co", true},

      {"bare", bare_qualifier_conflict, "tier 2", "tier", true},
      {"bare", bare_qualifier_conflict, "tier 2", "tiers", true},
      {"bare", bare_qualifier_conflict, "tier 2", "tier one", false},
      {"bare", bare_qualifier_conflict, "tier", "tier", false},
      {"bare", bare_qualifier_conflict, "tier 2", "level", false},

      {"mismatch", qualifier_number_mismatch, "tier 2", "tier 3", true},
      {"mismatch", qualifier_number_mismatch, "tier 2", "level 3", false},
      {"mismatch", qualifier_number_mismatch, "tier 2 tier 3", "tier 3", true},
      {"mismatch", qualifier_number_mismatch, "tier 2", "tier two", false},
      {"mismatch", qualifier_number_mismatch, "acme", "tier 3", false},

      {"designator", meaningful_token_conflict, "unit 12b", "unit 12 b", false},
      {"designator", meaningful_token_conflict, "unit 12b", "unit 12", true},
      {"designator", meaningful_token_conflict, "route 66 a", "route66a", false},
      {"designator", meaningful_token_conflict, "route 66 a", "route 66", true},
      {"designator", meaningful_token_conflict, "acme", "anything 12", false},
      {"designator", meaningful_token_conflict, "b12c", "the b 12 c", false},
      {"designator", meaningful_token_conflict, "b12c", "bx 12 yc", false},  // J starts/ends
      {"designator", meaningful_token_conflict, "b12c", "b 12 xc", false},   // 'b' is a word
      {"designator", meaningful_token_conflict, "b12c", "xb 12 cy", true},
      {"designator", meaningful_token_conflict, "b012c", "b 12 c", false},  // canonical numbers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.test_name) + ": " + c.a + " / " + c.b);
    EXPECT_EQ(c.test(c.a, c.b), c.conflict);
  }
}

// A sentence's designators held against a value: every one, or only those about it (the value
// holds the number, or its letters begin with the prefix).
TEST(ConflictTests, DesignatorsAboutTheCandidate) {
  struct ScopeCase {
    const char* a;
    const char* b;
    bool all;
    bool about;
  };
  const ScopeCase cases[] = {
      {"we sold 20 cars in germany", "germany", true, false},
      {"show 100 rows for germany", "germany 2100", true, false},  // 2100 is not 100
      {"1st quarter sales in japan", "japan", true, false},        // an empty prefix begins nothing
      {"deliver to suite 12 b please", "suite 12 a", true, true},  // holds 12
      {"deliver to suite 12 b please", "suite 12 b", false, false},
      {"route 66 a west", "route", true, true},  // 'route' begins its letters
      {"route 66 a west", "route66a diner", false, false},
      {"1st quarter", "1st avenue", false, false},
  };
  for (const ScopeCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const ConflictQuery query(c.a);
    EXPECT_EQ(meaningful_token_conflict(query, c.b), c.all);
    EXPECT_EQ(meaningful_token_conflict(query, c.b, DesignatorScope::kAll), c.all);
    EXPECT_EQ(meaningful_token_conflict(query, c.b, DesignatorScope::kAboutCandidate), c.about);
  }
}

}  // namespace
}  // namespace vk
