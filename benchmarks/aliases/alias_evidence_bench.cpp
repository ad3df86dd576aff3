// build_generated_alias_map over one realistic field of 25,000 values per semantic type, as a
// catalog build calls it for every resolvable field (the resolver sample limit is 25,000):
// recorded aliases, embedded aliases, the generator chain and, for places, the exonym and
// region tables. Values are drawn from fixed word lists with a fixed seed.
//
// Counters: time per value, and time per value per generator that ran (the chain slots whose
// condition held; the builder's own steps are shared out over them).
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "db/aliases/alias_evidence.hpp"
#include "db/aliases/generator_chain.hpp"

namespace {

using vk::db::FieldProfile;
using vk::db::SemanticType;
using vk::db::ValueCount;
using Words = std::vector<std::string_view>;

// Each draw function below pushes exactly this many entries, and nothing merges repeats, so a
// field's list can hold the same value string more than once (for example two picks of the same
// place from kPlaces).
constexpr std::size_t kValues = 25000;

// clang-format off
const Words kSyllables = {
    "ac", "bel", "cor", "dan", "el", "fen", "gar", "hol", "in", "jor", "kel", "lum", "mar", "nor",
    "os", "per", "quin", "ros", "sta", "tor", "ul", "ver", "wen", "xan", "yor", "zel", "bri",
    "cla", "dro", "fla", "gri", "pra", "tre", "vo", "ka", "li", "mo", "ne", "ri", "su",
};
// Appended after one or two drawn words, so an organisation name always ends in one of these nouns
// unless a legal form or a parenthesised tag follows.
const Words kOrgNouns = {
    "Widgets", "Consulting", "Logistics", "Foods", "Motors", "Media", "Analytics", "Labs",
    "Energy", "Pharma", "Software", "Partners", "Capital", "Holdings", "Systems", "Group",
    "Bank", "Trust", "Clinic", "Foundation", "Industries", "Technologies", "Airlines", "Steel",
};
// Several forms appear both with and without a trailing period ("Inc" and "Inc."), and one has an
// inner space ("Pty Ltd").
const Words kLegalForms = {
    "Inc", "Inc.", "LLC", "Ltd", "Ltd.", "GmbH", "AG", "S.A.", "plc", "Corp", "Corporation",
    "Co.", "B.V.", "S.p.A.", "Limited", "Pty Ltd",
};
// Lists long given names alongside short forms such as Bob, Bill and Kate, all drawn with equal
// weight.
const Words kFirstNames = {
    "Robert", "William", "Elizabeth", "Michael", "James", "John", "Jonathan", "Katherine",
    "Catherine", "Christopher", "Matthew", "Daniel", "Thomas", "Joseph", "Charles", "Richard",
    "Patricia", "Margaret", "Alexander", "Benjamin", "Samuel", "Nicholas", "David", "Maria",
    "Anna", "Sofia", "Luis", "Chen", "Aisha", "Olga", "Pierre", "Ingrid", "Kenji", "Fatima",
    "Bob", "Bill", "Kate", "Mike", "Jim", "Dan", "Tom", "Joe", "Alex", "Sam", "Nick", "Dave",
};
const Words kTitles = {"Dr.", "Mr.", "Ms.", "Mrs.", "Prof."};
const Words kSuffixes = {"Jr.", "Sr.", "II", "III", "PhD", "MD"};
const Words kPlaces = {
    "Germany", "France", "United States", "United Kingdom", "Spain", "Italy", "Japan", "China",
    "Mexico", "Canada", "Brazil", "India", "Netherlands", "Switzerland", "Austria", "Turkey",
    "Texas", "California", "New York", "Georgia", "Ontario", "Quebec", "British Columbia",
    "Florida", "Washington", "Virginia", "Oregon", "Nova Scotia",
};
// Each form holds exactly one "{}" placeholder, which fill replaces with a drawn word.
const Words kPlaceForms = {
    "{} City", "Port {}", "Saint {}", "St. {}", "Mount {}", "Fort {}", "{} Springs",
    "City of {}", "County of {}", "{}, Texas", "{} (North)", "{} Heights", "New {}", "{}ville",
};
const Words kStatuses = {
    "Open", "Closed", "In Progress", "Pending", "Resolved", "Cancelled", "On Hold", "Done",
    "Active", "Inactive", "Approved", "Rejected", "Draft", "Archived",
};
const Words kCategoryNouns = {
    "Chairs", "Tables", "Lamps", "Laptops", "Monitors", "Printers", "Cables", "Phones",
    "Cameras", "Speakers", "Desks", "Shelves", "Rugs", "Tents", "Boots", "Jackets",
};
// clang-format on

class Draw {
 public:
  // Takes the raw mt19937 output modulo the list size, so the words drawn depend only on the seed
  // and the order of calls; the list must not be empty.
  std::string_view pick(const Words& words) { return words[rng_() % words.size()]; }
  // Returns a value in [0, n); n must be nonzero.
  std::size_t below(std::size_t n) { return rng_() % n; }
  // Builds a capitalised pseudo-word of two or three syllables, for example "mar" + "ros" gives
  // "Marros".
  std::string word() {
    std::string w;
    const std::size_t n = 2 + below(2);
    for (std::size_t i = 0; i < n; ++i) w += pick(kSyllables);
    // Every syllable starts with a lowercase ASCII letter, so shifting by 'A' - 'a' gives its
    // uppercase form.
    w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
  }

