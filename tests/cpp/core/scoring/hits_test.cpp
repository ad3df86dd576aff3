#include "core/scoring/hits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>

#include "core/pipeline/lookup_tables.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/scoring/long_texts.hpp"
#include "core/scoring/resolve.hpp"
#include "tests/cpp/reference/evidence.hpp"
#include "tests/cpp/reference/seeds.hpp"

namespace vk {
namespace {

TEST(ShortFormAlias, Table) {
  struct Case {
    const char* alias;
    bool short_form;
  };
  const Case cases[] = {
      {"nyc", true},      // one word of at most five letters
      {"abcdef", false},  // six lowercase letters
      {"new york", false},
      {"ab cd", false},                            // whitespace: not a single word
      {"a1-b", true},                              // digit and separator
      {"A1", true},                                // digit and no lowercase letter
      {"IBM CORP", true},                          // no lowercase, 7 bytes without spaces
      {"ABCDEFGHI", false},                        // no lowercase but 9 bytes, 9 letters
      {"\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4", true},  // 4 Greek letters, 8 bytes
      {"\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6", false},  // 6 Greek letters, 12 bytes
      {"abcdefghijk12", false},                                     // 13 characters
      {"a-b-c-d-e-f-1", false},                                     // 13 characters
      {"", false},
      {"   ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_short_form_alias(c.alias), c.short_form) << c.alias;
}

TEST(ScoreAgainstAliases, Outcomes) {
  const MappingWeights w;
  // No alias: the value outcome.
  AliasComparison r = score_against_aliases("acme", "acme corp", std::nullopt, w, nullptr);
  EXPECT_FALSE(r.matched_alias);
  EXPECT_EQ(r.compared_text, "acme corp");
  EXPECT_EQ(r.raw_score, plain_raw_score(compute_metrics("acme", "acme corp"), w));

  // A better, long alias wins.
  r = score_against_aliases("globex holdings", "initech", std::string("globex holdings"), w,
                            nullptr);
  EXPECT_EQ(r.matched_alias, "globex holdings");
  EXPECT_EQ(r.compared_text, "globex holdings");
  EXPECT_EQ(r.metrics.exact, 1.0);

  // Equal scores: the value outcome, no matched alias.
  r = score_against_aliases("acme", "acme", std::string("acme"), w, nullptr);
  EXPECT_FALSE(r.matched_alias);

  // A better short-form alias wins only when the query equals it.
  r = score_against_aliases("zqx", "zephyr quantum", std::string("zqxv"), w, nullptr);
  EXPECT_FALSE(r.matched_alias);
  EXPECT_EQ(r.compared_text, "zephyr quantum");
  r = score_against_aliases("zqxv", "zephyr quantum", std::string("zqxv"), w, nullptr);
  EXPECT_EQ(r.matched_alias, "zqxv");
}

TEST(ScoreAgainstAliases, InitialismOutcomeScoresTheInitialismAgainstItself) {
  const MappingWeights w;
  const AliasComparison r = score_against_aliases(
      "ibm", "big blue", std::string("international business machines"), w, nullptr);
  ASSERT_EQ(r.matched_alias, "international business machines");
  EXPECT_EQ(r.compared_text, "international business machines");
  MetricVector self = compute_metrics("ibm", "ibm");
  self.initialism = 1.0;
  EXPECT_EQ(r.metrics.exact, 1.0);
  EXPECT_EQ(r.raw_score, plain_raw_score(self, w));
}

// A query that is one of the alias's words hits part of the alias; that the alias's initials
// spell it too is chance ('cn' and 'cn nm'), so it is compared with the alias as it stands.
TEST(ScoreAgainstAliases, NoInitialismOutcomeForAWordOfTheAlias) {
  const MappingWeights w;
  const double exact = plain_raw_score(compute_metrics("cn", "cn"), w);
  const AliasComparison part =
      score_against_aliases("cn", "nei mongol zizhiqu", std::string("cn nm"), w, nullptr);
  EXPECT_EQ(part.metrics.exact, 0.0);
  EXPECT_EQ(part.raw_score, plain_raw_score(compute_metrics("cn", "cn nm"), w));
  EXPECT_LT(part.raw_score, exact);
  // Initials that are not a word of the alias are still read as initials, above an exact hit.
  const AliasComparison initials =
      score_against_aliases("cn", "nei mongol zizhiqu", std::string("capital north"), w, nullptr);
  EXPECT_EQ(initials.metrics.exact, 1.0);
  EXPECT_GT(initials.raw_score, exact);
  // So is an alias equal to the query whose words are its initials.
  EXPECT_EQ(score_against_aliases("c n", "x", std::string("c n"), w, nullptr).metrics.initialism,
            1.0);
  // reads_as_initials says which of them were read as initials.
  EXPECT_FALSE(reads_as_initials("cn", "cn nm"));
  EXPECT_TRUE(reads_as_initials("cn", "capital north"));
  EXPECT_TRUE(reads_as_initials("c n", "c n"));
  EXPECT_FALSE(reads_as_initials("cn", "cn"));  // a one-word alias has no initials
}

// Beside a hit that is the query itself, no other hit of the list is read by its initials.
TEST(ScoreHits, InitialsDoNotOutrankAWholeHit) {
  const MappingPipeline p = build_mapping_pipeline(
      {{"IBM Corp", {"IBM"}}, {"Magic Circle", {"Intl Brotherhood Magicians"}}}, ResolverConfig{});
  const LookupPair whole{"ibm corp", std::string_view("ibm")};
  const LookupPair initials{"magic circle", std::string_view("intl brotherhood magicians")};
  const MappingWeights w;
  const double exact = plain_raw_score(compute_metrics("ibm", "ibm"), w);
  const auto score_of = [&](const std::vector<LookupPair>& hits, std::string_view name) {
    for (const ResolverCandidate& c :
         score_lookup_hits(p, "ibm", hits, std::nullopt, w, nullptr, false).candidates) {
      if (c.name == name) return c.raw_score;
    }
    return std::nan("");
  };
  EXPECT_GT(score_of({initials}, "Magic Circle"), exact);  // alone: read as initials
  EXPECT_EQ(score_of({whole, initials}, "IBM Corp"), exact);
  EXPECT_LT(score_of({whole, initials}, "Magic Circle"), exact);
  EXPECT_LT(score_of({initials, whole}, "Magic Circle"), exact);  // in either order
  // A value whose normal form is the query is a whole hit as well.
  const MappingPipeline values = build_mapping_pipeline(
      {{"IBM", {}}, {"Magic Circle", {"Intl Brotherhood Magicians"}}}, ResolverConfig{});
  const std::vector<LookupPair> hits = {{"ibm", std::nullopt}, initials};
  const ScoredHits scored = score_lookup_hits(values, "ibm", hits, std::nullopt, w, nullptr, false);
  ASSERT_EQ(scored.candidates.size(), 2u);
  EXPECT_LT(scored.candidates[1].raw_score, scored.candidates[0].raw_score);
}

TEST(ScoreHits, CandidatesPerValueAndHitNamesOnce) {
  const MappingPipeline p = build_mapping_pipeline(
      {{"Widget 12345", {"Gizmo 12345"}}, {"WIDGET 12345", {}}, {"Other", {}}}, ResolverConfig{});
  const std::vector<LookupPair> hits = {{"missing", std::nullopt},
                                        {"widget 12345", std::nullopt},
                                        {"widget 12345", std::string_view("gizmo 12345")}};
  // Two hits of one normal form with two values: four candidates, each name once.
  const ScoredHits lookup =
      score_lookup_hits(p, "gizmo 12345", hits, std::nullopt, MappingWeights{}, nullptr, false);
  ASSERT_EQ(lookup.candidates.size(), 4u);
  EXPECT_EQ(lookup.names, (std::vector<std::string>{"Widget 12345", "WIDGET 12345"}));
  EXPECT_FALSE(lookup.candidates[0].matched_alias);
  EXPECT_EQ(lookup.candidates[2].matched_alias, "gizmo 12345");
  EXPECT_EQ(lookup.candidates[2].features.exact, 1.0);
  // The evidence test withholds the plain hit: "gizmo" and "widget" share nothing.
  EXPECT_EQ(score_lookup_hits(p, "gizmo 12345", hits, std::nullopt, MappingWeights{}, nullptr, true)
                .candidates.size(),
            2u);

  // A floor equal to the raw score keeps the hit; one just above drops it.
  const double raw = lookup.candidates[2].raw_score;
  EXPECT_EQ(
      score_lookup_hits(p, "gizmo 12345", {hits[2]}, raw, {}, nullptr, true).candidates.size(), 2u);
  EXPECT_TRUE(
      score_lookup_hits(p, "gizmo 12345", {hits[2]}, std::nextafter(raw, 1e9), {}, nullptr, true)
          .candidates.empty());

  // Exact key hits compare key forms; a hit text without a key is skipped alone.
  const ScoredHits keyed = score_exact_key_hits(
      p, "widget-12345", {{"other", std::nullopt}, {"widget 12345", std::nullopt}}, std::nullopt,
      MappingWeights{}, nullptr, alphanumeric_code_key);
  ASSERT_EQ(keyed.candidates.size(), 2u);
  EXPECT_EQ(keyed.candidates[0].features.exact, 1.0);  // "widget12345" against itself
  EXPECT_TRUE(score_exact_key_hits(p, "other", hits, std::nullopt, MappingWeights{}, nullptr,
                                   alphanumeric_code_key)
                  .candidates.empty());  // no key for the query
}

// The hit scorers against their plain definition: each hit compared (score_against_aliases),
// then the floor, then the evidence test on the winning comparison (the reference test), one
// candidate per value. The scorers settle the evidence test before scoring and keep what they
// read of long texts (a value or alias of a thousand bytes or more) in the pipeline, so the
// resolvers here hold long values, long aliases and values that share words with the queries,
// and each is queried many times.
TEST(ScoreHits, LongTextsAreFoundWhereLookupPairsViewThem) {
  // A lookup pair's normal form views the ExactMatchTable's key, an alias the tables' store:
  // both are read once, with the values of the key (none for an alias text).
  std::string value = "Acme 12345";
  while (value.size() < 2 * LongTexts::kMinBytes) value += " zurich holdings";
  std::string alias = "Acme 7777";
  while (alias.size() < 2 * LongTexts::kMinBytes) alias += " alpha beta";
  const MappingPipeline p = build_mapping_pipeline({{value, {alias}}}, ResolverConfig{});
  const LookupTables& tables = lookup_tables(p);
  const LookupList* own = tables.code_token_map.find(absl::string_view("12345"));
  const LookupList* via = tables.code_token_map.find(absl::string_view("7777"));
  ASSERT_NE(own, nullptr);
  ASSERT_NE(via, nullptr);
  const LongTexts texts(p);
  const LongText* form = texts.find(own->begin()->normal_form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->values, &p.exact_match_table.begin()->second);
  const LongText* aliased = texts.find(*via->begin()->alias);
  ASSERT_NE(aliased, nullptr);
  EXPECT_EQ(aliased->values, nullptr);
}

void long_texts_score_as_the_plain_definition(unsigned seed) {
  static const char* const kWords[] = {"acme",   "acne",   "smith", "smyth", "tier",  "2",
                                       "3",      "unit",   "12b",   "12",    "b",     "route",
                                       "66",     "corp",   "group", "ibm",   "i",     "m",
                                       "zürich", "zurich", "alpha", "beta",  "gamma", "the"};
  std::mt19937 rng(seed);
  const auto text = [&](std::size_t words) {
    std::string s;
    for (std::size_t n = 0; n < words; ++n) {
      if (!s.empty()) s += ' ';
      s += kWords[rng() % std::size(kWords)];
    }
    return s;
  };
  const auto long_text = [&] { return text(220 + rng() % 200); };
  for (int round = 0; round < 8; ++round) {
    std::vector<PipelineEntry> entries;
    for (int v = 0; v < 24; ++v) {
      PipelineEntry& e =
          entries.emplace_back(PipelineEntry{v % 4 == 0 ? long_text() : text(1 + rng() % 4), {}});
      if (v % 3 == 0) e.aliases.push_back(v % 6 == 0 ? long_text() : text(1 + rng() % 3));
    }
    ResolverConfig config;
    config.abstention.require_meaningful_token_evidence = round % 5 != 4;
    config.abstention.reject_numeric_mismatch = round % 3 != 2;
    config.abstention.min_fuzzy_token_similarity = round % 4 == 3 ? 0.5 : 0.8;
    const MappingPipeline p = build_mapping_pipeline(entries, config);
    const LookupTables& tables = lookup_tables(p);
    // Hits as the passes make them: fuzzy hits view the BK-tree's texts, lookup hits the
    // ExactMatchTable's keys and the tables' store; aliases come from the values' own.
    std::vector<FuzzyCandidate> fuzzy;
    for (const BkNode& node : p.index.bk_tree.nodes()) {
      FuzzyCandidate& c = fuzzy.emplace_back();
      c.text = node.text;
      if (rng() % 3 == 0)
        c.matched_alias =
            p.index.alias_index.alias_texts()[rng() % p.index.alias_index.alias_texts().size()];
    }
    std::vector<std::string_view> stored;
    tables.texts.for_each([&](const std::string& t) { stored.push_back(t); });
    std::vector<LookupPair> pairs;
    for (const auto& [normal_form, values] : p.exact_match_table) {
      LookupPair& pair = pairs.emplace_back(LookupPair{normal_form, std::nullopt});
      if (!stored.empty() && rng() % 3 == 0) pair.alias = stored[rng() % stored.size()];
    }
    for (int q = 0; q < 16; ++q) {
      const std::string query =
          q % 7 == 0 ? std::string(p.index.bk_tree.nodes()[rng() % entries.size()].text)
                     : text(1 + rng() % 3);
      const std::optional<double> floor =
          q % 4 == 0 ? std::optional<double>(2.0 + rng() % 8) : std::nullopt;
      SCOPED_TRACE("query '" + query + "'");
      const auto plain = [&](const auto& hits, auto text_of, auto alias_of) {
        ScoredHits out;
        detail::DistinctNames names;
        const auto has_values = [&](std::string_view text) {
          const auto values = p.exact_match_table.find(std::string(text));
          return values != p.exact_match_table.end() && !values->second.empty();
        };
        // Beside a hit whose normal form or alias is the query, no alias is read by its
        // initials (docs/design.md, item 22): it is compared as it stands.
        const bool whole_hit = std::any_of(hits.begin(), hits.end(), [&](const auto& hit) {
          const auto a = alias_of(hit);
          return (text_of(hit) == query || (a && *a == query)) && has_values(text_of(hit));
        });
        const auto compare = [&](std::string_view text, const std::optional<std::string>& a) {
          if (!whole_hit || !a || *a == query || !reads_as_initials(query, *a))
            return score_against_aliases(query, text, a, MappingWeights{}, nullptr);
          const AliasComparison as_value =
              score_against_aliases(query, text, std::nullopt, MappingWeights{}, nullptr);
          AliasComparison as_alias =
              score_against_aliases(query, *a, std::nullopt, MappingWeights{}, nullptr);
          if (!(as_alias.raw_score > as_value.raw_score) || is_short_form_alias(*a))
            return as_value;
          as_alias.matched_alias = *a;
          return as_alias;
        };
        for (const auto& hit : hits) {
          const auto values = p.exact_match_table.find(std::string(text_of(hit)));
          if (values == p.exact_match_table.end() || values->second.empty()) continue;
          const AliasComparison c = compare(text_of(hit), alias_of(hit));
          if (floor && *floor > c.raw_score) continue;
          if (!reference::has_meaningful_evidence(query, c.compared_text, c.metrics,
                                                  c.matched_alias.has_value(), config.abstention))
            continue;
          for (const std::string& value : values->second) {
            names.add(value);
            out.candidates.push_back(ResolverCandidate{value, c.raw_score, 0.0, c.matched_alias,
                                                       std::nullopt, c.metrics, std::nullopt});
          }
        }
        out.names = names.take();
        return out;
      };
      const auto same = [](const ScoredHits& got, const ScoredHits& want) {
        ASSERT_EQ(got.names, want.names);
        ASSERT_EQ(got.candidates.size(), want.candidates.size());
        for (std::size_t i = 0; i < got.candidates.size(); ++i) {
          const ResolverCandidate& g = got.candidates[i];
          const ResolverCandidate& w = want.candidates[i];
          ASSERT_EQ(g.name, w.name);
          ASSERT_EQ(g.raw_score, w.raw_score);
          ASSERT_EQ(g.matched_alias, w.matched_alias);
          ASSERT_EQ(g.features, w.features);
        }
      };
      same(score_fuzzy_hits(p, query, fuzzy, floor, MappingWeights{}, nullptr),
           plain(
               fuzzy, [](const FuzzyCandidate& h) { return h.text; },
               [](const FuzzyCandidate& h) { return h.matched_alias; }));
      same(score_lookup_hits(p, query, pairs, floor, MappingWeights{}, nullptr, true),
           plain(
               pairs, [](const LookupPair& h) { return h.normal_form; },
               [](const LookupPair& h) {
                 return h.alias ? std::optional<std::string>(*h.alias) : std::nullopt;
               }));
      if (::testing::Test::HasFatalFailure()) return;
      // A caller that reads only the kept candidates and copies the names it keeps itself
      // (NameCopies::kNone): the hits and the answer's candidates name a long value by
      // long_name alone and list no names, and the answer is the same, but for the list of
      // every name met, which it leaves empty.
      const ScoredHits all = score_fuzzy_hits(p, query, fuzzy, floor, MappingWeights{}, nullptr);
      const ScoredHits by_reference =
          score_fuzzy_hits(p, query, fuzzy, floor, MappingWeights{}, nullptr,
                           {.copies = NameCopies::kNone, .designators = DesignatorReading::kQuery});
      ASSERT_TRUE(by_reference.names.empty());
      ASSERT_EQ(by_reference.candidates.size(), all.candidates.size());
      for (std::size_t i = 0; i < all.candidates.size(); ++i) {
        const ResolverCandidate& a = all.candidates[i];
        const ResolverCandidate& b = by_reference.candidates[i];
        ASSERT_EQ(a.long_name != nullptr, a.name.size() >= LongTexts::kMinBytes);
        ASSERT_EQ(b.long_name, a.long_name);
        ASSERT_EQ(b.name.empty(), a.long_name != nullptr);
        ASSERT_EQ(candidate_name(b), a.name);
      }
      for (const std::uint64_t top_n : {1, 3, 100}) {
        QuerySettings all_copies;
        all_copies.top_n = top_n;
        all_copies.min_raw_score = floor;
        all_copies.include_explanations = ExplanationSetting::kOn;
        QuerySettings no_copies = all_copies;
        no_copies.reading.copies = NameCopies::kNone;
        const ResolveResponse a = resolve_query(p, query, all_copies);
        const ResolveResponse b = resolve_query(p, query, no_copies);
        ASSERT_TRUE(b.all_candidates.empty());
        ASSERT_EQ(b.candidates.size(), a.candidates.size());
        for (std::size_t i = 0; i < a.candidates.size(); ++i) {
          ASSERT_EQ(b.candidates[i].long_name, a.candidates[i].long_name);
          ASSERT_EQ(b.candidates[i].name.empty(), a.candidates[i].long_name != nullptr);
          ASSERT_EQ(candidate_name(b.candidates[i]), a.candidates[i].name);
          ASSERT_EQ(b.candidates[i].raw_score, a.candidates[i].raw_score);
          ASSERT_EQ(b.candidates[i].confidence, a.candidates[i].confidence);
          ASSERT_EQ(b.candidates[i].matched_alias, a.candidates[i].matched_alias);
          ASSERT_EQ(b.candidates[i].features, a.candidates[i].features);
          ASSERT_EQ(b.candidates[i].explanation.has_value(),
                    a.candidates[i].explanation.has_value());
        }
        ASSERT_EQ(b.ambiguous, a.ambiguous);
        ASSERT_EQ(b.ambiguity.has_value(), a.ambiguity.has_value());
        if (a.ambiguity) {
          ASSERT_EQ(b.ambiguity->top_candidate, a.ambiguity->top_candidate);
          ASSERT_EQ(b.ambiguity->runner_up_candidate, a.ambiguity->runner_up_candidate);
          ASSERT_EQ(b.ambiguity->candidates_within_margin, a.ambiguity->candidates_within_margin);
        }
      }
    }
  }
}

TEST(ScoreHits, LongTextsScoreAsThePlainDefinition) {
  vk::testing::for_each_seed(20261217, long_texts_score_as_the_plain_definition);
}

TEST(DistinctNames, KeepsFirstProductionOrderPastTheLinearLimit) {
  std::mt19937 rng(5);
  std::vector<std::string> pool;
  for (int i = 0; i < 60; ++i) pool.push_back("value " + std::to_string(i));
  for (int round = 0; round < 200; ++round) {
    detail::DistinctNames names;
    std::vector<std::string> expected;
    const std::size_t n = rng() % 120;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& v = pool[rng() % (1 + round % pool.size())];
      names.add(v);
      if (std::find(expected.begin(), expected.end(), v) == expected.end()) expected.push_back(v);
    }
    ASSERT_EQ(names.take(), expected);
  }
}

}  // namespace
}  // namespace vk
