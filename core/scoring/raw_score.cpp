/*
 * Computes a hit's raw score from its metrics: weighted_sum adds each weight times its metric, and
 * score_bonus adds the multi-signal and Damerau bonuses. calibrated_raw_score takes that plain
 * total, adds three interaction terms and maps the result through a logistic curve.
 * default_raw_score chooses the calibrated form whenever a block is given.
 */
#include "core/scoring/raw_score.hpp"

#include <cmath>

namespace vk {

std::array<double, kMetricCount> metric_weights(const MappingWeights& w) noexcept {
  return metric_values(w);
}

namespace {

double weighted_sum(const MetricVector& m, const MappingWeights& w) noexcept {
  const std::array<double, kMetricCount> v = m.values();
  const std::array<double, kMetricCount> k = metric_weights(w);
  // Seeding with the first product and adding in index order fixes the rounding of every score, so
  // the loop must not be reordered or vectorised.
  double sum = k[0] * v[0];
  for (std::size_t i = 1; i < kMetricCount; ++i) sum += k[i] * v[i];
  return sum;
}

}  // namespace

double score_bonus(const MetricVector& m, const MappingWeights& w) noexcept {
  // Each comparison is false for NaN, so a NaN metric never counts. Example: levenshtein 0.8,
  // token_overlap 0.5, phonetic 0, initialism 0 gives signals 2, and the bonus is 1 x
  // multi_signal_bonus.
  const int signals =
      (m.levenshtein > 0.0) + (m.token_overlap > 0.0) + (m.phonetic > 0.0) + (m.initialism > 0.0);
  double bonus = signals >= 2 ? static_cast<double>(signals - 1) * w.multi_signal_bonus : 0.0;
  // Both tests are false when either value is NaN, so a NaN never earns the Damerau bonus.
  if (m.damerau_levenshtein >= 0.75 && m.damerau_levenshtein - m.levenshtein > 0.05) {
    bonus += 0.625 * w.damerau_levenshtein;
  }
  return bonus;
}

double plain_raw_score(const MetricVector& m, const MappingWeights& w) noexcept {
  return weighted_sum(m, w) + score_bonus(m, w);
}

double calibrated_raw_score(const CalibrationBlock& block, const MetricVector& m) noexcept {
  const MappingWeights& w = block.weights;
  const ScoreCalibration& c = block.calibration;
  const double base = weighted_sum(m, w) + score_bonus(m, w);
  const double edit = (m.jaro_winkler + m.levenshtein + m.damerau_levenshtein) / 3.0;
  double sound;
  // A NaN on one phonetic side falls back to the other side. If both are NaN, sound stays NaN and
  // so does the score.
  if (std::isnan(m.phonetic)) {
    sound = m.soundex;
  } else if (std::isnan(m.soundex)) {
    sound = m.phonetic;
  } else {
    sound = m.phonetic > m.soundex ? m.phonetic : m.soundex;
  }
  const double token = (m.token_overlap + m.initialism) * 0.5;
  const double shape = (m.prefix_suffix + m.ngram_cosine) * 0.5;
  const double subsequence = (m.trigram + m.lcs_ratio) * 0.5;
  const double t1 = (sound * edit) * c.edit_sound_weight;
  const double t2 = c.shape_token_weight * (shape * token);
  const double t3 = c.trigram_subsequence_weight * (subsequence * subsequence);
  // The order of these additions is part of the contract, like the weighted sum's.
  const double z = base + (t3 + (t2 + t1));
  return 1.0 / (1.0 + std::exp(-c.logistic_scale * (z - c.logistic_midpoint)));
}

double default_raw_score(const MetricVector& m, const MappingWeights& w,
                         const CalibrationBlock* calibration) noexcept {
  if (calibration != nullptr) return calibrated_raw_score(*calibration, m);
  return plain_raw_score(m, w);
}

}  // namespace vk
