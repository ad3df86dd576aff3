// libFuzzer target for the resolver snapshot readers: any bytes must give a snapshot or an
// error, and a decoded pipeline must answer every search without crashing.
//
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVELKORIN_BUILD_TESTS=ON \
//     -DVELKORIN_BUILD_FUZZERS=ON -DVELKORIN_BUILD_MODULE=OFF
//   cmake --build build/fuzz --target snapshot_fuzzer
//   build/fuzz/tests/cpp/core/pipeline/snapshot_fuzzer -max_total_time=60 corpus/
//
// With VELKORIN_FUZZ_SEEDS=<folder> set, it first writes a valid snapshot and a valid bare form
// into that folder; pass the same folder as the corpus to start from valid shapes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "core/pipeline/snapshot.hpp"
#include "tests/cpp/core/pipeline/snapshot_fixtures.hpp"

namespace {

void exercise(const vk::MappingPipeline& p) {
  for (const char* query : {"paris", "nyc", "zurich", "ibm", ""}) {
    (void)p.index.bk_tree.search(query, 3);
    (void)p.index.trigram_index.search(query, 0.0);
    (void)p.index.phonetic_index.search(query);
    (void)p.index.initialism_index.search(query);
    (void)p.index.alias_index.search(query, 3, 0.0);
  }
  (void)vk::resolver_to_bytes(p);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("VELKORIN_FUZZ_SEEDS")) {
    const std::string dir(folder);
    std::ofstream(dir + "/snapshot.bin", std::ios::binary)
        << vk::MappingPipelineSnapshot::to_bytes(vk::testing::sample_snapshot());
    std::ofstream(dir + "/bare.bin", std::ios::binary)
        << vk::resolver_to_bytes(vk::testing::sample_pipeline());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto s = vk::MappingPipelineSnapshot::from_bytes(bytes)) exercise(s->pipeline);
  if (auto p = vk::decode_pipeline_core(bytes)) exercise(*p);
  return 0;
}
