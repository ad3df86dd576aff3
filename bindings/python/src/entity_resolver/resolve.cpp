// bindings/python/src/entity_resolver/resolve.cpp
//
// The resolve family of EntityResolver. Each method converts its arguments in signature order
// (priors are parsed after the simple conversions), settles which PriorContext applies, whether
// explanations are computed and whether a per-call min_raw_score replaces the resolver's own,
// resolves, and builds the result dicts.
//
//   method                          context                         explanations   min_raw_score
//   resolve                         stored                          no             -
//   resolve_many                    none (stored priors not used)   no             -
//   resolve_response                stored                          the call's     the call's
//   resolve_with_priors             stored then the call's          the call's     the call's
//   resolve_many_response           stored then the call's          the call's     the call's
//   resolve_anchor_token            stored                          stored default -
//   resolve_anchor_token_response   stored then the call's          stored default -
#include "core/scoring/resolve.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings/python/src/entity_resolver/entity_resolver.hpp"
#include "bindings/python/src/entity_resolver/result_dicts.hpp"
#include "bindings/python/src/frame/arguments.hpp"
#include "bindings/python/src/frame/dicts.hpp"
#include "bindings/python/src/frame/errors.hpp"
#include "core/pipeline/prior_context.hpp"
#include "core/scoring/anchor.hpp"

