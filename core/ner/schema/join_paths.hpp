// core/ner/schema/join_paths.hpp
//
// Foreign-key edges between the tables of a CoreCatalog and the shortest chains of them that
// join two tables. Nothing is cached: every request derives the edges afresh.
//
// Tables are nodes by join key (join_key: full Unicode lower case, whitespace runs made single
// spaces, no spaces at the ends), so 'Order Items' and 'order   items' are one node and a
// referenced table that differs from a table's name only in case meets it. A referenced table
// that is not in the catalog is still a node. Edges are undirected for the search but keep their
// own direction in a path; an edge whose two ends have the same key (a table referring to
// itself) or an empty key joins nothing.
//
// search_join_paths returns every path of the fewest edges between the two tables that visits
// no table twice, sorted (edge by edge, texts byte-wise), cut to max_paths. When there are more
// such paths than max_paths, the ones kept are the first max_paths met by a breadth-first search
// that tries the neighbours of each table in ascending (neighbour key, edge) order; so with
// max_paths 1 it is the first shortest path in that order.
//
// The search: breadth-first distances from the target to every node first, then a depth-first
// walk from the start that only steps to a neighbour one closer to the target, trying neighbours
// in the order above. Every such step lies on a shortest path, and the walk meets the paths in
// exactly the breadth-first order (both are lexicographic in the sequence of neighbour choices),
// so it stops after max_paths paths at O(max_paths x length x degree) beyond the O(edges log
// edges) set-up, where a plain breadth-first enumeration could visit every simple path of the
// graph. tests/cpp/core/ner/schema compares it with the plain search.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ner/schema/schema_index.hpp"

namespace vk {

// One foreign key: the table and column that hold it, the table and column it refers to.
struct JoinEdge {
  std::string table;
  std::string column;
  std::string referenced_table;
  std::string referenced_column;

  friend auto operator<=>(const JoinEdge&, const JoinEdge&) = default;
  friend bool operator==(const JoinEdge&, const JoinEdge&) = default;
};

// Edges in the order walked from the first table.
using JoinPath = std::vector<JoinEdge>;

std::string join_key(std::string_view table_name);

// Every foreign key of the schema (tables and fields in order), sorted, duplicates removed.
std::vector<JoinEdge> foreign_key_edges(const CoreCatalog& core);

std::vector<JoinPath> search_join_paths(std::string_view start, std::string_view target,
                                        const std::vector<JoinEdge>& edges,
                                        std::uint64_t max_paths);

// Both names through resolve_table_name (either unknown: no path), then the search.
std::vector<JoinPath> join_paths(const CoreCatalog& core, std::string_view from,
                                 std::string_view to, std::uint64_t max_paths);

std::optional<JoinPath> first_join_path(const CoreCatalog& core, std::string_view from,
                                        std::string_view to);

}  // namespace vk
