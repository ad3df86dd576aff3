// The location generators: prefix, name abbreviation and code aliases.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "db/aliases/location_abbreviation_aliases.hpp"
#include "db/aliases/location_code_aliases.hpp"
#include "db/aliases/location_prefix_aliases.hpp"
#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

// The leading administrative phrase up to the first "of" is stripped and the rest keeps its
// casing; a trailing comma and doubled spaces are dropped. An alias is withheld when it is another
// value's normal form or is contained in another value ("York County", "New York"), and when two
// values give the same alias (Springfield). Case variants of one value give a single alias from
// the first text.
TEST(LocationPrefixAliases, Generator) {
  std::vector<testing::GeneratorCase> cases = {
      {{"City of Boston"}, {{"City of Boston", "Boston"}}},
      {{"CITY OF BOSTON"}, {{"CITY OF BOSTON", "BOSTON"}}},
      {{"The City and County of San Francisco"},
       {{"The City and County of San Francisco", "San Francisco"}}},
      {{"Metropolitan Municipality of Lima"}, {{"Metropolitan Municipality of Lima", "Lima"}}},
      {{"City and County of Denver"}, {{"City and County of Denver", "Denver"}}},
      {{"City of Boston,"}, {{"City of Boston,", "Boston"}}},
      {{"City of  Boston"}, {{"City of  Boston", "Boston"}}},
      {{"City/County of Reno"}, {}},  // one word "city county", which is no feature word
      {{"City of Boston", "Boston"}, {}},
      {{"City of York", "York County"}, {}},
      {{"City of York", "New York"}, {}},
      {{"City of Boston", "city of boston"}, {{"City of Boston", "Boston"}}},
      {{"City of Springfield", "Town of Springfield"}, {}},
      // Only the first "of" counts.
      {{"City of Light of Paris"}, {{"City of Light of Paris", "Light of Paris"}}},
      {{"Area of City of Paris"}, {}},
  };
  // Each of these must give nothing: a phrase that is not a feature word, "Greater", "of" in the
  // wrong place, an empty or numeric remainder.
  for (const char* none :
       {"Metropolitan Area of Lima", "Republic of Korea", "Commonwealth of Virginia",
        "Greater City of Sydney", "Metropolitan and of X", "Of Boston City", "The of X",
        "Town and Village and County of Denver", "City of", "The City of", "City of 1234"}) {
    cases.push_back({{none}, {}});
  }
  testing::expect_cases(cases, [](const std::vector<ValueCount>& values) {
    return generate_location_prefix_aliases(values);
  });
  // The feature word test is exact and lower-case; "metropolitan" is not a feature word itself,
  // though it may come before one, as in the Lima case.
  EXPECT_TRUE(is_place_feature_word("city"));
  EXPECT_FALSE(is_place_feature_word("City"));
  EXPECT_FALSE(is_place_feature_word("metropolitan"));
}

// The first word is swapped between full and short form (Saint/St, Mount/Mt, Fort/Ft); the alias
// is lower-case with accents folded and punctuation turned into spaces ("john s"). "Saint Paul"
// gets nothing because "st paul" begins "St Paul Park", while "saint paul park" blocks nothing.
TEST(LocationAbbreviationAliases, Generator) {
  std::vector<testing::GeneratorCase> cases = {
      {{"Saint Louis"}, {{"Saint Louis", "st louis"}}},
      {{"St. Louis"}, {{"St. Louis", "saint louis"}}},
      {{"ST LOUIS"}, {{"ST LOUIS", "saint louis"}}},
      {{"Mount Vernon"}, {{"Mount Vernon", "mt vernon"}}},
      {{"Mt. Hood"}, {{"Mt. Hood", "mount hood"}}},
      {{"Fort Worth"}, {{"Fort Worth", "ft worth"}}},
      {{"Ft. Lauderdale"}, {{"Ft. Lauderdale", "fort lauderdale"}}},
      {{"Saint-\u00C9tienne"}, {{"Saint-\u00C9tienne", "st etienne"}}},
      {{"St. John's"}, {{"St. John's", "saint john s"}}},
      {{"St A"}, {{"St A", "saint a"}}},
      {{"Saint One Two Three Four Five"},
       {{"Saint One Two Three Four Five", "st one two three four five"}}},
      {{"St Louis", "Saint Louis"}, {}},
      {{"Saint Paul", "St Paul Park"}, {{"St Paul Park", "saint paul park"}}},
      {{"Fort Worth", "FORT WORTH"}, {{"Fort Worth", "ft worth"}}},
  };
  // Each must give nothing: a lone prefix word, seven tokens, a digit, a name that only looks like
  // a prefix ("Mountain", "Santa", "Sainte", "San").
  for (const char* none : {"Fort", "Saint One Two Three Four Five Six", "Fort 42", "St Louis 2",
                           "Saint A", "Mountain View", "Santa Clara", "Sainte-Foy", "San Jose"}) {
    cases.push_back({{none}, {}});
  }
  testing::expect_cases(cases, [](const std::vector<ValueCount>& values) {
    return generate_location_name_abbreviation_aliases(values);
  });
}

// Builds the expected list from (value, alias, count) tuples.
std::vector<GeneratedAlias> aliases(
    std::initializer_list<std::tuple<const char*, const char*, std::uint64_t>> rows) {
  std::vector<GeneratedAlias> out;
  for (const auto& [value, alias, count] : rows) out.push_back({value, alias, count});
  return out;
}

