// The catalog's JSON form and catalog snapshots over a catalog of 50 tables x 20 fields with
// 1,000 sampled values each (fixed seed): company, place and person names and product codes,
// statistics with full-precision shares, aliases on the resolvable fields, and one stored
// resolver (1,000 values) for each of the two resolvable fields of every table.
//
// Throughput counters are bytes of JSON (or of snapshot) per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "benchmarks/common/value_texts.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/pipeline/snapshot.hpp"
#include "db/model/catalog_json.hpp"
#include "db/model/catalog_snapshot.hpp"

namespace {

using namespace vk;
using namespace vk::db;

// 50 tables of 20 fields with 1,000 values each give 1,000,000 sampled values; two resolvable
// fields per table give 100 resolvers.
constexpr int kTables = 50;
constexpr int kFields = 20;
constexpr int kValues = 1000;

// Returns a value in [0, 1) whose digits use the full double precision.
double share(std::mt19937& rng) {
  return static_cast<double>(rng() % 1000000007) / 1000000007.0;
}

// Fields where f is a multiple of 3 (0, 3, ..., 18: seven of twenty) are INTEGER, even ones
// nullable, field 0 the primary key and field 1 a foreign key to the id of a randomly chosen
// table.
FieldProfile make_field(std::mt19937& rng, const std::string& table, int f) {
  FieldProfile field;
  field.table = table;
  field.name = "column_" + std::to_string(f);
  field.data_type = f % 3 == 0 ? "INTEGER" : "TEXT";
  field.is_nullable = f % 2 == 0;
  field.is_primary_key = f == 0;
  if (f == 1) {
    field.is_foreign_key = true;
    field.foreign_key_ref = FieldForeignKeyRef{"table_" + std::to_string(rng() % kTables), "id"};
  }
  const bool resolvable = f == 2 || f == 3;
  field.semantic_type = resolvable ? SemanticType::kEntityName : SemanticType::kCategory;
  // Resolvable fields get 0.85 and "entity_value_like"; the others get 0.0 and "category_like".
  field.eligibility = {
      resolvable, resolvable ? 0.85 : 0.0, {resolvable ? "entity_value_like" : "category_like"}};
  FieldStats& s = field.stats;
  s.sampled_distinct_values = kValues;
  s.total_distinct_values = 5000 + rng() % 5000;
  s.sampled_value_row_count = 20000 + rng() % 5000;
  s.max_value_count = 40 + rng() % 20;
  s.max_value_frequency = share(rng);
  s.singleton_value_ratio = share(rng);
  s.row_count = 25000;
  s.null_count = rng() % 100;
  s.empty_row_count = rng() % 10;
  s.non_empty_row_count = 24800;
  s.null_rate = share(rng);
  s.empty_rate = share(rng);
  s.uniqueness_ratio = share(rng);
  s.truncated = true;
  s.avg_chars = 10 + share(rng) * 10;
  s.min_chars = 3;
  s.max_chars = 40;
  s.avg_tokens = 1 + share(rng) * 2;
  s.entity_like_ratio = share(rng);
  s.person_like_ratio = share(rng);
  s.location_like_ratio = share(rng);
  s.code_like_ratio = share(rng);
  field.coverage = {1000, kValues, s.total_distinct_values, true};
  // Counts run from 1 to 60.
  for (int v = 0; v < kValues; ++v)
    field.value_counts.push_back({bench::make_value(rng), 1 + rng() % 60});
  if (resolvable) {
    // Every tenth value gets one generated alias, so each resolvable field carries 100 aliased
    // values.
    for (int v = 0; v < kValues; v += 10)
      field.value_aliases.push_back(
          {field.value_counts[static_cast<std::size_t>(v)].value,
           {{bench::make_value(rng), "generated_delimiter_alias", 1, std::nullopt, std::nullopt}}});
  }
  return field;
}

// Built once and shared by every benchmark; the fixed seed and fixed call order make the catalog
// identical on every run.
const CatalogState& state() {
  static const CatalogState s = [] {
    std::mt19937 rng(20261214);
    CatalogState st;
    for (int t = 0; t < kTables; ++t) {
      TableProfile& table = st.catalog.tables.emplace_back();
      table.name = "table_" + std::to_string(t);
      for (int f = 0; f < kFields; ++f) table.fields.push_back(make_field(rng, table.name, f));
      // Runs after the table's fields are all pushed, so the resolvable ones already hold their
      // value counts.
      for (const FieldProfile& field : table.fields) {
        if (!field.eligibility.resolvable) continue;
        std::vector<PipelineEntry> entries;
        // Each of the field's 1,000 values becomes one pipeline entry with an empty second member.
        for (const ValueCount& vc : field.value_counts) entries.push_back({vc.value, {}});
        MappingPipelineSnapshot& r = st.resolvers.emplace_back();
        r.table = table.name;
        r.column = field.name;
        r.pipeline =
            build_mapping_pipeline(entries, catalog_resolver_config(CatalogValueKind::kOther));
        r.persisted_value_count = r.pipeline.value_count();
      }
    }
    return st;
  }();
  return s;
}

// A new string per iteration, so its growth and allocation are measured along with the writing.
void BM_WriteCatalogJson(benchmark::State& bench) {
  const CatalogModel& catalog = state().catalog;
  std::size_t bytes = 0;
  for (auto _ : bench) {
    std::string json;
    write_catalog_json(catalog, json);
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * bytes));
  bench.counters["json_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_WriteCatalogJson)->Unit(benchmark::kMillisecond);

// The buffer is cleared but keeps its capacity, so after the first iteration no reallocation is
// timed; set against BM_WriteCatalogJson this shows the allocation cost.
void BM_WriteCatalogJsonReused(benchmark::State& bench) {
  const CatalogModel& catalog = state().catalog;
  std::string json;
  for (auto _ : bench) {
    json.clear();
    write_catalog_json(catalog, json);
    benchmark::DoNotOptimize(json.data());
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * json.size()));
}
BENCHMARK(BM_WriteCatalogJsonReused)->Unit(benchmark::kMillisecond);

// The JSON is written once before timing; a read error stops the benchmark with its message.
void BM_ReadCatalogJson(benchmark::State& bench) {
  const std::string json = write_catalog_json(state().catalog);
  for (auto _ : bench) {
    auto catalog = read_catalog_json(json);
    if (!catalog) bench.SkipWithError(catalog.error().text.c_str());
    benchmark::DoNotOptimize(catalog);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * json.size()));
}
BENCHMARK(BM_ReadCatalogJson)->Unit(benchmark::kMillisecond);

// The byte count is from the last iteration; each iteration encodes the same state.
void BM_EncodeSnapshot(benchmark::State& bench) {
  std::size_t bytes = 0;
  for (auto _ : bench) {
    auto encoded = encode_catalog_snapshot(state());
    bytes = encoded->size();
    benchmark::DoNotOptimize(encoded);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * bytes));
  bench.counters["snapshot_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_EncodeSnapshot)->Unit(benchmark::kMillisecond);

// Encoded once outside timing; value() is taken on the result, so every iteration decodes the same
// bytes.
void BM_DecodeSnapshot(benchmark::State& bench) {
  const std::string bytes = encode_catalog_snapshot(state()).value();
  for (auto _ : bench) {
    auto decoded = decode_catalog_snapshot(bytes);
    if (!decoded) bench.SkipWithError(decoded.error().message().c_str());
    benchmark::DoNotOptimize(decoded);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace
