/*
 * Tests the grammar is_decimal_number accepts: an optional sign, digits with an optional point
 * holding at least one digit, and an optional signed exponent. Spaces, commas, words, hex and
 * non-ASCII digits are rejected; the test also checks when is_finite_decimal holds.
 */
#include "core/base/decimal.hpp"

#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(Decimal, GrammarAndFiniteness) {
  struct Row {
    const char* text;
    bool number;
    bool finite;
  } rows[] = {
      {"5", true, true},
      {"-5", true, true},
      {"+.5", true, true},
      {"5.", true, true},
      {"0.25e-3", true, true},
      {"1E+9", true, true},
      {".", false, false},
      {"", false, false},
      {"+", false, false},
      {"1e", false, false},
      {"1e+", false, false},
      {"e5", false, false},
      {" 1", false, false},
      {"1 ", false, false},
      {"+-1", false, false},
      {"1.2.3", false, false},
      {"1,5", false, false},
      {"inf", false, false},
      {"nan", false, false},
      {"0x1p3", false, false},
      {"１", false, false},
      // Out of range: too large is not finite, too small rounds to zero.
      {"1e400", true, false},
      {"-1e400", true, false},
      {"1e-400", true, true},
      {"-0.0001e-400", true, true},
      {"100000e-5000", true, true},
      {"0.1e310", true, false},
      {"0e99999999999999999999", true, true},
  };
  // 0e99999999999999999999 is finite although its exponent overflows any integer, and 100000e-5000
  // is finite while 0.1e310, that is 1e309, is not. So finiteness depends on digits and exponent
  // together.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(is_decimal_number(r.text), r.number);
    EXPECT_EQ(is_finite_decimal(r.text), r.finite);
  }
}

}  // namespace
}  // namespace vk
