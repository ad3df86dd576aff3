/*
 * Tests that explain_score, fed the default MappingWeights and a full MetricVector, gives one row
 * per metric in kMetricNames order, each with value, weight and their product. It also checks that
 * the rows plus the multi-signal bonus add up to plain_raw_score.
 */
#include "core/scoring/explanation.hpp"

#include <gtest/gtest.h>

#include "core/scoring/raw_score.hpp"

namespace vk {
namespace {

TEST(ExplainScore, RowsFollowMetricOrderAndSumToThePlainScore) {
  MetricVector m;
  m.exact = 0.0;  // a zero metric still gets its row
  m.levenshtein = 0.8;
  m.jaro_winkler = 0.91;
  m.token_overlap = 0.5;
  m.trigram = 0.3;
  m.phonetic = 1.0;
  m.soundex = 1.0;
  m.initialism = 0.0;
  m.damerau_levenshtein = 0.9;
  m.lcs_ratio = 0.7;
  m.ngram_cosine = 0.25;
  m.prefix_suffix = 0.6;
  const MappingWeights w;
  const double raw = plain_raw_score(m, w);
  const ScoreExplanation e = explain_score(m, metric_weights(w), score_bonus(m, w), raw, 0.25);

  ASSERT_EQ(e.metrics.size(), 12u);
  // Expected weights for a default MappingWeights, in metric order; exact carries the most at 6.0.
  const double weights[] = {6.0, 1.0, 1.2, 2.0, 1.0, 1.0, 1.0, 0.5, 0.8, 0.6, 0.7, 0.4};
  const std::array<double, 12> values = m.values();
  double sum = 0.0;
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(e.metrics[i].metric, kMetricNames[i]);
    EXPECT_EQ(e.metrics[i].value, values[i]);
    EXPECT_EQ(e.metrics[i].weight, weights[i]);
    EXPECT_EQ(e.metrics[i].contribution, values[i] * weights[i]);
    sum += e.metrics[i].contribution;
  }
  EXPECT_EQ(e.metrics[0].metric, "exact");
  EXPECT_EQ(e.metrics[11].metric, "prefix_suffix");
  // Three signals (levenshtein, token_overlap, phonetic) and the Damerau part.
  EXPECT_EQ(e.multi_bonus, 1.0 + 0.5);
  // EXPECT_EQ rather than a tolerance, so the explanation's sum must equal raw exactly.
  EXPECT_EQ(sum + e.multi_bonus, e.raw_score);
  // The final score is the value passed in, not one the function computes.
  EXPECT_EQ(e.final_score, 0.25);
}

}  // namespace
}  // namespace vk
