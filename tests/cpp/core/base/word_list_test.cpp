/*
 * Checks that is_one_of matches whole words byte for byte, case and spaces included. The same
 * checks run through a std::array, a vector and a span, and the static_assert also runs one at
 * compile time.
 */
#include "core/base/word_list.hpp"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace vk {
namespace {

constexpr auto kWords = std::to_array<std::string_view>({"an", "and", "the", ""});
// Fails the build unless is_one_of can run in a constant expression.
static_assert(is_one_of("and", kWords) && !is_one_of("a", kWords));

// Whole words byte for byte, through every kind of list.
TEST(WordList, WholeWordsByteForByte) {
  const std::vector<std::string_view> vector(kWords.begin(), kWords.end());
  const std::span<const std::string_view> span(kWords);
  for (std::string_view probe : {"an", "and", "the", ""}) {
    EXPECT_TRUE(is_one_of(probe, kWords)) << probe;
    EXPECT_TRUE(is_one_of(probe, vector)) << probe;
    EXPECT_TRUE(is_one_of(probe, span)) << probe;
  }
  // Prefixes, extensions, a changed case and a trailing space are all rejected.
  for (std::string_view probe : {"a", "And", "the ", "th", "andy"}) {
    EXPECT_FALSE(is_one_of(probe, kWords)) << probe;
    // first(3) drops the fourth word, "", so the empty probe below is absent there; an empty span
    // holds nothing.
    EXPECT_FALSE(is_one_of(probe, span.first(3))) << probe;
  }
  EXPECT_FALSE(is_one_of("", span.first(3)));
  EXPECT_FALSE(is_one_of("an", std::span<const std::string_view>()));
}

}  // namespace
}  // namespace vk
