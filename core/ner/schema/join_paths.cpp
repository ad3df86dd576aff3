/*
 * Builds an undirected multigraph over join keys from foreign-key edges and walks the shortest
 * paths between two tables. build_graph gives each key a sorted id and each edge a rank by value,
 * so adjacency lists sorted by (neighbour id, rank) fix the order in which paths are met.
 * distances_to fills breadth-first distances to the target, and search_join_paths steps only to
 * neighbours one closer. join_paths and first_join_path resolve catalog names first and derive the
 * edges again on each call.
 */
#include "core/ner/schema/join_paths.hpp"

#include <algorithm>
#include <limits>
#include <numeric>

#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

// Serves both as the id of a key not in the graph and as the distance of a node the breadth-first
// search never reached.
constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();

// One entry of a node's adjacency list.
struct Neighbour {
  std::uint32_t node;  // node ids follow key order, so comparing ids compares keys
  std::uint32_t rank;  // the edge's place in edge order; equal edges share a rank
  std::uint32_t edge;  // index into the caller's edge list

  bool operator<(const Neighbour& o) const {
    // Orders a list by neighbour key, then by the edge's rank, which is the order in which the
    // search tries neighbours.
    return node != o.node ? node < o.node : rank < o.rank;
  }
};

// The foreign-key graph over join keys.
struct JoinGraph {
  std::vector<std::string> keys;  // sorted, distinct
  std::vector<std::vector<Neighbour>> adjacency;

  std::uint32_t id(const std::string& key) const {
    // Binary search over the sorted keys; a key that no usable edge mentions gives kUnreached.
    const auto it = std::lower_bound(keys.begin(), keys.end(), key);
    return it != keys.end() && *it == key ? static_cast<std::uint32_t>(it - keys.begin())
                                          : kUnreached;
  }
};

JoinGraph build_graph(const std::vector<JoinEdge>& edges) {
  struct Ends {
    std::string table;
    std::string referenced;
  };
  std::vector<Ends> ends(edges.size());
  JoinGraph g;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    ends[i] = {join_key(edges[i].table), join_key(edges[i].referenced_table)};
    // An edge with an empty end, or with both ends on one key, adds no node.
    if (ends[i].table.empty() || ends[i].referenced.empty() || ends[i].table == ends[i].referenced)
      continue;
    g.keys.push_back(ends[i].table);
    g.keys.push_back(ends[i].referenced);
  }
  std::sort(g.keys.begin(), g.keys.end());
  g.keys.erase(std::unique(g.keys.begin(), g.keys.end()), g.keys.end());

  std::vector<std::uint32_t> by_order(edges.size());
  std::iota(by_order.begin(), by_order.end(), 0u);
  std::stable_sort(by_order.begin(), by_order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return edges[a] < edges[b]; });
  std::vector<std::uint32_t> rank(edges.size());
  for (std::size_t i = 0; i < by_order.size(); ++i) {
    const bool same = i > 0 && edges[by_order[i]] == edges[by_order[i - 1]];
    // Equal edges share the rank of the first of them in sorted order: for edges [B, A, B] with A
    // < B, by_order is [1, 0, 2] and the ranks are [1, 0, 1].
    rank[by_order[i]] = same ? rank[by_order[i - 1]] : static_cast<std::uint32_t>(i);
  }

  g.adjacency.resize(g.keys.size());
  for (std::uint32_t i = 0; i < edges.size(); ++i) {
    const std::uint32_t a = g.id(ends[i].table);
    const std::uint32_t b = g.id(ends[i].referenced);
    if (a == kUnreached || b == kUnreached || a == b) continue;
    g.adjacency[a].push_back({b, rank[i], i});
    g.adjacency[b].push_back({a, rank[i], i});
  }
  for (auto& list : g.adjacency) {
    std::sort(list.begin(), list.end());
    // Duplicate edges collapse to one entry per (neighbour, rank); which edge index survives does
    // not matter, as those edges compare equal. Different foreign keys between the same two tables
    // keep separate entries and so give separate paths.
    list.erase(std::unique(list.begin(), list.end(),
                           [](const Neighbour& x, const Neighbour& y) {
                             return x.node == y.node && x.rank == y.rank;
                           }),
               list.end());
  }
  return g;
}

