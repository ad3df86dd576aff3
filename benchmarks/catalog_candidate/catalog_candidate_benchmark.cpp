// Cost per resolver candidate of the catalog-wide steps that run on every candidate a field
// resolver keeps: the three conflict tests, the evidence records and the ranking score. The
// candidates are what a resolver returns for the query: names drawn with a fixed seed from
// company, person and product word lists, near the query or sharing some of its words, about
// one in three found through an alias that the field has alias records for. The field is a
// customer-name field of a five-table schema with foreign keys; the call prefers a table two
// joins away and names two context values.
//
// Scenarios: a whole-text query (a typo of a company name), a span of a longer sentence (the
// context text is the whole sentence), and a code mention.
//
//   BM_Prepared        the library's road: texts prepared once per call, the field once per
//                      field, then FieldCandidateEvaluator::evaluate per candidate;
//   BM_Plain           what a caller would write from the definitions: every step's function
//                      with plain arguments, each normalising its own inputs, per candidate;
//   BM_PrepareCall     CatalogCallTexts for one call;
//   BM_PrepareField    FieldCandidateEvaluator for one field (join path searches included);
//   BM_PrepareFieldCached  the same with the call's join paths remembered (JoinPathCache).
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/ner/schema/schema_index.hpp"
#include "core/normalize/identifier.hpp"
#include "core/normalize/normalize.hpp"
#include "core/scoring/conflicts.hpp"
#include "core/unicode/unicode.hpp"
#include "db/resolve/candidate_evaluation.hpp"

