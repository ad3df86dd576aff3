/*
 * Checks the three value tests (organisation-like, person-like, named-thing-like) and four
 * lower-level checks: person-name casing, named-thing casing, single named-thing tokens and lists
 * of name parts. kind_of folds the three tests into one Kind and asserts that no value passes two
 * of them, so the case table also checks that they exclude one another. The length tests build
 * strings at each limit and one past it.
 */
#include "db/profile/entity_values.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk::db {
namespace {

// Which of the three tests a value passes.
enum Kind { kNone, kEntity, kPerson, kThing };

// The bools sum as integers, so two passing tests fail the expectation; the ternary chain still
// returns a single Kind, preferring entity, then person, then thing.
Kind kind_of(const std::string& value) {
  const bool entity = is_entity_like(value);
  const bool person = is_person_like(value);
  const bool thing = is_named_thing_like(value);
  EXPECT_LE(entity + person + thing, 1) << value;  // the tests exclude one another
  return entity ? kEntity : person ? kPerson : thing ? kThing : kNone;
}

// kNone means all three tests reject the value; neighbouring rows differ in one feature, such as
// the suffix letters or the length of a CJK name.
TEST(EntityValues, ClassifiesValues) {
  const struct {
    std::string value;
    Kind expected;
  } cases[] = {
      // organisations
      {"Acme Corp", kEntity},
      {"Northwind Holdings", kEntity},
      {"Acme S.A.", kEntity},
      {"Acme B.V.", kEntity},
      {"Acme L.L.C.", kEntity},
      {"Smith & Co", kEntity},
      {"Acme", kNone},
      {"Acme S A X", kEntity},
      {"Acme L L", kPerson},  // no triple; three capitalised words
      // excluded shapes
      {"Germany", kNone},
      {"United States of America", kNone},
      {"jane@acme.com", kNone},
      {"2024-01-05", kNone},
      {"Yes", kNone},
      {"12.5", kNone},
      // people
      {"Dr. Jane Smith", kPerson},
      {"Smith, John", kPerson},
      {"JOHN SMITH", kPerson},
      {"OTTO KRAMER", kNone},
      {"John Smith Jr.", kPerson},
      {"Jr.", kNone},
      {"Dr. Smith", kNone},
      {"Sales Team", kNone},
      {"John2 Smith", kNone},
      {"Otto Kramer Weber Lang Berg", kNone},      // five tokens
      {"\u738B \u5C0F\u660E", kPerson},            // two CJK tokens of 1 and 2 characters
      {"\u738B \u5C0F\u660E\u660E\u660E", kNone},  // 4 characters is too long
      {"Jean-Luc Picard", kNone},                  // "Jean-Luc": a later capital
      {"Mary O'neil", kPerson},
      // named things
      {"Analytics Dashboard", kThing},
      {"Kit Type 2", kThing},
      {"Open Tier 2", kNone},
      {"Cloud or Server", kNone},
      {"Acme Cloud Suite", kPerson},  // capitalised words: a person by casing
      {"cloud server", kThing},
      {"Cloud x", kNone},
      {"CT scan", kThing},  // fixed phrase, acronym casing
      {"scan", kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kind_of(c.value), c.expected) << c.value;
  }
}

TEST(EntityValues, LengthLimits) {
  // Person: 64 characters pass the length rule, 65 do not (counted in characters).
  const std::string first = "Jane ";
  // "Jane " is 5 characters, so 59 more make 64 and 60 more make 65; only the length differs
  // between the two.
  const std::string person64 = first + std::string(59, 'x');
  const std::string person65 = first + std::string(60, 'x');
  EXPECT_TRUE(is_person_like(person64));
  EXPECT_FALSE(is_person_like(person65));
  // Named thing: the trimmed value needs 4 to 80 characters.
  EXPECT_FALSE(is_named_thing_like("a ai"));  // 4 characters, but 2 letters... and 1 meaningful
  // "cloud server " is 13 characters, so 67 more make exactly 80, and one more q makes 81.
  const std::string thing80 = "cloud server " + std::string(67, 'q');
  const std::string thing81 = thing80 + "q";
  EXPECT_EQ(thing80.size(), 80u);
  // Two spaces on each side make 84 raw characters, so a pass shows that trimming happens before
  // the 80-character limit is applied.
  EXPECT_TRUE(is_named_thing_like("  " + thing80 + "  "));
  EXPECT_FALSE(is_named_thing_like(thing81));
}

TEST(EntityValues, PersonNameCasing) {
  for (const char* yes : {"Smith, John", "Dr. Jane Smith", "J. Smith", "\u00C9mile Zola",
                          "O'neil Smith", "\u738B \u5C0F\u660E"}) {
    EXPECT_TRUE(has_person_name_casing(yes)) << yes;
  }
  // The rejected values include all lower case, a capital word beside a capitalised one, an inner
  // capital, a hyphen before a capital, a lone word, a title with one name, and punctuation with
  // no letters.
  for (const char* no : {"smith john", "SMITH John", "McDonald Smith", "Jean-Luc Picard", "Smith",
                         "Dr. Smith", "Mr. Jr.", ", ."}) {
    EXPECT_FALSE(has_person_name_casing(no)) << no;
  }
}

TEST(EntityValues, NamedThingCasingAndTokens) {
  // A lone comma between tokens is tolerated. Six tokens pass but seven fail, and a lower-case
  // word or a single word fails.
  EXPECT_TRUE(has_named_thing_casing("Foo , Bar"));
  EXPECT_TRUE(has_named_thing_casing("A B C D E F"));
  EXPECT_FALSE(has_named_thing_casing("A B C D E F G"));
  EXPECT_FALSE(has_named_thing_casing("Foo bar"));
  EXPECT_FALSE(has_named_thing_casing("Foo"));
  for (const char* yes : {"Rock-and-Roll", "2024", "(Beta)", "CRM", "XL", "McDonald", "with", "A/B",
                          "--", "\u216B"}) {
    EXPECT_TRUE(is_named_thing_token(yes)) << yes;
  }
  for (const char* no : {"iPhone", "MacDonaldSon", "()", "beta", "Rock-and-roll", "#"}) {
    EXPECT_FALSE(is_named_thing_token(no)) << no;
  }
}

TEST(EntityValues, PersonNameParts) {
  using Parts = std::vector<std::string>;
  // Two capitalised parts pass, and a lower-case particle may sit between them. One part, an empty
  // part, a word such as Sales, a company suffix or five parts fail.
  EXPECT_TRUE(is_person_name_parts(Parts{"Jane", "Smith"}));
  EXPECT_TRUE(is_person_name_parts(Parts{"Mary", "Ann", "de", "Vries"}));
  EXPECT_FALSE(is_person_name_parts(Parts{"Jane"}));
  EXPECT_FALSE(is_person_name_parts(Parts{"Jane", "Sales"}));
  EXPECT_FALSE(is_person_name_parts(Parts{"Jane", ""}));
  EXPECT_FALSE(is_person_name_parts(Parts{"Jane", "Smith", "Co."}));
  EXPECT_FALSE(is_person_name_parts(Parts{"A", "B", "C", "D", "E"}));
}

}  // namespace
}  // namespace vk::db
