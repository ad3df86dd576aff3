// core/scoring/query_scoring.hpp
//
// The scoring one query runs with, settled once before its first pass: the request's weights,
// floor and explanation setting where given, the resolver's own otherwise, and a calibration
// block made from the weights in force when the resolver calibrates its scores.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/pipeline/pipeline.hpp"
#include "core/pipeline/priors.hpp"
#include "core/scoring/finish.hpp"
#include "core/scoring/hits.hpp"
#include "core/scoring/pipeline_access.hpp"
#include "core/scoring/query_reading.hpp"
#include "core/scoring/raw_score.hpp"
#include "core/scoring/resolve.hpp"

namespace vk::detail {

struct QueryScoring {
  // `weights` and `min_raw_score` replace the resolver's own when given (null / absent: not).
  // `reading`: what the answers copy of long names and how the evidence test reads the query.
  QueryScoring(const MappingPipeline& pipeline, const MappingWeights* weights,
               std::optional<double> min_raw_score, ExplanationSetting include_explanations,
               const QueryReading& reading = {})
      : weights(weights ? *weights : stored_weights(pipeline)),
        floor(min_raw_score ? min_raw_score : resolver_config(pipeline).min_raw_score),
        explain(include_explanations == ExplanationSetting::kResolverDefault
                    ? resolver_config(pipeline).default_include_explanations
                    : include_explanations == ExplanationSetting::kOn),
        reading(reading) {
    const ResolverConfig& config = resolver_config(pipeline);
    if (config.calibrated_scoring) {
      calibration_block = CalibrationBlock{this->weights, config.calibration};
    }
  }
  QueryScoring(const QueryScoring&) = delete;  // calibration() points into the object
  QueryScoring& operator=(const QueryScoring&) = delete;

  const CalibrationBlock* calibration() const {
    return calibration_block ? &*calibration_block : nullptr;
  }

  // The answer from one pass's hits (build_resolve_response).
  ResolveResponse finish(std::string_view text, std::uint64_t top_n, ScoredHits hits,
                         const PriorContext* prior_context) const {
    return build_resolve_response(text, top_n, std::move(hits.candidates), std::move(hits.names),
                                  explain, weights, prior_context);
  }

  const MappingWeights& weights;
  std::optional<double> floor;
  bool explain;
  QueryReading reading;
  std::optional<CalibrationBlock> calibration_block;
};

}  // namespace vk::detail
