#include "core/index/bk_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/base/core_error.hpp"
#include "core/base/utf8.hpp"
#include "tests/cpp/reference/distances.hpp"

namespace vk {
namespace {

// Random text over a small alphabet mixing ASCII, two-, three- and four-byte characters, so that
// equal characters are common and the distances interesting.
std::string random_text(std::mt19937& rng, std::size_t max_len) {
  static const char* const kPieces[] = {"a", "b", "c", "d", " ", "é", "ß", "€", "𝄞", "z"};
  std::uniform_int_distribution<std::size_t> len(0, max_len), piece(0, 9);
  std::string s;
  for (std::size_t n = len(rng); n > 0; --n) s += kPieces[piece(rng)];
  return s;
}

std::vector<BkHit> sorted(std::vector<BkHit> hits) {
  std::sort(hits.begin(), hits.end(),
            [](const BkHit& x, const BkHit& y) { return x.value_id < y.value_id; });
  return hits;
}

TEST(BkTreeTest, InsertLinksDuplicatesUnderEdgeZero) {
  BkTree tree;
  EXPECT_EQ(tree.insert("paris"), 0u);
  EXPECT_EQ(tree.insert("paris"), 1u);
  EXPECT_EQ(tree.insert("pari"), 2u);
  const auto& nodes = tree.nodes();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].children, (std::vector<BkChild>{{0, 1}, {1, 2}}));
  EXPECT_EQ(nodes[2].value_id, 2u);

  EXPECT_EQ(sorted(tree.search("paris", 0)), (std::vector<BkHit>{{0, 0}, {1, 0}}));
  EXPECT_EQ(sorted(tree.search("paris", 1)), (std::vector<BkHit>{{0, 0}, {1, 0}, {2, 1}}));
  // Reported distances are to the query, also for nodes reached through children.
  EXPECT_EQ(sorted(tree.search("pariss", 1)), (std::vector<BkHit>{{0, 1}, {1, 1}}));
  EXPECT_TRUE(BkTree().search("paris", UINT32_MAX).empty());
}

// Among short texts, a few very long ones, ASCII and not, some inserted early (so later texts
// pass them on their way down) and some late: a long node's distance is settled from its byte
// length when that alone puts it beyond the cutoff, and must still give the scan's hits.
TEST(BkTreeTest, SearchEqualsLinearScan) {
  std::mt19937 rng(11);
  BkTree tree;
  std::vector<std::string> texts;
  for (int i = 0; i < 600; ++i) {
    if (i % 97 == 3) {
      std::string long_text(1000 + rng() % 2000, 'a');
      for (char& c : long_text) c = static_cast<char>('a' + rng() % 4);
      texts.push_back(i % 2 == 0 ? long_text : random_text(rng, 1000) + long_text);
    } else {
      texts.push_back(random_text(rng, i % 5 == 0 ? 80 : 8));
    }
    tree.insert(texts.back());
  }
  // The node walk (while filling) and the sealed layout must both equal the scan.
  BkTree sealed = tree;
  sealed.seal();
  ASSERT_TRUE(sealed.sealed());
  ASSERT_FALSE(tree.sealed());
  EXPECT_EQ(sealed, tree);
  for (int q = 0; q < 200; ++q) {
    const std::string query = random_text(rng, q % 5 == 0 ? 80 : 8);
    std::vector<std::uint32_t> distances;
    for (const std::string& text : texts) {
      distances.push_back(static_cast<std::uint32_t>(
          reference::levenshtein(decode_utf8(text), decode_utf8(query))));
    }
    for (std::uint32_t k : {0u, 1u, 2u, 3u, 5u, UINT32_MAX - 1, UINT32_MAX}) {
      std::vector<BkHit> expected;
      for (std::uint32_t id = 0; id < texts.size(); ++id)
        if (distances[id] <= k) expected.push_back({id, distances[id]});
      ASSERT_EQ(sorted(tree.search(query, k)), expected) << "query '" << query << "' k " << k;
      ASSERT_EQ(sorted(sealed.search(query, k)), expected) << "query '" << query << "' k " << k;
    }
  }
}

