// core/scoring/explanation.hpp
//
// Score explanations: one row per metric (value, weight, value x weight) in MetricVector order,
// then the bonus, the raw score and the final score (the confidence). explain_score computes
// only the twelve products; the caller supplies the three numbers.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "core/similarity/metrics.hpp"

namespace vk {

struct ExplanationRow {
  std::string_view metric;  // one of kMetricNames (static storage), in MetricVector order
  double value = 0.0;
  double weight = 0.0;
  double contribution = 0.0;
};

struct ScoreExplanation {
  std::vector<ExplanationRow> metrics;  // always twelve rows
  double multi_bonus = 0.0;
  double raw_score = 0.0;
  double final_score = 0.0;
};

ScoreExplanation explain_score(const MetricVector& features, const std::array<double, 12>& weights,
                               double multi_bonus, double raw_score, double final_score);

}  // namespace vk
