// Pipeline build, snapshots and BK-tree search over generated value lists of 10,000 and 100,000
// values (fixed seed). Values look like the names resolvers hold: company names, place names,
// person names and product codes, built from the word lists below.
//
// Counters: values_per_s (build), heap_bytes_per_value (bytes the built pipeline holds on the
// heap, counted by the replaced operator new below), snapshot_bytes_per_value, and for searches
// hits per query and nodes examined as a share of a plain scan.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <array>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "benchmarks/common/value_texts.hpp"
#include "core/index/bk_tree.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/pipeline/snapshot.hpp"
#include "core/similarity/distances.hpp"

// ----- heap accounting -------------------------------------------------------------------------

namespace {
// Per thread, so that threads allocating side by side (a snapshot read) do not contend for one
// counter; a build runs on the calling thread, whose counter then holds what it keeps.
thread_local std::int64_t t_live_bytes = 0;
}  // namespace

// Counts the usable size of every live block (glibc's malloc_usable_size), so the figure
// includes what allocations round up to.
void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  t_live_bytes += static_cast<std::int64_t>(malloc_usable_size(p));
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  t_live_bytes -= static_cast<std::int64_t>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}
void* operator new[](std::size_t n) {
  return operator new(n);
}
void operator delete[](void* p) noexcept {
  operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  operator delete(p);
}

namespace {

using namespace vk;

// ----- generated values ------------------------------------------------------------------------

using bench::make_value;

struct Corpus {
  std::vector<PipelineEntry> entries;
  std::vector<std::string> queries;  // normal forms with one or two typing errors
};

const Corpus& corpus(std::size_t n) {
  static std::map<std::size_t, Corpus> cache;
  auto [it, fresh] = cache.try_emplace(n);
  if (!fresh) return it->second;
  std::mt19937 rng(20241214);
  Corpus& c = it->second;
  for (std::size_t i = 0; i < n; ++i) {
    PipelineEntry e{make_value(rng), {}};
    if (rng() % 8 == 0) e.aliases.push_back(make_value(rng));
    c.entries.push_back(std::move(e));
  }
  const MappingPipeline p = build_mapping_pipeline(c.entries, ResolverConfig{});
  for (int q = 0; q < 64; ++q) {
    std::string s = p.index.bk_tree.nodes()[rng() % p.value_count()].text;
    for (int edits = 1 + q % 2; edits > 0 && !s.empty(); --edits) {
      const std::size_t at = rng() % s.size();
      if (static_cast<unsigned char>(s[at]) >= 0x80) continue;
      s[at] = static_cast<char>('a' + rng() % 26);
    }
    c.queries.push_back(std::move(s));
  }
  return c;
}

const MappingPipeline& built(std::size_t n) {
  static std::map<std::size_t, MappingPipeline> cache;
  auto it = cache.find(n);
  if (it == cache.end()) it = cache.emplace(n, build_mapping_pipeline(corpus(n).entries, {})).first;
  return it->second;
}

// ----- benchmarks ------------------------------------------------------------------------------

void BM_BuildPipeline(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Corpus& c = corpus(n);
  std::int64_t heap = 0;
  for (auto _ : state) {
    const std::int64_t before = t_live_bytes;
    MappingPipeline p = build_mapping_pipeline(c.entries, ResolverConfig{});
    heap = t_live_bytes - before;
    benchmark::DoNotOptimize(p);
  }
  state.counters["values_per_s"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["heap_bytes_per_value"] = static_cast<double>(heap) / static_cast<double>(n);
}

void BM_WriteSnapshot(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  MappingPipelineSnapshot s;
  s.pipeline = built(n);
  s.persisted_value_count = s.pipeline.value_count();
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string bytes = MappingPipelineSnapshot::to_bytes(s);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["snapshot_bytes"] = static_cast<double>(size);
  state.counters["snapshot_bytes_per_value"] = static_cast<double>(size) / static_cast<double>(n);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

// CPU seconds of the whole process, every thread counted.
double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A snapshot read (its pipeline decoded on several threads when long enough). cpu_ms_all_threads
// is the CPU time of every thread per read; "CPU" is only the calling thread's.
void BM_ReadSnapshot(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  MappingPipelineSnapshot s;
  s.pipeline = built(n);
  const std::string bytes = MappingPipelineSnapshot::to_bytes(s);
  const double cpu_start = process_cpu_seconds();
  for (auto _ : state) {
    auto read = MappingPipelineSnapshot::from_bytes(bytes);
    if (!read) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(read);
  }
  state.counters["cpu_ms_all_threads"] =
      (process_cpu_seconds() - cpu_start) * 1e3 / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// The same pipeline bytes through the serial reader alone.
void BM_ReadPipelineSerially(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string bytes = resolver_to_bytes(built(n));
  for (auto _ : state) {
    Decoder in(bytes);
    auto read = detail::read_pipeline_core_serially(in);
    if (!read) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_BkTreeSearch(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto k = static_cast<std::uint32_t>(state.range(1));
  const BkTree& tree = built(n).index.bk_tree;
  const auto& queries = corpus(n).queries;
  std::size_t hits = 0, q = 0;
  for (auto _ : state) {
    const auto found = tree.search(queries[q++ % queries.size()], k);
    hits += found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["hits_per_query"] = static_cast<double>(hits) / state.iterations();
}

// The same answers by comparing the query with every value.
void BM_PlainScan(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto k = static_cast<std::uint32_t>(state.range(1));
  const auto& nodes = built(n).index.bk_tree.nodes();
  const auto& queries = corpus(n).queries;
  std::size_t hits = 0, q = 0;
  for (auto _ : state) {
    const LevenshteinQuery pattern(queries[q++ % queries.size()]);
    std::vector<BkHit> found;
    for (const BkNode& node : nodes) {
      const auto d = static_cast<std::uint32_t>(pattern.distance(node.text));
      if (d <= k) found.push_back({node.value_id, d});
    }
    hits += found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["hits_per_query"] = static_cast<double>(hits) / state.iterations();
}

BENCHMARK(BM_BuildPipeline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSnapshot)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSnapshot)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPipelineSerially)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BkTreeSearch)
    ->ArgsProduct({{10000, 100000}, {1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainScan)->ArgsProduct({{10000, 100000}, {1, 2, 3}})->Unit(benchmark::kMicrosecond);

}  // namespace
