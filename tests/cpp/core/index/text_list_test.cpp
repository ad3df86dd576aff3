#include "core/index/text_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk {
namespace {

// Copies share one list until one of them changes: the changed copy gets a list of its own, the
// others keep theirs unchanged, and a holder left alone changes its list in place.
TEST(TextListTest, CopiesShareUntilOneChanges) {
  TextList a(std::vector<std::string>{"north", "river"});
  TextList b = a;
  TextList c = a;
  EXPECT_TRUE(a.shares_with(b));
  EXPECT_TRUE(b.shares_with(c));

  b.to_change().push_back("stone");
  EXPECT_FALSE(b.shares_with(a));
  EXPECT_TRUE(a.shares_with(c));
  EXPECT_EQ(a.texts(), (std::vector<std::string>{"north", "river"}));
  EXPECT_EQ(b.texts(), (std::vector<std::string>{"north", "river", "stone"}));
  EXPECT_NE(a, b);

  c = TextList();
  const std::string* before = a.texts().data();
  a.to_change()[0] = "south";
  EXPECT_EQ(a.texts().data(), before);
  EXPECT_EQ(a.texts(), (std::vector<std::string>{"south", "river"}));
  EXPECT_TRUE(c.texts().empty());
}

// Equality is by texts: lists held apart compare equal when their texts do; empty lists share
// nothing and are equal however they were made.
TEST(TextListTest, EqualityIsByTexts) {
  const TextList a{"x", "y"};
  const TextList b(std::vector<std::string>{"x", "y"});
  EXPECT_FALSE(a.shares_with(b));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, TextList{"x"});
  TextList empty;
  EXPECT_FALSE(empty.shares_with(TextList()));
  EXPECT_EQ(empty, TextList(std::vector<std::string>{}));
  empty.to_change().push_back("z");
  EXPECT_EQ(empty, TextList{"z"});
}

}  // namespace
}  // namespace vk
