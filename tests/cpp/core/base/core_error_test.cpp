/*
 * Tests that each CoreError kind displays as its label, a colon and a space, then the detail. It
 * also checks that VK_ASSIGN_OR_RETURN returns the first error it meets.
 */
#include "core/base/core_error.hpp"

#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(CoreError, DisplayIsLabelThenDetail) {
  struct Row {
    CoreError error;
    const char* display;
  } rows[] = {
      {CoreError::pipeline("unsupported mapping pipeline snapshot version 7"),
       "pipeline error: unsupported mapping pipeline snapshot version 7"},
      {CoreError::index(""), "index error: "},
      {CoreError::normalization("x"), "normalization error: x"},
      {CoreError::tokenization("x"), "tokenization error: x"},
      {CoreError::scoring("x"), "scoring error: x"},
      {CoreError::ner("x"), "NER error: x"},
      {CoreError::serialization("io error: unexpected end of file"),
       "serialization error: io error: unexpected end of file"},
      {CoreError::invalid_identifier("x"), "invalid identifier: x"},
      {CoreError::io("x"), "io error: x"},
  };
  // The labels differ in form, as "NER error" and "invalid identifier" show, so each kind is
  // checked; an empty detail still keeps the ": ".
  for (const auto& row : rows) EXPECT_EQ(row.error.message(), row.display);
}

core::Result<int> half(int x) {
  // Odd input fails, so quarter(6) fails at the second step: 6 halves to 3, and half(3) returns
  // the error.
  if (x % 2) return CoreError::scoring("odd");
  return x / 2;
}

core::Result<int> quarter(int x) {
  VK_ASSIGN_OR_RETURN(int h, half(x));
  VK_ASSIGN_OR_RETURN(int q, half(h));
  return q;
}

TEST(Result, MacrosPropagateTheFirstError) {
  // 8 halves to 4, then to 2, so both steps succeed.
  EXPECT_EQ(quarter(8).value(), 2);
  auto r = quarter(6);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "scoring error: odd");
}

}  // namespace
}  // namespace vk
