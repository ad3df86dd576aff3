/*
 * Tests split_on_delimiters, which cuts a value at '/', ';' and '|', and
 * generate_delimiter_aliases, which offers those parts as aliases of the whole value. Split cases
 * are checked part by part. Generator cases go through testing::expect_cases, where every expected
 * alias has count 1 and the list runs in ascending order of the aliases' normal forms.
 */
#include "db/aliases/delimiter_aliases.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

// Empty parts vanish, so doubled, leading and trailing delimiters add nothing. Quotes and brackets
// come off each end only up to the first space, and spaces (no-break and ideographic ones too) are
// trimmed after that: ' [Beta], ' keeps its bracket and comma and becomes '[Beta],'. A part made
// only of punctuation, such as '!!', stays whole.
TEST(DelimiterAliases, Split) {
  using Parts = std::vector<std::string_view>;
  const struct {
    const char* value;
    Parts parts;
  } cases[] = {
      {"Red/Green;Blue|Teal", {"Red", "Green", "Blue", "Teal"}},
      {"Alpha//Beta", {"Alpha", "Beta"}},
      {"/Alpha/", {"Alpha"}},
      {"Alpha / (Beta)", {"Alpha", "(Beta"}},  // the space stops the front trim
      {"\"Alpha.\" ; [Beta], ", {"Alpha.\"", "[Beta],"}},
      {"('Alpha')/x", {"Alpha", "x"}},
      {"\u00A0Caf\u00E9\u00A0/\u3000B", {"Caf\u00E9", "B"}},
      {"no delimiter", {"no delimiter"}},
      {"!!/??", {"!!", "??"}},
      {"", {}},
      {"/;|", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_on_delimiters(c.value), c.parts) << c.value;
}

TEST(DelimiterAliases, Generator) {
  // A value gives aliases only when it has two to eight parts and at least two of them are usable
  // candidates. A part that clashes with another value is left out but still counts as a
  // candidate. Beside 'Red/Blue', the later 'red / blue' gives no aliases of its own.
  testing::expect_cases(
      {
          {{"Red/Green/Blue"},
           {{"Red/Green/Blue", "Blue"}, {"Red/Green/Blue", "Green"}, {"Red/Green/Blue", "Red"}}},
          {{"Sales / Marketing"}, {}},  // "sales" is a placeholder word: one candidate only
          {{"N/A", "Yes/No", "2019/2020", "Alpha/", "!!/??", "No Delimiter"}, {}},
          {{"Alpha//Beta"}, {{"Alpha//Beta", "Alpha"}, {"Alpha//Beta", "Beta"}}},
          {{"Aaa/Bbb/Ccc/Ddd/Eee/Fff/Ggg/Hhh/Iii"}, {}},  // nine parts
          {{"Aaa/Bbb/Ccc/Ddd/Eee/Fff/Ggg/Hhh"},
           {{"Aaa/Bbb/Ccc/Ddd/Eee/Fff/Ggg/Hhh", "Aaa"},
            {"Aaa/Bbb/Ccc/Ddd/Eee/Fff/Ggg/Hhh", "Bbb"},
            {"Aaa/Bbb/Ccc/Ddd/Eee/Fff/Ggg/Hhh", "Ccc"},
            {"Aaa/Bbb/Ccc/Ddd/Eee/Fff/Ggg/Hhh", "Ddd"},
            {"Aaa/Bbb/Ccc/Ddd/Eee/Fff/Ggg/Hhh", "Eee"},
            {"Aaa/Bbb/Ccc/Ddd/Eee/Fff/Ggg/Hhh", "Fff"},
            {"Aaa/Bbb/Ccc/Ddd/Eee/Fff/Ggg/Hhh", "Ggg"},
            {"Aaa/Bbb/Ccc/Ddd/Eee/Fff/Ggg/Hhh", "Hhh"}}},
          {{"Alpha / (Beta)"}, {{"Alpha / (Beta)", "Alpha"}, {"Alpha / (Beta)", "(Beta"}}},
          // A conflicting part still counts toward the two-candidate minimum.
          {{"Alpha/Beta", "Alpha Team"}, {{"Alpha/Beta", "Beta"}}},
          {{"Red/Blue", "Red/Green"}, {{"Red/Blue", "Blue"}, {"Red/Green", "Green"}}},
          {{"Ocean/Deep Blue", "Royal;Deep Blue"},
           {{"Ocean/Deep Blue", "Ocean"}, {"Royal;Deep Blue", "Royal"}}},
          {{"Red/Blue", "red / blue"}, {{"Red/Blue", "Blue"}, {"Red/Blue", "Red"}}},
          // Parts that normalise alike: the first stays, and it alone is one candidate.
          {{"Gold/GOLD"}, {}},
          {{"Gold/GOLD/Silver"}, {{"Gold/GOLD/Silver", "Gold"}, {"Gold/GOLD/Silver", "Silver"}}},
          // Number words and date-like parts are no candidates.
          {{"Plan 2/Open/Phase IV"}, {}},
          {{"2021-01-01/Alpha/Beta"},
           {{"2021-01-01/Alpha/Beta", "Alpha"}, {"2021-01-01/Alpha/Beta", "Beta"}}},
      },
      [](const std::vector<ValueCount>& values) { return generate_delimiter_aliases(values); });
}

}  // namespace
}  // namespace vk::db
