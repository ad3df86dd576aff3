// core/scoring/raw_score.hpp
//
// The raw score of one MetricVector under a resolver's MappingWeights.
//
// Plain form: the twelve products weight_i x metric_i added left to right in MetricVector
// order, plus the bonus: (n - 1) x multi_signal_bonus when n >= 2 of levenshtein,
// token_overlap, phonetic and initialism are > 0, plus 0.625 x the damerau_levenshtein weight
// when damerau_levenshtein >= 0.75 and damerau_levenshtein - levenshtein > 0.05. NaN never
// counts as a signal and fails both Damerau tests.
//
// Calibrated form (only when a resolver's calibrated_scoring flag is on): the plain score plus
// three interaction terms, passed through a logistic curve 1 / (1 + e^(-scale (z - midpoint))).
// The result lies in (0, 1) for finite z.
//
// All functions are pure and never allocate. The order of additions is part of the contract:
// it fixes the last bits of every score.
#pragma once

#include <array>

#include "core/pipeline/pipeline.hpp"
#include "core/similarity/metrics.hpp"

namespace vk {

// The thirteen weights followed by the five ScoreCalibration values.
struct CalibrationBlock {
  MappingWeights weights;
  ScoreCalibration calibration;
};

// The first twelve weights, in MetricVector order.
std::array<double, kMetricCount> metric_weights(const MappingWeights& w) noexcept;

// The bonus part of the plain form: multi-signal bonus plus Damerau bonus.
double score_bonus(const MetricVector& m, const MappingWeights& w) noexcept;

double plain_raw_score(const MetricVector& m, const MappingWeights& w) noexcept;

// The calibrated form; reads the weights of the block only.
double calibrated_raw_score(const CalibrationBlock& block, const MetricVector& m) noexcept;

// The raw score every pass uses: the calibrated form when a block is given (the weights
// argument is then not read), else the plain form.
double default_raw_score(const MetricVector& m, const MappingWeights& w,
                         const CalibrationBlock* calibration) noexcept;

}  // namespace vk
