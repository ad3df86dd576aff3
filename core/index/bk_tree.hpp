// core/index/bk_tree.hpp
//
// BkTree: a Burkhard-Keller tree over the Levenshtein distance counted in Unicode scalar values
// (insertions, deletions, substitutions of cost 1; no transpositions). It finds every stored text
// within a distance bound of a query without comparing the query with all of them.
//
// Layout: a list of nodes, node 0 the root, an empty list an empty tree. Each node holds its text,
// the id a search reports for it, and its children keyed by their distance from the node's text
// (at most one child per distance). A tree built by insert() has value_id == node index, and every
// child index is greater than its parent's index; equal texts are separate nodes chained under
// edge 0.
//
// Distances: the query is prepared once as a bit-parallel pattern (LevenshteinQuery, core/
// similarity/distances.hpp) and each node text is read against it, so a search allocates
// nothing per node once its buffers have grown. A node's distance is computed exactly up to k plus
// its largest child edge; beyond that bound the node is neither a hit nor has a child in the
// window.
//
// Search layout: a search is bound by memory access, not by distances, when it walks the node
// list (each node, its text and its child list are three scattered heap blocks). A sealed tree
// is searched in a breadth-first copy: fixed-size records, the children of a node in
// consecutive records, their edges in one array of 32-bit words and the texts in one buffer in
// the same order. seal() lays a filled tree out at once; a decoded tree (from_nodes) is laid out
// by the first caller of sealed() or search(), which the snapshot reader is (in a task of its
// own, beside the load checks). insert() drops the layout until the next seal(). Laying out walks
// the tree once, breadth first, on the calling thread; the records, texts and edges of a tree
// of many nodes are then filled on a team of threads (core/base/parallel.hpp), which inside
// another team's task (a load's) gets only the worker seats left, often none, and then fills
// them on the calling thread. A tree whose links do not form a tree rooted at node 0 (only
// possible in decoded bytes) is never laid out, so its searches walk the nodes and meet the
// broken link as before. Both walks visit the same nodes and compute the same distances.
//
// Trees decoded from outside bytes are checked at load (core/pipeline/snapshot_reader.cpp): every
// child points to a later node below the node count. Should a broken child index still be met,
// insert() and search() throw InternalError rather than read outside the node list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/lazy_value.hpp"

namespace vk {

// A child link. Stored as a 64-bit node index in snapshots; a valid index is below the node
// count, which never exceeds 2^32, so 32 bits hold it in memory.
struct BkChild {
  std::uint32_t edge;  // distance between the parent's text and the child's
  std::uint32_t node;  // index of the child in the node list

  friend bool operator==(const BkChild&, const BkChild&) = default;
};

struct BkNode {
  std::string text;
  std::uint32_t value_id = 0;
  // Sorted by edge, one entry per edge.
  std::vector<BkChild> children;

  // The child under `edge`, or nullptr.
  const BkChild* child(std::uint32_t edge) const noexcept;
  // Links `node` under `edge`, replacing an existing child under that edge.
  void set_child(std::uint32_t edge, std::uint32_t node);

  friend bool operator==(const BkNode&, const BkNode&) = default;
};

struct BkHit {
  std::uint32_t value_id;
  std::uint32_t distance;

  friend bool operator==(const BkHit&, const BkHit&) = default;
};

class BkTree {
 public:
  BkTree() = default;
  // Adopts decoded nodes as they stand, to be laid out on first need; the caller has checked the
  // links.
  static BkTree from_nodes(std::vector<BkNode> nodes) {
    BkTree tree;
    tree.nodes_ = std::move(nodes);
    tree.lay_out_ = true;
    return tree;
  }

  // Appends `text` as a new node and returns its index, which is also its value id. No duplicate
  // check: an equal text goes down edge 0 and becomes a node of its own.
  std::uint32_t insert(std::string text);

  // One hit per node whose text lies within `max_distance` of `query`, with that distance, in no
  // particular order. Explicit stack; children are visited when their edge lies in
  // [d - k, d + k] (the lower end floored at 0, the upper end the exact 64-bit sum).
  std::vector<BkHit> search(std::string_view query, std::uint32_t max_distance) const;

  // The hits among `nodes` (node indices, each at most once): search() restricted to them, each
  // measured against the query directly. Equals search() when the tree reports every node and
  // `nodes` holds every node within the bound (core/index/edit_search.hpp makes sure).
  std::vector<BkHit> search_among(const std::vector<std::uint32_t>& nodes, std::string_view query,
                                  std::uint32_t max_distance) const;

  // Room for `texts` nodes in all, so a build of known size appends without regrowing.
  void reserve(std::size_t texts) { nodes_.reserve(texts); }

  // Builds the search layout of the filled tree (see above). Never fails: a tree that cannot be
  // laid out keeps searching its nodes.
  void seal();
  // Whether searches use the layout (laying a decoded tree out first).
  bool sealed() const { return layout() != nullptr; }
  // True when a search examines every node and reports node i as id i: a sealed tree whose
  // nodes are all reachable from the root and whose value ids equal their indices (every tree
  // that insert() fills, once sealed). Then a node whose text equals a query is always a hit.
  bool reports_every_node() const {
    const Layout* layout = this->layout();
    return layout != nullptr && layout->reports_every_node;
  }

  std::size_t size() const noexcept { return nodes_.size(); }
  bool empty() const noexcept { return nodes_.empty(); }
  const std::vector<BkNode>& nodes() const noexcept { return nodes_; }

  // The nodes are the tree; the search layout is derived from them.
  friend bool operator==(const BkTree& a, const BkTree& b) { return a.nodes_ == b.nodes_; }

 private:
  static constexpr std::uint32_t kAsciiText = std::uint32_t{1} << 31;

  // One node of the search layout, at its breadth-first position.
  struct Probe {
    std::uint64_t text_begin;  // offset of the text in probe_texts_
    std::uint32_t text_size;   // below 2^31; the top bit marks an ASCII text (kAsciiText)
    std::uint32_t value_id;
    std::uint32_t first_child;  // position of the first child; the children follow it, by edge
    std::uint32_t child_count;
  };

  struct Layout {
    std::vector<Probe> probes;         // one per node reachable from the root
    std::vector<std::uint32_t> edges;  // edge from the parent, by position (0 for the root)
    std::string texts;
    bool reports_every_node = false;
  };

  // The layout when the tree is to be laid out and can be, else nullptr.
  const Layout* layout() const;
  // Empty probes when the links are no tree rooted at node 0.
  Layout build_layout() const;

  std::vector<BkHit> search_nodes(std::string_view query, std::uint32_t max_distance) const;
  std::vector<BkHit> search_probes(const Layout& layout, std::string_view query,
                                   std::uint32_t max_distance) const;

  std::vector<BkNode> nodes_;
  bool lay_out_ = false;  // set by from_nodes and seal, cleared by insert
  LazyValue<Layout> layout_;
};

}  // namespace vk
