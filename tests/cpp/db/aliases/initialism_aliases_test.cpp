/*
 * Tests generate_initialism_aliases, which builds an alias from the initials of a value's words.
 * The table checks a dropped trailing "Corporation", a twelve-initial limit, digit tokens giving a
 * digit, non-ASCII initials left lower-case, and no alias when the result equals the value's own
 * normal form. The second test shows that other values of the field do not block an alias. Values
 * with one normal form give one alias from the first text, and the output does not follow input
 * order.
 */
#include "db/aliases/initialism_aliases.hpp"

#include <gtest/gtest.h>

#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

using Aliases = std::vector<GeneratedAlias>;
using testing::values_of;

TEST(GenerateInitialismAliases, SingleValues) {
  struct Row {
    const char* value;
    std::string_view alias;  // empty: none
  } rows[] = {
      {"International Business Machines", "IBM"},
      {"International Business Machines Corporation", "IBM"},
      {"The Walt Disney Company", ""},  // two initials left
      {"Apple", ""},
      {"b c d e f g h i j k l m", "BCDEFGHIJKLM"},
      {"b c d e f g h i j k l m n", ""},
      {"Route Sixty Six Travel", "RSST"},
      {"Route 66 Travel Centers", "R6TC"},
      {"Österreichische Bundes Bahnen", "öBB"},
      {"A B C", ""},  // the initialism is the value's own normal form
      {"...", ""},
  };
  for (const Row& row : rows) {
    const Aliases expected = row.alias.empty()
                                 ? Aliases{}
                                 : Aliases{{std::string(row.value), std::string(row.alias), 1}};
    // Each row is run alone, so only its own value can affect the result.
    EXPECT_EQ(generate_initialism_aliases(values_of({row.value})), expected) << row.value;
  }
}

TEST(GenerateInitialismAliases, NoValueTest) {
  // Another value's normal form does not block the alias.
  EXPECT_EQ(generate_initialism_aliases(values_of({"International Business Machines", "IBM"})),
            (Aliases{{"International Business Machines", "IBM", 1}}));
  EXPECT_EQ(generate_initialism_aliases(values_of({"Bank of America", "Bureau of Alcohol"})),
            Aliases{});
  EXPECT_EQ(generate_initialism_aliases(
                values_of({"International Business Machines", "INTERNATIONAL BUSINESS MACHINES"})),
            (Aliases{{"International Business Machines", "IBM", 1}}));
  // Input order is reversed here, yet ABG comes first.
  EXPECT_EQ(generate_initialism_aliases(values_of({"Zeta Yankee Xray", "Alpha Beta Gamma"})),
            (Aliases{{"Alpha Beta Gamma", "ABG", 1}, {"Zeta Yankee Xray", "ZYX", 1}}));
}

}  // namespace
}  // namespace vk::db
