// bindings/python/src/entity_resolver/result_dicts.hpp
//
// The dicts the resolve family returns. Key names and insertion order are part of the interface
// (Python shows keys in insertion order); optional candidate keys are left out, never None.
//
//   candidate  name, raw_score, confidence, [matched_alias], [prior_boost], [features],
//              [explanation: metrics (twelve {metric, value, weight, contribution}),
//               multi_bonus, raw_score, final_score]
//   response   query, candidates, all_candidates, ambiguous, ambiguity (None or
//              {top_candidate, runner_up_candidate, raw_score_gap, confidence_gap,
//               candidates_within_margin, raw_score_margin})
//   features   the twelve metrics in MetricVector order (frame/dicts.hpp)
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "core/scoring/finish.hpp"
#include "core/similarity/metrics.hpp"

namespace vk::py {

PyObject* resolver_candidate_to_dict(const ResolverCandidate& candidate, bool features);
PyObject* resolve_response_to_dict(const ResolveResponse& response, bool features);
// The response's candidates as a list of candidate dicts.
PyObject* candidate_list(const ResolveResponse& response, bool features);

}  // namespace vk::py
