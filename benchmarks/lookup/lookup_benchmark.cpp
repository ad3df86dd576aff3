// First build of a resolver's lookup tables, fuzzy candidate generation for typo queries, and the
// token and code lookup of a query holding a year shared by many values.
//
// The values are synthetic organisation names with a fixed seed: words from a syllable table,
// a quarter with a year token (half of those the same year, so one code-token list holds an
// eighth of all values: 12,500 of 100,000), some with codes, legal forms, apostrophes,
// ampersands, parenthesised short forms and doing-business-as phrases, and one alias for every
// fifth value. The table build is also timed on names shaped as load_bench.py makes them.
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/normalize/normalize.hpp"
#include "core/pipeline/candidates.hpp"
#include "core/pipeline/code_lookup.hpp"
#include "core/pipeline/lookup_tables.hpp"
#include "core/pipeline/pipeline.hpp"

namespace vk {
namespace {

constexpr const char* kSyllables[] = {"ka", "lor", "ven", "mi",  "tas", "bre", "on",  "dul",
                                      "sa", "fen", "rik", "po",  "mar", "te",  "lin", "gus",
                                      "ha", "zel", "qui", "nor", "da",  "vis", "el",  "ro"};
constexpr const char* kSuffixes[] = {"Inc",      "GmbH",   "Ltd",     "S.A.",
                                     "Holdings", "& Sons", "Company", "LLC"};

std::string word(std::mt19937& rng) {
  std::string w;
  for (int s = 2 + static_cast<int>(rng() % 2); s > 0; --s) w += kSyllables[rng() % 24];
  w[0] = static_cast<char>(w[0] - 'a' + 'A');
  return w;
}

std::vector<PipelineEntry> make_entries(std::size_t count) {
  std::mt19937 rng(20261214);
  std::vector<PipelineEntry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    PipelineEntry e;
    e.value = word(rng);
    if (rng() % 3 == 0) e.value += " " + word(rng);
    if (rng() % 8 == 0) e.value = "O'" + e.value;
    if (rng() % 4 == 0) e.value += " " + std::to_string(rng() % 2 ? 2024 : 2000 + rng() % 25);
    if (rng() % 6 == 0) e.value += " AB-" + std::to_string(1000 + rng() % 9000);
    if (rng() % 3 == 0) e.value += std::string(" ") + kSuffixes[rng() % 8];
    if (rng() % 10 == 0) e.value += " (" + word(rng).substr(0, 3) + ")";
    if (rng() % 20 == 0) e.value += " dba " + word(rng);
    if (i % 5 == 0) e.aliases.push_back(word(rng) + " " + std::to_string(rng() % 100000));
    entries.push_back(std::move(e));
  }
  return entries;
}

// Values shaped as benchmarks/load_bench.py makes them (its own seed and generator): company,
// place and person names and codes, each ending in its number, one in eight with an alias.
std::vector<PipelineEntry> make_numbered_entries(std::size_t count) {
  constexpr const char* kWords[] = {"North",   "River",  "Stone",  "Delta",  "Harbor", "Summit",
                                    "Zenith",  "Global", "Atlas",  "Cedar",  "Maple",  "Orion",
                                    "Pioneer", "Quartz", "Sierra", "Tundra", "Vertex", "Willow"};
  constexpr const char* kKinds[] = {"Inc",      "Gmbh", "Holdings", "Systems",
                                    "Partners", "Labs", "Group",    "Logistics"};
  constexpr const char* kPlaces[] = {"Springfield", "Riverside", "Fairview",   "Kingston",
                                     "Lakewood",    "Oakland",   "Z\u00FCrich"};
  constexpr const char* kPeople[] = {"Anna",  "Bruno", "Chen", "Dara", "Elif",
                                     "Farid", "Greta", "Hiro", "Ines", "Jonas"};
  std::mt19937 rng(20261216);
  const auto pick = [&](const auto& list) { return std::string(list[rng() % std::size(list)]); };
  std::vector<PipelineEntry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    PipelineEntry e;
    switch (rng() % 4) {
      case 0:
        e.value = pick(kWords) + " " + pick(kWords) + " " + pick(kKinds);
        break;
      case 1:
        e.value = pick(kPlaces) + " " + pick(kWords);
        break;
      case 2:
        e.value = pick(kPeople) + " " + pick(kWords) + "son";
        break;
      default: {
        std::string code = pick(kWords).substr(0, 3);
        for (char& c : code) c = static_cast<char>(c & ~0x20);
        const std::string number = std::to_string(100000 + rng() % 100000).substr(1);
        e.value = code + "-" + number;
      }
    }
    e.value += " " + std::to_string(i);
    if (rng() % 8 == 0) e.aliases.push_back(pick(kWords) + " " + std::to_string(i + 1));
    entries.push_back(std::move(e));
  }
  return entries;
}