namespace vk::py {
namespace {

ExplanationSetting explanation_flag(bool on) {
  return on ? ExplanationSetting::kOn : ExplanationSetting::kOff;
}

// The single-query path: the given context, else the stored one, else none. (A merged context is
// absent only when there are no stored priors either.)
ResolveResponse resolve_one(const Resolver& r, std::string_view query, std::uint64_t top_n,
                            bool explanations, std::optional<double> min_raw_score,
                            const PriorContext* context) {
  if (context == nullptr) context = r.stored_context();
  QuerySettings settings;
  settings.top_n = top_n;
  settings.min_raw_score = min_raw_score;
  settings.include_explanations = explanation_flag(explanations);
  settings.prior_context = context;
  return resolve_query(r.pipeline(), query, settings);
}

// The call's years and margins, in signature order starting at slot `First`.
template <std::size_t First, std::size_t N>
bool convert_prior_options(const Args<N>& a, PriorOptions& out) {
  return a.template convert<First>(arg_optional_i32, out.context_year) &&
         a.template convert<First + 1>(arg_optional_i32, out.context_start_year) &&
         a.template convert<First + 2>(arg_optional_i32, out.context_end_year) &&
         a.template convert<First + 3>(arg_f64, out.raw_score_margin) &&
         a.template convert<First + 4>(arg_f64, out.max_raw_score_boost);
}

// parse_priors (unless `priors` is None and `none_means_no_priors`), then merge_prior_context.
bool merged_context(const Resolver& r, PyObject* priors, bool none_means_no_priors,
                    const PriorOptions& options, std::optional<PriorContext>& out) {
  std::optional<std::vector<Prior>> call_priors;
  if (!(none_means_no_priors && (priors == nullptr || priors == Py_None))) {
    std::vector<Prior> parsed;
    if (!parse_priors(priors, parsed)) return false;
    call_priors = std::move(parsed);
  }
  ArgumentResult<std::optional<PriorContext>> merged =
      merge_prior_context(r.stored_priors(), std::move(call_priors), options);
  if (!merged.has_value()) {
    raise_error(merged.error());
    return false;
  }
  out = std::move(merged).value();
  return true;
}

const PriorContext* context_or_null(const std::optional<PriorContext>& context) {
  return context ? &*context : nullptr;
}

}  // namespace

PyObject* py_resolve(PyObject* self, const Args<2>& a) {
  const Resolver* r = borrow_resolver(self);
  if (r == nullptr) return nullptr;
  std::string_view query;
  std::uint64_t top_n = 5;
  if (!a.convert<0>(arg_str, query) || !a.convert<1>(arg_u64, top_n)) return nullptr;
  return candidate_list(resolve_one(*r, query, top_n, false, std::nullopt, nullptr), false);
}

PyObject* py_resolve_many(PyObject* self, const Args<2>& a) {
  const Resolver* r = borrow_resolver(self);
  if (r == nullptr) return nullptr;
  ResolveRequest request;
  if (!a.convert<0>(arg_str_sequence, request.queries) || !a.convert<1>(arg_u64, request.top_n)) {
    return nullptr;
  }
  request.include_explanations = ExplanationSetting::kOff;
  return list_of(resolve_queries(r->pipeline(), request),
                 [](const ResolveResponse& response) { return candidate_list(response, false); });
}

PyObject* py_resolve_response(PyObject* self, const Args<4>& a) {
  const Resolver* r = borrow_resolver(self);
  if (r == nullptr) return nullptr;
  std::string_view query;
  std::uint64_t top_n = 5;
  bool explanations = false;
  std::optional<double> min_raw_score;
  if (!a.convert<0>(arg_str, query) || !a.convert<1>(arg_u64, top_n) ||
      !a.convert<2>(arg_bool, explanations) || !a.convert<3>(arg_optional_f64, min_raw_score)) {
    return nullptr;
  }
  return resolve_response_to_dict(
      resolve_one(*r, query, top_n, explanations, min_raw_score, nullptr), explanations);
}

PyObject* py_resolve_with_priors(PyObject* self, const Args<10>& a) {
  const Resolver* r = borrow_resolver(self);
  if (r == nullptr) return nullptr;
  std::string_view query;
  std::uint64_t top_n = 5;
  PriorOptions options;
  bool explanations = false;
  std::optional<double> min_raw_score;
  if (!a.convert<0>(arg_str, query) || !a.convert<2>(arg_u64, top_n) ||
      !convert_prior_options<3>(a, options) || !a.convert<8>(arg_bool, explanations) ||
      !a.convert<9>(arg_optional_f64, min_raw_score)) {
    return nullptr;
  }
  std::optional<PriorContext> context;
  if (!merged_context(*r, a.get<1>(), false, options, context)) return nullptr;
  return resolve_response_to_dict(
      resolve_one(*r, query, top_n, explanations, min_raw_score, context_or_null(context)),
      explanations);
}

PyObject* py_resolve_many_response(PyObject* self, const Args<10>& a) {
  const Resolver* r = borrow_resolver(self);
  if (r == nullptr) return nullptr;
  ResolveRequest request;
  bool explanations = false;
  PriorOptions options;
  if (!a.convert<0>(arg_str_sequence, request.queries) || !a.convert<1>(arg_u64, request.top_n) ||
      !a.convert<2>(arg_bool, explanations) ||
      !a.convert<3>(arg_optional_f64, request.min_raw_score) ||
      !convert_prior_options<5>(a, options)) {
    return nullptr;
  }
  if (!merged_context(*r, a.get<4>(), true, options, request.prior_context)) return nullptr;
  request.include_explanations = explanation_flag(explanations);
  return list_of(resolve_queries(r->pipeline(), request), [explanations](const ResolveResponse& x) {
    return resolve_response_to_dict(x, explanations);
  });
}

PyObject* py_resolve_anchor_token(PyObject* self, const Args<2>& a) {
  const Resolver* r = borrow_resolver(self);
  if (r == nullptr) return nullptr;
  std::string_view query;
  std::uint64_t top_n = 5;
  if (!a.convert<0>(arg_str, query) || !a.convert<1>(arg_u64, top_n)) return nullptr;
  return candidate_list(resolve_anchor(r->pipeline(), query, top_n, r->stored_context()), false);
}

PyObject* py_resolve_anchor_token_response(PyObject* self, const Args<8>& a) {
  const Resolver* r = borrow_resolver(self);
  if (r == nullptr) return nullptr;
  std::string_view query;
  std::uint64_t top_n = 5;
  PriorOptions options;
  if (!a.convert<0>(arg_str, query) || !a.convert<1>(arg_u64, top_n) ||
      !convert_prior_options<3>(a, options)) {
    return nullptr;
  }
  std::optional<PriorContext> context;
  if (!merged_context(*r, a.get<2>(), true, options, context)) return nullptr;
  return resolve_response_to_dict(
      resolve_anchor(r->pipeline(), query, top_n, context_or_null(context)), false);
}

}  // namespace vk::py
