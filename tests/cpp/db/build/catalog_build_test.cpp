/*
 * Holds a disabled diagnostic that builds a catalog from the shared fixture on one thread and
 * prints what it produced. For each field it prints the semantic type, resolvability, reasons and
 * value aliases. For each resolver it prints the table, column, persisted value count, and the
 * sizes of its priors and alias evidence. Its only assertion is that the build succeeds.
 */
#include "db/build/catalog_build.hpp"

#include <gtest/gtest.h>

#include <iostream>

#include "db/model/catalog_json.hpp"
#include "tests/cpp/db/build/catalog_fixture.hpp"
#include "tests/cpp/db/csv/csv_test_util.hpp"

namespace vk::db {
namespace {

TEST(Dump, DISABLED_Fixture) {
  testing::TempFile dir("");
  auto source = testing::make_catalog_fixture(dir.dir());
  auto state = build_catalog_state(*source, CatalogBuildConfig{}, {.threads = 1});
  // The build's message is streamed, so a failure shows why it failed.
  ASSERT_TRUE(state.has_value()) << state.error().message();
  for (const TableProfile& t : state->catalog.tables) {
    for (const FieldProfile& f : t.fields) {
      std::cout << t.name << "." << f.name << " " << stored_name(f.semantic_type)
                << " res=" << f.eligibility.resolvable << " reasons=";
      for (auto& r : f.eligibility.reasons) std::cout << r << ",";
      std::cout << "\n";
      for (auto& e : f.value_aliases) {
        std::cout << "   " << e.value << ":";
        for (auto& a : e.aliases)
          std::cout << " [" << a.alias << "|" << a.source_field << "|" << a.count << "]";
        std::cout << "\n";
      }
    }
  }
  for (auto& r : state->resolvers) {
    std::cout << *r.table << "." << *r.column << " n=" << r.persisted_value_count
              << " priors=" << r.priors.size() << " ev=" << r.alias_evidence.size() << "\n";
  }
}

}  // namespace
}  // namespace vk::db
