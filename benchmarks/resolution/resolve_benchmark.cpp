// Cost per query of resolve_query on pipelines of 25,000 and 250,000 generated values: company
// names with legal forms, people's names (some with apostrophes) and product names with model
// numbers, drawn with a fixed seed. Each benchmark checks once that its query takes the road it
// names (exact pass, key-variant pass, word-order pass, fuzzy pass, abstention) before timing.
// The lookup tables are built before timing starts.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/pipeline/pipeline.hpp"
#include "core/scoring/resolve.hpp"

namespace vk {
namespace {

// A stem is glued to an ending with no space between them, for example "North" + "wind" gives
// "Northwind", which makes a single word.
constexpr std::array<std::string_view, 40> kStems = {
    "North",     "Blue",     "River",   "Summit",   "Atlas",   "Cedar",    "Silver",  "Granite",
    "Harbor",    "Maple",    "Falcon",  "Iron",     "Crystal", "Golden",   "Pioneer", "Liberty",
    "Evergreen", "Oak",      "Prairie", "Coastal",  "Eagle",   "Horizon",  "Meadow",  "Redwood",
    "Stone",     "Sun",      "Valley",  "West",     "Bright",  "Crescent", "Delta",   "Frontier",
    "Global",    "Keystone", "Lake",    "Magnolia", "Orchard", "Pacific",  "Quarry",  "Rapid"};
constexpr std::array<std::string_view, 30> kEndings = {
    "wind",  "stone", "field", "bridge", "point", "view",  "brook", "gate", "crest", "wood",
    "ridge", "haven", "ford",  "dale",   "mont",  "shore", "vale",  "port", "land",  "works",
    "well",  "star",  "line",  "peak",   "side",  "mark",  "way",   "ton",  "hurst", "by"};
constexpr std::array<std::string_view, 24> kIndustries = {
    "Traders",  "Logistics", "Foods",           "Systems",    "Holdings",  "Partners",
    "Textiles", "Energy",    "Pharmaceuticals", "Motors",     "Insurance", "Analytics",
    "Robotics", "Media",     "Brewing",         "Outfitters", "Dental",    "Realty",
    "Software", "Bakery",    "Freight",         "Optics",     "Studios",   "Mining"};
constexpr std::array<std::string_view, 6> kLegalForms = {"Inc", "LLC", "Ltd", "GmbH", "Corp", "Co"};
constexpr std::array<std::string_view, 48> kFirstNames = {
    "James",   "Mary",      "John",    "Patricia", "Robert",  "Jennifer", "Michael", "Linda",
    "William", "Elizabeth", "David",   "Barbara",  "Richard", "Susan",    "Joseph",  "Jessica",
    "Thomas",  "Sarah",     "Charles", "Karen",    "Daniel",  "Nancy",    "Matthew", "Lisa",
    "Anthony", "Betty",     "Mark",    "Margaret", "Donald",  "Sandra",   "Steven",  "Ashley",
    "Paul",    "Kimberly",  "Andrew",  "Emily",    "Joshua",  "Donna",    "Kenneth", "Michelle",
    "Kevin",   "Carol",     "Brian",   "Amanda",   "George",  "Melissa",  "Edward",  "Deborah"};
// The apostrophe surnames are the ones key_variant_case looks for.
constexpr std::array<std::string_view, 64> kLastNames = {
    "Smith",    "Johnson",   "Williams", "Brown",     "Jones",    "Garcia",   "Miller",
    "Davis",    "Rodriguez", "Martinez", "Hernandez", "Lopez",    "Gonzalez", "Wilson",
    "Anderson", "Thomas",    "Taylor",   "Moore",     "Jackson",  "Martin",   "Lee",
    "Perez",    "Thompson",  "White",    "Harris",    "Sanchez",  "Clark",    "Ramirez",
    "Lewis",    "Robinson",  "Walker",   "Young",     "Allen",    "King",     "Wright",
    "Scott",    "Torres",    "Nguyen",   "Hill",      "Flores",   "Green",    "Adams",
    "Nelson",   "Baker",     "Hall",     "Rivera",    "Campbell", "Mitchell", "Carter",
    "Roberts",  "O'Brien",   "O'Connor", "D'Angelo",  "O'Neill",  "McCarthy", "Kowalski",
    "Nakamura", "Okafor",    "Haddad",   "Lindqvist", "Moreau",   "Rossi",    "Schmidt",
    "Novak"};
constexpr std::array<std::string_view, 12> kProducts = {
    "Pump",    "Valve",   "Sensor",  "Router",  "Drill",   "Compressor",
    "Turbine", "Monitor", "Printer", "Scanner", "Gearbox", "Inverter"};

// Distinct values, about 60% companies, 25% people and 15% products.
std::vector<std::string> generate_values(std::size_t count) {
  // With the seed fixed, and stopping once count distinct values exist, the 25,000 values are
  // exactly the first 25,000 of the 250,000.
  std::mt19937_64 rng(20240611);
  // Used as a set: a repeated draw is dropped and drawing goes on, so the loop can take more than
  // count rounds.
  std::map<std::string, bool> seen;
  std::vector<std::string> values;
  values.reserve(count);
  auto pick = [&](const auto& list) { return std::string(list[rng() % list.size()]); };
  while (values.size() < count) {
    std::string v;
    // Draws 0–11 give a company, 12–16 a person and 17–19 a product.
    const std::uint64_t kind = rng() % 20;
    if (kind < 12) {
      v = pick(kStems) + pick(kEndings) + " " + pick(kIndustries);
      if (rng() % 3 != 0) v += " " + pick(kLegalForms);
    } else if (kind < 17) {
      v = pick(kFirstNames) + " " + pick(kLastNames);
      // A middle initial such as " K." is added half the time.
      if (rng() % 2 == 0) v += " " + std::string(1, static_cast<char>('A' + rng() % 26)) + ".";
      if (rng() % 2 == 0) v += " " + pick(kLastNames);
    } else {
      // Model numbers run from 1 to 60, which leaves 777 free for abstain_case.
      v = pick(kStems) + " " + pick(kProducts) + " Model " + std::to_string(1 + rng() % 60);
    }
    if (seen.emplace(v, true).second) values.push_back(std::move(v));
  }
  return values;
}

// The values are kept beside the pipeline so that each query case can pick its query from the very
// values the pipeline indexes.
struct Fixture {
  std::vector<std::string> values;
  MappingPipeline pipeline;
};

// Five answers without explanations, with the resolver's own weights, floor and limits.
const QuerySettings kSettings = [] {
  QuerySettings settings;
  settings.include_explanations = ExplanationSetting::kOff;
  return settings;
}();

const Fixture& fixture(std::size_t count) {
  static std::map<std::size_t, std::unique_ptr<Fixture>> cache;
  // There is one fixture per size, built on its first use and then shared by all five benchmarks
  // at that size; the build falls before any timed loop.
  std::unique_ptr<Fixture>& slot = cache[count];
  if (!slot) {
    slot = std::make_unique<Fixture>();
    slot->values = generate_values(count);
    std::vector<PipelineEntry> entries;
    entries.reserve(slot->values.size());
    // Every entry has no aliases, so a hit can only come through a value.
    for (const std::string& v : slot->values) entries.push_back({v, {}});
    slot->pipeline = build_mapping_pipeline(entries, ResolverConfig{});
    // Build the lookup tables outside the timed loops.
    (void)resolve_query(slot->pipeline, "warm up query", kSettings);
  }
  return *slot;
}

// The query's expected first candidate ("" for an abstention: no candidate at all).
struct QueryCase {
  std::string query;
  std::string expected;
};

QueryCase exact_case(const Fixture& f) {
  // The query is the value itself, taken from a third of the way into the list.
  return {f.values[f.values.size() / 3], f.values[f.values.size() / 3]};
}

QueryCase key_variant_case(const Fixture& f) {
  for (const std::string& v : f.values) {
    const auto apostrophe = v.find('\'');
    // Skips values with no apostrophe and values whose apostrophe comes before the first space
    // (npos from find counts as after it), so the apostrophe always sits in a later word.
    if (apostrophe == std::string::npos || v.find(' ') > apostrophe) continue;
    std::string q = v;
    q.erase(apostrophe, 1);
    return {q, v};  // "Mary OBrien" finds "Mary O'Brien" through its apostrophe-dropped form
  }
  // An empty case has an empty query, which run reports as an error.
  return {};
}

QueryCase word_order_case(const Fixture& f) {
  for (std::size_t i = f.values.size() / 2; i < f.values.size(); ++i) {
    const std::string& v = f.values[i];
    const auto space = v.find(' ');
    // Keeps values with exactly one space: two-word people's names, or companies with no legal
    // form, whose stem and ending form one word.
    if (space == std::string::npos || v.find(' ', space + 1) != std::string::npos) continue;
    // Apostrophe values are left out so this query exercises word order and not the
    // apostrophe-dropped key.
    if (v.find('\'') != std::string::npos) continue;
    return {v.substr(space + 1) + " " + v.substr(0, space), v};  // "Smith John"
  }
  return {};
}

QueryCase typo_case(const Fixture& f) {
  for (std::size_t i = f.values.size() / 4; i < f.values.size(); ++i) {
    const std::string& v = f.values[i];
    // At least 20 bytes keeps indices 3, 4 and 10 inside the string; product values are skipped.
    if (v.size() < 20 || v.find("Model") != std::string::npos) continue;
    std::string q = v;
    std::swap(q[3], q[4]);  // "Nortwhind Traders Inc"
    // A second edit: the byte at index 10 becomes 'a' if it was 'e' and 'e' otherwise, giving two
    // edits in all.
    q[10] = q[10] == 'e' ? 'a' : 'e';
    return {q, v};
  }
  return {};
}

QueryCase abstain_case(const Fixture& f) {
  for (const std::string& v : f.values) {
    const auto model = v.find(" Model ");
    // The first product value found supplies the stem and product words.
    if (model == std::string::npos) continue;
    return {v.substr(0, model) + " Model 777", ""};  // a model number no value carries
  }
  return {};
}

void run(benchmark::State& state, QueryCase (*make)(const Fixture&)) {
  const Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
  const QueryCase c = make(f);
  // This check runs once, before timing. If the first candidate differs from the expected one, or
  // the query is empty, the benchmark is skipped with an error, so a query that takes another road
  // is never timed.
  const ResolveResponse check = resolve_query(f.pipeline, c.query, kSettings);
  // An empty candidate list maps to "", which is what an abstention case expects.
  const std::string first = check.candidates.empty() ? "" : check.candidates[0].name;
  if (c.query.empty() || first != c.expected) {
    state.SkipWithError(("query '" + c.query + "' answered '" + first + "'").c_str());
    return;
  }
  for (auto _ : state) {
    ResolveResponse r = resolve_query(f.pipeline, c.query, kSettings);
    benchmark::DoNotOptimize(r);
  }
  // The label shows the actual query, so each result line says which text was timed.
  state.SetLabel(c.query);
}

void BM_ExactHit(benchmark::State& s) {
  run(s, exact_case);
}
void BM_KeyVariantHit(benchmark::State& s) {
  run(s, key_variant_case);
}
void BM_WordOrderHit(benchmark::State& s) {
  run(s, word_order_case);
}
void BM_TypoQuery(benchmark::State& s) {
  run(s, typo_case);
}
void BM_AbstainingQuery(benchmark::State& s) {
  run(s, abstain_case);
}

// Argument values are value counts; the first benchmark run at each size pays for the fixture
// build outside its timed loop.
BENCHMARK(BM_ExactHit)->Arg(25000)->Arg(250000);
BENCHMARK(BM_KeyVariantHit)->Arg(25000)->Arg(250000);
BENCHMARK(BM_WordOrderHit)->Arg(25000)->Arg(250000);
BENCHMARK(BM_TypoQuery)->Arg(25000)->Arg(250000);
BENCHMARK(BM_AbstainingQuery)->Arg(25000)->Arg(250000);

}  // namespace
}  // namespace vk
