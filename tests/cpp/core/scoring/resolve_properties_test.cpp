// Random values, aliases and queries through every road of resolution: each answer must keep
// the query as passed, hold each name once, stay within top_n, list every candidate among the
// names the pass found, and keep the final order; NaN and infinite weights (which snapshot
// bytes may carry) must not break any of that.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "core/scoring/anchor.hpp"
#include "core/scoring/resolve.hpp"

namespace vk {
namespace {

// Builds 0 to 11 pieces drawn from letters, punctuation, spaces, digit runs with leading zeros,
// generic words and escaped multi-byte pieces. This lets queries reach normal forms, code tokens
// and word-order keys.
std::string random_text(std::mt19937& rng) {
  static const std::vector<std::string> pieces = {"a",        "b",        "c",
                                                  "o",        "e",        "n",
                                                  "r",        "s",        "t",
                                                  " ",        " ",        "'",
                                                  "&",        "-",        ".",
                                                  "0",        "1",        "2",
                                                  "4",        "7",        "9",
                                                  "inc",      " co",      "tier ",
                                                  "ii",       "route ",   "\xC3\xA9",
                                                  "\xC3\x9F", "\xCE\xB1", "\xD0\x96",
                                                  "fake ",    "group ",   "\xE2\x80\x83",
                                                  "0042",     "12345"};
  std::string s;
  const std::size_t n = rng() % 12;
  for (std::size_t i = 0; i < n; ++i) s += pieces[rng() % pieces.size()];
  return s;
}

// Counts across all checks and is read at the end, so the properties cannot pass just because
// nearly every answer came back empty.
int answers_with_candidates = 0;

// An ASSERT here returns only from check, so the loop goes on with the next road or query.
void check(const ResolveResponse& r, std::string_view query, std::uint64_t top_n) {
  if (!r.candidates.empty()) ++answers_with_candidates;
  ASSERT_EQ(r.query, query);
  ASSERT_LE(r.candidates.size(), top_n);
  std::set<std::string> names;
  for (const ResolverCandidate& c : r.candidates) {
    ASSERT_TRUE(names.insert(c.name).second) << c.name;
    ASSERT_NE(std::find(r.all_candidates.begin(), r.all_candidates.end(), c.name),
              r.all_candidates.end());
  }
  // Comparing the set's size to the vector's size shows that all_candidates holds no name twice.
  std::set<std::string> distinct(r.all_candidates.begin(), r.all_candidates.end());
  ASSERT_EQ(distinct.size(), r.all_candidates.size());
  // The ambiguous flag must agree with whether ambiguity details are present.
  ASSERT_EQ(r.ambiguous, r.ambiguity.has_value());
  for (std::size_t i = 1; i < r.candidates.size(); ++i) {
    const ResolverCandidate& a = r.candidates[i - 1];
    const ResolverCandidate& b = r.candidates[i];
    // NaN scores from the odd weights compare false both ways, so those pairs are exempt from the
    // order checks.
    if (std::isnan(a.raw_score) || std::isnan(b.raw_score)) continue;
    ASSERT_GE(a.confidence, b.confidence);
    // Ties on both confidence and raw score must be ordered by ascending name, and the order is
    // strict because the names are distinct.
    if (a.confidence == b.confidence && a.raw_score == b.raw_score) {
      ASSERT_LT(a.name, b.name);
    }
  }
}

TEST(ResolveProperties, RandomValuesAndQueries) {
  // The fixed seed draws the same texts on every run, so failures reproduce.
  std::mt19937 rng(42);
  // Calibrated scoring is on in rounds 1 and 4, default explanations in even rounds, abstention is
  // off in round 3, and round 5 adds a floor of 3.0.
  for (int round = 0; round < 6; ++round) {
    std::vector<PipelineEntry> entries;
    for (int i = 0; i < 150; ++i) {
      PipelineEntry e{random_text(rng), {}};
      for (std::size_t k = rng() % 3; k > 0; --k) e.aliases.push_back(random_text(rng));
      entries.push_back(std::move(e));
    }
    ResolverConfig config;
    config.calibrated_scoring = round % 3 == 1;
    config.default_include_explanations = round % 2 == 0;
    config.abstention.enabled = round % 4 != 3;
    if (round == 5) config.min_raw_score = 3.0;
    const MappingPipeline p = build_mapping_pipeline(entries, config);

    // Used for one query in five, so NaN and infinite weights reach every scoring path.
    MappingWeights odd;
    odd.levenshtein = std::numeric_limits<double>::quiet_NaN();
    odd.trigram = std::numeric_limits<double>::infinity();
    PriorContext priors;
    // Two priors, the second with a span that contains the context year 2005.
    priors.priors.push_back({entries[0].value, 0.7, std::nullopt, std::nullopt});
    priors.priors.push_back({entries[1].value, 1.0, 2000, 2010});
    priors.context_year = 2005;

    for (int q = 0; q < 150; ++q) {
      // One query in four is an entry's exact value, to reach the exact pass. One in five of all
      // queries loses a character to make near misses.
      std::string text = rng() % 4 == 0 ? entries[rng() % entries.size()].value : random_text(rng);
      if (rng() % 5 == 0 && text.size() > 2) text.erase(rng() % text.size(), 1);
      // top_n is 0 one time in four, so the size check then demands an answer with no candidates.
      const std::uint64_t top_n = rng() % 4 == 0 ? 0 : 1 + rng() % 6;
      SCOPED_TRACE(text);
      const MappingWeights* weights = rng() % 5 == 0 ? &odd : nullptr;
      const auto explain = static_cast<ExplanationSetting>(rng() % 3);
      QuerySettings settings;
      settings.top_n = top_n;
      settings.weights = weights;
      settings.include_explanations = explain;
      settings.prior_context = &priors;
      check(resolve_query(p, text, settings), text, top_n);
      check(resolve_exact_match(p, text, top_n, explain, std::nullopt, &priors), text, top_n);
      // The token road is given no priors.
      check(resolve_token_lookup(p, text, top_n, explain, std::nullopt, nullptr), text, top_n);
      check(resolve_anchor(p, text, top_n, &priors), text, top_n);
    }
  }
  // 6 rounds × 150 queries × 4 roads make 3600 checks, and more than 300 must carry candidates.
  EXPECT_GT(answers_with_candidates, 300);
}

}  // namespace
}  // namespace vk
