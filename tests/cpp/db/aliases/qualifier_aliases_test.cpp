/*
 * Tests the generator that removes a trailing qualifier from a value to offer the bare name as an
 * alias, along with its helpers. A qualifier is a bracketed tag, a dash or colon tail, or a
 * version, release or edition word. Each case gives a field's values and the aliases expected; the
 * location flag adds a rule that drops a known place after a comma. The other tests fix the
 * version recognisers, the trimming of separators and punctuation, and how push_qualifier_variant
 * rejects candidates against a list of lowered forms already seen.
 */
#include "db/aliases/qualifier_aliases.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

// Binds the location flag, so expect_cases receives a generator taking only the field's values.
auto generator(bool location) {
  return [location](const std::vector<ValueCount>& values) {
    return generate_qualifier_aliases(values, location);
  };
}

TEST(QualifierAliases, QualifierChain) {
  std::vector<testing::GeneratorCase> cases;
  // Each of these values yields "Orion Gateway" as its only alias; the last one also checks that
  // surrounding whitespace is trimmed.
  for (const char* value :
       {"Orion Gateway [Deprecated]", "Orion Gateway - Staging", "Orion Gateway: v2",
        "Orion Gateway v2.1", "Orion Gateway Release 3", "Orion Gateway Edition IV",
        "Orion Gateway 2nd Edition", "Orion Gateway Version 2", "Orion Gateway [Europe West]",
        "Orion Gateway - Beta 2 Preview", "  Orion Gateway (v3)\t"}) {
    cases.push_back({{value}, {{value, "Orion Gateway"}}});
  }
  // None of these yields an alias. They include a version word before its number, empty brackets,
  // a value that is all qualifier, a dash not followed by a space, an en dash, and a comma-place
  // tail while the location rule is off.
  for (const char* value : {"Orion Gateway 2 Version", "Orion Gateway [ ]", "[Beta]",
                            "Orion Gateway - Beta Release Candidate 2", "Orion Gateway - North",
                            "Orion Gateway -Staging", "Orion Gateway \u2013 Staging", "QA - Beta",
                            "QA [Orion v2]", "- v2", "Orion Gateway", "Springfield, Illinois"}) {
    cases.push_back({{value}, {}});
  }
  // Only the last separator is cut; the earlier dash or colon stays inside the alias.
  cases.push_back({{"Orion - Vega: 2"}, {{"Orion - Vega: 2", "Orion - Vega"}}});
  cases.push_back({{"Orion: Vega - 2"}, {{"Orion: Vega - 2", "Orion: Vega"}}});
  // Only the first rule that applies removes a qualifier.
  cases.push_back(
      {{"Orion Gateway - Beta [EU]"}, {{"Orion Gateway - Beta [EU]", "Orion Gateway - Beta"}}});
  // Location rule off for every case in this test.
  testing::expect_cases(cases, generator(false));
}

// With the location rule on, a known region name or code after a comma is dropped. Two values that
// would both reduce to "Paris" get no alias at all.
TEST(QualifierAliases, LocationRule) {
  testing::expect_cases(
      {
          {{"Springfield, Illinois"}, {{"Springfield, Illinois", "Springfield"}}},
          {{"Portland, OR"}, {{"Portland, OR", "Portland"}}},
          {{"Paris, Texas", "Paris, France"}, {}},
          {{"Paris, Texas Hill Country"}, {}},  // the tail is no known location
          // The location rule runs after the chain, whatever the chain gave.
          {{"Austin [North, Texas]"},
           {{"Austin [North, Texas]", "Austin"}, {"Austin [North, Texas]", "Austin [North"}}},
          // Both give 'Austin': one candidate.
          {{"Austin, [Texas]"}, {{"Austin, [Texas]", "Austin"}}},
      },
      generator(true));
}

