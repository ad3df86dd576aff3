#include "core/index/bk_tree.hpp"

#include <algorithm>
#include <functional>

#include "core/base/ascii.hpp"
#include "core/base/core_error.hpp"
#include "core/base/parallel.hpp"
#include "core/base/utf8.hpp"
#include "core/similarity/distances.hpp"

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
  lay_out_ = false;
  layout_.reset();
  const auto n = static_cast<std::uint32_t>(nodes_.size());
  if (nodes_.empty()) {
    nodes_.push_back(BkNode{std::move(text), 0, {}});
    return 0;
  }
  const LevenshteinQuery pattern(text);
  std::size_t current = 0;
  while (true) {
    const auto d = static_cast<std::uint32_t>(pattern.distance(nodes_[current].text));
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

void BkTree::seal() {
  lay_out_ = true;
  layout_.reset();
  (void)layout();
}

const BkTree::Layout* BkTree::layout() const {
  if (!lay_out_ || nodes_.empty()) return nullptr;
  const Layout& layout = layout_.get_or_compute([&] { return build_layout(); });
  return layout.probes.empty() ? nullptr : &layout;
}

BkTree::Layout BkTree::build_layout() const {
  Layout layout;
  // Breadth first from the root: the node at each position appends its children, by edge, at
  // the end. Gives up (no layout) on a link that is not to a later node or on a node reached
  // twice, which a walk over the nodes would report twice. The walk also notes where each
  // position's text and children will start, so that the records can then be filled in any
  // order (side by side for a large tree).
  std::vector<std::uint32_t> order{0};
  order.reserve(nodes_.size());
  std::vector<bool> reached(nodes_.size(), false);
  reached[0] = true;
  std::vector<std::uint64_t> text_begin;
  std::vector<std::uint32_t> first_child;
  text_begin.reserve(nodes_.size());
  first_child.reserve(nodes_.size());
  std::uint64_t text_bytes = 0;
  std::uint32_t next = 1;  // position of the next child to be laid out
  // The walk visits the nodes in an order unrelated to their places in memory: the nodes a few
  // positions ahead, and then their child lists, are fetched while the current one is laid out.
  constexpr std::size_t kNodeAhead = 16;
  constexpr std::size_t kChildrenAhead = 8;
  for (std::size_t p = 0; p < order.size(); ++p) {
    if (p + kNodeAhead < order.size()) __builtin_prefetch(&nodes_[order[p + kNodeAhead]]);
    if (p + kChildrenAhead < order.size())
      __builtin_prefetch(nodes_[order[p + kChildrenAhead]].children.data());
    const std::uint32_t i = order[p];
    const BkNode& node = nodes_[i];
    if (node.text.size() >= kAsciiText) return layout;
    text_begin.push_back(text_bytes);
    first_child.push_back(next);
    text_bytes += node.text.size();
    next += static_cast<std::uint32_t>(node.children.size());
    for (const BkChild& child : node.children) {
      if (child.node >= nodes_.size() || child.node <= i || reached[child.node]) return layout;
      reached[child.node] = true;
      order.push_back(child.node);
    }
  }
  const std::size_t n = order.size();
  layout.probes.resize(n);
  layout.edges.resize(n);
  layout.texts.resize(text_bytes);
  const auto fill = [&](std::size_t begin, std::size_t end) {
    for (std::size_t p = begin; p < end; ++p) {
      if (p + kNodeAhead < end) __builtin_prefetch(&nodes_[order[p + kNodeAhead]]);
      if (p + kChildrenAhead < end) {
        const BkNode& ahead = nodes_[order[p + kChildrenAhead]];
        __builtin_prefetch(ahead.text.data());
        __builtin_prefetch(ahead.children.data());
      }
      const BkNode& node = nodes_[order[p]];
      const auto children = static_cast<std::uint32_t>(node.children.size());
      const auto size = static_cast<std::uint32_t>(node.text.size());
      layout.probes[p] = Probe{text_begin[p], is_ascii(node.text) ? size | kAsciiText : size,
                               node.value_id, first_child[p], children};
      std::copy(node.text.begin(), node.text.end(), layout.texts.begin() + text_begin[p]);
      for (std::uint32_t c = 0; c < children; ++c)
        layout.edges[first_child[p] + c] = node.children[c].edge;
    }
  };
  // The records, texts and edges of the positions of one piece are apart from any other's.
  constexpr std::size_t kPiece = 32768;
  if (n >= 2 * kPiece && task_threads() > 1) {
    std::vector<std::function<void()>> tasks;
    for (std::size_t begin = 0; begin < n; begin += kPiece)
      tasks.emplace_back([&, begin] { fill(begin, std::min(n, begin + kPiece)); });
    run_tasks(tasks);
  } else {
    fill(0, n);
  }
  layout.reports_every_node = n == nodes_.size();
  for (std::size_t i = 0; i < nodes_.size() && layout.reports_every_node; ++i)
    layout.reports_every_node = nodes_[i].value_id == i;
  return layout;
}

std::vector<BkHit> BkTree::search(std::string_view query, std::uint32_t max_distance) const {
  const Layout* layout = this->layout();
  return layout != nullptr ? search_probes(*layout, query, max_distance)
                           : search_nodes(query, max_distance);
}

std::vector<BkHit> BkTree::search_probes(const Layout& layout, std::string_view query,
                                         std::uint32_t max_distance) const {
  std::vector<BkHit> hits;
  const LevenshteinQuery pattern(query);
  const std::uint64_t k = max_distance;
  const std::uint32_t* const edges = layout.edges.data();
  std::vector<std::uint32_t> stack{0};
  while (!stack.empty()) {
    const Probe& probe = layout.probes[stack.back()];
    stack.pop_back();
    const std::uint32_t first = probe.first_child;
    const std::uint32_t end = first + probe.child_count;
    // As in search_nodes: exact up to k + the largest child edge, capped beyond.
    const std::uint64_t cutoff = k + (probe.child_count == 0 ? 0 : edges[end - 1]);
    const std::string_view text(layout.texts.data() + probe.text_begin,
                                probe.text_size & ~kAsciiText);
    const std::uint64_t d = (probe.text_size & kAsciiText) != 0
                                ? pattern.ascii_distance(text, cutoff)
                                : pattern.distance(text, cutoff);
    if (d <= k) hits.push_back(BkHit{probe.value_id, static_cast<std::uint32_t>(d)});
    if (probe.child_count == 0) continue;
    const std::uint64_t low = d > k ? d - k : 0;
    const std::uint64_t high = d + k;
    for (std::uint32_t c = first; c < end && edges[c] <= high; ++c)
      if (edges[c] >= low) stack.push_back(c);
  }
  return hits;
}

std::vector<BkHit> BkTree::search_among(const std::vector<std::uint32_t>& nodes,
                                        std::string_view query, std::uint32_t max_distance) const {
  std::vector<BkHit> hits;
  if (nodes.empty()) return hits;
  const LevenshteinQuery pattern(query);
  // The nodes lie apart in memory: each is fetched a few ahead of its measuring.
  constexpr std::size_t kAhead = 8;
  for (std::size_t c = 0; c < nodes.size(); ++c) {
    if (c + kAhead < nodes.size() && nodes[c + kAhead] < nodes_.size())
      __builtin_prefetch(&nodes_[nodes[c + kAhead]]);
    const std::uint32_t i = nodes[c];
    if (i >= nodes_.size()) [[unlikely]]
      throw InternalError("BK-tree node " + std::to_string(i) + " is not below the node count " +
                          std::to_string(nodes_.size()));
    const BkNode& node = nodes_[i];
    const std::uint64_t d = pattern.distance(node.text, max_distance);
    if (d <= max_distance) hits.push_back(BkHit{node.value_id, static_cast<std::uint32_t>(d)});
  }
  return hits;
}

std::vector<BkHit> BkTree::search_nodes(std::string_view query, std::uint32_t max_distance) const {
  std::vector<BkHit> hits;
  if (nodes_.empty()) return hits;
  const LevenshteinQuery pattern(query);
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
    auto it = low > UINT32_MAX ? node.children.end()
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
