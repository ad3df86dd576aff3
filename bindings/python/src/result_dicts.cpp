/*
 * Turns resolver results into Python objects. A response becomes a dict holding its query,
 * candidate list, all-candidate names, ambiguity flag and ambiguity summary, and each candidate
 * becomes a dict with optional features and explanation sub-dicts. Every builder makes a new dict
 * and fills it through put, which takes over each value reference. It returns a new reference, or
 * nullptr at the first failure, while PyRef drops whatever was half built. Keys are interned
 * strings made by keys(); each builder that uses them fetches them first and hands them to the
 * private helpers, and nested lists and dicts are built before their parent and moved into it with
 * release().
 */
#include "bindings/python/src/result_dicts.hpp"

#include <array>
#include <string>

#include "bindings/python/src/py_ref.hpp"
#include "core/scoring/explanation.hpp"
#include "core/similarity/metrics.hpp"

namespace vk::py {
namespace {

// Interned key objects, made on first use and kept for the life of the process.
struct Keys {
  PyObject* name;
  PyObject* raw_score;
  PyObject* confidence;
  PyObject* matched_alias;
  PyObject* prior_boost;
  PyObject* features;
  PyObject* explanation;
  PyObject* metrics;
  PyObject* metric;
  PyObject* value;
  PyObject* weight;
  PyObject* contribution;
  PyObject* multi_bonus;
  PyObject* final_score;
  PyObject* query;
  PyObject* candidates;
  PyObject* all_candidates;
  PyObject* ambiguous;
  PyObject* ambiguity;
  PyObject* top_candidate;
  PyObject* runner_up_candidate;
  PyObject* raw_score_gap;
  PyObject* confidence_gap;
  PyObject* candidates_within_margin;
  PyObject* raw_score_margin;
  // Slot i holds the interned kMetricNames[i], and metrics_to_dict pairs it with the i-th value of
  // a MetricVector, so both orders must agree.
  std::array<PyObject*, 12> metric_names;
};

const Keys* keys() {
  static Keys k{};
  // Set only after every key exists; a failed run leaves the keys already made in place, and the
  // next call retries, interning only the slots still null.
  static bool ready = false;
  if (ready) return &k;
  // names and slots must match index for index; the static_assert below compares only their
  // counts, not their order.
  const char* names[] = {"name",
                         "raw_score",
                         "confidence",
                         "matched_alias",
                         "prior_boost",
                         "features",
                         "explanation",
                         "metrics",
                         "metric",
                         "value",
                         "weight",
                         "contribution",
                         "multi_bonus",
                         "final_score",
                         "query",
                         "candidates",
                         "all_candidates",
                         "ambiguous",
                         "ambiguity",
                         "top_candidate",
                         "runner_up_candidate",
                         "raw_score_gap",
                         "confidence_gap",
                         "candidates_within_margin",
                         "raw_score_margin"};
  PyObject** slots[] = {&k.name,
                        &k.raw_score,
                        &k.confidence,
                        &k.matched_alias,
                        &k.prior_boost,
                        &k.features,
                        &k.explanation,
                        &k.metrics,
                        &k.metric,
                        &k.value,
                        &k.weight,
                        &k.contribution,
                        &k.multi_bonus,
                        &k.final_score,
                        &k.query,
                        &k.candidates,
                        &k.all_candidates,
                        &k.ambiguous,
                        &k.ambiguity,
                        &k.top_candidate,
                        &k.runner_up_candidate,
                        &k.raw_score_gap,
                        &k.confidence_gap,
                        &k.candidates_within_margin,
                        &k.raw_score_margin};
  static_assert(std::size(names) == std::size(slots));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    if (*slots[i] == nullptr) *slots[i] = PyUnicode_InternFromString(names[i]);
    if (*slots[i] == nullptr) return nullptr;
  }
  for (std::size_t i = 0; i < kMetricNames.size(); ++i) {
    if (k.metric_names[i] == nullptr) {
      // The copy into std::string supplies the NUL-terminated text PyUnicode_InternFromString
      // reads.
      k.metric_names[i] = PyUnicode_InternFromString(std::string(kMetricNames[i]).c_str());
    }
    if (k.metric_names[i] == nullptr) return nullptr;
  }
  ready = true;
  return &k;
}

PyObject* text(std::string_view s) {
  // Bytes that are not valid UTF-8 become U+FFFD under the "replace" handler, so an encoding fault
  // alone does not stop a dict from being built.
  return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
}

// Sets dict[key] = value, stealing value. False on failure.
bool put(PyObject* dict, PyObject* key, PyObject* value) {
  // Stealing first means the value is released on every path, including a failed PyDict_SetItem,
  // which does not steal; a null value from a failed constructor gives false with that
  // constructor's error in place.
  PyRef owned = PyRef::steal(value);
  return owned && PyDict_SetItem(dict, key, owned.get()) == 0;
}

bool put_float(PyObject* dict, PyObject* key, double v) {
  return put(dict, key, PyFloat_FromDouble(v));
}

PyObject* explanation_to_dict(const Keys& k, const ScoreExplanation& e) {
  // Each metric row becomes a dict of metric, value, weight and contribution; d drops a
  // half-filled row dict when a put fails.
  PyRef rows = PyRef::steal(list_of(e.metrics, [&k](const ExplanationRow& row) -> PyObject* {
    PyRef d = PyRef::steal(PyDict_New());
    if (!d || !put(d.get(), k.metric, text(row.metric)) ||
        !put_float(d.get(), k.value, row.value) || !put_float(d.get(), k.weight, row.weight) ||
        !put_float(d.get(), k.contribution, row.contribution)) {
      return nullptr;
    }
    return d.release();
  }));
  if (!rows) return nullptr;
  PyRef d = PyRef::steal(PyDict_New());
  // rows.release() hands the list to put, which owns it from here whether or not the insertion
  // succeeds.
  if (!d || !put(d.get(), k.metrics, rows.release()) ||
      !put_float(d.get(), k.multi_bonus, e.multi_bonus) ||
      !put_float(d.get(), k.raw_score, e.raw_score) ||
      !put_float(d.get(), k.final_score, e.final_score)) {
    return nullptr;
  }
  return d.release();
}

PyObject* ambiguity_to_dict(const Keys& k, const AmbiguitySummary& a) {
  PyRef d = PyRef::steal(PyDict_New());
  if (!d || !put(d.get(), k.top_candidate, text(a.top_candidate)) ||
      !put(d.get(), k.runner_up_candidate, text(a.runner_up_candidate)) ||
      !put_float(d.get(), k.raw_score_gap, a.raw_score_gap) ||
      !put_float(d.get(), k.confidence_gap, a.confidence_gap) ||
      !put(d.get(), k.candidates_within_margin,
           PyLong_FromUnsignedLongLong(a.candidates_within_margin)) ||
      !put_float(d.get(), k.raw_score_margin, a.raw_score_margin)) {
    return nullptr;
  }
  return d.release();
}

}  // namespace

