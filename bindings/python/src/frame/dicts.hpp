// bindings/python/src/frame/dicts.hpp
//
// Conversions to Python shared by both classes: the one table of result-dict keys (interned
// once, on the first dict built, and kept in the module state), a dict builder that inserts in
// call order (Python shows keys in insertion order, which is part of the interface), and lists.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "bindings/python/src/frame/py_ref.hpp"
#include "core/similarity/metrics.hpp"

namespace vk::py {

// Every key of every result dict: the enumerator and its text, in one list.
#define VK_DICT_KEYS(X)                                                   \
  X(kName, "name")                                                        \
  X(kRawScore, "raw_score")                                               \
  X(kConfidence, "confidence")                                            \
  X(kMatchedAlias, "matched_alias")                                       \
  X(kPriorBoost, "prior_boost")                                           \
  X(kFeatures, "features")                                                \
  X(kExplanation, "explanation")                                          \
  X(kMetrics, "metrics")                                                  \
  X(kMetric, "metric")                                                    \
  X(kValue, "value")                                                      \
  X(kWeight, "weight")                                                    \
  X(kContribution, "contribution")                                        \
  X(kMultiBonus, "multi_bonus")                                           \
  X(kFinalScore, "final_score")                                           \
  X(kQuery, "query")                                                      \
  X(kCandidates, "candidates")                                            \
  X(kAllCandidates, "all_candidates")                                     \
  X(kAmbiguous, "ambiguous")                                              \
  X(kAmbiguity, "ambiguity")                                              \
  X(kTopCandidate, "top_candidate")                                       \
  X(kRunnerUpCandidate, "runner_up_candidate")                            \
  X(kRawScoreGap, "raw_score_gap")                                        \
  X(kConfidenceGap, "confidence_gap")                                     \
  X(kCandidatesWithinMargin, "candidates_within_margin")                  \
  X(kRawScoreMargin, "raw_score_margin")                                  \
  X(kMaxEditDistance, "max_edit_distance")                                \
  X(kMinTrigramSimilarity, "min_trigram_similarity")                      \
  X(kMaxCandidates, "max_candidates")                                     \
  X(kMinRawScore, "min_raw_score")                                        \
  X(kAbstention, "abstention")                                            \
  X(kEnabled, "enabled")                                                  \
  X(kRequireMeaningfulTokenEvidence, "require_meaningful_token_evidence") \
  X(kRejectNumericMismatch, "reject_numeric_mismatch")                    \
  X(kMinFuzzyTokenSimilarity, "min_fuzzy_token_similarity")

enum class Key : std::uint8_t {
#define VK_KEY_ENUMERATOR(e, text) e,
  VK_DICT_KEYS(VK_KEY_ENUMERATOR)
#undef VK_KEY_ENUMERATOR
};

inline constexpr auto kKeyTexts = std::to_array<std::string_view>({
#define VK_KEY_TEXT(e, text) text,
    VK_DICT_KEYS(VK_KEY_TEXT)
#undef VK_KEY_TEXT
});

// The interned key objects: one per Key, then one per metric in kMetricNames order.
struct DictKeys {
  std::array<PyObject*, kKeyTexts.size()> keys{};
  std::array<PyObject*, kMetricCount> metrics{};

  PyObject* operator[](Key k) const noexcept { return keys[static_cast<std::size_t>(k)]; }
};

// The keys, made on first use; nullptr with an exception set when that fails.
const DictKeys* dict_keys();

// A new str from UTF-8 text (invalid sequences replaced, which valid text never has).
PyObject* text(std::string_view s);

// Builds one dict. Each `put` steals its value; after the first failure the rest are skipped and
// `release` returns nullptr with the exception set.
class DictBuilder {
 public:
  DictBuilder();
  DictBuilder& put(PyObject* key, PyObject* value);
  DictBuilder& put(Key key, PyObject* value);
  DictBuilder& put_float(Key key, double value) { return put(key, PyFloat_FromDouble(value)); }
  DictBuilder& put_text(Key key, std::string_view value) { return put(key, text(value)); }
  DictBuilder& put_bool(Key key, bool value) { return put(key, PyBool_FromLong(value ? 1 : 0)); }
  [[nodiscard]] PyObject* release() { return dict_.release(); }

 private:
  const DictKeys* keys_;
  PyRef dict_;
};

// A new list of to_item(x) for each x of `items`, in order. `to_item` returns a new reference,
// or nullptr with an exception set, which fails the whole list.
template <class Items, class ToItem>
PyObject* list_of(const Items& items, ToItem to_item) {
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
  if (!list) return nullptr;
  Py_ssize_t i = 0;
  for (const auto& x : items) {
    PyObject* item = to_item(x);
    if (item == nullptr) return nullptr;
    PyList_SET_ITEM(list.get(), i++, item);
  }
  return list.release();
}

}  // namespace vk::py
