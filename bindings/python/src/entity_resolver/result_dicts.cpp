/*
 * Turns resolve results into Python objects through DictBuilder: resolve_response_to_dict nests
 * the list from candidate_list, whose entries come from resolver_candidate_to_dict, then adds the
 * all_candidates text list and, when present, the ambiguity dict built by ambiguity_to_dict.
 * Objects made outside a builder are released by hand when a later step fails, so a failed
 * response leaks nothing it created.
 */
#include "bindings/python/src/entity_resolver/result_dicts.hpp"

#include "bindings/python/src/frame/dicts.hpp"
#include "core/scoring/explanation.hpp"

namespace vk::py {
namespace {

PyObject* ambiguity_to_dict(const AmbiguitySummary& a) {
  return DictBuilder()
      .put_text(Key::kTopCandidate, a.top_candidate)
      .put_text(Key::kRunnerUpCandidate, a.runner_up_candidate)
      .put_float(Key::kRawScoreGap, a.raw_score_gap)
      .put_float(Key::kConfidenceGap, a.confidence_gap)
      .put(Key::kCandidatesWithinMargin, PyLong_FromUnsignedLongLong(a.candidates_within_margin))
      .put_float(Key::kRawScoreMargin, a.raw_score_margin)
      .release();
}

}  // namespace

// Optional fields are written only when set, so absent ones become missing keys rather than None;
// features come from the caller's flag, not from the candidate, because the candidate always
// carries them.
PyObject* resolver_candidate_to_dict(const ResolverCandidate& c, bool features) {
  DictBuilder d;
  d.put_text(Key::kName, c.name)
      .put_float(Key::kRawScore, c.raw_score)
      .put_float(Key::kConfidence, c.confidence);
  if (c.matched_alias) d.put_text(Key::kMatchedAlias, *c.matched_alias);
  if (c.prior_boost) d.put_float(Key::kPriorBoost, *c.prior_boost);
  if (features) d.put(Key::kFeatures, metrics_to_dict(c.features));
  if (c.explanation) d.put(Key::kExplanation, explanation_to_dict(*c.explanation));
  return d.release();
}

PyObject* candidate_list(const ResolveResponse& r, bool features) {
  return list_of(r.candidates, [features](const ResolverCandidate& c) {
    return resolver_candidate_to_dict(c, features);
  });
}

PyObject* resolve_response_to_dict(const ResolveResponse& r, bool features) {
  PyObject* candidates = candidate_list(r, features);
  if (candidates == nullptr) return nullptr;
  // Both lists are built before the dict; if this second one fails, the first has not been handed
  // to any builder yet and must be released here.
  PyObject* all = list_of(r.all_candidates, text);
  if (all == nullptr) {
    Py_DECREF(candidates);
    return nullptr;
  }
  return DictBuilder()
      .put_text(Key::kQuery, r.query)
      .put(Key::kCandidates, candidates)
      .put(Key::kAllCandidates, all)
      .put_bool(Key::kAmbiguous, r.ambiguous)
      .put(Key::kAmbiguity, r.ambiguity ? ambiguity_to_dict(*r.ambiguity) : Py_NewRef(Py_None))
      .release();
}

}  // namespace vk::py