// Built once per size and kind (0: organisation names, 1: numbered names), on first use.
const MappingPipeline& pipeline_for(std::size_t count, int kind = 0) {
  static std::map<std::pair<std::size_t, int>, MappingPipeline> built;
  auto it = built.find({count, kind});
  if (it == built.end()) {
    const auto entries = kind == 0 ? make_entries(count) : make_numbered_entries(count);
    it = built.emplace(std::pair{count, kind}, build_mapping_pipeline(entries, {})).first;
  }
  return it->second;
}

// Process CPU time (every thread of the build counted) and real time.
void BM_FirstLookupTableBuild(benchmark::State& state) {
  const MappingPipeline& pipeline =
      pipeline_for(static_cast<std::size_t>(state.range(0)), static_cast<int>(state.range(1)));
  std::size_t keys = 0;
  for (auto _ : state) {
    LookupTables tables = build_lookup_tables(pipeline.index, pipeline.exact_match_table);
    benchmark::DoNotOptimize(tables);
    state.PauseTiming();  // dropping the tables is not part of the first query's cost
    keys = 0;
    for (const LookupMap* map : tables.maps()) keys += map->size();
    tables = LookupTables();
    state.ResumeTiming();
  }
  state.counters["keys"] = static_cast<double>(keys);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FirstLookupTableBuild)
    ->ArgsProduct({{10'000, 100'000}, {0, 1}})
    ->ArgNames({"values", "numbered"})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Each query is a value's normal form with one character replaced, dropped or doubled, then
// normalised again as a resolve would.
void BM_GenerateCandidatesTypo(benchmark::State& state) {
  const MappingPipeline& pipeline = pipeline_for(static_cast<std::size_t>(state.range(0)));
  std::mt19937 rng(7);
  std::vector<std::string> queries;
  for (int q = 0; q < 256; ++q) {
    std::string text = pipeline.index.bk_tree.nodes()[rng() % pipeline.value_count()].text;
    const std::size_t at = rng() % text.size();
    switch (q % 3) {
      case 0:
        text[at] = static_cast<char>('a' + rng() % 26);
        break;
      case 1:
        text.erase(at, 1);
        break;
      default:
        text.insert(at, 1, text[at]);
        break;
    }
    queries.push_back(normalize_text(text));
  }
  std::size_t q = 0;
  std::size_t candidates = 0;
  for (auto _ : state) {
    const auto hits =
        generate_candidates(pipeline.index, queries[q++ % queries.size()], pipeline.config.query);
    candidates += hits.size();
    benchmark::DoNotOptimize(hits);
  }
  state.counters["candidates/query"] =
      benchmark::Counter(static_cast<double>(candidates) / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenerateCandidatesTypo)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The token and code lookup of a query holding the shared year (its list holds an eighth of all
// values): alone it gives TooMany, with a second year it gives NoHits after intersecting.
void BM_CodeTokenLookup(benchmark::State& state) {
  const MappingPipeline& pipeline = pipeline_for(100'000);
  const LookupTables& tables = lookup_tables(pipeline);
  const char* query = state.range(0) == 0 ? "kalorven 2024" : "2017 2024";
  const bool zero_stripped = state.range(1) != 0;
  const std::uint64_t limit = lookup_limit(5, pipeline.config.query.max_candidates);
  for (auto _ : state)
    benchmark::DoNotOptimize(lookup_code_token_candidates(tables, query, limit, zero_stripped));
}
BENCHMARK(BM_CodeTokenLookup)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"two_years", "zero_stripped"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vk
