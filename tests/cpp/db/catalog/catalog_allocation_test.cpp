// Catalog builds, loads and resolves against failing allocations: whichever allocation fails,
// the call either completes or throws std::bad_alloc (which the binding raises as MemoryError),
// and it leaves nothing damaged behind (under AddressSanitizer a damaged hash table shows as a
// bad free). Builds run on one thread, where the allocations come in one order, and on four,
// where the source's readers and the resolver workers meet the failure too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/assembly/catalog_build.hpp"
#include "db/catalog/catalog_construction.hpp"
#include "db/catalog/wrapped_catalog.hpp"
#include "db/model/catalog_snapshot.hpp"
#include "db/resolve/catalog_resolve.hpp"
#include "db/resolve/span_search.hpp"
#include "db/source/records_source.hpp"
#include "tests/cpp/core/base/failing_allocations.hpp"

namespace vk::db {
namespace {

using testing::fail_each_allocation;

// `rows` companies: a name, its code, its city (a few, some not ASCII) and a former name.
RecordsTableSource companies(int rows) {
  static const std::vector<std::string> kCities = {"Paris", "Lyon", "Zürich", "Köln", "Oslo"};
  RecordRowsBuilder b;
  for (int i = 0; i < rows; ++i) {
    b.start_row();
    b.set_text(0, "Company " + std::to_string(i) + " Holdings Ltd");
    b.set_text(1, "C" + std::to_string(10000 + i));
    b.set_text(2, kCities[i % kCities.size()]);
    b.set_text(3, "Société " + std::to_string(i % 7));
  }
  RecordRows records = std::move(b).finish(4);
  std::vector<RecordColumn> columns =
      sniff_record_columns({"company_name", "company_code", "city", "former_name"}, records);
  return RecordsTableSource("companies", std::move(columns), std::move(records), std::nullopt);
}

CatalogBuildConfig build_config() {
  return catalog_build_config(1000, std::nullopt, {}).value();
}

WrappedCatalog build(const TableSource& source, unsigned threads) {
  Result<CatalogState> state = build_catalog_state(source, build_config(), {.threads = threads});
  EXPECT_TRUE(state) << state.error().message();
  Result<WrappedCatalog> wrapped = wrap_catalog(std::move(state).value(), std::nullopt);
  EXPECT_TRUE(wrapped) << wrapped.error().message();
  return std::move(wrapped).value();
}

// Resolves a few texts the way the resolve methods do: the lookup tables are built on the way.
void resolve_some(const WrappedCatalog& catalog) {
  const CatalogResolveOptions options;
  for (const std::string_view text : {"Compny 7 Holdings", "C10012", "zurich"}) {
    const auto found = resolve_catalog(catalog, text, text, text, options,
                                       CatalogResolveMode::kFullCascade, /*rerank=*/true);
    EXPECT_TRUE(found) << found.error().message;
  }
  const auto spans =
      resolve_catalog_spans(catalog, "orders of company 12 holdings in koln", options);
  EXPECT_TRUE(spans) << spans.error().message;
}

TEST(CatalogAllocations, BuildCompletesOrThrowsBadAlloc) {
  const RecordsTableSource source = companies(20);
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE("threads: " + std::to_string(threads));
    const std::uint64_t runs = threads == 1 ? 300 : 120;
    const std::uint64_t failures =
        fail_each_allocation([&] { resolve_some(build(source, threads)); }, runs);
    EXPECT_GT(failures, runs * 9 / 10);
  }
}

TEST(CatalogAllocations, LoadCompletesOrThrowsBadAlloc) {
  // Field resolvers large enough to be read in parallel.
  const RecordsTableSource source = companies(300);
  const Result<std::string> bytes = encode_catalog_snapshot(*build(source, 1).state);
  ASSERT_TRUE(bytes) << bytes.error().message();
  ASSERT_GT(bytes->size(), 256u << 10);
  const std::uint64_t failures = fail_each_allocation(
      [&] {
        Result<CatalogState> state = decode_catalog_snapshot(*bytes);
        ASSERT_TRUE(state) << state.error().message();
        Result<WrappedCatalog> wrapped = wrap_catalog(std::move(state).value(), std::nullopt);
        ASSERT_TRUE(wrapped) << wrapped.error().message();
        const auto found = resolve_catalog(*wrapped, "Compny 7 Holdings", "Compny 7 Holdings", "",
                                           {}, CatalogResolveMode::kFullCascade, true);
        EXPECT_TRUE(found) << found.error().message;
      },
      100);
  EXPECT_GT(failures, 90u);
}

}  // namespace
}  // namespace vk::db
