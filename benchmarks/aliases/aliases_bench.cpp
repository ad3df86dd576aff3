// The alias generators over 100,000 generated values of the kinds they meet: place names
// ('City of ...', 'Saint ...', 'Springfield, Illinois', countries), statuses, product names
// with versions and qualifiers ('Orion Gateway v2.1', 'Atlas Suite - Staging', 'Red/Blue'),
// and country and region codes. The values are drawn with a fixed seed, so every run measures
// the same input. Each generator gets the whole list as one field, as a catalog build hands it
// a field's sampled values.
//
// BM_<generator>      one generator call, building its own value set;
// BM_AllGenerators    every generator of this file on one shared value set (100,000 and the
//                     25,000 values a resolver build samples per field);
// BM_WiderTest        the wider value test per candidate on a 25,000-member set: the indexed
//                     set against the literal walk over the members;
// BM_PlaceLookups     country_exonyms and region_name_forms of every value.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/normalize/normalize.hpp"
#include "db/aliases/delimiter_aliases.hpp"
#include "db/aliases/demonym_aliases.hpp"
#include "db/aliases/location_abbreviation_aliases.hpp"
#include "db/aliases/location_code_aliases.hpp"
#include "db/aliases/location_prefix_aliases.hpp"
#include "db/aliases/place_tables.hpp"
#include "db/aliases/qualifier_aliases.hpp"
#include "db/aliases/spelling_aliases.hpp"
#include "db/aliases/status_aliases.hpp"
#include "db/aliases/unambiguous.hpp"
#include "tests/cpp/reference/value_tests.hpp"

