/*
 * Checks that stable_merge_sort puts items in the same order as std::stable_sort when the
 * comparator is a true order. When the comparator is not one, it checks that the sort still
 * returns a permutation of its input, and the same permutation each time it is given that input.
 */
#include "core/base/stable_sort.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace vk {
namespace {

// seq is the item's index before sorting, so comparing seq position by position checks tie order
// as well as keys; name matters only to the second comparator.
struct Item {
  double score;
  int name;
  int seq;
};

TEST(StableMergeSort, EqualsStdStableSortOnStrictWeakOrders) {
  std::mt19937 rng(11);
  for (int round = 0; round < 500; ++round) {
    // Sizes run from 0 to 199, empty included; with only 7 scores most items tie, so stability
    // decides most of the order.
    std::vector<Item> items(rng() % 200);
    for (std::size_t i = 0; i < items.size(); ++i)
      items[i] = {static_cast<double>(rng() % 7), static_cast<int>(rng() % 5), static_cast<int>(i)};
    auto expected = items;
    auto by_score = [](const Item& a, const Item& b) { return a.score > b.score; };
    std::stable_sort(expected.begin(), expected.end(), by_score);
    stable_merge_sort(items, by_score);
    ASSERT_EQ(items.size(), expected.size());
    // seq values are unique, so equal seq at every position means the two sorts agree on ties too.
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].seq, expected[i].seq);
  }
}

TEST(StableMergeSort, SurvivesComparatorsThatAreNotOrders) {
  // Score descending, ties and NaN broken by name: cyclic once NaN mixes with numbers.
  auto less = [](const Item& a, const Item& b) {
    // NaN fails both comparisons and falls through to name, so a NaN ties with every number; 1 >
    // 0, NaN before 1 by name, and 0 before NaN by name form a cycle.
    if (a.score > b.score) return true;
    if (a.score < b.score) return false;
    return a.name < b.name;
  };
  std::mt19937 rng(3);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int round = 0; round < 300; ++round) {
    std::vector<Item> items(rng() % 300);
    for (std::size_t i = 0; i < items.size(); ++i)
      items[i] = {rng() % 3 == 0 ? nan : static_cast<double>(rng() % 4),
                  static_cast<int>(rng() % 9), static_cast<int>(i)};
    auto copy = items;
    stable_merge_sort(items, less);
    // A permutation of the input.
    std::vector<int> seen(items.size(), 0);
    // seq runs over 0..n-1, so a lost item shows as a count of 0 and a duplicated one as 2.
    for (const auto& it : items) ++seen[static_cast<std::size_t>(it.seq)];
    for (int s : seen) EXPECT_EQ(s, 1);
    // A second sort of an identical copy must produce the identical order.
    auto again = copy;
    stable_merge_sort(again, less);
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].seq, again[i].seq);
  }
}

}  // namespace
}  // namespace vk
