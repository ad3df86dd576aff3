// Helpers shared by the alias generator tests: value lists from plain texts and a readable
// print of generated aliases.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

inline void PrintTo(const GeneratedAlias& a, std::ostream* os) {
  *os << "{\"" << a.value << "\", \"" << a.alias << "\", " << a.count << "}";
}

namespace testing {

// Each text once, with the row count 1.
inline std::vector<ValueCount> values_of(std::initializer_list<const char*> texts) {
  std::vector<ValueCount> out;
  for (const char* text : texts) out.push_back({text, 1});
  return out;
}

inline std::vector<ValueCount> values_of(const std::vector<std::string>& texts) {
  std::vector<ValueCount> out;
  for (const std::string& text : texts) out.push_back({text, 1});
  return out;
}

// A generator case: the field's values and the aliases expected, in order, each with count 1.
struct GeneratorCase {
  std::vector<std::string> values;
  std::vector<std::pair<std::string, std::string>> expected;  // (value, alias)
};

inline std::vector<GeneratedAlias> with_count_one(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<GeneratedAlias> out;
  for (const auto& [value, alias] : pairs) out.push_back({value, alias, 1});
  return out;
}

// Runs `generate` on every case and compares the result with the expected aliases.
template <class Generate>
void expect_cases(const std::vector<GeneratorCase>& cases, Generate generate) {
  for (const GeneratorCase& c : cases) {
    std::string label;
    for (const std::string& v : c.values) label += "'" + v + "' ";
    SCOPED_TRACE(label);
    EXPECT_EQ(generate(values_of(c.values)), with_count_one(c.expected));
  }
}

}  // namespace testing
}  // namespace vk::db