 private:
  // Each Draw starts from the same seed, so a fresh Draw passed to the same draw function always
  // yields the same list; registration and run_slot both depend on this to see identical values.
  std::mt19937 rng_{20261214};
};

// Replaces the first "{}" in form with name, for example "Port {}" with "Belcor" gives "Port
// Belcor".
std::string fill(std::string_view form, const std::string& name) {
  std::string out(form);
  out.replace(out.find("{}"), 2, name);
  return out;
}

// Organisation names: "The " one time in 8, a second word one time in 2, a noun always, a legal
// form two times in 3 (joined by ", " in a quarter of those), and a three-letter parenthesised tag
// one time in 20; counts run from 1 to 50.
std::vector<ValueCount> organisations(Draw& d) {
  std::vector<ValueCount> v;
  for (std::size_t i = 0; i < kValues; ++i) {
    std::string name = d.below(8) == 0 ? "The " : "";
    name += d.word();
    // The parentheses let the space and the word be appended in one expression, since += returns
    // the string.
    if (d.below(2) == 0) (name += ' ') += d.word();
    (name += ' ') += d.pick(kOrgNouns);
    if (d.below(3) != 0) (name += d.below(4) == 0 ? ", " : " ") += d.pick(kLegalForms);
    // Takes the first three letters of a fresh word, for example "Marros" gives " (Mar)".
    if (d.below(20) == 0) name += " (" + d.word().substr(0, 3) + ")";
    v.push_back({std::move(name), 1 + d.below(50)});
  }
  return v;
}

// Person names in six equally likely shapes; cases 4 and 5 both fall to the default, so "First
// Last" comes up two times in 6. Counts run from 1 to 5.
std::vector<ValueCount> people(Draw& d) {
  std::vector<ValueCount> v;
  for (std::size_t i = 0; i < kValues; ++i) {
    const std::string_view first = d.pick(kFirstNames);
    const std::string last = d.word();
    std::string name;
    switch (d.below(6)) {
      case 0:
        name = last + ", " + std::string(first);
        break;
      case 1:
        name = std::string(d.pick(kTitles)) + " " + std::string(first) + " " + last;
        break;
      case 2:
        // 'A' + below(26) yields a middle initial from A to Z, for example "Robert K. Marros".
        name = std::string(first) + " " + static_cast<char>('A' + d.below(26)) + ". " + last;
        break;
      case 3:
        name = std::string(first) + " " + last + " " + std::string(d.pick(kSuffixes));
        break;
      default:
        name = std::string(first) + " " + last;
    }
    v.push_back({std::move(name), 1 + d.below(5)});
  }
  return v;
}

// One value in 10 is a listed place name as it stands; the rest fill a form with a drawn word.
// Counts run from 1 to 100.
std::vector<ValueCount> places(Draw& d) {
  std::vector<ValueCount> v;
  for (std::size_t i = 0; i < kValues; ++i) {
    std::string name =
        d.below(10) == 0 ? std::string(d.pick(kPlaces)) : fill(d.pick(kPlaceForms), d.word());
    v.push_back({std::move(name), 1 + d.below(100)});
  }
  return v;
}

// One value in 4 is a bare status, the rest a word plus a category noun; one in 6 of either gets "
// / status" appended. Counts run from 1 to 500. The statuses field reuses this function, so it
// gets the same values as categories under a different profile.
std::vector<ValueCount> categories(Draw& d) {
  std::vector<ValueCount> v;
  for (std::size_t i = 0; i < kValues; ++i) {
    std::string name = d.below(4) == 0 ? std::string(d.pick(kStatuses))
                                       : d.word() + " " + std::string(d.pick(kCategoryNouns));
    if (d.below(6) == 0) name += " / " + std::string(d.pick(kStatuses));
    v.push_back({std::move(name), 1 + d.below(500)});
  }
  return v;
}

// One code in 5 is a listed region code; the rest are the first two letters of a word plus a
// number from 0 to 999, for example "Ma417". Counts run from 1 to 30.
std::vector<ValueCount> codes(Draw& d) {
  static constexpr std::array<std::string_view, 12> kRegionCodes = {
      "TX", "CA", "NY", "GA", "ON", "QC", "BC", "FL", "WA", "VA", "OR", "NS"};
  std::vector<ValueCount> v;
  for (std::size_t i = 0; i < kValues; ++i) {
    std::string code = d.below(5) == 0 ? std::string(kRegionCodes[d.below(kRegionCodes.size())])
                                       : d.word().substr(0, 2) + std::to_string(d.below(1000));
    v.push_back({std::move(code), 1 + d.below(30)});
  }
  return v;
}

// Only the table, name, semantic type and resolvable flag are set; every other member keeps its
// default.
FieldProfile profile(std::string name, SemanticType type) {
  FieldProfile f;
  f.table = "t";
  f.name = std::move(name);
  f.semantic_type = type;
  f.eligibility.resolvable = true;
  return f;
}

// The number of slots that run is counted once, before timing, on the same field and values the
// build receives.
void run(benchmark::State& state, const FieldProfile& field,
         const std::vector<ValueCount>& values) {
  std::size_t slots = 0;
  {
    // Scoped so the chain input is destroyed before the timed loop starts.
    vk::db::ChainInput input(field, values);
    // Each slot whose runs check holds adds one, so slots is the number of generators that run for
    // this field.
    for (const vk::db::GeneratorSlot& slot : vk::db::generator_chain()) slots += slot.runs(input);
  }
  std::size_t records = 0;
  // records ends up holding the size from the last iteration; every iteration gets the same input.
  for (auto _ : state) {
    const auto evidence = vk::db::build_generated_alias_map(field, values);
    records = evidence.size();
    benchmark::DoNotOptimize(evidence.data());
  }
  // Total values processed across all iterations; with kIsRate and kInvert the counter reports
  // seconds per value instead of values per second.
  const double n = static_cast<double>(state.iterations()) * static_cast<double>(values.size());
  state.counters["per_value"] =
      benchmark::Counter(n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Multiplying by slots divides the per-value time among the generators that ran, for example
  // 25,000 values and 4 slots count as 100,000 units per iteration.
  state.counters["per_value_per_generator"] = benchmark::Counter(
      n * static_cast<double>(slots), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["generators"] = static_cast<double>(slots);
  state.counters["records"] = static_cast<double>(records);
}

// Pairs a benchmark label with the profile handed to the builder and the function that draws its
// values.
struct Field {
  std::string_view label;
  FieldProfile profile;
  std::vector<ValueCount> (*draw)(Draw&);
};

// The vector is static so the references captured by the registered lambdas stay valid for the
// whole process.
const std::vector<Field>& fields() {
  static const std::vector<Field> all = {
      {"organisations", profile("vendor_name", SemanticType::kEntityName), organisations},
      {"people", profile("employee_name", SemanticType::kEntityName), people},
      {"places", profile("city", SemanticType::kLocation), places},
      {"categories", profile("product_category", SemanticType::kCategory), categories},
      {"statuses", profile("order_status", SemanticType::kCategory), categories},
      {"region_codes", profile("state_code", SemanticType::kCode), codes},
  };
  return all;
}

// One slot of the chain alone, with the chain input (value set, gates) prepared outside the
// timing: what the generator itself costs per value.
void run_slot(benchmark::State& state, const Field& field, std::size_t slot_index) {
  // A fresh Draw reproduces the values the registration checked, so this slot is known to run on
  // them.
  Draw d;
  const std::vector<ValueCount> values = field.draw(d);
  vk::db::ChainInput input(field.profile, values);
  const vk::db::GeneratorSlot& slot = vk::db::generator_chain()[slot_index];
  // Called once outside the timed loop so the gate check is not part of the measured time; its
  // result is not needed because only slots that passed it were registered.
  slot.runs(input);
  std::size_t aliases = 0;
  for (auto _ : state) {
    const auto generated = slot.generate(input);
    aliases = generated.size();
    benchmark::DoNotOptimize(generated.data());
  }
  // Seconds per value for this one generator, by the same rate and invert rule as in run.
  state.counters["per_value"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * values.size(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["aliases"] = static_cast<double>(aliases);
}

// Runs at static initialisation, so every benchmark is registered before the benchmark main reads
// its filters.
const bool kRegistered = [] {
  for (const Field& field : fields()) {
    benchmark::RegisterBenchmark(("Evidence/" + std::string(field.label)).c_str(),
                                 [&field](benchmark::State& state) {
                                   // Values are drawn inside the benchmark function but before
                                   // run's timed loop, so drawing is not measured.
                                   Draw d;
                                   run(state, field.profile, field.draw(d));
                                 })
        ->Unit(benchmark::kMillisecond);
  }
  // Draws each field's values once more to learn which slots run on them; only those get a
  // "Slot/label/kind" benchmark, so the set of slot benchmarks differs from field to field.
  for (const Field& field : fields()) {
    Draw d;
    const std::vector<ValueCount> values = field.draw(d);
    vk::db::ChainInput input(field.profile, values);
    const auto chain = vk::db::generator_chain();
    for (std::size_t i = 0; i < chain.size(); ++i) {
      if (!chain[i].runs(input)) continue;
      benchmark::RegisterBenchmark(
          ("Slot/" + std::string(field.label) + "/" + std::string(chain[i].kind)).c_str(),
          [&field, i](benchmark::State& state) { run_slot(state, field, i); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  // The value only serves to force the lambda to run during static initialisation.
  return true;
}();

}  // namespace
