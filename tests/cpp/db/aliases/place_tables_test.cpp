/*
 * Tests the fixed place tables: the exonyms a country name maps to and the other forms a region
 * name or code maps to. Lookup ignores case and surrounding spaces. The tables work in one
 * direction in places: "USA" finds the United States entry but "US" finds nothing, and "Holland"
 * finds nothing though it is listed as a form of The Netherlands.
 */
#include "db/aliases/place_tables.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vk::db {
namespace {

using Texts = std::vector<std::string_view>;

// Copies a returned span into a vector, so gtest can compare it with an expected list and print
// both on failure.
Texts texts(std::span<const std::string_view> span) {
  return {span.begin(), span.end()};
}

TEST(PlaceTables, CountryExonyms) {
  const Texts united_states = {
      "United States of America", "USA", "US", "U.S.", "U.S.A.", "America", "Estados Unidos"};
  // Each case pairs a lookup text with the exact list expected, order included; an empty list
  // means no entry.
  const struct {
    const char* text;
    Texts expected;
  } cases[] = {
      {"United States", united_states},
      {"USA", united_states},
      {"usa", united_states},
      {"United States of America", united_states},
      {"US", {}},
      {"U.S.", {}},
      {"U.S.A.", {}},
      {"UK", {}},
      {"U.K.", {}},
      {"People's Republic of China", {"People's Republic of China", "PRC", "Mainland China"}},
      {"Holland", {}},
      {"Nippon", {}},
      {"The Netherlands", {"Holland", "Nederland"}},
      {"Turkey", {"Turkiye", "Turkey"}},
      {"T\u00FCrkiye", {"Turkiye", "Turkey"}},
      {"Australia", {}},
      {"Canada", {}},
      {"  GERMANY ",
       {"Deutschland", "Federal Republic of Germany", "FRG", "Allemagne", "Alemania", "Germania"}},
      {"Germany (West)", {}},
      {"", {}},
      {"?!", {}},
  };
  // Empty and punctuation-only texts give an empty span, as does a name with a parenthesised tail
  // such as "Germany (West)".
  for (const auto& c : cases) EXPECT_EQ(texts(country_exonyms(c.text)), c.expected) << c.text;
}

// A code maps to its full name, and a full name to its codes and abbreviations. For ME, OR, IN and
// ON the mapping runs only from code to name, since the full names give nothing. "tx." reaches
// Texas but "Tex." does not.
TEST(PlaceTables, RegionNameForms) {
  const Texts dc_forms = {"DC", "D.C.", "Washington DC", "Washington, D.C."};
  const struct {
    const char* text;
    Texts expected;
  } cases[] = {
      {"TX", {"Texas"}},
      {"tx.", {"Texas"}},
      {"Texas", {"TX", "Tex."}},
      {"Tex.", {}},
      {"D.C.", {"District of Columbia", "Washington DC"}},
      {"dc", {"District of Columbia", "Washington DC"}},
      {"Washington, D.C.", dc_forms},
      {"Washington DC", dc_forms},
      {"District of Columbia", dc_forms},
      {"Washington", {"WA"}},
      {"ME", {"Maine"}},
      {"Maine", {}},
      {"OR", {"Oregon"}},
      {"Oregon", {}},
      {"IN", {"Indiana"}},
      {"Indiana", {}},
      {"ON", {"Ontario"}},
      {"Ontario", {}},
      {"P.E.I.", {"Prince Edward Island"}},
      {"PEI", {"Prince Edward Island"}},
      {"pe", {"Prince Edward Island"}},
      {"Prince Edward Island", {"PE", "P.E.I.", "PEI"}},
      {"California", {"CA", "Calif.", "Calif"}},
      {"Qu\u00E9bec", {"QC", "Que.", "Quebec Province"}},
      {"N.Y.", {}},
      {"Quebec Province", {}},
      {"", {}},
      {"...", {}},
  };
  // The failure message names the lookup text, so a broken row is found without counting cases.
  for (const auto& c : cases) EXPECT_EQ(texts(region_name_forms(c.text)), c.expected) << c.text;
}

}  // namespace
}  // namespace vk::db
