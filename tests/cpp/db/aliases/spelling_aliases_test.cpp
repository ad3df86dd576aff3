/*
 * Tests the generator that offers British and American spelling alternatives for each swappable
 * word of a value, as lowercase aliases. A value gets none when another value of the field already
 * is one of its alternatives. It also gets none when it has eleven words, while ten words still
 * work. Five swappable words give none, and an apostrophe splits a word, so "Neighbor's" becomes
 * "neighbor s".
 */
#include "db/aliases/spelling_aliases.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

TEST(SpellingAliases, Generator) {
  // Each case pairs a field's values with the expected aliases; blank and punctuation-only values
  // give nothing.
  testing::expect_cases(
      {
          {{"Color Theory"}, {{"Color Theory", "colour theory"}}},
          {{"Color Theory", "Colour Theory"}, {}},
          {{"Organisation of Labour"},
           {{"Organisation of Labour", "organisation of labor"},
            {"Organisation of Labour", "organization of labor"},
            {"Organisation of Labour", "organization of labour"}}},
          {{"Theater", "Theatre Royal"}, {{"Theatre Royal", "theater royal"}}},
          {{"Grey"}, {{"Grey", "gray"}}},
          {{"Gray"}, {{"Gray", "grey"}}},
          {{"one two three four five six seven eight nine ten color"}, {}},
          {{"one two three four five six seven eight nine color"},
           {{"one two three four five six seven eight nine color",
             "one two three four five six seven eight nine colour"}}},
          {{"Color Center Theater Labor Honor"}, {}},
          {{"Neighbor's Color"},
           {{"Neighbor's Color", "neighbor s colour"},
            {"Neighbor's Color", "neighbour s color"},
            {"Neighbor's Color", "neighbour s colour"}}},
          {{"Plain Words", "", "!!"}, {}},
      },
      [](const std::vector<ValueCount>& values) {
        return generate_spelling_variant_aliases(values);
      });
}

// Four swappable words give 2^4 − 1 = 15 alternatives, one for every combination except the
// unchanged one.
TEST(SpellingAliases, FourSwappableWordsGiveFifteenVariants) {
  const auto aliases =
      generate_spelling_variant_aliases(testing::values_of({"Color Center Theater Labor"}));
  ASSERT_EQ(aliases.size(), 15u);
  std::set<std::string> distinct;
  for (const GeneratedAlias& a : aliases) distinct.insert(a.alias);
  EXPECT_EQ(distinct.size(), 15u);
  // The first alias changes only the last word, and the last alias changes all four.
  EXPECT_EQ(aliases.front().alias, "color center theater labour");
  EXPECT_EQ(aliases.back().alias, "colour centre theatre labour");
}

}  // namespace
}  // namespace vk::db
