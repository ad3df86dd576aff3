#include "core/scoring/resolve.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "core/scoring/anchor.hpp"
#include "core/scoring/raw_score.hpp"

namespace vk {
namespace {

MappingPipeline pipeline_of(std::vector<PipelineEntry> entries, ResolverConfig config = {}) {
  return build_mapping_pipeline(entries, config);
}

ResolveResponse resolve(const MappingPipeline& p, std::string_view text, std::uint64_t top_n = 5,
                        std::optional<double> floor = std::nullopt,
                        ExplanationSetting explain = ExplanationSetting::kResolverDefault) {
  QuerySettings settings;
  settings.top_n = top_n;
  settings.min_raw_score = floor;
  settings.include_explanations = explain;
  return resolve_query(p, text, settings);
}

std::vector<std::string> names_of(const ResolveResponse& r) {
  std::vector<std::string> out;
  for (const ResolverCandidate& c : r.candidates) out.push_back(c.name);
  return out;
}

using Names = std::vector<std::string>;

TEST(ResolveQuery, EmptyAnswersCarryTheTextAsPassed) {
  const MappingPipeline empty = pipeline_of({});
  const ResolveResponse a = resolve(empty, "Paris");
  EXPECT_EQ(a.query, "Paris");
  EXPECT_TRUE(a.candidates.empty());

  const MappingPipeline p = pipeline_of({{"Paris", {}}});
  const ResolveResponse b = resolve(p, "!!! ...");
  EXPECT_EQ(b.query, "!!! ...");
  EXPECT_TRUE(b.candidates.empty());
  EXPECT_TRUE(b.all_candidates.empty());
  EXPECT_EQ(p.lookup_tables.get(), nullptr);
}

TEST(ResolveQuery, ExactPass) {
  const MappingPipeline p =
      pipeline_of({{"Café", {}}, {"CAFE", {}}, {"ACME", {}}, {"Acme", {}}, {"ACME", {}}});
  const ResolveResponse cafe = resolve(p, "cafe");
  const ResolveResponse accented = resolve(p, "Café");
  EXPECT_EQ(names_of(cafe), (Names{"CAFE", "Café"}));  // equal scores: name order
  EXPECT_EQ(names_of(accented), names_of(cafe));
  EXPECT_EQ(accented.query, "Café");
  EXPECT_EQ(cafe.all_candidates, (Names{"Café", "CAFE"}));  // table order, each once
  MetricVector self = compute_metrics("cafe", "cafe");
  EXPECT_EQ(cafe.candidates[0].raw_score, plain_raw_score(self, MappingWeights{}));
  EXPECT_EQ(cafe.candidates[0].confidence, 1.0);
  EXPECT_FALSE(cafe.candidates[0].matched_alias);

  const ResolveResponse acme = resolve(p, "acme");
  EXPECT_EQ(acme.all_candidates, (Names{"ACME", "Acme"}));
  EXPECT_EQ(names_of(acme), (Names{"ACME", "Acme"}));
  EXPECT_TRUE(acme.ambiguous);
  // Settled by the exact pass: the lookup tables are not built.
  EXPECT_EQ(p.lookup_tables.get(), nullptr);
}

TEST(ResolveQuery, FloorsAndExplanations) {
  ResolverConfig config;
  config.min_raw_score = 1000.0;
  config.default_include_explanations = false;
  const MappingPipeline p = pipeline_of({{"Paris", {}}}, config);
  // The stored floor rejects the exact match; the cascade goes on, applying the same floor.
  const ResolveResponse stored = resolve(p, "paris");
  EXPECT_TRUE(stored.candidates.empty());
  EXPECT_NE(p.lookup_tables.get(), nullptr);
  // A request floor replaces the stored one, also when lower.
  const double self = plain_raw_score(compute_metrics("paris", "paris"), MappingWeights{});
  EXPECT_EQ(names_of(resolve(p, "paris", 5, self)), Names{"Paris"});  // equal to the floor
  EXPECT_TRUE(resolve(p, "paris", 5, std::nextafter(self, 1e9)).candidates.empty());
  // An exact match below the floor is not the answer: a later pass may give another value.
  const MappingPipeline near = pipeline_of({{"Paris", {}}, {"Pariss", {}}});
  MappingWeights exact_penalised;
  exact_penalised.exact = -100.0;
  QuerySettings penalised;
  penalised.weights = &exact_penalised;
  penalised.min_raw_score = 0.0;
  penalised.include_explanations = ExplanationSetting::kOff;
  const ResolveResponse later = resolve_query(near, "paris", penalised);
  EXPECT_EQ(names_of(later), Names{"Pariss"});
  EXPECT_EQ(later.all_candidates, Names{"Pariss"});

  const ResolveResponse off = resolve(p, "paris", 5, 0.0, ExplanationSetting::kResolverDefault);
  EXPECT_FALSE(off.candidates.at(0).explanation);
  const ResolveResponse on = resolve(p, "paris", 5, 0.0, ExplanationSetting::kOn);
  ASSERT_TRUE(on.candidates.at(0).explanation);
  EXPECT_EQ(on.candidates[0].explanation->metrics.size(), 12u);

  ResolverConfig explaining;
  explaining.default_include_explanations = true;
  const MappingPipeline q = pipeline_of({{"Paris", {}}}, explaining);
  EXPECT_TRUE(resolve(q, "paris").candidates.at(0).explanation);
  EXPECT_FALSE(resolve(q, "paris", 5, {}, ExplanationSetting::kOff).candidates.at(0).explanation);
}

TEST(ResolveQuery, LookupPasses) {
  const MappingPipeline p = pipeline_of({{"O'Brien", {}},
                                         {"John Smith", {}},
                                         {"Tier 2 Suites", {}},
                                         {"Globex Corporation", {}},
                                         {"Zephyr Industries", {"ZI Holdings"}}});
  // Apostrophe form: "obrien" misses the normal form "o brien".
  const ResolveResponse obrien = resolve(p, "OBrien");
  ASSERT_EQ(names_of(obrien), Names{"O'Brien"});
  EXPECT_EQ(obrien.candidates[0].matched_alias, "obrien");
  // Qualifier numbers.
  EXPECT_EQ(names_of(resolve(p, "tier two suites")), Names{"Tier 2 Suites"});
  // Word order, behind the evidence test.
  const ResolveResponse smith = resolve(p, "smith john");
  ASSERT_EQ(names_of(smith), Names{"John Smith"});
  EXPECT_FALSE(smith.candidates[0].matched_alias);
  // Generic words only: the word-order pass finds "Group Inc" but the evidence test withholds
  // it, and so does every later pass.
  const MappingPipeline generic = pipeline_of({{"Group Inc", {}}});
  EXPECT_TRUE(resolve(generic, "inc group").candidates.empty());
  EXPECT_EQ(names_of(resolve(generic, "group inc")), Names{"Group Inc"});
}

TEST(ResolveQuery, TokenAndCodeLookup) {
  ResolverConfig lenient;
  lenient.abstention.reject_numeric_mismatch = false;
  ResolverConfig abstention_off;
  abstention_off.abstention.enabled = false;
  const std::vector<PipelineEntry> entries = {{"Widget 12345 Blue", {}}, {"Gadget 67890", {}}};
  const MappingPipeline p = pipeline_of(entries);
  const MappingPipeline q = pipeline_of(entries, lenient);

  EXPECT_EQ(names_of(resolve(p, "blue 12345")), Names{"Widget 12345 Blue"});
  // No value holds both codes: the empty answer, unless numeric mismatches are allowed.
  const ResolveResponse none = resolve(p, "widget 12345 67890");
  EXPECT_TRUE(none.candidates.empty());
  EXPECT_TRUE(none.all_candidates.empty());
  EXPECT_FALSE(resolve(q, "widget 12345 67890").all_candidates.empty());
  EXPECT_FALSE(
      resolve(pipeline_of(entries, abstention_off), "widget 12345 67890").all_candidates.empty());

  // A code shared by more values than lookup_limit (32 here): the fuzzy pass, not the empty answer.
  std::vector<PipelineEntry> shared;
  for (int i = 0; i < 40; ++i) shared.push_back({"Item " + std::to_string(i) + " 55555", {}});
  ResolverConfig small;
  small.query.max_candidates = 5;
  const MappingPipeline r = pipeline_of(shared, small);
  EXPECT_FALSE(resolve(r, "item 7 55555").candidates.empty());
  EXPECT_TRUE(resolve(r, "item 7 55555 66666").candidates.empty());  // NoHits
}

TEST(ResolveQuery, LongKeyListsSkipTheirPass) {
  // 40 values filed under the word-order key "john smith" through an alias each.
  std::vector<PipelineEntry> entries;
  for (int i = 0; i < 40; ++i) {
    entries.push_back({"Person " + std::to_string(1000 + i) + "x", {"Smith John"}});
  }
  const MappingPipeline p = pipeline_of(entries);
  // top_n 5, max_candidates 100: limit 400, the pass is scored.
  const ResolveResponse scored = resolve(p, "john smith", 5);
  EXPECT_EQ(scored.all_candidates.size(), 40u);
  ResolverConfig small;
  small.query.max_candidates = 5;
  const MappingPipeline q = pipeline_of(entries, small);
  // Limit 32 < 40 pairs: the word-order pass is skipped and the fuzzy pass answers.
  const ResolveResponse skipped = resolve(q, "john smith", 5);
  EXPECT_LE(skipped.all_candidates.size(), 5u);
  // top_n 10 lifts the limit to 40: scored again.
  EXPECT_EQ(resolve(q, "john smith", 10).all_candidates.size(), 40u);
}

TEST(ResolveQuery, FuzzyPass) {
  const MappingPipeline p = pipeline_of({{"Philadelphia", {}}, {"Phoenix", {}}, {"Portland", {}}});
  const ResolveResponse typo = resolve(p, "Philadelpia");
  ASSERT_FALSE(typo.candidates.empty());
  EXPECT_EQ(typo.candidates[0].name, "Philadelphia");
  EXPECT_EQ(typo.query, "Philadelpia");
  // Every hit below the floor: an answer without candidates or names.
  // Two values with one normal form: two candidates with equal scores, both names in table order.
  const MappingPipeline twins = pipeline_of({{"Phoenix", {}}, {"PHOENIX", {}}, {"Portland", {}}});
  const ResolveResponse both = resolve(twins, "Phoenx");
  ASSERT_EQ(both.all_candidates, (Names{"Phoenix", "PHOENIX"}));
  ASSERT_EQ(both.candidates.size(), 2u);
  EXPECT_EQ(both.candidates[0].raw_score, both.candidates[1].raw_score);
  const ResolveResponse floored = resolve(p, "Philadelpia", 5, 1000.0);
  EXPECT_TRUE(floored.candidates.empty());
  EXPECT_TRUE(floored.all_candidates.empty());
}

TEST(ResolveQuery, CalibratedScoringUsesTheEffectiveWeights) {
  ResolverConfig config;
  config.calibrated_scoring = true;
  const MappingPipeline p = pipeline_of({{"Paris", {}}}, config);
  const MetricVector self = compute_metrics("paris", "paris");
  const ResolveResponse stored = resolve(p, "paris");
  ASSERT_EQ(stored.candidates.size(), 1u);
  EXPECT_EQ(stored.candidates[0].raw_score,
            calibrated_raw_score(CalibrationBlock{MappingWeights{}, ScoreCalibration{}}, self));
  MappingWeights heavy;
  heavy.exact = 20.0;
  QuerySettings heavier;
  heavier.weights = &heavy;
  heavier.include_explanations = ExplanationSetting::kOn;
  const ResolveResponse overridden = resolve_query(p, "paris", heavier);
  EXPECT_EQ(overridden.candidates.at(0).raw_score,
            calibrated_raw_score(CalibrationBlock{heavy, ScoreCalibration{}}, self));
  // Explanations still report the plain bonus.
  EXPECT_EQ(overridden.candidates[0].explanation->multi_bonus, score_bonus(self, heavy));
}

TEST(ResolveQueries, OneAnswerPerTextInOrder) {
  const MappingPipeline p = pipeline_of({{"a", {}}, {"b", {}}});
  ResolveRequest request;
  request.queries = {"a", "a", "b"};
  request.top_n = 5;
  const std::vector<ResolveResponse> answers = resolve_queries(p, request);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(names_of(answers[0]), Names{"a"});
  EXPECT_EQ(names_of(answers[1]), Names{"a"});
  EXPECT_EQ(names_of(answers[2]), Names{"b"});
  request.queries.clear();
  EXPECT_TRUE(resolve_queries(p, request).empty());

  // The request's search limits replace the stored ones for the fuzzy pass.
  const MappingPipeline cities =
      pipeline_of({{"Springfield", {}}, {"Springfield Park", {}}, {"Springfield Mall", {}}});
  ResolveRequest fuzzy;
  fuzzy.queries = {"Springfeld"};
  fuzzy.top_n = 5;
  EXPECT_GE(resolve_queries(cities, fuzzy).at(0).all_candidates.size(), 2u);
  fuzzy.query =
      QueryConfig{.max_edit_distance = 2, .min_trigram_similarity = 0.3, .max_candidates = 1};
  EXPECT_EQ(resolve_queries(cities, fuzzy).at(0).all_candidates, Names{"Springfield"});
  // A top_n of 2^64 - 1 never sizes an allocation.
  request.queries = {"a"};
  request.top_n = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(resolve_queries(p, request).at(0).candidates.size(), 1u);
}

TEST(CatalogPasses, ExactMatchAndTokenLookup) {
  ResolverConfig config;
  config.min_raw_score = 0.01;
  const MappingPipeline p = pipeline_of({{"Widget 12345 Blue", {}}, {"O'Brien", {}}}, config);
  EXPECT_EQ(names_of(resolve_exact_match(p, "o brien", 5, ExplanationSetting::kOff, {}, nullptr)),
            Names{"O'Brien"});
  // A key variant would find it, the exact road does not.
  EXPECT_TRUE(resolve_exact_match(p, "obrien", 5, ExplanationSetting::kOff, {}, nullptr)
                  .candidates.empty());
  EXPECT_TRUE(resolve_exact_match(p, "o brien", 5, ExplanationSetting::kOff, 1000.0, nullptr)
                  .candidates.empty());

  EXPECT_EQ(
      names_of(resolve_token_lookup(p, "blue 12345", 5, ExplanationSetting::kOff, {}, nullptr)),
      Names{"Widget 12345 Blue"});
  EXPECT_EQ(
      names_of(resolve_token_lookup(p, "blue 012345", 5, ExplanationSetting::kOff, {}, nullptr)),
      Names{"Widget 12345 Blue"});
  EXPECT_TRUE(resolve_token_lookup(p, "12345", 5, ExplanationSetting::kOff, {}, nullptr)
                  .candidates.empty());
  EXPECT_TRUE(resolve_token_lookup(p, "widget blue", 5, ExplanationSetting::kOff, {}, nullptr)
                  .candidates.empty());
}

// A span of a sentence reads 'apt' of 'building 2 apt 7c' as the word of 7c, so the evidence
// test keeps the address that a query, which reads it as the letters of 2, turns away.
TEST(CatalogPasses, ASpanOfASentenceReadsTheWordAfterANumberAsTheSentenceDoes) {
  const MappingPipeline p =
      pipeline_of({{"Building 2 Apartment 7C", {}}, {"Building 3 Apartment 7C", {}}});
  const auto query = [&](DesignatorReading reading) {
    QuerySettings settings;
    settings.reading.designators = reading;
    return names_of(resolve_query(p, "building 2 apt 7c", settings));
  };
  EXPECT_TRUE(query(DesignatorReading::kQuery).empty());
  const Names span = query(DesignatorReading::kSentenceSpan);
  ASSERT_FALSE(span.empty());
  EXPECT_EQ(span.front(), "Building 2 Apartment 7C");
}

TEST(CatalogPasses, AnchorTokens) {
  ResolverConfig config;
  config.min_raw_score = 1000.0;  // never applied on the anchor road
  const MappingPipeline p =
      pipeline_of({{"Valve 00042", {}}, {"Widget 12345 Blue", {}}, {"Other 0042x", {}}}, config);
  // Kept although the evidence test would withhold it (the query has no meaningful token).
  EXPECT_EQ(names_of(resolve_anchor(p, "12345", 5, nullptr)), Names{"Widget 12345 Blue"});
  // No pair under "0042": a second look under its form without leading zeros, "42".
  const ResolveResponse stripped = resolve_anchor(p, "0042", 5, nullptr);
  EXPECT_EQ(names_of(stripped), Names{"Valve 00042"});
  EXPECT_EQ(stripped.query, "0042");
  EXPECT_FALSE(stripped.candidates[0].explanation);
  EXPECT_TRUE(resolve_anchor(p, "042", 5, nullptr).candidates.empty());
  // The form without leading zeros is a fallback only: a code token with pairs of its own is
  // answered by them alone.
  const MappingPipeline both = pipeline_of({{"Valve 0042", {}}, {"Pump 00042", {}}});
  EXPECT_EQ(names_of(resolve_anchor(both, "0042", 5, nullptr)), Names{"Valve 0042"});
  EXPECT_EQ(names_of(resolve_anchor(both, "000042", 5, nullptr)),
            (Names{"Pump 00042", "Valve 0042"}));
  EXPECT_TRUE(resolve_anchor(p, "valve 00042", 5, nullptr).candidates.empty());
  EXPECT_TRUE(resolve_anchor(p, "widget", 5, nullptr).candidates.empty());
  EXPECT_TRUE(resolve_anchor(pipeline_of({}), "12345", 5, nullptr).candidates.empty());
}

}  // namespace
}  // namespace vk
