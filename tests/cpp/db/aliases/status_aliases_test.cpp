/*
 * Tests the status synonym table, the check for status-like values, and the generator that gives a
 * status value the other words of its synonym group. Lookup ignores case and punctuation, so
 * "CLOSED!" matches "closed" and "In-Progress" matches its group. A group never returns the
 * looked-up word itself.
 */
#include "db/aliases/status_aliases.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

using testing::GeneratorCase;

TEST(StatusAliases, Synonyms) {
  using Words = std::vector<std::string_view>;
  // The group of "closed" without "closed"; looking up "done" instead yields "closed" and leaves
  // out "done".
  const Words group5 = {"resolved", "complete", "completed", "done", "finished"};
  EXPECT_EQ(status_synonyms("closed"), group5);
  EXPECT_EQ(status_synonyms("CLOSED!"), group5);
  EXPECT_EQ(status_synonyms("In-Progress"), (Words{"processing", "underway", "ongoing"}));
  EXPECT_EQ(status_synonyms("held"), (Words{"blocked", "stalled"}));
  // "close" finds nothing though "closed" does, so lookup matches whole normal forms, not stems.
  for (const char* none : {"Not Started", "Reopened", "", "--", "open now please go", "close"}) {
    EXPECT_TRUE(status_synonyms(none).empty()) << none;
  }
}

TEST(StatusAliases, StatusLikeValue) {
  // Status-like values have at most three words; "abc", "in-progress", "café", "true" and "step2"
  // are refused.
  for (const char* yes : {"done", "In Progress", "a b cd", "Open\u00A0Now"}) {
    EXPECT_TRUE(is_status_like_value(yes)) << yes;
  }
  for (const char* no :
       {"", "abc", "a b c d", "in-progress", "caf\u00E9", "true", "step2", "one two three four"}) {
    EXPECT_FALSE(is_status_like_value(no)) << no;
  }
}

// Within one value the aliases come in alphabetical order.
TEST(StatusAliases, Generator) {
  testing::expect_cases(
      {
          {{"Closed", "Open Item"},
           {{"Closed", "complete"},
            {"Closed", "completed"},
            {"Closed", "done"},
            {"Closed", "finished"},
            {"Closed", "resolved"}}},
          {{"In-Progress"},
           {{"In-Progress", "ongoing"},
            {"In-Progress", "processing"},
            {"In-Progress", "underway"}}},
          {{"Not Started", "Reopened", "Open Closed Done Now"}, {}},
          // Two words of one group: no alias from that group for either.
          {{"Open", "Active"}, {}},
          {{"Cancelled", "Canceled"}, {}},
          // One normal form: the aliases go to the first of the two.
          {{"Done", "done"},
           {{"Done", "closed"},
            {"Done", "complete"},
            {"Done", "completed"},
            {"Done", "finished"},
            {"Done", "resolved"}}},
          // Aliases of several values interleave in alias order.
          {{"Draft", "Shipped"},
           {{"Shipped", "dispatched"}, {"Shipped", "sent"}, {"Draft", "unpublished"}}},
      },
      [](const std::vector<ValueCount>& values) { return generate_status_aliases(values); });
}

}  // namespace
}  // namespace vk::db
