#include "core/index/bk_tree.hpp"

#include <algorithm>

#include "core/base/core_error.hpp"
#include "core/index/levenshtein_pattern.hpp"

namespace vk {
namespace {

auto edge_less = [](const BkChild& c, std::uint32_t edge) { return c.edge < edge; };

[[noreturn]] void broken_link(std::size_t parent, std::uint32_t child) {
  throw InternalError("BK-tree node " + std::to_string(parent) + " links to node " +
                      std::to_string(child) + ", which is not a later node of the tree");
}

}  // namespace

const BkChild* BkNode::child(std::uint32_t edge) const noexcept {
  auto it = std::lower_bound(children.begin(), children.end(), edge, edge_less);
  return it != children.end() && it->edge == edge ? &*it : nullptr;
}

void BkNode::set_child(std::uint32_t edge, std::uint32_t node) {
  auto it = std::lower_bound(children.begin(), children.end(), edge, edge_less);
  if (it != children.end() && it->edge == edge) {
    it->node = node;
  } else {
    children.insert(it, BkChild{edge, node});
  }
}

std::uint32_t BkTree::insert(std::string text) {
  const auto n = static_cast<std::uint32_t>(nodes_.size());
  if (nodes_.empty()) {
    nodes_.push_back(BkNode{std::move(text), 0, {}});
    return 0;
  }
  const detail::LevenshteinPattern pattern(text);
  std::size_t current = 0;
  while (true) {
    const std::uint32_t d = pattern.distance(nodes_[current].text);
    const BkChild* next = nodes_[current].child(d);
    if (next == nullptr) {
      nodes_[current].set_child(d, n);
      nodes_.push_back(BkNode{std::move(text), n, {}});
      return n;
    }
    if (next->node >= nodes_.size() || next->node <= current) broken_link(current, next->node);
    current = next->node;
  }
}

std::vector<BkHit> BkTree::search(std::string_view query, std::uint32_t max_distance) const {
  std::vector<BkHit> hits;
  if (nodes_.empty()) return hits;
  const detail::LevenshteinPattern pattern(query);
  const std::uint64_t k = max_distance;
  std::vector<std::uint32_t> stack{0};
  while (!stack.empty()) {
    const std::uint32_t i = stack.back();
    stack.pop_back();
    const BkNode& node = nodes_[i];
    // The exact distance matters only up to k (a hit) and up to k + the largest edge (a child
    // to visit); beyond that a capped value answers both the same way.
    const std::uint64_t cutoff = k + (node.children.empty() ? 0 : node.children.back().edge);
    const std::uint64_t d = pattern.distance(node.text, cutoff);
    if (d <= k) hits.push_back(BkHit{node.value_id, static_cast<std::uint32_t>(d)});
    // Children sorted by edge: visit the run with d - k <= edge <= d + k (64-bit, no wrap).
    const std::uint64_t low = d > k ? d - k : 0;
    const std::uint64_t high = d + k;
    auto it = low > UINT32_MAX
                  ? node.children.end()
                  : std::lower_bound(node.children.begin(), node.children.end(),
                                     static_cast<std::uint32_t>(low), edge_less);
    for (; it != node.children.end() && it->edge <= high; ++it) {
      if (it->node >= nodes_.size() || it->node <= i) broken_link(i, it->node);
      stack.push_back(it->node);
    }
  }
  return hits;
}

}  // namespace vk
