/*
 * Tests identifier normalisation: names are lowercased, accent- and width-folded, and split at
 * underscores, hyphens, dots and spaces. Known whole tokens are then expanded once into words.
 */
#include "core/normalize/identifier.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk {
namespace {

TEST(NormalizeIdentifier, ExpandsWholeTokens) {
  struct Row {
    std::string name, expected;
  } rows[] = {
      {"Cust_Addr_Ln1", "customer address line 1"},
      {"cust addr ln1", "customer address line 1"},
      {"Customer Address Line 1", "customer address line 1"},
      {"ADDR LN2", "address line 2"},
      {"Order DT", "order date"},
      {"st", "state"},
      {"CTRY_CD", "country code"},
      {"Emp-Nm", "employee name"},
      {"cntry.cd", "country code"},
      {"customer_id", "customer id"},
      {"ln4", "ln4"},
      {"desc2", "desc2"},
      {"cdx", "cdx"},
      {"CustName", "custname"},  // camel case is not split
      {"line", "line"},          // expansions are not expanded again
      {"", ""},
      {"__--..", ""},
      {"  qty  ", "quantity"},
      {"Citt\xC3\xA0", "citta"},
      {"\xEF\xBC\xB1\xEF\xBD\x94\xEF\xBD\x99", "quantity"},  // full-width "Qty"
  };
  // Tracing the input name shows which row failed.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(normalize_identifier(row.name), row.expected);
  }
}

// The single-token expansion does not lowercase, so "Cust" comes back as is, while "ln3" yields
// two tokens.
TEST(NormalizeIdentifier, ExpansionOfOneToken) {
  EXPECT_EQ(expand_identifier_abbreviations("ln3"), (std::vector<std::string>{"line", "3"}));
  EXPECT_EQ(expand_identifier_abbreviations("cntry"), (std::vector<std::string>{"country"}));
  EXPECT_EQ(expand_identifier_abbreviations("Cust"), (std::vector<std::string>{"Cust"}));
}

}  // namespace
}  // namespace vk
