// libFuzzer target: the fast distances and metrics (with the candidate read as it comes and
// prepared once) against their plain references. The input
// is cut into a query and a candidate at the position its first byte names; texts are kept
// short so that the quadratic references stay fast. Any difference aborts.
//
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVELKORIN_BUILD_TESTS=ON \
//     -DVELKORIN_BUILD_FUZZERS=ON -DVELKORIN_BUILD_MODULE=OFF
//   cmake --build build/fuzz --target metrics_fuzzer
//   build/fuzz/tests/cpp/core/similarity/metrics_fuzzer -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/utf8.hpp"
#include "core/similarity/distances.hpp"
#include "core/similarity/metrics.hpp"
#include "tests/cpp/reference/distances.hpp"
#include "tests/cpp/reference/metrics.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 400) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = std::min<std::size_t>(data[0], bytes.size());
  const std::string_view a = bytes.substr(0, cut);
  const std::string_view b = bytes.substr(cut);

  const std::u32string ca = vk::decode_utf8(a);
  const std::u32string cb = vk::decode_utf8(b);
  check(vk::levenshtein(a, b) == vk::reference::levenshtein(ca, cb));
  check(vk::damerau_levenshtein(a, b) == vk::reference::damerau_levenshtein(ca, cb));
  check(vk::lcs_length(a, b) == vk::reference::lcs_length(ca, cb));
  check(vk::jaro_winkler(a, b) == vk::reference::jaro_winkler(ca, cb));

  const vk::MetricVector want = vk::reference::metrics(a, b);
  check(vk::compute_metrics(vk::PreparedQuery(a), b) == want);
  check(vk::compute_metrics(vk::PreparedQuery(a), vk::PreparedCandidate(b)) == want);
  return 0;
}
