/*
 * Tests build_resolve_response, which takes scored candidates and returns a response. The response
 * keeps one candidate per name and scales raw scores into confidences between the lowest and
 * highest. It sorts by confidence, then raw score, then name, flags ambiguity when the top two raw
 * scores are close, can add prior boosts, and cuts the list to top_n. The helpers build candidates
 * and call the function with fixed query text and default weights. The last test rebuilds the
 * whole ranking by hand and compares it record by record.
 */
#include "core/scoring/finish.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/stable_sort.hpp"

namespace vk {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An empty alias leaves matched_alias unset, so the default argument means "no alias matched".
ResolverCandidate candidate(std::string name, double raw, std::string alias = {}) {
  ResolverCandidate c;
  c.name = std::move(name);
  c.raw_score = raw;
  if (!alias.empty()) c.matched_alias = std::move(alias);
  return c;
}

// all_candidates gets every input name in input order, duplicates included, before the candidates
// are moved; a null priors pointer means no boosting.
ResolveResponse finish(std::vector<ResolverCandidate> candidates, std::uint64_t top_n = 10,
                       const PriorContext* priors = nullptr, bool explain = false) {
  std::vector<std::string> names;
  for (const ResolverCandidate& c : candidates) names.push_back(c.name);
  return build_resolve_response("Query Text", top_n, std::move(candidates), std::move(names),
                                explain, MappingWeights{}, priors);
}

std::vector<std::string> names_of(const ResolveResponse& r) {
  std::vector<std::string> out;
  for (const ResolverCandidate& c : r.candidates) out.push_back(c.name);
  return out;
}

// The names list is passed through even when there are no candidates, and an empty answer is never
// ambiguous.
TEST(BuildResolveResponse, EmptyAndSingleAnswers) {
  const ResolveResponse empty = build_resolve_response("Q!", 5, {}, {"kept"}, true, {}, nullptr);
  EXPECT_EQ(empty.query, "Q!");
  EXPECT_TRUE(empty.candidates.empty());
  EXPECT_EQ(empty.all_candidates, std::vector<std::string>{"kept"});
  EXPECT_FALSE(empty.ambiguous);
  EXPECT_FALSE(empty.ambiguity);

  PriorContext priors;
  priors.priors.push_back({"acme", 1.0, std::nullopt, std::nullopt});
  const ResolveResponse one = finish({candidate("Acme", 3.0)}, 5, &priors);
  ASSERT_EQ(one.candidates.size(), 1u);
  // One candidate has zero spread between lowest and highest score, so its confidence is 1.0.
  EXPECT_EQ(one.candidates[0].confidence, 1.0);
  EXPECT_EQ(one.candidates[0].raw_score, 3.0);  // priors need two candidates
  EXPECT_FALSE(one.candidates[0].prior_boost);
  EXPECT_FALSE(one.ambiguous);
  EXPECT_EQ(one.query, "Query Text");
}

TEST(BuildResolveResponse, ConfidenceAndAmbiguity) {
  struct Case {
    const char* name;
    std::vector<double> raw;
    std::vector<double> confidence;  // in final order
    bool ambiguous;
    double raw_gap, confidence_gap;
    std::uint64_t within;
  };
  // Worked case "three candidates": lowest 8.0 and highest 9.0 give confidences 0, 1 and 0.75. The
  // raw gap is 9.0 − 8.75 = 0.25, and two scores lie within 0.5 of the top. A gap equal to the
  // margin still counts as ambiguous.
  const Case cases[] = {
      {"gap equal to the margin", {9.0, 8.5}, {1.0, 0.0}, true, 0.5, 1.0, 2},
      {"gap above the margin", {9.0, 8.49}, {1.0, 0.0}, false, 0, 0, 0},
      {"three candidates", {8.0, 9.0, 8.75}, {1.0, 0.75, 0.0}, true, 0.25, 0.25, 2},
      {"all equal", {4.0, 4.0, 4.0}, {1.0, 1.0, 1.0}, true, 0.0, 0.0, 3},
      {"spread below epsilon", {1.0, 1.0 + 1e-16}, {1.0, 1.0}, true, 0.0, 0.0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ResolverCandidate> in;
    for (std::size_t i = 0; i < c.raw.size(); ++i) {
      // Names run 'e', 'd', 'c', so the byte-wise name tie-break reverses input order and order
      // cannot come from input position alone.
      in.push_back(candidate(std::string(1, static_cast<char>('e' - i)), c.raw[i]));
    }
    const ResolveResponse r = finish(std::move(in));
    ASSERT_EQ(r.candidates.size(), c.confidence.size());
    for (std::size_t i = 0; i < c.confidence.size(); ++i) {
      EXPECT_DOUBLE_EQ(r.candidates[i].confidence, c.confidence[i]) << i;
    }
    EXPECT_EQ(r.ambiguous, c.ambiguous);
    // ambiguity must be present exactly when the ambiguous flag is set.
    ASSERT_EQ(r.ambiguity.has_value(), c.ambiguous);
    if (!c.ambiguous) continue;
    EXPECT_EQ(r.ambiguity->top_candidate, r.candidates[0].name);
    EXPECT_EQ(r.ambiguity->runner_up_candidate, r.candidates[1].name);
    EXPECT_DOUBLE_EQ(r.ambiguity->raw_score_gap, c.raw_gap);
    EXPECT_DOUBLE_EQ(r.ambiguity->confidence_gap, c.confidence_gap);
    EXPECT_EQ(r.ambiguity->candidates_within_margin, c.within);
    // With no priors, the margin reported is the default of 0.5.
    EXPECT_EQ(r.ambiguity->raw_score_margin, 0.5);
  }
}

TEST(BuildResolveResponse, OrderAndOnePerName) {
  // Equal scores go by name byte-wise, a proper prefix first; "B" < "a" < "ab" < "é".
  const ResolveResponse tied = finish(
      {candidate("\xC3\xA9", 1.0), candidate("ab", 1.0), candidate("a", 1.0), candidate("B", 1.0)});
  // Byte-wise order puts 'B' (0x42) before 'a' (0x61), and the two-byte é starts with 0xC3, above
  // every ASCII byte.
  EXPECT_EQ(names_of(tied), (std::vector<std::string>{"B", "a", "ab", "\xC3\xA9"}));

  // The better-scored candidate of a name stays; among equal scores the first found stays.
  const ResolveResponse dup =
      finish({candidate("Acme", 2.0, "first"), candidate("Acme", 3.0, "better"),
              candidate("Beta", 1.0, "one"), candidate("Beta", 1.0, "two")});
  ASSERT_EQ(dup.candidates.size(), 2u);
  EXPECT_EQ(dup.candidates[0].matched_alias, "better");
  EXPECT_EQ(dup.candidates[1].matched_alias, "one");
  EXPECT_EQ(dup.all_candidates.size(), 4u);  // never de-duplicated or cut here
}

// Ambiguity is computed before the cut. With top_n 0 the gap 2.0 − 1.8 = 0.2 is still reported
// with both candidates within the margin.
TEST(BuildResolveResponse, CutKeepsAllCandidatesAndAmbiguity) {
  const ResolveResponse none = finish({candidate("a", 2.0), candidate("b", 1.8)}, 0);
  EXPECT_TRUE(none.candidates.empty());
  EXPECT_EQ(none.all_candidates.size(), 2u);
  ASSERT_TRUE(none.ambiguous);
  EXPECT_EQ(none.ambiguity->candidates_within_margin, 2u);

  const ResolveResponse huge =
      finish({candidate("a", 2.0), candidate("b", 1.8)}, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(huge.candidates.size(), 2u);
  EXPECT_EQ(finish({candidate("a", 2.0), candidate("b", 1.8)}, 1).candidates.size(), 1u);
}

struct PriorCase {
  const char* name;
  std::vector<Prior> priors;
  std::optional<std::int32_t> year, start, end;
  double margin = 0.5, boost = 0.75;
  std::vector<ResolverCandidate> candidates;
  std::vector<std::optional<double>> expected_boost;  // per input candidate, by name order
};

TEST(BuildResolveResponse, Priors) {
  using O = std::optional<double>;
  // Builds a prior for "acme" with an optional year window from..to; the other cases' priors are
  // declared inline.
  const auto acme = [](double score, std::optional<int> from = {}, std::optional<int> to = {}) {
    return Prior{"acme", score, from, to};
  };
  const std::vector<ResolverCandidate> pair = {candidate("ACME", 9.0), candidate("Acme Ltd", 8.75)};
  // Worked case "boost within the margin": ACME 9.0 and Acme Ltd 8.75 are 0.25 apart, inside 0.5.
  // Only ACME matches "acme", so it gains the prior score 0.5 × boost 0.75 = 0.375. "score
  // clamped" caps 2.5 at 1, giving 0.75. In "outside the margin", ACME at 8.4 is 0.6 below Beta
  // and gets nothing. With margin zero, only candidates tying the best are boosted, so "acme ltd"
  // at 8.75 gets nothing.
  const PriorCase cases[] = {
      {"boost within the margin", {acme(0.5)}, {}, {}, {}, 0.5, 0.75, pair, {O(0.375), O()}},
      {"outside the margin",
       {acme(1.0)},
       {},
       {},
       {},
       0.5,
       0.75,
       {candidate("ACME", 8.4), candidate("Beta", 9.0)},
       {O(), O()}},
      {"score clamped to one", {acme(2.5)}, {}, {}, {}, 0.5, 0.75, pair, {O(0.75), O()}},
      {"zero, negative and NaN keep an earlier prior",
       {acme(0.4), acme(0.0), acme(-1.0), acme(kNaN)},
       {},
       {},
       {},
       0.5,
       1.0,
       pair,
       {O(0.4), O()}},
      {"later prior of the same value wins",
       {Prior{"Cafe", 0.2, {}, {}}, Prior{"CAF\xC3\x89", 0.6, {}, {}}},
       {},
       {},
       {},
       0.5,
       1.0,
       {candidate("cafe", 5.0), candidate("other", 5.0)},
       {O(0.6), O()}},
      {"boost zero disables", {acme(1.0)}, {}, {}, {}, 0.5, 0.0, pair, {O(), O()}},
      {"boost NaN disables", {acme(1.0)}, {}, {}, {}, 0.5, kNaN, pair, {O(), O()}},
      {"margin zero boosts ties with the best only",
       {Prior{"acme ltd", 1.0, {}, {}}, acme(1.0)},
       {},
       {},
       {},
       0.0,
       1.0,
       pair,
       {O(1.0), O()}},
      {"year inside", {acme(1.0, 2010, 2015)}, 2015, {}, {}, 0.5, 1.0, pair, {O(1.0), O()}},
      {"year after", {acme(1.0, 2010, 2015)}, 2016, {}, {}, 0.5, 1.0, pair, {O(), O()}},
      {"no year never meets a dated prior",
       {acme(1.0, 2010, 2015)},
       {},
       {},
       {},
       0.5,
       1.0,
       pair,
       {O(), O()}},
      {"window overlaps", {acme(1.0, 2010, 2015)}, {}, 2014, 2020, 0.5, 1.0, pair, {O(1.0), O()}},
      {"reversed window", {acme(1.0, 2010, 2015)}, {}, 2020, 2010, 0.5, 1.0, pair, {O(1.0), O()}},
      {"open start", {acme(1.0, {}, 2015)}, 1900, {}, {}, 0.5, 1.0, pair, {O(1.0), O()}},
      {"window before", {acme(1.0, 2010, {})}, {}, 2001, 2009, 0.5, 1.0, pair, {O(), O()}},
  };
  for (const PriorCase& c : cases) {
    SCOPED_TRACE(c.name);
    PriorContext context;
    context.priors = c.priors;
    context.context_year = c.year;
    context.context_start_year = c.start;
    context.context_end_year = c.end;
    context.raw_score_margin = c.margin;
    context.max_raw_score_boost = c.boost;
    // The same with the priors filed by normal form beforehand.
    for (const bool filed : {false, true}) {
      if (filed) context.lookup = std::make_shared<const PriorLookup>(context.priors);
      const ResolveResponse r = finish(c.candidates, 10, &context);
      for (std::size_t i = 0; i < c.candidates.size(); ++i) {
        const auto it = std::find_if(r.candidates.begin(), r.candidates.end(),
                                     [&](const auto& x) { return x.name == c.candidates[i].name; });
        ASSERT_NE(it, r.candidates.end());
        EXPECT_EQ(it->prior_boost, c.expected_boost[i]) << c.candidates[i].name;
        // The boost is added to the input raw score exactly, so the comparison can use plain
        // equality.
        EXPECT_EQ(it->raw_score, c.candidates[i].raw_score + c.expected_boost[i].value_or(0.0));
      }
    }
  }
}

// Priors filed by normal form (PriorLookup) finish every answer as the priors read one by one:
// random priors with repeated and empty normal forms, years, scores out of range and NaN.
TEST(BuildResolveResponse, PriorLookupEqualsReadingEveryPrior) {
  // Fixed seeds keep every random round reproducible.
  std::mt19937 rng(21);
  const char* names[] = {"Acme", "ACME", "acme!", "Beta", "beta co", "", "--", "Gamma"};
  const double scores[] = {0.5, 1.0, 2.0, -1.0, 0.0, kNaN, 0.25, kInf, -kInf};
  const std::optional<std::int32_t> years[] = {std::nullopt, 2000, 2010, 2020};
  const double boosts[] = {0.75, 0.5, 0.0, 1.0};
  int boosted = 0;
  for (int round = 0; round < 2000; ++round) {
    PriorContext plain;
    // Zero to seven priors, so rounds with no priors at all are included.
    for (std::size_t i = rng() % 8; i > 0; --i) {
      plain.priors.push_back(
          {names[rng() % 8], scores[rng() % 9], years[rng() % 4], years[rng() % 4]});
    }
    plain.context_year = years[rng() % 4];
    if (rng() % 2 == 0) {  // a window of years, either way round
      plain.context_start_year = years[rng() % 4];
      plain.context_end_year = years[rng() % 4];
    }
    // Margins run from 0 to 1 in steps of 0.25.
    plain.raw_score_margin = 0.25 * static_cast<double>(rng() % 5);
    plain.max_raw_score_boost = boosts[rng() % 4];
    std::vector<ResolverCandidate> in;
    for (std::size_t i = 2 + rng() % 4; i > 0; --i) {
      in.push_back(candidate(names[rng() % 8], 1.0 + 0.125 * static_cast<double>(rng() % 8)));
    }
    // The copy differs from plain only by the lookup, so any difference in the answers comes from
    // the filed path.
    PriorContext filed = plain;
    filed.lookup = std::make_shared<const PriorLookup>(filed.priors);
    const ResolveResponse a = finish(in, 10, &plain);
    const ResolveResponse b = finish(in, 10, &filed);
    ASSERT_EQ(a.candidates.size(), b.candidates.size());
    for (std::size_t i = 0; i < a.candidates.size(); ++i) {
      EXPECT_EQ(a.candidates[i].name, b.candidates[i].name);
      EXPECT_EQ(a.candidates[i].prior_boost, b.candidates[i].prior_boost);
      EXPECT_EQ(a.candidates[i].raw_score, b.candidates[i].raw_score);
      boosted += a.candidates[i].prior_boost.has_value();
    }
  }
  // Without this floor the equality checks could pass even if no round ever reached boosting.
  EXPECT_GT(boosted, 300);  // the cases reach the boosting road often
}

TEST(BuildResolveResponse, PriorBoostReordersAndIsExplained) {
  PriorContext context;
  context.priors.push_back({"beta", 1.0, std::nullopt, std::nullopt});
  ResolverCandidate a = candidate("Alpha", 9.0);
  ResolverCandidate b = candidate("Beta", 8.8);
  b.features.levenshtein = 0.8;
  b.features.damerau_levenshtein = 0.9;  // 0.1 above levenshtein: the Damerau part applies
  const ResolveResponse r = finish({a, b}, 10, &context, /*explain=*/true);
  ASSERT_EQ(names_of(r), (std::vector<std::string>{"Beta", "Alpha"}));
  EXPECT_DOUBLE_EQ(r.candidates[0].raw_score, 9.55);
  ASSERT_TRUE(r.candidates[0].explanation);
  EXPECT_EQ(r.candidates[0].explanation->raw_score, r.candidates[0].raw_score);
  // The top candidate's final score is its confidence of 1.0.
  EXPECT_EQ(r.candidates[0].explanation->final_score, 1.0);
  EXPECT_EQ(r.candidates[0].explanation->multi_bonus, 0.625 * 0.8);
  EXPECT_EQ(r.candidates[1].explanation->multi_bonus, 0.0);

  b.features.damerau_levenshtein = 0.84;  // 0.04 above: no Damerau part
  const ResolveResponse r2 = finish({a, b}, 10, nullptr, true);
  EXPECT_EQ(r2.candidates[1].explanation->multi_bonus, 0.0);
  // Without explain, no explanation is attached.
  EXPECT_FALSE(finish({a, b}).candidates[0].explanation);
}

TEST(BuildResolveResponse, NotANumberScoresNeverBreakTheAnswer) {
  std::mt19937 rng(7);
  const double pool[] = {kNaN, 1.0, 2.0, 2.0, 0.5, std::numeric_limits<double>::infinity()};
  // Each random list is finished twice; identical order shows NaN scores do not make the sort
  // depend on anything but its input.
  for (int round = 0; round < 200; ++round) {
    std::vector<ResolverCandidate> in;
    const std::size_t n = rng() % 40;
    for (std::size_t i = 0; i < n; ++i) {
      in.push_back(candidate(std::string(1 + rng() % 3, static_cast<char>('a' + rng() % 4)),
                             pool[rng() % 6]));
    }
    const ResolveResponse first = finish(in, 10);
    const ResolveResponse second = finish(in, 10);
    ASSERT_EQ(names_of(first), names_of(second));
    EXPECT_LE(first.candidates.size(), 10u);
  }
  // NaN is ignored by the spread: the numbers still span [0, 1].
  const ResolveResponse r =
      finish({candidate("a", 1.0), candidate("b", kNaN), candidate("c", 3.0)});
  EXPECT_EQ(r.candidates.size(), 3u);
  for (const auto& c : r.candidates) {
    if (c.name == "a") {
      EXPECT_EQ(c.confidence, 0.0);
    } else if (c.name == "c") {
      EXPECT_EQ(c.confidence, 1.0);
    }
  }
}

// Finishing step by step on the records themselves (the same merge sort moving each record, the
// duplicates of a name erased in place, confidences, the second sort, the cut) against the
// answer, on lists with NaN and infinite scores, repeated names and ties: the same records in
// the same order, each with its own metrics (which duplicate of a name stays shows), and the
// same ambiguity.
TEST(BuildResolveResponse, RanksAsSortingTheRecordsThemselves) {
  // Higher raw score first, then name. A NaN compares false both ways, so it falls through to the
  // name comparison.
  const auto raw_before = [](const ResolverCandidate& a, const ResolverCandidate& b) {
    if (a.raw_score > b.raw_score) return true;
    if (a.raw_score < b.raw_score) return false;
    return std::string_view(a.name) < std::string_view(b.name);
  };
  const auto confidence_before = [&](const ResolverCandidate& a, const ResolverCandidate& b) {
    if (a.confidence > b.confidence) return true;
    if (a.confidence < b.confidence) return false;
    return raw_before(a, b);
  };
  std::mt19937 rng(20261215);
  const double pool[] = {kNaN, 1.0, 2.0, 2.0, 0.5, 1.7, kInf, -kInf, 2.25};
  for (int round = 0; round < 2000; ++round) {
    std::vector<ResolverCandidate> in;
    for (std::size_t n = rng() % 60; n > 0; --n) {
      in.push_back(candidate(std::string(1 + rng() % 2, static_cast<char>('a' + rng() % 5)),
                             pool[rng() % std::size(pool)]));
      // Each record's levenshtein is its input position, so comparing features shows which
      // duplicate of a name survived.
      in.back().features.levenshtein = static_cast<double>(in.size());
    }
    // top_n runs from 0 to 11, so empty cuts and cuts longer than the list both occur.
    const std::uint64_t top_n = rng() % 12;
    std::vector<ResolverCandidate> want = in;
    stable_merge_sort(want, raw_before);
    std::vector<std::string> seen;
    // After the sort, keeping the first record of each name keeps its best-scored one.
    std::erase_if(want, [&](const ResolverCandidate& c) {
      if (std::find(seen.begin(), seen.end(), c.name) != seen.end()) return true;
      seen.push_back(c.name);
      return false;
    });
    double lowest = kInf, highest = -kInf;
    for (const ResolverCandidate& c : want) {
      if (std::isnan(c.raw_score)) continue;
      lowest = std::min(lowest, c.raw_score);
      highest = std::max(highest, c.raw_score);
    }
    // If every score is NaN, lowest stays +inf and highest −inf; their difference is −inf, below
    // epsilon, so all confidences become 1.0. With both −inf and +inf present, the spread is inf
    // and confidences can come out NaN.
    for (ResolverCandidate& c : want)
      c.confidence =
          highest - lowest < kConfidenceEpsilon ? 1.0 : (c.raw_score - lowest) / (highest - lowest);
    stable_merge_sort(want, confidence_before);
    // The negated "greater than" makes a NaN gap count as ambiguous; the check runs on the list
    // before the cut.
    const bool ambiguous = want.size() >= 2 && !(want[0].raw_score - want[1].raw_score > 0.5);
    if (want.size() > top_n) want.resize(top_n);

    const ResolveResponse got = finish(in, top_n);
    ASSERT_EQ(got.candidates.size(), want.size()) << round;
    for (std::size_t i = 0; i < want.size(); ++i) {
      const ResolverCandidate& g = got.candidates[i];
      const ResolverCandidate& w = want[i];
      ASSERT_EQ(g.name, w.name) << round;
      ASSERT_EQ(g.features, w.features) << round;
      // NaN confidences from infinite spreads never compare equal, so two NaNs count as a match.
      ASSERT_TRUE(g.confidence == w.confidence ||
                  (std::isnan(g.confidence) && std::isnan(w.confidence)))
          << round;
    }
    ASSERT_EQ(got.ambiguous, ambiguous) << round;
  }
}

}  // namespace
}  // namespace vk
