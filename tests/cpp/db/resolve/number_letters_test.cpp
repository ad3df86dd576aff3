#include "db/resolve/number_letters.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/pipeline/pipeline.hpp"

namespace vk::db {
namespace {

// The numbers a field's values write with one letter after them, joined or apart, under any word
// or none, leading zeros aside; two letters, a letter before the number or a word after it are
// none.
TEST(NumberLetters, OneLetterAfterANumberWhereverAValueWritesIt) {
  const std::vector<std::string> values = {
      "Unit 4B", "Suite 07 c", "Building 2 Unit 12A", "Gate 5", "Pier 9 AB",
      "B 6",     "3D Printer", "Hall 8 north",        "11-F",   "Route 66 A"};
  std::vector<PipelineEntry> entries;
  for (const std::string& v : values) entries.push_back({v, {}});
  FieldIndexEntry entry;
  entry.pipeline =
      std::make_shared<const MappingPipeline>(build_mapping_pipeline(entries, ResolverConfig{}));
  const struct {
    const char* number;
    const char* letter;
    bool held;
  } cases[] = {
      {"4", "b", true},   {"7", "c", true},  {"12", "a", true}, {"3", "d", true},
      {"11", "f", true},  {"66", "a", true}, {"4", "a", false}, {"5", "a", false},
      {"9", "a", false},  {"6", "b", false}, {"8", "n", false}, {"2", "u", false},
      {"07", "c", false},  // numbers are asked without their leading zeros
  };
  for (const auto& c : cases) {
    EXPECT_EQ(field_holds_number_letter(entry, c.number, c.letter), c.held)
        << c.number << " " << c.letter;
  }
  EXPECT_FALSE(field_holds_number_letter(FieldIndexEntry{}, "4", "b"));
}

}  // namespace
}  // namespace vk::db
