// What a sentence or a whole query names where values are read by their own parts: addresses of
// two parts written one after the other, in either order or apart, lists under a value's word or
// under a word that names no value, 'Of.' for a word it shortens, a part's number led by another
// word, and a name with its code in another field.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "db/resolve/catalog_ambiguity.hpp"
#include "db/resolve/catalog_resolve.hpp"
#include "db/resolve/span_search.hpp"
#include "tests/cpp/db/resolve/catalog_fixture.hpp"

namespace vk::db {
namespace {

using testing::catalog_of;

std::vector<std::string> values_of(const std::vector<CatalogCandidate>& candidates) {
  std::vector<std::string> out;
  for (const CatalogCandidate& c : candidates) out.push_back(c.resolver_candidate.name);
  return out;
}

std::vector<std::string> sentence(const WrappedCatalog& catalog, const char* text) {
  CatalogResolveOptions o;
  o.top_n = 6;
  ArgumentResult<std::vector<CatalogCandidate>> r = resolve_catalog_spans(catalog, text, o);
  EXPECT_TRUE(r);
  return r ? values_of(*r) : std::vector<std::string>();
}

std::vector<std::string> whole(const WrappedCatalog& catalog, const char* text) {
  CatalogResolveOptions o;
  o.top_n = 6;
  ArgumentResult<std::vector<CatalogCandidate>> r =
      resolve_catalog(catalog, text, text, text, o, CatalogResolveMode::kFullCascade, true);
  EXPECT_TRUE(r);
  return r ? values_of(*r) : std::vector<std::string>();
}

WrappedCatalog places(std::vector<std::string> values) {
  return catalog_of({{"records", "place", SemanticType::kCategory, std::move(values)}});
}

TEST(SentenceReadings, AddressesAndLists) {
  struct Case {
    std::vector<std::string> values;
    const char* text;
    std::set<std::string> first;  // the first answers, in any order
    std::set<std::string> never = {};
  };
  const std::vector<std::string> b2u4 = {"Building 2 Unit 4", "Building 3 Unit 7C", "Building 2",
                                         "Unit 4"};
  const std::vector<std::string> apt7c = {"Building 2 Apartment 7C", "Building 3 Apartment 7C",
                                          "Building 2 Suite 4B", "Building 2", "Apartment 7C"};
  const Case cases[] = {
      // A part's word written again starts a new address.
      {b2u4, "building 2 unit 4, building 3 unit 7c", {"Building 2 Unit 4", "Building 3 Unit 7C"}},
      {b2u4, "building 2 unit 4 building 3 unit 7c", {"Building 2 Unit 4", "Building 3 Unit 7C"}},
      {{"Court 4 House 9", "Court 4 House 12", "Court 5 House 9", "Court 5 House 12"},
       "house 9 on court 5, court 4 house 12",
       {"Court 5 House 9", "Court 4 House 12"}},
      // A value written whole goes before a sibling of another inner word.
      {{"Zone 7 Cabin 10C", "Zone 7 Seat 6", "Zone 7", "Cabin 10C"},
       "cabin 10c in zones 7",
       {"Zone 7 Cabin 10C"}},
      {apt7c, "apt 7c, bldg 2", {"Building 2 Apartment 7C"}, {"Building 3 Apartment 7C"}},
      {{"Zone 1 Unit 30B", "Unit 30B", "Zone 1", "Zone 2 Unit 30B"},
       "unit 30b, which is in zone 1",
       {"Zone 1 Unit 30B"},
       {"Zone 2 Unit 30B"}},
      // A number that another word leads in the sentence is that word's.
      {{"Tower 13 Level 2", "Tower 12 Level 2", "Gate 13", "Gate 14", "Level 2"},
       "meet at gate 13 level 2",
       {"Gate 13"},
       {"Tower 13 Level 2"}},
      // Lists: under a value's word ('apts'), and a number led by no word after a word that
      // names no value stands alone ('between').
      {{"Apartment 4B", "Apartment 4C", "Gate 4C", "Unit 4C"},
       "apts 4b and 4c",
       {"Apartment 4B", "Apartment 4C"},
       {"Gate 4C", "Unit 4C"}},
      {{"Suite 12 B", "Suite 14 A", "Unit 4 B", "Unit 7 C", "Gate 4 B"},
       "between 4 b and 7 c",
       {"Unit 7 C"}},
      {{"Room 101", "Room 102", "Room 103", "Room 104"},
       "room 101, 102 or 103",
       {"Room 101", "Room 102", "Room 103"},
       {"Room 104"}},
      // 'Of.' before what a value writes under 'office'.
      {{"Office 4B", "Terminal 2", "Room 4B", "Flat 4B", "Library 4B"},
       "Torre 2, Of. 4B",
       {"Office 4B"}},
      // A text in capitals reads as in lower case; a qualifier word may carry a number in each
      // address.
      {{"Gate 22", "Gate 22A", "Gate 22B", "Gate 23"},
       "MEET AT GATE 22 TODAY",
       {"Gate 22"},
       {"Gate 22A", "Gate 22B"}},
      {{"Tower 1 Level 2", "Tower 2 Level 3", "Tower 1 Level 3", "Tower 2 Level 2"},
       "tower 1 level 2 and tower 2 level 3",
       {"Tower 1 Level 2", "Tower 2 Level 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> got = sentence(places(c.values), c.text);
    ASSERT_GE(got.size(), c.first.size()) << ::testing::PrintToString(got);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.begin() + c.first.size()), c.first)
        << ::testing::PrintToString(got);
    for (const std::string& v : c.never)
      EXPECT_EQ(std::find(got.begin(), got.end(), v), got.end()) << v;
  }
}

TEST(SentenceReadings, WholeQueries) {
  struct Case {
    std::vector<std::string> values;
    const char* text;
    const char* first;
  };
  const Case cases[] = {
      {{"Flat 7A", "Tower 7A", "Stall 7A", "Tower 12", "Flat 12"},
       "flt 7a and tower 12",
       "Flat 7A"},
      {{"Seat 12C", "Seat 12B", "Row C Seat 12C", "Row D Seat 12C", "Row D Seat 12B"},
       "seat 12c row e",
       "Seat 12C"},
      {{"Unit 4B", "Building 2 Unit 4B", "Building 3 Unit 4B", "Suite 4B"},
       "where is unit 4b",
       "Unit 4B"},
      {{"Apartment 4B", "Apartment 4C", "Gate 4B"}, "apt 4 b", "Apartment 4B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> got = whole(places(c.values), c.text);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), c.first) << ::testing::PrintToString(got);
  }
}

TEST(SentenceReadings, ANameWithItsCodeInAnotherField) {
  const WrappedCatalog catalog = catalog_of(
      {{"cities", "city", SemanticType::kLocation, {"New York", "York", "Paris", "Lyon"}},
       {"cities", "country", SemanticType::kCode, {"US", "GB", "FR"}}});
  const std::vector<std::string> got = whole(catalog, "New York, US");
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(std::set<std::string>(got.begin(), got.begin() + 2),
            (std::set<std::string>{"New York", "US"}));
}

TEST(SentenceReadings, AnAbbreviationThatFitsTwoWordsIsATie) {
  const WrappedCatalog catalog = places({"Department 4B", "Depot 4B", "Gate 4B"});
  CatalogResolveOptions o;
  o.top_n = 6;
  for (const bool in_a_sentence : {false, true}) {
    ArgumentResult<std::vector<CatalogCandidate>> r =
        in_a_sentence ? resolve_catalog_spans(catalog, "dept 4b", o)
                      : resolve_catalog(catalog, "dept 4b", "dept 4b", "dept 4b", o,
                                        CatalogResolveMode::kFullCascade, true);
    ASSERT_TRUE(r);
    ASSERT_GE(r->size(), 2u);
    const CatalogAmbiguity a = group_catalog_ambiguity(*r);
    EXPECT_TRUE(a.ambiguous);
    EXPECT_TRUE(a.in_group[0] && a.in_group[1]);
  }
}

}  // namespace
}  // namespace vk::db