// Edges from every node to `target`, by breadth-first search.
std::vector<std::uint32_t> distances_to(const JoinGraph& g, std::uint32_t target) {
  std::vector<std::uint32_t> dist(g.keys.size(), kUnreached);
  std::vector<std::uint32_t> queue{target};
  dist[target] = 0;
  // queue grows while it is read and head walks it, so each node is expanded once, in order of
  // distance.
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const std::uint32_t node = queue[head];
    for (const Neighbour& n : g.adjacency[node]) {
      if (dist[n.node] != kUnreached) continue;
      dist[n.node] = dist[node] + 1;
      queue.push_back(n.node);
    }
  }
  return dist;
}

}  // namespace

std::string join_key(std::string_view table_name) {
  const std::string lower = unicode::to_lowercase(table_name);
  std::string key;
  for (const std::string_view token : unicode::whitespace_tokens(lower)) {
    if (!key.empty()) key.push_back(' ');
    key.append(token);
  }
  return key;
}

std::vector<JoinEdge> foreign_key_edges(const CoreCatalog& core) {
  std::vector<JoinEdge> edges;
  for (const SchemaTable& table : core.schema_tables) {
    for (const SchemaField& field : table.fields) {
      if (!field.foreign_key_ref) continue;
      edges.push_back({table.name, field.name, field.foreign_key_ref->referenced_table,
                       field.foreign_key_ref->referenced_column});
    }
  }
  if (edges.size() >= 2) {
    std::stable_sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  }
  return edges;
}

std::vector<JoinPath> search_join_paths(std::string_view start, std::string_view target,
                                        const std::vector<JoinEdge>& edges,
                                        std::uint64_t max_paths) {
  if (max_paths == 0) return {};
  const std::string start_key = join_key(start);
  const std::string target_key = join_key(target);
  // Equal keys yield no path at all rather than an empty one.
  if (start_key.empty() || target_key.empty() || start_key == target_key) return {};

  const JoinGraph g = build_graph(edges);
  const std::uint32_t from = g.id(start_key);
  const std::uint32_t to = g.id(target_key);
  if (from == kUnreached || to == kUnreached) return {};
  const std::vector<std::uint32_t> dist = distances_to(g, to);
  if (dist[from] == kUnreached) return {};

  // Depth-first, stepping only one edge closer to the target each time: every step lies on a
  // shortest path, so no table repeats and no dead end is ever entered.
  struct Frame {
    std::uint32_t node;
    std::size_t next = 0;  // next adjacency entry to try
  };
  std::vector<Frame> stack{{from}};
  std::vector<std::uint32_t> walked;  // edge indices from the start
  std::vector<JoinPath> paths;
  while (!stack.empty() && paths.size() < max_paths) {
    Frame& frame = stack.back();
    const std::vector<Neighbour>& list = g.adjacency[frame.node];
    // Cannot underflow: the target is never pushed (reaching it is handled below), so every
    // frame's node is at distance 1 or more.
    const std::uint32_t closer = dist[frame.node] - 1;
    bool descended = false;
    while (frame.next < list.size() && paths.size() < max_paths) {
      const Neighbour& n = list[frame.next++];
      if (dist[n.node] != closer) continue;
      walked.push_back(n.edge);
      // A path ends here: it is copied out, its last edge dropped, and the loop goes on with the
      // next neighbour of the same frame.
      if (n.node == to) {
        JoinPath& path = paths.emplace_back();
        path.reserve(walked.size());
        for (const std::uint32_t e : walked) path.push_back(edges[e]);
        walked.pop_back();
        continue;
      }
      // push_back may reallocate the stack, so frame is not used after it; the outer loop takes
      // stack.back() afresh.
      stack.push_back({n.node});
      descended = true;
      break;
    }
    if (!descended) {
      stack.pop_back();
      // The frame's neighbours are exhausted: drop it and the edge that led to it. The start frame
      // has no such edge, and walked is empty by then.
      if (!walked.empty()) walked.pop_back();
    }
  }
  // The walk meets the kept paths in search order; they are returned in value order.
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<JoinPath> join_paths(const CoreCatalog& core, std::string_view from,
                                 std::string_view to, std::uint64_t max_paths) {
  const std::optional<std::string> start = resolve_table_name(core, from);
  const std::optional<std::string> target = resolve_table_name(core, to);
  if (!start || !target) return {};
  return search_join_paths(*start, *target, foreign_key_edges(core), max_paths);
}

std::optional<JoinPath> first_join_path(const CoreCatalog& core, std::string_view from,
                                        std::string_view to) {
  // Asking for one path stops the walk at the first path it meets.
  std::vector<JoinPath> paths = join_paths(core, from, to, 1);
  if (paths.empty()) return std::nullopt;
  return std::move(paths.front());
}

}  // namespace vk
