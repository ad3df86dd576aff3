/*
 * Builds a score explanation: each metric's value and weight are paired with their product in
 * kMetricNames order, and the three caller-supplied totals are stored unchanged.
 */
#include "core/scoring/explanation.hpp"

#include "core/scoring/raw_score.hpp"

namespace vk {

ScoreExplanation explain_score(const MetricVector& features,
                               const std::array<double, kMetricCount>& weights, double multi_bonus,
                               double raw_score, double final_score) {
  const std::array<double, kMetricCount> values = features.values();
  ScoreExplanation out;
  out.metrics.reserve(kMetricCount);
  for (std::size_t i = 0; i < kMetricCount; ++i) {
    // Contribution is the plain product; value 0.8 with weight 0.5 gives 0.4.
    out.metrics.push_back({kMetricNames[i], values[i], weights[i], values[i] * weights[i]});
  }
  out.multi_bonus = multi_bonus;
  out.raw_score = raw_score;
  out.final_score = final_score;
  return out;
}

}  // namespace vk