TEST(BkTreeTest, LargeTreeLaidOutInPiecesSearchesAsTheNodeWalk) {
  // Past 65,536 nodes the layout's records are filled in pieces side by side.
  std::mt19937 rng(23);
  BkTree tree;
  for (int i = 0; i < 70000; ++i) tree.insert(random_text(rng, i % 7 == 0 ? 40 : 10));
  BkTree sealed = tree;
  sealed.seal();
  ASSERT_FALSE(tree.sealed());
  ASSERT_TRUE(sealed.reports_every_node());
  for (int q = 0; q < 60; ++q) {
    const std::string query = random_text(rng, q % 7 == 0 ? 40 : 10);
    for (std::uint32_t k : {0u, 1u, 2u, 4u}) {
      ASSERT_EQ(sorted(sealed.search(query, k)), sorted(tree.search(query, k)))
          << "query '" << query << "' k " << k;
    }
  }
}

TEST(BkTreeTest, LongChainOfEqualTextsNeedsNoRecursion) {
  // The shape insert() gives equal texts, built directly: a chain of 200,000 nodes under edge 0.
  std::vector<BkNode> nodes(200000);
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    nodes[i].text = "same";
    nodes[i].value_id = i;
    if (i + 1 < nodes.size()) nodes[i].children = {{0, i + 1}};
  }
  const BkTree tree = BkTree::from_nodes(std::move(nodes));
  EXPECT_EQ(tree.search("same", 0).size(), 200000u);
}

TEST(BkTreeTest, BrokenChildLinksStopWithInternalError) {
  // Child pointing back to its parent, to itself, and past the end.
  for (std::uint32_t target : {0u, 1u, 5u}) {
    std::vector<BkNode> nodes = {BkNode{"a", 0, {{1, 1}}}, BkNode{"b", 1, {{0, target}}}};
    const BkTree tree = BkTree::from_nodes(nodes);
    EXPECT_THROW(tree.search("b", 3), InternalError) << target;
    BkTree copy = tree;
    EXPECT_THROW(copy.insert("b"), InternalError) << target;
  }
}

TEST(BkTreeTest, DecodedLinksThatAreNoTreeSearchTheNodes) {
  // Node 2 hangs under both 0 and 1; node 3 under nobody. Such bytes pass the load checks, so
  // their searches must stay those of the node walk: node 2 twice, node 3 never.
  const BkTree shared =
      BkTree::from_nodes({BkNode{"ab", 0, {{1, 1}, {2, 2}}}, BkNode{"abc", 1, {{1, 2}}},
                          BkNode{"abcd", 2, {}}, BkNode{"ab", 3, {}}});
  EXPECT_FALSE(shared.sealed());
  EXPECT_FALSE(shared.reports_every_node());
  // Laid out, but node 0 reports id 1: candidate generation must not take every node as found.
  const BkTree swapped = BkTree::from_nodes({BkNode{"ab", 1, {{1, 1}}}, BkNode{"abc", 0, {}}});
  EXPECT_TRUE(swapped.sealed());
  EXPECT_FALSE(swapped.reports_every_node());
  EXPECT_EQ(sorted(shared.search("ab", 5)), (std::vector<BkHit>{{0, 0}, {1, 1}, {2, 2}, {2, 2}}));
  // Inserting drops the layout; sealing again restores it.
  BkTree tree = BkTree::from_nodes({BkNode{"ab", 0, {{1, 1}}}, BkNode{"abc", 1, {}}});
  EXPECT_TRUE(tree.sealed());
  tree.insert("abd");
  EXPECT_FALSE(tree.sealed());
  tree.seal();
  EXPECT_TRUE(tree.sealed());
  EXPECT_TRUE(tree.reports_every_node());
  EXPECT_EQ(sorted(tree.search("abd", 1)), (std::vector<BkHit>{{0, 1}, {1, 1}, {2, 0}}));
}

}  // namespace
}  // namespace vk