// An alias is withheld when another value of the field equals it, or begins or ends with it as a
// whole word. "Orionids" holds "Orion" only inside a word, and "ORION [beta]" is the same
// qualified value in another case, so both still allow the alias.
TEST(QualifierAliases, WiderValueTest) {
  testing::expect_cases(
      {
          {{"Orion [Beta]", "Orion"}, {}},
          {{"Orion [Beta]", "Orion Gateway"}, {}},
          {{"Orion [Beta]", "Big Orion"}, {}},
          {{"Orion [Beta]", "Orionids"}, {{"Orion [Beta]", "Orion"}}},
          {{"Orion [Beta]", "ORION [beta]"}, {{"Orion [Beta]", "Orion"}}},
      },
      generator(false));
}

// Version qualifiers accepted here include numbers of up to four digits, dotted numbers of up to
// four parts, ordinals, some roman numerals, a bare "v" or "x", and any of these in brackets. The
// ordinal suffix is not checked against the number, as "1th" shows.
TEST(QualifierAliases, VersionTests) {
  for (const char* yes :
       {"v2", "(V1.2)", "2024", "1.2.3.4", "1..2", "3rd", "1th", "21ST", "IV", "x", "v", "[2.0]"}) {
    EXPECT_TRUE(is_version_qualifier(yes)) << yes;
  }
  for (const char* no : {"12345", "1.2.3.4.5", "2-b", "th", "3d", "xi", ".", "", "v2a", "1st2"}) {
    EXPECT_FALSE(is_version_qualifier(no)) << no;
  }
  // A version token needs a leading v, either case, followed by a digit; a bare number such as "2"
  // is refused here though is_version_qualifier accepts it.
  for (const char* yes : {"v10.2-1_3", "V2", "(v2)", "v2."}) {
    EXPECT_TRUE(is_version_token(yes)) << yes;
  }
  for (const char* no : {"v", "v.2", "v2a", "2", "vv2", "", "()"}) {
    EXPECT_FALSE(is_version_token(no)) << no;
  }
}

// Separators are stripped from both ends, and nullopt means nothing is left. "(" is a separator
// but ")" is not, so "(Orion)" keeps its closing bracket.
TEST(QualifierAliases, Trims) {
  EXPECT_EQ(trim_qualifier_separators("(Orion)"), "Orion)");
  EXPECT_EQ(trim_qualifier_separators("--"), std::nullopt);
  EXPECT_EQ(trim_qualifier_separators(" , \u00A0Orion\u00A0| "), "Orion");
  EXPECT_EQ(trim_qualifier_separators("\tOrion\t"), "Orion");  // a tab stops the set, not the trim
  EXPECT_EQ(trim_qualifier_separators("\t-Orion"), "-Orion");
  // Punctuation trimming strips brackets and dots but not spaces, so " (x) " is unchanged. "{}"
  // becomes an empty string rather than nullopt.
  EXPECT_EQ(trim_qualifier_punctuation("[(v2.)]"), "v2");
  EXPECT_EQ(trim_qualifier_punctuation(" (x) "), " (x) ");
  EXPECT_EQ(trim_qualifier_punctuation("{}"), "");
  EXPECT_TRUE(is_qualifier_separator_char(U'{'));
  EXPECT_FALSE(is_qualifier_separator_char(U'}'));
  EXPECT_FALSE(is_qualifier_separator_char(U'\t'));
  EXPECT_TRUE(is_qualifier_punctuation_char(U'.'));
  EXPECT_FALSE(is_qualifier_punctuation_char(U' '));
}

// Rejected candidates: "ORION", a case repeat of the accepted "Orion"; "Orion Gateway", the value
// itself in another case; the empty string; and "QA" and "Test Plan 2".
TEST(QualifierAliases, PushQualifierVariant) {
  std::vector<std::string> variants;
  std::vector<std::string> seen;
  for (const char* candidate : {"Orion", "ORION", "orion gateway x", "QA", "", "Test Plan 2",
                                "Orion Gateway", "Big Orion"}) {
    push_qualifier_variant(variants, seen, "orion gateway", candidate);
  }
  EXPECT_EQ(variants, (std::vector<std::string>{"Orion", "orion gateway x", "Big Orion"}));
  // The seen list holds the lowered form of each accepted candidate, in acceptance order.
  EXPECT_EQ(seen, (std::vector<std::string>{"orion", "orion gateway x", "big orion"}));
}

}  // namespace
}  // namespace vk::db
