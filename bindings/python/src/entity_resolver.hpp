// bindings/python/src/entity_resolver.hpp
//
// What an EntityResolver object holds, how the three constructors from data end in one builder,
// and how a payload becomes a Python object.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bindings/python/src/binder.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/pipeline/priors.hpp"

namespace vk::py {

// Never changed after construction; every method reads it.
struct ResolverPayload {
  MappingPipeline pipeline;
  // Present only when the constructor produced at least one prior: those priors, no years,
  // margins 0.5 and 0.75.
  std::optional<PriorContext> stored_priors;
};

// The caller's resolver settings; absent ones take the EntityResolver defaults.
struct ResolverSettings {
  std::optional<std::uint32_t> max_edit_distance;
  std::optional<double> min_trigram_similarity;
  std::optional<std::uint64_t> max_candidates;
  std::optional<double> min_raw_score;
  bool abstention_enabled = true;
  bool require_meaningful_token_evidence = true;
  bool reject_numeric_mismatch = true;
  std::optional<double> min_fuzzy_token_similarity;
};

// Converts the eight settings parameters, which every data constructor has in this order
// starting at slot `first` of `sig`.
bool convert_settings(const Signature& sig, PyObject* const* slots, std::size_t first,
                      ResolverSettings& out);

// Checks the settings (ValueError with the setting's message, first failure only), then builds
// the pipeline over the entries. nullptr with the exception set on failure.
std::unique_ptr<ResolverPayload> build_entity_resolver(std::vector<PipelineEntry> entries,
                                                       std::optional<PriorContext> stored_priors,
                                                       const ResolverSettings& settings);

// Frequencies summed per normal form become priors ln f / ln fmax (capped at 1) for every sum
// above 1; nothing when the largest sum is not above 1. First-seen order of the normal forms.
std::vector<Prior> priors_from_frequencies(
    const std::vector<std::pair<std::string, double>>& frequencies);

// A key or column name after trimming; None or blank means none is in force.
std::optional<std::string> trimmed_name(std::optional<std::string_view> name);

// ValueError "provide either a prior score key/column or a frequency key/column, not both" when
// both are named.
bool check_one_weight_source(const std::optional<std::string>& prior_name,
                             const std::optional<std::string>& frequency_name);

// What from_records and from_csv collect before the build.
struct CollectedEntries {
  std::vector<PipelineEntry> entries;
  std::vector<Prior> score_priors;
  std::vector<std::pair<std::string, double>> frequencies;

  // A value's prior score, which must lie between 0.0 and 1.0 (ValueError otherwise).
  bool add_score_prior(std::string value, double score);
};

// Settles the stored priors (the score priors when there are any, otherwise
// priors_from_frequencies; no context when that is empty) and builds the resolver.
PyObject* new_entity_resolver(CollectedEntries collected, const ResolverSettings& settings);

// A new EntityResolver object owning `payload`; nullptr with an exception on failure. A null
// payload is a failure whose exception is already set.
PyObject* new_entity_resolver(std::unique_ptr<ResolverPayload> payload);

// Self borrow: the payload of `self` for the duration of one call, or nullptr with TypeError
// "'{}' object cannot be converted to 'EntityResolver'" for any other object.
const ResolverPayload* borrow_entity_resolver(PyObject* self);

// Method bodies defined beside the type (the FASTCALL form of entry.hpp): the static
// constructors in resolver_records.cpp and resolver_csv.cpp, the resolve family in
// resolver_resolve.cpp.
PyObject* py_from_records(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames);
PyObject* py_from_csv(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* py_resolve(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* py_resolve_many(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames);
PyObject* py_resolve_response(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames);
PyObject* py_resolve_many_response(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                   PyObject* kwnames);
PyObject* py_resolve_with_priors(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                 PyObject* kwnames);
PyObject* py_resolve_anchor_token(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                  PyObject* kwnames);
PyObject* py_resolve_anchor_token_response(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                           PyObject* kwnames);

extern const char kFromRecordsDoc[];
extern const char kFromCsvDoc[];
extern const char kResolveDoc[];
extern const char kResolveManyDoc[];
extern const char kResolveResponseDoc[];
extern const char kResolveManyResponseDoc[];
extern const char kResolveWithPriorsDoc[];
extern const char kResolveAnchorTokenDoc[];
extern const char kResolveAnchorTokenResponseDoc[];

}  // namespace vk::py