PyObject* metrics_to_dict(const MetricVector& m) {
  const Keys* k = keys();
  if (k == nullptr) return nullptr;
  const auto values = m.values();
  PyRef d = PyRef::steal(PyDict_New());
  if (!d) return nullptr;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!put_float(d.get(), k->metric_names[i], values[i])) return nullptr;
  }
  return d.release();
}

PyObject* resolver_candidate_to_dict(const ResolverCandidate& c, bool features) {
  const Keys* k = keys();
  if (k == nullptr) return nullptr;
  PyRef d = PyRef::steal(PyDict_New());
  // Three keys are always present; matched_alias, prior_boost and explanation follow only when the
  // candidate has them, and features only when asked, so a dict holds 3 to 7 keys.
  if (!d || !put(d.get(), k->name, text(c.name)) ||
      !put_float(d.get(), k->raw_score, c.raw_score) ||
      !put_float(d.get(), k->confidence, c.confidence)) {
    return nullptr;
  }
  if (c.matched_alias && !put(d.get(), k->matched_alias, text(*c.matched_alias))) return nullptr;
  if (c.prior_boost && !put_float(d.get(), k->prior_boost, *c.prior_boost)) return nullptr;
  // A failed metrics_to_dict gives put a null value, which it reports as false.
  if (features && !put(d.get(), k->features, metrics_to_dict(c.features))) return nullptr;
  if (c.explanation && !put(d.get(), k->explanation, explanation_to_dict(*k, *c.explanation))) {
    return nullptr;
  }
  return d.release();
}

PyObject* candidate_list(const ResolveResponse& r, bool features) {
  return list_of(r.candidates, [features](const ResolverCandidate& c) {
    return resolver_candidate_to_dict(c, features);
  });
}

PyObject* resolve_response_to_dict(const ResolveResponse& r, bool features) {
  const Keys* k = keys();
  if (k == nullptr) return nullptr;
  // Both lists are built before the dict, so a failure here needs no cleanup of the dict.
  PyRef candidates = PyRef::steal(candidate_list(r, features));
  if (!candidates) return nullptr;
  // all_candidates holds only names, each decoded through text.
  PyRef all = PyRef::steal(list_of(r.all_candidates, text));
  if (!all) return nullptr;
  PyRef d = PyRef::steal(PyDict_New());
  if (!d || !put(d.get(), k->query, text(r.query)) ||
      !put(d.get(), k->candidates, candidates.release()) ||
      !put(d.get(), k->all_candidates, all.release()) ||
      !put(d.get(), k->ambiguous, PyBool_FromLong(r.ambiguous ? 1 : 0))) {
    return nullptr;
  }
  // Py_NewRef gives None its own reference so put can steal it just like a built summary; a
  // missing summary is stored as None rather than left out.
  PyObject* ambiguity = r.ambiguity ? ambiguity_to_dict(*k, *r.ambiguity) : Py_NewRef(Py_None);
  if (!put(d.get(), k->ambiguity, ambiguity)) return nullptr;
  return d.release();
}

}  // namespace vk::py