namespace vk::db {
namespace {

constexpr auto kStems = std::to_array<std::string_view>(
    {"North",  "Blue",    "River",   "Summit", "Atlas",   "Cedar",  "Silver",  "Granite",
     "Harbor", "Maple",   "Falcon",  "Iron",   "Crystal", "Golden", "Pioneer", "Liberty",
     "Oak",    "Prairie", "Coastal", "Eagle",  "Horizon", "Meadow", "Redwood", "Stone"});
constexpr auto kTrades = std::to_array<std::string_view>(
    {"Traders", "Logistics", "Foods", "Systems", "Holdings", "Partners", "Textiles", "Energy",
     "Motors", "Insurance", "Analytics", "Robotics", "Media", "Brewing", "Dental", "Software"});
constexpr auto kForms = std::to_array<std::string_view>({"Inc", "LLC", "Ltd", "GmbH", "Corp"});
constexpr auto kPeople = std::to_array<std::string_view>(
    {"James Smith", "Mary Johnson", "Robert O'Brien", "Linda Garcia", "Michael Nguyen",
     "Patricia Kowalski", "David Rossi", "Susan Moreau"});
constexpr auto kProducts = std::to_array<std::string_view>(
    {"Pump", "Valve", "Sensor", "Router", "Drill", "Compressor", "Turbine", "Monitor"});

struct Scenario {
  std::string matched;
  std::string context;
  std::vector<ResolverCandidate> candidates;
};

std::string company(std::mt19937& rng) {
  std::string s(kStems[rng() % kStems.size()]);
  s.append(" ").append(kTrades[rng() % kTrades.size()]);
  if (rng() % 2 == 0) s.append(" ").append(kForms[rng() % kForms.size()]);
  return s;
}

// A resolver's candidates for a query near `target`: the target itself, names sharing a word
// with it, people and products; a third carry an alias.
std::vector<ResolverCandidate> candidates_for(const std::string& target, std::mt19937& rng,
                                              std::size_t count) {
  std::vector<ResolverCandidate> out;
  for (std::size_t i = 0; i < count; ++i) {
    ResolverCandidate c;
    switch (i % 5) {
      case 0:
        c.name = target;
        break;
      case 1:
        c.name =
            target.substr(0, target.find(' ')) + " " + std::string(kTrades[rng() % kTrades.size()]);
        break;
      case 2:
        c.name = company(rng);
        break;
      case 3:
        c.name = std::string(kPeople[rng() % kPeople.size()]);
        break;
      default:
        c.name = std::string(kProducts[rng() % kProducts.size()]) + " " +
                 std::to_string(100 + rng() % 900) + " " + company(rng);
        break;
    }
    c.raw_score = 0.5 + static_cast<double>(rng() % 1000) / 1000.0;
    c.confidence = 0.6;
    if (rng() % 3 == 0) {
      std::string initials;
      for (std::string_view w : unicode::whitespace_tokens(c.name)) initials += w[0];
      c.matched_alias = initials;
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::string misspelt(std::string text, std::mt19937& rng) {
  const std::size_t at = 1 + rng() % (text.size() - 2);
  if (text[at] != ' ' && text[at + 1] != ' ') std::swap(text[at], text[at + 1]);
  return text;
}

Scenario make_scenario(int kind) {
  std::mt19937 rng(20261215 + kind);
  const std::string target = company(rng);
  Scenario s;
  switch (kind) {
    case 0:  // a whole-text query with a typo
      s.matched = misspelt(target, rng);
      s.context = s.matched;
      break;
    case 1:  // a span of a sentence
      s.matched = normalize_text(target);
      s.context = "show the open orders of customer " + target + " placed in 2019 by region";
      break;
    default:  // a code mention
      s.matched = "004512";
      s.context = "order 004512 from " + target;
      break;
  }
  s.candidates = candidates_for(kind == 2 ? "ORD-004512 " + target : target, rng, 1000);
  return s;
}

const Scenario& scenario(int kind) {
  static const std::array<Scenario, 3> kScenarios = {make_scenario(0), make_scenario(1),
                                                     make_scenario(2)};
  return kScenarios[kind];
}

const CoreCatalog& schema() {
  static const CoreCatalog core = [] {
    const auto table = [](const char* name, std::vector<SchemaField> fields) {
      return SchemaTable{name, normalize_identifier(name), std::move(fields)};
    };
    const auto fk = [](const char* column, const char* referenced) {
      return SchemaField{column, {}, SchemaForeignKey{referenced, "id"}};
    };
    const SchemaField id{"id", {}, {}};
    return build_schema_index({
        table("order_items", {id, fk("order_id", "orders"), fk("product_id", "products")}),
        table("orders", {id, fk("customer_id", "customers")}),
        table("customers", {id, {"customer_name", {}, {}}, fk("region_id", "regions")}),
        table("regions", {id}),
        table("products", {id}),
    });
  }();
  return core;
}

FieldIndexEntry customer_field(const Scenario& s) {
  FieldIndexEntry entry;
  entry.table = "customers";
  entry.field = "customer_name";
  entry.semantic_type = SemanticType::kEntityName;
  for (const ResolverCandidate& c : s.candidates) {
    entry.value_counts[c.name] = 3;
    if (c.matched_alias) {
      entry.alias_evidence[{normalize_text(c.name), normalize_text(*c.matched_alias)}] = {
          {*c.matched_alias, "generated_initialism", 4, {}, {}}};
    }
  }
  return entry;
}

CatalogPreferences preferences() {
  CatalogPreferences p;
  p.preferred_table = "order items";
  p.context_values = {{"orders", {}, {}, {}}, {{}, "customer name", "north traders", {}}};
  return p;
}

std::vector<std::string> join_texts(std::string_view from, std::string_view to) {
  return join_path_text(schema(), from, to);
}

void BM_Prepared(benchmark::State& state) {
  const Scenario& s = scenario(static_cast<int>(state.range(0)));
  const FieldIndexEntry entry = customer_field(s);
  const CatalogPreferences prefs = preferences();
  const CatalogCallTexts texts(s.matched, s.context);
  const FieldCandidateEvaluator evaluator(texts.context, entry, prefs, join_texts);
  // evaluate may copy a long value's name into its candidate, so it reads copies.
  std::vector<ResolverCandidate> candidates = s.candidates;
  std::size_t i = 0;
  std::size_t kept = 0;
  for (auto _ : state) {
    const std::optional<CandidateEvidence> ev = evaluator.evaluate(texts.matched, candidates[i]);
    kept += ev.has_value();
    benchmark::DoNotOptimize(ev);
    i = (i + 1) % s.candidates.size();
  }
  state.counters["kept"] = static_cast<double>(kept) / static_cast<double>(state.iterations());
}

void BM_Plain(benchmark::State& state) {
  const Scenario& s = scenario(static_cast<int>(state.range(0)));
  const FieldIndexEntry entry = customer_field(s);
  const CatalogPreferences prefs = preferences();
  const SemanticType type = entry.semantic_type;
  std::size_t i = 0;
  for (auto _ : state) {
    const ResolverCandidate& c = s.candidates[i];
    i = (i + 1) % s.candidates.size();
    const std::optional<std::string_view> alias =
        c.matched_alias ? std::optional<std::string_view>(*c.matched_alias) : std::nullopt;
    if (candidate_conflicts_with_query(s.matched, s.context, c.name, alias.has_value(), type,
                                       entry.field) ||
        nonexistent_mention_conflict(s.context, c.name) ||
        has_uncovered_query_token(s.matched, s.context, c.name, type, entry.field, alias)) {
      continue;
    }
    const PreferenceEvidence p = preference_boost(prefs, schema(), entry.table, entry.field, type);
    const ContextValueEvidence v =
        context_value_boost(prefs.context_values, schema(), entry.table, entry.field, type, c.name);
    const QueryContextEvidence q = query_context_boost(s.context, entry.table, entry.field, type);
    const std::vector<FieldAlias> records = lookup_matched_alias_evidence(entry, c.name, alias);
    const double a = alias_evidence_boost(records, s.matched);
    const double score = score_catalog_candidate(
        c, type, entry.table, entry.field,
        {p.context_preference_boost, v.context_value_boost, q.query_context_boost, a}, s.matched,
        s.context);
    benchmark::DoNotOptimize(score);
  }
}

void BM_PrepareCall(benchmark::State& state) {
  const Scenario& s = scenario(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const CatalogCallTexts texts(s.matched, s.context);
    benchmark::DoNotOptimize(texts);
  }
}

void BM_PrepareField(benchmark::State& state) {
  const Scenario& s = scenario(static_cast<int>(state.range(0)));
  const FieldIndexEntry entry = customer_field(s);
  const CatalogPreferences prefs = preferences();
  const CatalogCallTexts texts(s.matched, s.context);
  for (auto _ : state) {
    const FieldCandidateEvaluator evaluator(texts.context, entry, prefs, join_texts);
    benchmark::DoNotOptimize(evaluator);
  }
}

// The same with the join paths of the call remembered, as a resolve over many fields has them.
void BM_PrepareFieldCached(benchmark::State& state) {
  const Scenario& s = scenario(static_cast<int>(state.range(0)));
  const FieldIndexEntry entry = customer_field(s);
  const CatalogPreferences prefs = preferences();
  const CatalogCallTexts texts(s.matched, s.context);
  JoinPathCache paths(schema());
  for (auto _ : state) {
    const FieldCandidateEvaluator evaluator(texts.context, entry, prefs, paths);
    benchmark::DoNotOptimize(evaluator);
  }
}

// 0: whole-text query, 1: span of a sentence, 2: code mention.
BENCHMARK(BM_Prepared)->DenseRange(0, 2);
BENCHMARK(BM_Plain)->DenseRange(0, 2);
BENCHMARK(BM_PrepareCall)->DenseRange(0, 2);
BENCHMARK(BM_PrepareField)->DenseRange(0, 2);
BENCHMARK(BM_PrepareFieldCached)->DenseRange(0, 2);

}  // namespace
}  // namespace vk::db