// Each code takes its value's count, and the output is sorted by alias case-insensitively across
// codes: "french" sorts before "French Republic", and that before "FRG".
TEST(LocationCodeAliases, CountryMode) {
  const std::vector<ValueCount> de_fr = {{"DE", 10}, {"FR", 4}};
  EXPECT_EQ(generate_location_code_aliases(de_fr, LocationCodeKind::kCountry),
            aliases({{"DE", "Alemania", 10},
                     {"DE", "Allemagne", 10},
                     {"DE", "Deutschland", 10},
                     {"DE", "Federal Republic of Germany", 10},
                     {"FR", "France", 4},
                     {"FR", "Francia", 4},
                     {"FR", "Frankreich", 4},
                     {"FR", "french", 4},
                     {"FR", "French Republic", 4},
                     {"DE", "FRG", 10},
                     {"DE", "german", 10},
                     {"DE", "Germania", 10},
                     {"DE", "Germany", 10},
                     {"FR", "Republique Francaise", 4}}));
  // 'U.K.' and 'u k' are one code; "U.K." itself is the value's own normal form.
  const std::vector<ValueCount> uk = {{"U.K.", 2}, {"u k", 3}, {"U.S.", 1}, {"Germany", 5}};
  // Counts of "U.K." and "u k" add up (2 + 3 = 5) under the first text, and "UK" is an alias while
  // "U.K." is not.
  EXPECT_EQ(generate_location_code_aliases(uk, LocationCodeKind::kCountry),
            aliases({{"U.K.", "Britain", 5},
                     {"U.K.", "british", 5},
                     {"U.K.", "Great Britain", 5},
                     {"U.K.", "UK", 5},
                     {"U.K.", "United Kingdom", 5},
                     {"U.K.", "United Kingdom of Great Britain and Northern Ireland", 5}}));
  // A count of 0 is given as 1.
  EXPECT_EQ(generate_location_code_aliases(std::vector<ValueCount>{{"CA", 0}},
                                           LocationCodeKind::kCountry),
            aliases({{"CA", "Canada", 1}}));
  // A field holding both "US" and "USA" gives no alias at all.
  EXPECT_TRUE(generate_location_code_aliases(std::vector<ValueCount>{{"US", 1}, {"USA", 1}},
                                             LocationCodeKind::kCountry)
                  .empty());
  EXPECT_TRUE(generate_location_code_aliases({}, LocationCodeKind::kCountry).empty());
}

// Case variants merge with their counts added (TX 3 + tx 2 = 5); a full name already in the field
// blocks its code's alias ("NY" with "New York"); full names get their short forms ("Texas" gives
// "Tex.").
TEST(LocationCodeAliases, RegionMode) {
  const struct {
    std::vector<ValueCount> values;
    std::vector<GeneratedAlias> expected;
  } cases[] = {
      {{{"CA", 2}}, aliases({{"CA", "California", 2}})},
      {{{"TX", 3}, {"tx", 2}}, aliases({{"TX", "Texas", 5}})},
      {{{"NY", 1}, {"New York", 1}}, {}},
      {{{"ON", 1}}, aliases({{"ON", "Ontario", 1}})},
      {{{"Ontario", 1}, {"Maine", 1}, {"Prince Edward Island", 1}, {"New York", 1}}, {}},
      {{{"D.C.", 4}}, aliases({{"D.C.", "District of Columbia", 4}, {"D.C.", "Washington DC", 4}})},
      {{{"PEI", 1}}, aliases({{"PEI", "Prince Edward Island", 1}})},
      {{{"Texas", 1}}, aliases({{"Texas", "Tex.", 1}})},
      {{{"Quebec", 1}}, aliases({{"Quebec", "Que.", 1}, {"Quebec", "Quebec Province", 1}})},
      // Two candidates with one normal form: the first text, twice the count.
      {{{"California", 3}}, aliases({{"California", "Calif.", 6}})},
      {{{"DE", UINT64_MAX}, {"de", 1}}, aliases({{"DE", "Delaware", UINT64_MAX}})},
  };
  for (const auto& c : cases) {
    // Labels each failure with the case's first value.
    SCOPED_TRACE(c.values.front().value);
    EXPECT_EQ(generate_location_code_aliases(c.values, LocationCodeKind::kRegion), c.expected);
  }
}

TEST(LocationCodeAliases, CandidateFilters) {
  std::set<std::string, std::less<>> candidates;
  // The raw texts are trimmed, including a no-break space, and duplicates are merged; single
  // characters, blanks, numbers, dates and "yes" are rejected.
  for (const char* text :
       {" Texas\u00A0", "Texas", "X", "  ", "2020", "yes", "2021-03-04", "Calif."}) {
    add_location_alias_candidate(candidates, text);
  }
  EXPECT_EQ(candidates, (std::set<std::string, std::less<>>{"Calif.", "Texas"}));

  const std::vector<std::string_view> forms = {"TX",   "Tex.",  "D.C.",          "P.E.I.",
                                               "PEI",  "Calif", "Washington DC", "Que.",
                                               "ABCD", "T",     "Mass."};
  // Drops two- and three-letter upper-case codes and dotted initials (TX, D.C., P.E.I., PEI) but
  // keeps "T", "ABCD" and dotted abbreviations such as "Tex.", in their input order.
  EXPECT_EQ(drop_code_forms(forms), (std::vector<std::string_view>{"Tex.", "Calif", "Washington DC",
                                                                   "Que.", "ABCD", "T", "Mass."}));
}

}  // namespace
}  // namespace vk::db
