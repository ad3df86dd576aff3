// libFuzzer target for the JSON reader and the catalog's JSON form: any text must give a value
// or an error (never a crash, a hang or deep recursion), and a catalog that reads must write a
// text that reads back to the same catalog.
//
//   CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DVELKORIN_BUILD_TESTS=ON \
//     -DVELKORIN_BUILD_FUZZERS=ON -DVELKORIN_BUILD_MODULE=OFF
//   cmake --build build/fuzz --target json_fuzzer
//   build/fuzz/tests/cpp/db/json/json_fuzzer -max_total_time=60 corpus/
//
// With VELKORIN_FUZZ_SEEDS=<folder> set, it first writes a small catalog's JSON into that
// folder; pass the same folder as the corpus to start from a valid shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "db/json/json_reader.hpp"
#include "db/model/catalog_json.hpp"
#include "tests/cpp/db/model/catalog_fixtures.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("VELKORIN_FUZZ_SEEDS")) {
    const std::string dir(folder);
    std::ofstream(dir + "/example.json", std::ios::binary) << vk::db::testing::kExampleJson;
    vk::db::testing::RandomCatalog random(1);
    std::ofstream(dir + "/random.json", std::ios::binary)
        << vk::db::write_catalog_json(random.catalog());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vk::db::json::JsonReader any(text);
  (void)(any.skip_value() && any.finish());

  auto catalog = vk::db::read_catalog_json(text);
  if (!catalog) return 0;
  const std::string written = vk::db::write_catalog_json(*catalog);
  auto back = vk::db::read_catalog_json(written);
  if (!back || !(*back == *catalog)) __builtin_trap();
  return 0;
}