namespace {

using vk::db::GeneratedAlias;
using vk::db::LocationCodeKind;
using vk::db::ValueCount;
using vk::db::ValueSet;

// Every per-generator benchmark, BM_ValueSet and BM_PlaceLookups use this full list.
constexpr std::size_t kValueCount = 100'000;
// The resolver-sized list is the first 25,000 entries of the full list, not a separate draw.
constexpr std::size_t kResolverSample = 25'000;
constexpr std::uint64_t kSeed = 20261221;

// Place names are two or three of these syllables ('Kalomir', 'Brenwick'), so most names are
// distinct, as in a real gazetteer.
constexpr auto kSyllables = std::to_array<std::string_view>(
    {"ka",  "lo",   "mir", "bren", "wick", "ash", "ton", "vel", "dor", "mar",
     "ris", "sel",  "ham", "ford", "ly",   "an",  "bel", "cor", "den", "ew",
     "fal", "gar",  "hol", "is",   "jun",  "kes", "lin", "mon", "nor", "ov",
     "pen", "quin", "ros", "sta",  "tur",  "ul",  "ven", "wal", "yar", "zan"});
// Mixes state and province names with one code ("OR"), countries and names that are not places,
// all appended after a comma.
constexpr auto kStates = std::to_array<std::string_view>(
    {"Illinois", "Texas", "OR", "California", "New York", "Ohio", "Quebec", "Ontario", "Maine",
     "France", "Germany", "Oregon Territory", "Nowhere Land"});
constexpr auto kFeatures = std::to_array<std::string_view>(
    {"City of", "Town of", "County of", "The City and County of", "Municipality of", "Province of",
     "Republic of", "Metropolitan Area of"});
constexpr auto kSaints = std::to_array<std::string_view>(
    {"Saint", "St.", "St", "Mount", "Mt.", "Fort", "Ft.", "Santa", "San"});
// Mixes English and native forms and short forms of the same countries; one name holds a non-ASCII
// letter written as a universal character name.
constexpr auto kCountries = std::to_array<std::string_view>(
    {"Germany", "Deutschland", "United States", "USA", "France", "Spain", "Italy", "Japan",
     "People's Republic of China", "Republic of Korea", "Canada", "Australia", "Brasil",
     "T\u00FCrkiye", "United Kingdom", "Netherlands"});
constexpr auto kStatuses = std::to_array<std::string_view>(
    {"Active", "Closed", "In Progress", "in-progress", "Pending", "Cancelled", "Shipped",
     "Delivered", "Draft", "Published", "Rejected", "On Hold", "Not Started", "Reopened",
     "Awaiting Review", "Failed", "DONE", "Archived"});
constexpr auto kProductStems = std::to_array<std::string_view>(
    {"Orion", "Atlas", "Summit", "Vertex", "Aurora", "Zenith", "Cascade", "Falcon", "Meridian",
     "Granite", "Nimbus", "Helix", "Quasar", "Beacon", "Pulse", "Nova", "Titan", "Vega"});
constexpr auto kProductNouns = std::to_array<std::string_view>(
    {"Gateway", "Analytics Platform", "Suite", "Color Studio", "Data Center", "Organizer",
     "Cloud Backup", "Theater Manager", "License Server", "Behavior Tracker", "Console",
     "Catalog Service"});
// Three of the sixteen entries are empty, so about 3 product names in 16 carry no qualifier.
constexpr auto kQualifiers = std::to_array<std::string_view>(
    {" v2", " v2.1", " v10.4-3", " - Staging", " - Beta 2 Preview", ": v3", " [Deprecated]",
     " [Europe West]", " Release 3", " 2nd Edition", " Version 4", " Edition IV", " (2024)", "", "",
     ""});
// Mixes two- and three-letter codes with dotted forms such as "U.K." and "D.C.".
constexpr auto kCodes =
    std::to_array<std::string_view>({"DE", "FR", "US", "USA", "U.K.", "GBR", "JP", "CN", "TX", "CA",
                                     "NY", "D.C.", "PEI", "ON", "ME", "QC", "XX", "QQQ"});

// Picks uniformly over all N entries; a new distribution is built on each call, so the draws
// depend only on the engine state.
template <std::size_t N>
std::string_view pick(std::mt19937_64& rng, const std::array<std::string_view, N>& list) {
  return list[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

// Two or three syllables, then the first letter uppercased; every syllable begins with a lowercase
// ASCII letter, so the shift is valid.
std::string place_name(std::mt19937_64& rng) {
  std::string name;
  for (int n = 2 + static_cast<int>(rng() % 2); n > 0; --n) name += pick(rng, kSyllables);
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

// Buckets of kind from 0 to 99: 0-11 place names (two words below 6), 12-17 feature prefixes,
// 18-23 saint and fort forms, 24-31 "name, state", 32-35 countries, 36-47 statuses, 48-77 products
// (30 in 100), 78-83 delimited lists, 84-99 codes (16 in 100).
std::string realistic_value(std::mt19937_64& rng) {
  const unsigned kind = std::uniform_int_distribution<unsigned>(0, 99)(rng);
  std::string v;
  if (kind < 12) {
    v = place_name(rng);
    if (kind < 6) {
      v += ' ';
      v += place_name(rng);
    }
  } else if (kind < 18) {
    v = std::string(pick(rng, kFeatures)) + " " + place_name(rng);
  } else if (kind < 24) {
    v = std::string(pick(rng, kSaints)) + " " + place_name(rng);
  } else if (kind < 32) {
    v = place_name(rng) + ", " + std::string(pick(rng, kStates));
  } else if (kind < 36) {
    v = pick(rng, kCountries);
  } else if (kind < 48) {
    v = pick(rng, kStatuses);
  } else if (kind < 78) {
    v = std::string(pick(rng, kProductStems)) + " " + place_name(rng) + " " +
        std::string(pick(rng, kProductNouns)) + std::string(pick(rng, kQualifiers));
  } else if (kind < 84) {
    // Produces delimited values such as "Kalomir / Brenwick;Orion".
    v = place_name(rng) + " / " + place_name(rng) + ";" + std::string(pick(rng, kProductStems));
  } else {
    v = pick(rng, kCodes);
  }
  return v;
}

// Both lists are built once on first use; any n other than 25,000 returns the full 100,000.
const std::vector<ValueCount>& values(std::size_t n) {
  static const std::vector<ValueCount> all = [] {
    std::mt19937_64 rng(kSeed);
    std::vector<ValueCount> out;
    out.reserve(kValueCount);
    for (std::size_t i = 0; i < kValueCount; ++i) {
      out.push_back({realistic_value(rng), 1 + rng() % 50});
    }
    return out;
  }();
  // Declared after all, so it is initialised from the finished full list on the same first call.
  static const std::vector<ValueCount> sample(all.begin(), all.begin() + kResolverSample);
  return n == kResolverSample ? sample : all;
}

// Items processed are iterations times the number of values; the alias count is from the last
// iteration.
template <class Generate>
void run_generator(benchmark::State& state, Generate generate) {
  const std::vector<ValueCount>& field = values(kValueCount);
  std::size_t aliases = 0;
  for (auto _ : state) {
    const std::vector<GeneratedAlias> out = generate(field);
    aliases = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * field.size()));
  state.counters["aliases"] = static_cast<double>(aliases);
}

// Times building the value set alone, the step BM_AllGenerators performs once per iteration and
// shares among all nine calls.
void BM_ValueSet(benchmark::State& state) {
  const std::vector<ValueCount>& field = values(kValueCount);
  for (auto _ : state) {
    const ValueSet set(field);
    benchmark::DoNotOptimize(set.members().data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * field.size()));
}
BENCHMARK(BM_ValueSet)->Unit(benchmark::kMillisecond);

// The lambda captures nothing; its parameter is named v so that call can refer to the field by
// that name, and each such call builds its own value set.
#define VK_GENERATOR_BENCHMARK(name, call)                                       \
  void name(benchmark::State& state) {                                           \
    run_generator(state, [](const std::vector<ValueCount>& v) { return call; }); \
  }                                                                              \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)

VK_GENERATOR_BENCHMARK(BM_Delimiter, vk::db::generate_delimiter_aliases(v));
VK_GENERATOR_BENCHMARK(BM_SpellingVariant, vk::db::generate_spelling_variant_aliases(v));
VK_GENERATOR_BENCHMARK(BM_Status, vk::db::generate_status_aliases(v));
VK_GENERATOR_BENCHMARK(BM_Qualifier, vk::db::generate_qualifier_aliases(v, true));
VK_GENERATOR_BENCHMARK(BM_LocationPrefix, vk::db::generate_location_prefix_aliases(v));
VK_GENERATOR_BENCHMARK(BM_LocationNameAbbreviation,
                       vk::db::generate_location_name_abbreviation_aliases(v));
VK_GENERATOR_BENCHMARK(BM_LocationDemonym, vk::db::generate_location_demonym_aliases(v));
VK_GENERATOR_BENCHMARK(BM_LocationCodeCountry,
                       vk::db::generate_location_code_aliases(v, LocationCodeKind::kCountry));
VK_GENERATOR_BENCHMARK(BM_LocationCodeRegion,
                       vk::db::generate_location_code_aliases(v, LocationCodeKind::kRegion));

// The argument picks the 25,000 or 100,000 list; the value set is built inside the timed loop, so
// its cost is counted once per iteration rather than once per generator.
void BM_AllGenerators(benchmark::State& state) {
  const std::vector<ValueCount>& field = values(static_cast<std::size_t>(state.range(0)));
  std::size_t aliases = 0;
  for (auto _ : state) {
    const ValueSet set(field);
    aliases =
        vk::db::generate_delimiter_aliases(field, set).size() +
        vk::db::generate_spelling_variant_aliases(field, set).size() +
        vk::db::generate_status_aliases(field, set).size() +
        vk::db::generate_qualifier_aliases(field, true, set).size() +
        vk::db::generate_location_prefix_aliases(field, set).size() +
        vk::db::generate_location_name_abbreviation_aliases(field, set).size() +
        vk::db::generate_location_demonym_aliases(field, set).size() +
        vk::db::generate_location_code_aliases(field, LocationCodeKind::kCountry, set).size() +
        vk::db::generate_location_code_aliases(field, LocationCodeKind::kRegion, set).size();
    benchmark::DoNotOptimize(aliases);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * field.size()));
  state.counters["aliases"] = static_cast<double>(aliases);
}
BENCHMARK(BM_AllGenerators)->Arg(kResolverSample)->Arg(kValueCount)->Unit(benchmark::kMillisecond);

// Keys as the generators propose them: single words, word prefixes and whole values.
std::vector<std::string> wider_test_keys(const ValueSet& set, std::size_t n) {
  std::mt19937_64 rng(kSeed + 1);
  std::vector<std::string> keys;
  const auto members = set.members();
  while (keys.size() < n) {
    const std::string member(members[rng() % members.size()]);
    const std::size_t space = member.find(' ');
    switch (rng() % 3) {
      case 0:
        // With no space, substr(0, npos) yields the whole member, for example "Active" stays
        // "Active"; "Orion Kalo Suite v2" gives "Orion".
        keys.push_back(member.substr(0, space));
        break;
      case 1:
        // The rest after the first space, for example "Kalo Suite v2"; a one-word member gets " x"
        // appended instead.
        keys.push_back(space == std::string::npos ? member + " x" : member.substr(space + 1));
        break;
      default:
        keys.push_back(member + " pro");
        break;
    }
  }
  return keys;
}

// Argument 0 times the indexed set, 1 the reference walk over a copy of the members; both get the
// same 200 keys, and the copy and keys are made before timing.
void BM_WiderTest(benchmark::State& state) {
  const std::vector<ValueCount>& field = values(kResolverSample);
  const ValueSet set(field);
  const std::vector<std::string> members(set.members().begin(), set.members().end());
  const std::vector<std::string> keys = wider_test_keys(set, 200);
  const bool walk = state.range(0) == 1;
  std::size_t conflicts = 0;
  for (auto _ : state) {
    // Reset each iteration so the counter reports one pass over the keys, not a sum over
    // iterations.
    conflicts = 0;
    for (const std::string& key : keys) {
      conflicts += walk ? vk::reference::wider_value_test(members, key, "zzz")
                        : set.conflicts_wider(key, "zzz");
    }
    benchmark::DoNotOptimize(conflicts);
  }
  state.SetLabel(walk ? "literal walk" : "indexed");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
  state.counters["members"] = static_cast<double>(members.size());
  state.counters["conflicts"] = static_cast<double>(conflicts);
}
// Microseconds, since one pass covers only 200 keys.
BENCHMARK(BM_WiderTest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Sums how many exonyms and region name forms each of the 100,000 values yields; values with no
// entry contribute zero.
void BM_PlaceLookups(benchmark::State& state) {
  const std::vector<ValueCount>& field = values(kValueCount);
  std::size_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const ValueCount& v : field) {
      hits += vk::db::country_exonyms(v.value).size() + vk::db::region_name_forms(v.value).size();
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * field.size()));
  state.counters["forms"] = static_cast<double>(hits);
}
BENCHMARK(BM_PlaceLookups)->Unit(benchmark::kMillisecond);

}  // namespace
