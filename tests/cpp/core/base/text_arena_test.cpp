#include "core/base/text_arena.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vk {
namespace {

TEST(TextArenaTest, CopiesStayWhereTheyAreAsTheArenaGrowsAndMoves) {
  // Sizes from empty to far beyond the largest block, so that copies fill blocks, open new
  // ones and take blocks of their own.
  TextArena arena;
  std::vector<std::string> texts;
  std::vector<std::string_view> copies;
  for (std::size_t i = 0; i < 3000; ++i) {
    texts.push_back(std::string(i % 97 == 0 ? 70000 + i : i % 41, static_cast<char>('a' + i % 26)));
    copies.push_back(arena.store(texts.back()));
  }
  const TextArena moved = std::move(arena);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(copies[i], texts[i]) << i;
    if (!texts[i].empty()) {
      ASSERT_NE(copies[i].data(), texts[i].data()) << i;
    }
  }
}

TEST(TextArenaTest, TakesBackOnlyTheLastCopy) {
  TextArena arena;
  const std::string_view first = arena.store("alpha");
  const std::string_view second = arena.store("beta");
  arena.take_back(first);  // not the last: kept
  EXPECT_EQ(first, "alpha");
  arena.take_back(second);
  const std::string_view third = arena.store("gamma");
  EXPECT_EQ(third.data(), second.data());  // the room of "beta" is used again
  EXPECT_EQ(first, "alpha");
  EXPECT_EQ(third, "gamma");
}

}  // namespace
}  // namespace vk
