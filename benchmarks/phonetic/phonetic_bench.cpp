// Phonetic codes and initialism keys over a fixed list of normalised names, one call per
// name; the figures are per name.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/normalize/initialism.hpp"
#include "core/phonetic/double_metaphone.hpp"
#include "core/phonetic/soundex.hpp"

namespace {

// Names are lower case with single spaces, as normalised input would be; the multi-word ones give
// initialism_keys several words to work on. One entry is written as two adjacent literals so the
// trailing "e" is not read as part of the preceding \x escape, which would otherwise swallow every
// hex digit after it.
constexpr std::array<std::string_view, 16> kNames = {"international business machines",
                                                     "schmidt",
                                                     "gallegos",
                                                     "wiczek",
                                                     "bank of new york mellon",
                                                     "caesar",
                                                     "thompson",
                                                     "filipowicz",
                                                     "the coca cola company",
                                                     "mac caffrey",
                                                     "psychology",
                                                     "yankelovich",
                                                     "rogier",
                                                     "stra\xc3\x9f"
                                                     "e",
                                                     "new york city",
                                                     "united states of america"};

template <class F>
void run(benchmark::State& state, F&& f) {
  // Every iteration calls f once per name, so the cost of one name is the iteration time divided
  // by 16.
  for (auto _ : state)
    for (std::string_view name : kNames) benchmark::DoNotOptimize(f(name));
  // Items are iterations × 16, which makes items per second a rate in names.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kNames.size()));
}

void BM_DoubleMetaphone(benchmark::State& state) {
  run(state, [](std::string_view s) { return vk::double_metaphone(s); });
}
void BM_Soundex(benchmark::State& state) {
  run(state, [](std::string_view s) { return vk::soundex_code(s); });
}
void BM_InitialismKeys(benchmark::State& state) {
  run(state, [](std::string_view s) { return vk::initialism_keys(s); });
}
// One query against many candidates, its keys prepared once.
void BM_InitialismMetricPrepared(benchmark::State& state) {
  // The query keys are built here, before the timed loop, so only initialism_metric's work per
  // candidate name is measured.
  const std::vector<std::string> keys = vk::query_initialism_keys("nyc");
  run(state, [&](std::string_view s) { return vk::initialism_metric(keys, s); });
}
void BM_InitialismMatchGrade(benchmark::State& state) {
  // "ibm" is passed fresh on every call, so whatever work the function does on the query side is
  // repeated and timed for each name, unlike BM_InitialismMetricPrepared.
  run(state, [](std::string_view s) { return vk::initialism_match_grade("ibm", s); });
}

BENCHMARK(BM_DoubleMetaphone);
BENCHMARK(BM_Soundex);
BENCHMARK(BM_InitialismKeys);
BENCHMARK(BM_InitialismMetricPrepared);
BENCHMARK(BM_InitialismMatchGrade);

}  // namespace
