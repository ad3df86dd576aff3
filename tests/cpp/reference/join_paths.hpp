// The join-path search exactly as defined: breadth-first over (table, path, visited) states,
// the best length cutting longer paths, the result list sorted after every addition. Exponential
// on dense graphs; only for comparing with core/ner/schema/join_paths on small ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ner/schema/join_paths.hpp"

namespace vk::reference {

// Returns the shortest simple paths between the two tables, sorted, deduplicated and cut to
// `max_paths`. An empty or identical start or target, or a `max_paths` of zero, gives no paths.
inline std::vector<JoinPath> search_join_paths(std::string_view start, std::string_view target,
                                               const std::vector<JoinEdge>& edges,
                                               std::uint64_t max_paths) {
  if (max_paths == 0) return {};
  const std::string s = join_key(start), t = join_key(target);
  if (s.empty() || t.empty() || s == t) return {};

  // The graph is undirected: each edge is listed under both of its tables. Edges with a blank
  // table name or joining a table to itself are skipped.
  std::map<std::string, std::vector<std::pair<std::string, JoinEdge>>> adjacency;
  for (const JoinEdge& e : edges) {
    const std::string a = join_key(e.table), b = join_key(e.referenced_table);
    if (a.empty() || b.empty() || a == b) continue;
    adjacency[a].push_back({b, e});
    adjacency[b].push_back({a, e});
  }
  for (auto& [key, list] : adjacency) {
    if (list.size() < 2) continue;
    // Sorting then `unique` drops repeated (neighbour, edge) pairs, so duplicate edges in the
    // input do not produce duplicate paths.
    std::stable_sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }

  // `visited` holds the tables already on this state's path, which keeps every path simple.
  struct State {
    std::string key;
    JoinPath path;
    std::set<std::string> visited;
  };
  std::deque<State> queue;
  queue.push_back({s, {}, {s}});
  std::vector<JoinPath> results;
  std::optional<std::size_t> best;
  const auto sort_unique = [&] {
    std::stable_sort(results.begin(), results.end());
    results.erase(std::unique(results.begin(), results.end()), results.end());
  };
  while (!queue.empty()) {
    State state = std::move(queue.front());
    queue.pop_front();
    // Once a shortest length is known, a state already that long can only produce longer paths, so
    // it is dropped.
    if (best && state.path.size() >= *best) continue;
    const auto it = adjacency.find(state.key);
    if (it == adjacency.end()) continue;
    for (const auto& [neighbour, edge] : it->second) {
      if (state.visited.count(neighbour)) continue;
      JoinPath path = state.path;
      path.push_back(edge);
      const std::size_t k = path.size();
      // Paths longer than the best are ignored. A shorter one clears the results: with best 3,
      // finding a path of length 2 empties the list and sets best to 2.
      if (neighbour == t) {
        if (best && k > *best) continue;
        if (best && k < *best) results.clear();
        best = k;
        results.push_back(std::move(path));
        // Sorting after every addition makes the early cut below keep the first `max_paths` paths
        // in sorted order.
        if (results.size() >= 2) sort_unique();
        if (results.size() >= max_paths) {
          results.resize(static_cast<std::size_t>(max_paths));
          return results;
        }
      } else {
        // A non-target neighbour whose path has already reached the best length cannot lead to a
        // path of equal or shorter length, so it is not queued.
        if (best && k >= *best) continue;
        std::set<std::string> visited = state.visited;
        visited.insert(neighbour);
        queue.push_back({neighbour, std::move(path), std::move(visited)});
      }
    }
  }
  sort_unique();
  if (results.size() > max_paths) results.resize(static_cast<std::size_t>(max_paths));
  return results;
}

}  // namespace vk::reference
