#include "db/resolve/number_letters.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/pipeline/pipeline.hpp"

namespace vk::db {
namespace {

FieldIndexEntry entry_of(const std::vector<std::string>& values) {
  std::vector<PipelineEntry> entries;
  for (const std::string& v : values) entries.push_back({v, {}});
  FieldIndexEntry entry;
  entry.pipeline =
      std::make_shared<const MappingPipeline>(build_mapping_pipeline(entries, ResolverConfig{}));
  return entry;
}

// The numbers a field's values write with one letter after them, joined or apart, under any word
// or none, leading zeros aside; two letters, a letter before the number or a word after it are
// none. Asked without a word, whatever word leads them there counts.
TEST(NumberLetters, OneLetterAfterANumberWhereverAValueWritesIt) {
  const FieldIndexEntry entry =
      entry_of({"Unit 4B", "Suite 07 c", "Building 2 Unit 12A", "Gate 5", "Pier 9 AB", "B 6",
                "3D Printer", "Hall 8 north", "11-F", "Route 66 A"});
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
    EXPECT_EQ(field_holds_number_letter(entry, "", c.number, c.letter), c.held)
        << c.number << " " << c.letter;
  }
  EXPECT_FALSE(field_holds_number_letter(FieldIndexEntry{}, "", "4", "b"));
}

// Asked with the word that leads the number in a sentence, a value holds the letter under that
// word as a value may write it (its plural, a swap, a longer word it abbreviates) or under no
// word, not under another word: 'Room 15I' holds no 'i' of 'lot 15 i think'.
TEST(NumberLetters, TheLetterUnderTheNumbersWord) {
  const FieldIndexEntry entry = entry_of({"Room 15I", "Building 3 I", "Unit4B", "7C", "Lot 15"});
  const struct {
    const char* word;
    const char* number;
    const char* letter;
    bool held;
  } cases[] = {
      {"room", "15", "i", true}, {"rooms", "15", "i", true},   {"rm", "15", "i", true},
      {"lot", "15", "i", false}, {"building", "3", "i", true}, {"bldg", "3", "i", true},
      {"unit", "4", "b", true},  {"uint", "4", "b", true},     {"suite", "4", "b", false},
      {"suite", "7", "c", true},  // '7C' is led by no word
      {"", "15", "i", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(field_holds_number_letter(entry, c.word, c.number, c.letter), c.held)
        << c.word << " " << c.number << " " << c.letter;
  }
}

}  // namespace
}  // namespace vk::db
