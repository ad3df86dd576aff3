// libFuzzer target for the catalog snapshot reader: any bytes must give a state or an error;
// a state that reads must rebuild or fail cleanly, and write bytes that read again.
//
//   cmake --build build/fuzz --target catalog_snapshot_fuzzer
//   build/fuzz/tests/cpp/db/model/catalog_snapshot_fuzzer -max_total_time=60 corpus/
//
// With VELKORIN_FUZZ_SEEDS=<folder> set, it first writes a valid snapshot with one stored
// resolver into that folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "core/ner/schema/join_paths.hpp"
#include "db/model/catalog_runtime.hpp"
#include "db/model/catalog_snapshot.hpp"
#include "tests/cpp/core/pipeline/snapshot_fixtures.hpp"
#include "tests/cpp/db/model/catalog_fixtures.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("VELKORIN_FUZZ_SEEDS")) {
    vk::db::CatalogState state;
    state.catalog = vk::db::testing::example_catalog();
    state.resolvers.push_back(vk::testing::sample_snapshot());
    std::ofstream(std::string(folder) + "/snapshot.bin", std::ios::binary)
        << vk::db::encode_catalog_snapshot(state).value();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto state = vk::db::decode_catalog_snapshot(bytes);
  if (!state) return 0;
  (void)vk::db::estimate_catalog_memory(*state);
  if (auto core = vk::db::build_catalog_runtime(*state)) {
    for (const auto& from : core->schema_tables)
      for (const auto& to : core->schema_tables)
        (void)vk::first_join_path(*core, from.name, to.name);
  }
  auto again = vk::db::encode_catalog_snapshot(*state);
  if (!again || !vk::db::decode_catalog_snapshot(*again)) __builtin_trap();
  return 0;
}
