/*
 * Checks the raw-score functions: the plain weighted sum, the multi-signal bonus, the calibrated
 * form and the default chooser between them. all_metrics builds vectors with every metric at one
 * value, so default weights give fixed results. A three-metric vector pins the order of summation,
 * and a case table covers how the bonus counts signals, including NaN, negative values and the
 * damerau gap.
 */
#include "core/scoring/raw_score.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vk {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sets the twelve fields named here to v, so a test changes only the fields it needs after this
// call.
MetricVector all_metrics(double v) {
  MetricVector m;
  m.exact = m.levenshtein = m.jaro_winkler = m.token_overlap = m.trigram = m.phonetic = m.soundex =
      m.initialism = m.damerau_levenshtein = m.lcs_ratio = m.ngram_cosine = m.prefix_suffix = v;
  return m;
}

TEST(RawScore, PlainAndCalibratedFormsOfUniformVectors) {
  const MappingWeights w;
  const CalibrationBlock block{w, ScoreCalibration{}};
  // EXPECT_DOUBLE_EQ allows rounding in the weighted sum, while the bonus is a multiple of 0.5 and
  // is compared exactly.
  EXPECT_DOUBLE_EQ(plain_raw_score(all_metrics(1.0), w), 17.7);
  EXPECT_EQ(score_bonus(all_metrics(1.0), w), 1.5);
  // When no metric fires, neither the weights nor the bonus add anything, so the result is exactly
  // zero.
  EXPECT_EQ(plain_raw_score(all_metrics(0.0), w), 0.0);
  // exp() of the platform library need not be correctly rounded: allow a few ulps.
  EXPECT_NEAR(calibrated_raw_score(block, all_metrics(1.0)), 0.9946484333947746, 1e-15);
  // The calibrated form of an all-zero vector is small but positive, so it is not a plain scaling
  // of the weighted sum.
  EXPECT_NEAR(calibrated_raw_score(block, all_metrics(0.0)), 0.01798620996209156, 1e-15);
  // default_raw_score takes the calibrated form exactly when a block is given.
  EXPECT_EQ(default_raw_score(all_metrics(1.0), w, nullptr), plain_raw_score(all_metrics(1.0), w));
  // The block's own weights win: passing weights with exact = 100 alongside the block still gives
  // the block's calibrated result.
  EXPECT_EQ(default_raw_score(all_metrics(1.0), MappingWeights{.exact = 100.0}, &block),
            calibrated_raw_score(block, all_metrics(1.0)));
}

TEST(RawScore, WeightedSumAddsInMetricOrder) {
  // A left-to-right sum differs in its last bits from other association orders.
  MetricVector m = all_metrics(0.0);
  m.exact = 0.1;
  m.levenshtein = 0.2;
  m.jaro_winkler = 0.3;
  // Only the three weights set below matter, because every other metric is zero.
  MappingWeights w{};
  w.exact = w.levenshtein = w.jaro_winkler = 1.0;
  // The bonus is turned off so the comparison below sees the bare left-to-right sum.
  w.multi_signal_bonus = 0.0;
  EXPECT_EQ(plain_raw_score(m, w), (0.1 + 0.2) + 0.3);
  // This proves the other grouping rounds differently, so a reordered sum would fail the exact
  // check above.
  EXPECT_NE((0.1 + 0.2) + 0.3, 0.1 + (0.2 + 0.3));
}

TEST(RawScore, Bonus) {
  struct Case {
    const char* name;
    double levenshtein, token_overlap, phonetic, initialism, damerau, damerau_weight;
    double bonus;
  };
  // Each row gives levenshtein, token_overlap, phonetic, initialism, damerau, the damerau weight
  // and the expected bonus. Two signals give 0.5, and each further signal adds 0.5. In the damerau
  // rows, levenshtein 0.6 is one signal, and damerau 0.75 with a gap over 0.05 adds a second,
  // giving 0.5. A zero weight or a NaN on either side drops that second signal.
  const Case cases[] = {
      {"no signal", 0, 0, 0, 0, 0, 0.8, 0.0},
      {"one signal", 0.5, 0, 0, 0, 0, 0.8, 0.0},
      {"two signals", 0.5, 0.5, 0, 0, 0, 0.8, 0.5},
      {"three signals", 0.5, 0.5, 0.5, 0, 0, 0.8, 1.0},
      {"four signals", 0.1, 0.1, 0.1, 0.1, 0, 0.8, 1.5},
      {"NaN is no signal", kNaN, 0.5, kNaN, 0, 0, 0.8, 0.0},
      {"negative is no signal", -1, 0.5, 0, 0.5, 0, 0.8, 0.5},
      // 0.80 - 0.75 computes to 0.050000000000000044 > 0.05.
      {"damerau just above", 0.75, 0, 0, 0, 0.80, 0.8, 0.5},
      // 0.85 - 0.80 computes to 0.04999999999999993.
      {"damerau just below", 0.80, 0, 0, 0, 0.85, 0.8, 0.0},
      {"damerau threshold inclusive", 0.6, 0, 0, 0, 0.75, 0.8, 0.5},
      {"damerau under threshold", 0.0, 0, 0, 0, 0.7499, 0.8, 0.0},
      {"damerau weight zero", 0.6, 0, 0, 0, 0.9, 0.0, 0.0},
      {"damerau NaN", 0.6, 0, 0, 0, kNaN, 0.8, 0.0},
      {"levenshtein NaN fails the difference", kNaN, 0, 0, 0, 0.9, 0.8, 0.0},
      {"damerau with two signals", 0.6, 0.5, 0, 0, 0.9, 0.8, 1.0},
  };
  for (const Case& c : cases) {
    // Names the failing row in the assertion message.
    SCOPED_TRACE(c.name);
    // All other metrics stay zero, so only the five fields from the row can count as signals.
    MetricVector m = all_metrics(0.0);
    m.levenshtein = c.levenshtein;
    m.token_overlap = c.token_overlap;
    m.phonetic = c.phonetic;
    m.initialism = c.initialism;
    m.damerau_levenshtein = c.damerau;
    MappingWeights w;
    w.damerau_levenshtein = c.damerau_weight;
    EXPECT_EQ(score_bonus(m, w), c.bonus);
  }
}

}  // namespace
}  // namespace vk
