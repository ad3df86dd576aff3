// A table of texts with the answer a yes/no test must give for each.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk::db::testing {

struct TextCase {
  std::string text;
  bool expected;
};

template <class Test>
void expect_all(Test test, const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    EXPECT_EQ(test(c.text), c.expected) << "'" << c.text << "'";
  }
}

}  // namespace vk::db::testing
