/*
 * Tests join path search over foreign keys. The local schema helper builds a CoreCatalog, which
 * join_paths, first_join_path and foreign_key_edges query. search_join_paths, working on a plain
 * edge list, is checked against reference::search_join_paths on random graphs. The rows show that
 * only the shortest paths come back, edges keep their stored direction when walked backwards,
 * names go through normalize_identifier, and max_paths caps the count, with 0 giving none. A last
 * test builds dense graphs where walking every simple path would not finish.
 */
#include "core/ner/schema/join_paths.hpp"

#include <gtest/gtest.h>

#include <random>

#include "core/normalize/identifier.hpp"
#include "tests/cpp/reference/join_paths.hpp"

namespace vk {
namespace {

// A schema from foreign keys written as edges; every table named in `tables` or as an edge's
// holder exists, in first-seen order (referenced tables only when listed).
CoreCatalog schema(const std::vector<std::string>& tables, const std::vector<JoinEdge>& fks) {
  std::vector<SchemaTable> list;
  // Finds a table by its exact name or appends it, so tables keep their first-seen order. The
  // returned reference is used at once, before a later emplace_back can move the elements.
  const auto table = [&](const std::string& name) -> SchemaTable& {
    for (SchemaTable& t : list)
      if (t.name == name) return t;
    return list.emplace_back(SchemaTable{name, normalize_identifier(name), {}});
  };
  // Listed tables are made first; a table only referenced by an edge is never added, as in the row
  // routing through x.
  for (const std::string& name : tables) table(name);
  for (const JoinEdge& e : fks)
    table(e.table).fields.push_back(
        {e.column, {}, SchemaForeignKey{e.referenced_table, e.referenced_column}});
  return build_schema_index(std::move(list));
}

// Each row gives the listed tables, the edges, both ends, the cap and the expected paths. Two
// columns to one table yield one path each, ordered by column name.
TEST(JoinPaths, Cases) {
  const JoinEdge orders_customers{"orders", "customer_id", "customers", "id"};
  const JoinEdge ab{"a", "b_id", "b", "id"}, bc{"b", "c_id", "c", "id"}, ac{"a", "c_id", "c", "id"};
  const JoinEdge ax{"a", "x_id", "x", "id"}, bx{"b", "x_id", "x", "id"};
  const JoinEdge bd{"b", "d_id", "d", "id"}, cd{"c", "d_id", "d", "id"};
  const struct {
    const char* name;
    std::vector<std::string> tables;
    std::vector<JoinEdge> fks;
    std::string from, to;
    std::uint64_t max_paths;
    std::vector<JoinPath> paths;
  } rows[] = {
      {"one foreign key",
       {"customers"},
       {orders_customers},
       "orders",
       "customers",
       5,
       {{orders_customers}}},
      {"walked backwards",
       {"customers"},
       {orders_customers},
       "customers",
       "orders",
       5,
       {{orders_customers}}},
      {"names through normalize_identifier",
       {"customers"},
       {orders_customers},
       "Orders",
       "CUSTOMERS",
       5,
       {{orders_customers}}},
      {"to itself", {"customers"}, {orders_customers}, "orders", "orders", 5, {}},
      {"unknown table", {"customers"}, {orders_customers}, "orders", "invoices", 5, {}},
      {"max_paths 0", {"customers"}, {orders_customers}, "orders", "customers", 0, {}},
      {"two columns, by column name",
       {"customers"},
       {{"orders", "ship_to", "customers", "id"}, {"orders", "bill_to", "customers", "id"}},
       "orders",
       "customers",
       5,
       {{{"orders", "bill_to", "customers", "id"}}, {{"orders", "ship_to", "customers", "id"}}}},
      {"only the shortest", {"c"}, {ab, bc, ac}, "a", "c", 5, {{ac}}},
      {"through a table not in the catalog", {}, {ax, bx}, "a", "b", 5, {{ax, bx}}},
      {"two shortest, both", {"d"}, {ab, ac, bd, cd}, "a", "d", 5, {{ab, bd}, {ac, cd}}},
      {"two shortest, the first", {"d"}, {ab, ac, bd, cd}, "a", "d", 1, {{ab, bd}}},
      {"edges keep their direction", {"d"}, {ab, ac, bd, cd}, "d", "a", 1, {{bd, ab}}},
      {"self reference joins nothing",
       {"staff"},
       {{"employees", "manager_id", "employees", "id"}, {"employees", "dept", "staff", "id"}},
       "employees",
       "staff",
       5,
       {{{"employees", "dept", "staff", "id"}}}},
      {"duplicate edges count once",
       {"customers"},
       {orders_customers, orders_customers},
       "orders",
       "customers",
       5,
       {{orders_customers}}},
      {"case-different reference meets its table",
       {"Customers"},
       {{"orders", "c", "CUSTOMERS", "id"}},
       "orders",
       "Customers",
       5,
       {{{"orders", "c", "CUSTOMERS", "id"}}}},
  };
  for (const auto& row : rows) {
    const CoreCatalog core = schema(row.tables, row.fks);
    EXPECT_EQ(join_paths(core, row.from, row.to, row.max_paths), row.paths) << row.name;
    const std::optional<JoinPath> first = first_join_path(core, row.from, row.to);
    // When no path is expected or the cap is 0, first_join_path is not compared; otherwise it must
    // equal the single path join_paths returns with a cap of 1.
    if (row.paths.empty() || row.max_paths == 0) continue;
    ASSERT_TRUE(first) << row.name;
    EXPECT_EQ(*first, join_paths(core, row.from, row.to, 1).front()) << row.name;
  }
}

TEST(JoinPaths, EdgesAreSortedAndDistinct) {
  // The four edges hold one exact duplicate, listed out of order.
  const CoreCatalog core = schema(
      {},
      {{"b", "x", "a", "id"}, {"a", "y", "b", "id"}, {"a", "x", "b", "id"}, {"b", "x", "a", "id"}});
  // The duplicate appears once, and edges come sorted by holder table, then column.
  EXPECT_EQ(
      foreign_key_edges(core),
      (std::vector<JoinEdge>{{"a", "x", "b", "id"}, {"a", "y", "b", "id"}, {"b", "x", "a", "id"}}));
}

TEST(JoinPaths, MatchesThePlainSearchOnRandomGraphs) {
  // Names that share join keys ('A b' and 'a  B'), differ only in case, or are empty.
  const std::vector<std::string> names = {"a", "A", "b", "a  B", "A b", "c", "d", "e", "f", " "};
  const std::vector<std::string> columns = {"id", "x", "y"};
  std::mt19937 rng(17);
  int nonempty = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<JoinEdge> edges;
    // Between 0 and 13 edges, each copied with a one-in-six chance, so duplicate edges are common.
    const int n = static_cast<int>(rng() % 14);
    for (int i = 0; i < n; ++i) {
      edges.push_back({names[rng() % names.size()], columns[rng() % columns.size()],
                       names[rng() % names.size()], columns[rng() % columns.size()]});
      if (rng() % 6 == 0) edges.push_back(edges.back());
    }
    const std::string& from = names[rng() % names.size()];
    const std::string& to = names[rng() % names.size()];
    // Every graph is checked at five caps, from none to more than any graph yields.
    for (const std::uint64_t max_paths : {0u, 1u, 2u, 3u, 1000u}) {
      const std::vector<JoinPath> expected =
          reference::search_join_paths(from, to, edges, max_paths);
      ASSERT_EQ(search_join_paths(from, to, edges, max_paths), expected)
          << "round " << round << " from '" << from << "' to '" << to << "' max " << max_paths;
      nonempty += !expected.empty();
    }
  }
  // Counts the (round, cap) checks with a non-empty expectation, out of 20000, so the comparison
  // is not mostly empty results.
  EXPECT_GT(nonempty, 2000);
}

TEST(JoinPaths, DenseGraphsStayPolynomial) {
  // Twelve tables, each referring to every other: a plain search that cannot reach its target
  // would walk every simple path (about 10^9).
  std::vector<JoinEdge> edges;
  // 132 edges: each of the twelve tables refers to every other through a column named after the
  // target.
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j)
      if (i != j)
        edges.push_back(
            {"t" + std::to_string(i), "r" + std::to_string(j), "t" + std::to_string(j), "id"});
  // "lonely" appears in no edge, so no path exists.
  EXPECT_TRUE(search_join_paths("t0", "lonely", edges, 1000).empty());
  // "lonely" now exists but only links to "elsewhere", out of reach from t0. The uncapped search
  // must still end with nothing.
  edges.push_back({"lonely", "x", "elsewhere", "id"});
  EXPECT_TRUE(search_join_paths("t0", "lonely", edges, ~std::uint64_t{0}).empty());

