// HashMap and HashSet against failing allocations: whichever allocation fails, an insertion
// either completes or leaves the table as it was, and the table stays usable and safe to
// destroy. (absl's own tables are left unfit to destroy by a failure inside their growth or
// element construction; under AddressSanitizer that shows as a bad free.)
#include "core/base/hash_table.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/sampled_hash.hpp"
#include "tests/cpp/core/base/failing_allocations.hpp"

namespace vk {
namespace {

using testing::fail_each_allocation;

// Long enough that every key owns heap memory.
std::string key_of(int i) {
  return "a key long enough to allocate, number " + std::to_string(i);
}

using Map = HashMap<std::string, std::vector<std::string>>;
using Expected = std::map<std::string, std::vector<std::string>>;

Expected contents(const Map& map) {
  return Expected(map.begin(), map.end());
}

// One insertion of each kind the tables offer, by i; `expected` follows only what completed.
void insert_one(Map& map, Expected& expected, int i) {
  const std::string key = key_of(i);
  const std::vector<std::string> mapped{key, "x"};
  try {
    switch (i % 5) {
      case 0:  // the key made from a view, inside the table
        map.try_emplace(absl::string_view(key), mapped);
        break;
      case 1:  // the key moved in
        map.try_emplace(std::string(key), mapped);
        break;
      case 2:
        map.insert_or_assign(absl::string_view(key), mapped);
        break;
      case 3:
        map.insert({key, mapped});
        break;
      default:  // the key alone, with an empty list
        map[absl::string_view(key)];
        break;
    }
  } catch (const std::bad_alloc&) {
    EXPECT_EQ(contents(map), expected) << "a failed insertion changed the table";
    throw;
  }
  expected[key] = i % 5 == 4 ? std::vector<std::string>{} : mapped;
}

TEST(HashTable, MapInsertionsCompleteOrChangeNothing) {
  const std::uint64_t failures = fail_each_allocation([] {
    Map map;
    Expected expected;
    for (int i = 0; i < 120; ++i) insert_one(map, expected, i);
    // Erasing leaves tombstones, which absl's growth budget counts too.
    for (int i = 0; i < 120; i += 3) {
      map.erase(key_of(i));
      expected.erase(key_of(i));
    }
    for (int i = 120; i < 200; ++i) insert_one(map, expected, i);
    try {
      map.reserve(1000);
    } catch (const std::bad_alloc&) {
      EXPECT_EQ(contents(map), expected);
      throw;
    }
    const Map copy = map;
    EXPECT_EQ(contents(copy), expected);
  });
  EXPECT_GT(failures, 600u);
}

TEST(HashTable, SetInsertionsCompleteOrChangeNothing) {
  const std::uint64_t failures = fail_each_allocation([] {
    HashSet<std::string> set;
    HashSet<std::uint32_t> numbers;
    // Filled by lazy_emplace whose maker allocates before it builds the element, as a caller
    // that stores the element's data elsewhere does.
    HashSet<std::uint32_t> lazy;
    std::vector<std::string> stored;
    std::set<std::string> expected;
    for (int i = 0; i < 200; ++i) {
      const std::string key = key_of(i);
      try {
        if (i % 2 == 0) {
          set.insert(absl::string_view(key));
        } else {
          set.emplace(key.data(), key.size());
        }
      } catch (const std::bad_alloc&) {
        EXPECT_EQ(std::set<std::string>(set.begin(), set.end()), expected);
        throw;
      }
      expected.insert(key);
      try {
        numbers.insert(static_cast<std::uint32_t>(i));
      } catch (const std::bad_alloc&) {
        EXPECT_EQ(numbers.size(), static_cast<std::size_t>(i));
        throw;
      }
      const auto n = static_cast<std::uint32_t>(i);
      try {
        lazy.lazy_emplace(n, [&](const auto& construct) {
          stored.push_back(key);
          construct(n);
        });
      } catch (const std::bad_alloc&) {
        EXPECT_EQ(lazy.size(), static_cast<std::size_t>(i));
        EXPECT_FALSE(lazy.contains(n));
        throw;
      }
    }
  });
  EXPECT_GT(failures, 300u);
}

// A table grows only for a key it does not hold, as absl's own: inserting keys already there
// leaves the capacity (and so the memory the estimates count) as it was, full or not.
TEST(HashTable, GrowsOnlyForANewKey) {
  HashMap<std::string, int> map;
  HashSet<std::string> set;
  for (int i = 0; i < 200; ++i) {
    const std::string key = key_of(i);
    map.try_emplace(key, i);
    set.insert(key);
    const std::size_t map_capacity = map.capacity();
    const std::size_t set_capacity = set.capacity();
    for (int j = 0; j <= i; j += 7) {
      const std::string old = key_of(j);
      map.try_emplace(absl::string_view(old), 0);
      map[old] += 0;
      map.insert({old, 0});
      set.insert(absl::string_view(old));
      set.emplace(old);
      set.lazy_emplace(old, [](const auto&) { ADD_FAILURE() << "a held key is made again"; });
    }
    ASSERT_EQ(map.capacity(), map_capacity) << i;
    ASSERT_EQ(set.capacity(), set_capacity) << i;
  }
}

// Without failures the tables hold what a reference does, through growth, erasure and reuse.
TEST(HashTable, AgreesWithAnOrderedMapThroughGrowthAndErasure) {
  HashMap<std::uint32_t, std::uint32_t> map;
  std::map<std::uint32_t, std::uint32_t> expected;
  std::uint32_t state = 12345;
  for (int step = 0; step < 200'000; ++step) {
    state = state * 1103515245u + 12345u;
    const std::uint32_t key = (state >> 8) % 5000;
    if ((state & 3) == 0) {
      EXPECT_EQ(map.erase(key), expected.erase(key));
    } else {
      map[key] += step;
      expected[key] += step;
    }
  }
  EXPECT_EQ((std::map<std::uint32_t, std::uint32_t>(map.begin(), map.end())), expected);
}

// A set of texts hashed by samples: equal texts, in any buffers, hash equally; long texts that
// differ only between the samples collide and are still told apart by equality.
TEST(SampledTextHash, EqualTextsHashEquallyAndTheSetTellsCollisionsApart) {
  const SampledTextHash hash;
  for (const std::size_t size : {0, 5, 1024, 65536, 65537, 100000}) {
    std::string a(size, 'x');
    for (std::size_t i = 0; i < size; ++i) a[i] = static_cast<char>('a' + (i * 7919) % 26);
    const std::string b = a;  // another buffer
    EXPECT_EQ(hash(a), hash(b)) << size;
  }
  std::string long_text(100000, 'q');
  HashSet<std::string_view, SampledTextHash> set;
  std::vector<std::string> texts;
  for (char c : std::string("abcdef")) {
    std::string t = long_text;
    t[100] = c;  // between the first piece (64 bytes) and the second
    texts.push_back(t);
  }
  EXPECT_EQ(hash(texts[0]), hash(texts[1]));
  // Up to 64 KiB a text is hashed whole.
  EXPECT_NE(hash(texts[0].substr(0, 5000)), hash(texts[1].substr(0, 5000)));
  for (const std::string& t : texts) EXPECT_TRUE(set.insert(t).second);
  for (const std::string& t : texts) EXPECT_FALSE(set.insert(std::string_view(t)).second);
  EXPECT_EQ(set.size(), texts.size());
}

}  // namespace
}  // namespace vk
