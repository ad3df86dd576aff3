// The twelve metrics and each string distance on pairs of normalised-looking texts (words of
// lower-case letters separated by single spaces) of 5, 15, 40 and 100 characters, ASCII and
// not. Each pair is a query and a candidate one to three edits away from it, or an unrelated
// text of the same length. Fixed seed; figures are per pair.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/utf8.hpp"
#include "core/similarity/distances.hpp"
#include "core/similarity/metrics.hpp"

namespace {

constexpr std::size_t kPairs = 64;

std::u32string random_text(std::mt19937& rng, std::size_t length, bool ascii) {
  static const std::u32string kAscii = U"abcdefghijklmnopqrstuvwxyz";
  static const std::u32string kOther =
      U"abcdefghijklmnoprstu\u00e9\u00fc\u00e8\u00f6\u0431\u0432\u0433\u0434\u0436\u043b";
  const std::u32string& letters = ascii ? kAscii : kOther;
  std::u32string s;
  while (s.size() < length) {
    if (!s.empty() && rng() % 6 == 0 && s.back() != U' ' && s.size() + 1 < length) {
      s += U' ';
    } else {
      s += letters[rng() % letters.size()];
    }
  }
  return s;
}

std::u32string edit(std::mt19937& rng, std::u32string s, bool ascii) {
  const std::u32string letters = ascii ? U"aeiourst" : U"ae\u00e9\u0431r";
  for (std::size_t e = 1 + rng() % 3; e > 0; --e) {
    const std::size_t p = rng() % s.size();
    switch (rng() % 3) {
      case 0:
        s[p] = letters[rng() % letters.size()];
        break;
      case 1:
        if (p + 1 < s.size()) std::swap(s[p], s[p + 1]);
        break;
      default:
        s.insert(s.begin() + p, letters[rng() % letters.size()]);
        break;
    }
  }
  return s;
}

// kPairs pairs whose query has `length` characters.
std::vector<std::pair<std::string, std::string>> make_pairs(std::size_t length, bool ascii) {
  std::mt19937 rng(static_cast<unsigned>(length * 2 + ascii));
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t k = 0; k < kPairs; ++k) {
    const std::u32string query = random_text(rng, length, ascii);
    const std::u32string candidate =
        k % 2 == 0 ? edit(rng, query, ascii) : random_text(rng, length, ascii);
    pairs.emplace_back(vk::encode_utf8(query), vk::encode_utf8(candidate));
  }
  return pairs;
}

template <class F>
void run_pairs(benchmark::State& state, F&& f) {
  const auto pairs = make_pairs(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    for (const auto& [query, candidate] : pairs) benchmark::DoNotOptimize(f(query, candidate));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs.size()));
}

void BM_ComputeMetrics(benchmark::State& state) {
  run_pairs(state,
            [](std::string_view q, std::string_view c) { return vk::compute_metrics(q, c); });
}

// The same pairs with each query prepared beforehand: what a resolve pays per candidate.
void BM_ComputeMetricsPrepared(benchmark::State& state) {
  const auto pairs = make_pairs(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  std::vector<vk::PreparedQuery> queries;
  for (const auto& pair : pairs) queries.emplace_back(pair.first);
  for (auto _ : state) {
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      benchmark::DoNotOptimize(vk::compute_metrics(queries[k], pairs[k].second));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs.size()));
}

void BM_Levenshtein(benchmark::State& state) {
  run_pairs(state, [](std::string_view q, std::string_view c) { return vk::levenshtein(q, c); });
}
void BM_DamerauLevenshtein(benchmark::State& state) {
  run_pairs(state,
            [](std::string_view q, std::string_view c) { return vk::damerau_levenshtein(q, c); });
}
void BM_JaroWinkler(benchmark::State& state) {
  run_pairs(state, [](std::string_view q, std::string_view c) { return vk::jaro_winkler(q, c); });
}
void BM_LcsLength(benchmark::State& state) {
  run_pairs(state, [](std::string_view q, std::string_view c) { return vk::lcs_length(q, c); });
}

// Arguments: query length in characters, 1 for ASCII texts and 0 for texts with other letters.
void pair_args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"len", "ascii"});
  for (const int ascii : {1, 0})
    for (const int length : {5, 15, 40, 100}) b->Args({length, ascii});
}

BENCHMARK(BM_ComputeMetrics)->Apply(pair_args);
BENCHMARK(BM_ComputeMetricsPrepared)->Apply(pair_args);
BENCHMARK(BM_Levenshtein)->Apply(pair_args);
BENCHMARK(BM_DamerauLevenshtein)->Apply(pair_args);
BENCHMARK(BM_JaroWinkler)->Apply(pair_args);
BENCHMARK(BM_LcsLength)->Apply(pair_args);

}  // namespace