  // Without the direct edges between t0 and t1 every path has two edges: one through each of
  // the ten other tables, going out from t0 and in to t1 in both directions of each edge.
  std::erase_if(edges, [](const JoinEdge& e) {
    return (e.table == "t0" && e.referenced_table == "t1") ||
           (e.table == "t1" && e.referenced_table == "t0");
  });
  const std::vector<JoinPath> paths = search_join_paths("t0", "t1", edges, ~std::uint64_t{0});
  // Each of the ten middle tables tk joins t0 by t0→tk or tk→t0 and t1 by t1→tk or tk→t1, giving
  // 10 × 2 × 2 = 40 paths.
  EXPECT_EQ(paths.size(), 10u * 2 * 2);
  // Paths of equal length come in order of their edges' names as strings, so r10 sorts before r2
  // and t0 before t10.
  EXPECT_EQ(paths.front(), (JoinPath{{"t0", "r10", "t10", "id"}, {"t1", "r10", "t10", "id"}}));
  // Chained: a path of eleven edges that the plain search would find only after every shorter
  // walk through the dense part.
  std::vector<JoinEdge> chain = edges;
  for (int i = 0; i < 10; ++i)
    chain.push_back({"c" + std::to_string(i), "next", "c" + std::to_string(i + 1), "id"});
  // t0→t5 is still direct, so the shortest path is t0→t5, t5→c0, then the ten chain edges to c10:
  // 12 edges.
  chain.push_back({"t5", "c", "c0", "id"});
  EXPECT_EQ(search_join_paths("t0", "c10", chain, 1).front().size(), 12u);
}

}  // namespace
}  // namespace vk
