#include "core/base/sharded_map.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vk {
namespace {

using Map = ShardedMap<std::string, int, TextHash, TextEq>;

// Every key is found through each key type the shards take, the walk meets every entry once,
// and the map holds what an ordered map given the same insertions holds.
TEST(ShardedMap, AgreesWithAnOrderedMap) {
  Map map;
  std::map<std::string, int> expected;
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.begin(), map.end());
  for (int i = 0; i < 20000; ++i) {
    const std::string key = "key " + std::to_string(i % 7919);
    map[key] += i;
    expected[key] += i;
  }
  EXPECT_FALSE(map.empty());
  EXPECT_EQ(map.size(), expected.size());
  EXPECT_EQ((std::map<std::string, int>(map.begin(), map.end())), expected);
  for (const auto& [key, value] : expected) {
    const absl::string_view view(key);
    ASSERT_NE(map.find(key), nullptr) << key;
    EXPECT_EQ(*map.find(key), value);
    EXPECT_EQ(map.find(view), map.find(key));
    EXPECT_EQ(map.find(HashedText{view, Map::hash(view)}), map.find(key));
  }
  EXPECT_EQ(map.find(std::string("key 7919")), nullptr);
  // The keys spread over every shard.
  for (const Map::Shard& shard : map.shards()) EXPECT_FALSE(shard.empty());
}

TEST(ShardedMap, EqualityIgnoresInsertionOrder) {
  Map a, b;
  for (int i = 0; i < 500; ++i) {
    a[std::to_string(i)] = i;
    b[std::to_string(499 - i)] = 499 - i;
  }
  EXPECT_EQ(a, b);
  b["7"] = 8;
  EXPECT_FALSE(a == b);
  b["7"] = 7;
  b["500"] = 500;
  EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace vk
