// bindings/python/src/resolver_resolve.cpp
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

#include "bindings/python/src/args.hpp"
#include "bindings/python/src/entity_resolver.hpp"
#include "bindings/python/src/py_ref.hpp"
#include "bindings/python/src/result_dicts.hpp"
#include "core/scoring/anchor.hpp"

namespace vk::py {

// Each text is handed to the Signature built in its method, and the order of its parameters fixes
// the slot each argument lands in within `a`, so moving a parameter here shifts every index the
// method reads.
const char kResolveDoc[] = "resolve($self, query, top_n=5)\n--\n\n";
const char kResolveManyDoc[] = "resolve_many($self, queries, top_n=5)\n--\n\n";
const char kResolveResponseDoc[] =
    "resolve_response($self, query, top_n=5, include_explanations=False, min_raw_score=None)"
    "\n--\n\n";
// Slots are queries 0, top_n 1, include_explanations 2, min_raw_score 3 and priors 4, then the
// five prior options at 5 to 9, which is why convert_prior_options starts at 5 below.
const char kResolveManyResponseDoc[] =
    "resolve_many_response($self, queries, top_n=5, include_explanations=False, "
    "min_raw_score=None, priors=None, context_year=None, context_start_year=None, "
    "context_end_year=None, raw_score_margin=0.5, max_raw_score_boost=0.75)\n--\n\n";
// Here priors sits at slot 1 and the prior options at 3 to 7, ahead of include_explanations at 8
// and min_raw_score at 9.
const char kResolveWithPriorsDoc[] =
    "resolve_with_priors($self, query, priors, top_n=5, context_year=None, "
    "context_start_year=None, context_end_year=None, raw_score_margin=0.5, "
    "max_raw_score_boost=0.75, include_explanations=False, min_raw_score=None)\n--\n\n";
const char kResolveAnchorTokenDoc[] = "resolve_anchor_token($self, query, top_n=5)\n--\n\n";
// Slots are query 0, top_n 1, priors 2 and the prior options 3 to 7; there is no explanations or
// min_raw_score parameter.
const char kResolveAnchorTokenResponseDoc[] =
    "resolve_anchor_token_response($self, query, top_n=5, priors=None, context_year=None, "
    "context_start_year=None, context_end_year=None, raw_score_margin=0.5, "
    "max_raw_score_boost=0.75)\n--\n\n";

namespace {

ExplanationSetting explanation_flag(bool on) {
  return on ? ExplanationSetting::kOn : ExplanationSetting::kOff;
}

// The single-query path: the given context, else the stored one, else none. (A merged context is
// absent only when there are no stored priors either.)
ResolveResponse resolve_one(const ResolverPayload& r, std::string_view query, std::uint64_t top_n,
                            bool explanations, std::optional<double> min_raw_score,
                            const PriorContext* context) {
  // A context from the caller always wins; passing nullptr is how resolve and resolve_response get
  // the stored priors.
  if (context == nullptr && r.stored_priors) context = &*r.stored_priors;
  return resolve_query(r.pipeline, query, top_n, nullptr, min_raw_score, nullptr,
                       explanation_flag(explanations), context);
}

// The call's years and margins, in signature order starting at slot `first`.
struct PriorOptions {
  std::optional<std::int32_t> context_year, context_start_year, context_end_year;
  // These defaults equal the ones written in the signature texts above, so keep both in step.
  double raw_score_margin = 0.5;
  double max_raw_score_boost = 0.75;
};

// Converts the five consecutive slots first to first+4 and returns false at the first conversion
// that fails; with first=3 the years come from slots 3, 4 and 5 and the margin and boost from 6
// and 7.
bool convert_prior_options(const Signature& sig, PyObject* const* a, std::size_t first,
                           PriorOptions& out) {
  std::size_t i = first;
  return arg_optional_i32(a[i], sig.name(i), out.context_year) &&
         arg_optional_i32(a[i + 1], sig.name(i + 1), out.context_start_year) &&
         arg_optional_i32(a[i + 2], sig.name(i + 2), out.context_end_year) &&
         arg_f64(a[i + 3], sig.name(i + 3), out.raw_score_margin) &&
         arg_f64(a[i + 4], sig.name(i + 4), out.max_raw_score_boost);
}

// parse_priors (unless `priors` is None and `none_means_no_priors`), then merge_prior_context.
bool merged_context(const ResolverPayload& r, PyObject* priors, bool none_means_no_priors,
                    const PriorOptions& o, std::optional<PriorContext>& out) {
  std::optional<std::vector<Prior>> call_priors;
  // Parsing is skipped only when the caller lets None mean no priors and priors is missing or
  // None. call_priors then stays empty, so only the stored priors feed the merge, while the call's
  // years and margins are still passed. When none_means_no_priors is false, even None goes to
  // parse_priors, which decides whether it is accepted.
  if (!(none_means_no_priors && (priors == nullptr || priors == Py_None))) {
    std::vector<Prior> parsed;
    if (!parse_priors(priors, parsed)) return false;
    call_priors = std::move(parsed);
  }
  // call_priors is moved in here; on false the merge's failure is returned as it is and no resolve
  // runs.
  return merge_prior_context(r.stored_priors, std::move(call_priors), o.context_year,
                             o.context_start_year, o.context_end_year, o.raw_score_margin,
                             o.max_raw_score_boost, out);
}

}  // namespace

PyObject* py_resolve(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // Built once, on the first call, from the signature text, and shared by every later call.
  static const Signature sig(kResolveDoc);
  PyObject* a[2];
  // Returning nullptr reports a raised error to CPython, so every early return below hands back
  // the failing step's result unchanged.
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  const ResolverPayload* r = borrow_entity_resolver(self);
  if (r == nullptr) return nullptr;
  std::string_view query;
  // Starts at the signature's default of 5.
  std::uint64_t top_n = 5;
  if (!arg_str(a[0], sig.name(0), query) || !arg_u64(a[1], sig.name(1), top_n)) return nullptr;
  // Plain candidate list without features; the null context makes resolve_one fall back to the
  // stored priors.
  return candidate_list(resolve_one(*r, query, top_n, false, std::nullopt, nullptr), false);
}

PyObject* py_resolve_many(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames) {
  static const Signature sig(kResolveManyDoc);
  PyObject* a[2];
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  const ResolverPayload* r = borrow_entity_resolver(self);
  if (r == nullptr) return nullptr;
  // queries and top_n go straight into the request; prior_context is never assigned on this path.
  ResolveRequest request;
  if (!arg_str_sequence(a[0], sig.name(0), request.queries) ||
      !arg_u64(a[1], sig.name(1), request.top_n)) {
    return nullptr;
  }
  // Forced off so the candidate dicts below carry no explanation key, which
  // resolver_candidate_to_dict adds whenever a candidate has one.
  request.include_explanations = ExplanationSetting::kOff;
  // Yields a list holding one candidate list per response.
  return list_of(resolve_queries(r->pipeline, request),
                 [](const ResolveResponse& response) { return candidate_list(response, false); });
}

PyObject* py_resolve_response(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames) {
  static const Signature sig(kResolveResponseDoc);
  PyObject* a[4];
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  const ResolverPayload* r = borrow_entity_resolver(self);
  if (r == nullptr) return nullptr;
  std::string_view query;
  std::uint64_t top_n = 5;
  bool explanations = false;
  std::optional<double> min_raw_score;
  if (!arg_str(a[0], sig.name(0), query) || !arg_u64(a[1], sig.name(1), top_n) ||
      !arg_bool(a[2], sig.name(2), explanations) ||
      !arg_optional_f64(a[3], sig.name(3), min_raw_score)) {
    return nullptr;
  }
  // The explanations flag is also passed as the features flag, so include_explanations=True adds
  // each candidate's features dict along with its explanation.
  return resolve_response_to_dict(
      resolve_one(*r, query, top_n, explanations, min_raw_score, nullptr), explanations);
}

PyObject* py_resolve_with_priors(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                 PyObject* kwnames) {
  static const Signature sig(kResolveWithPriorsDoc);
  PyObject* a[10];
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  const ResolverPayload* r = borrow_entity_resolver(self);
  if (r == nullptr) return nullptr;
  std::string_view query;
  std::uint64_t top_n = 5;
  PriorOptions options;
  bool explanations = false;
  std::optional<double> min_raw_score;
  // Slot 1 (priors) is skipped here and parsed last, so a bad top_n or year is reported before a
  // bad priors value.
  if (!arg_str(a[0], sig.name(0), query) || !arg_u64(a[2], sig.name(2), top_n) ||
      !convert_prior_options(sig, a, 3, options) || !arg_bool(a[8], sig.name(8), explanations) ||
      !arg_optional_f64(a[9], sig.name(9), min_raw_score)) {
    return nullptr;
  }
  std::optional<PriorContext> context;
  // none_means_no_priors is false, so even None goes to parse_priors, which decides whether it is
  // accepted.
  if (!merged_context(*r, a[1], false, options, context)) return nullptr;
  return resolve_response_to_dict(
      resolve_one(*r, query, top_n, explanations, min_raw_score, context ? &*context : nullptr),
      explanations);
}

PyObject* py_resolve_many_response(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                   PyObject* kwnames) {
  static const Signature sig(kResolveManyResponseDoc);
  PyObject* a[10];
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  const ResolverPayload* r = borrow_entity_resolver(self);
  if (r == nullptr) return nullptr;
  ResolveRequest request;
  bool explanations = false;
  PriorOptions options;
  // Slot 4 (priors) is left for merged_context until these conversions have succeeded.
  if (!arg_str_sequence(a[0], sig.name(0), request.queries) ||
      !arg_u64(a[1], sig.name(1), request.top_n) || !arg_bool(a[2], sig.name(2), explanations) ||
      !arg_optional_f64(a[3], sig.name(3), request.min_raw_score) ||
      !convert_prior_options(sig, a, 5, options)) {
    return nullptr;
  }
  // The merge writes straight into the request, so every query shares one context; None for priors
  // means only the stored priors go into the merge.
  if (!merged_context(*r, a[4], true, options, request.prior_context)) return nullptr;
  request.include_explanations = explanation_flag(explanations);
  // explanations is captured by value, and as in resolve_response it also turns on each
  // candidate's features dict.
  return list_of(resolve_queries(r->pipeline, request), [explanations](const ResolveResponse& x) {
    return resolve_response_to_dict(x, explanations);
  });
}

PyObject* py_resolve_anchor_token(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                  PyObject* kwnames) {
  static const Signature sig(kResolveAnchorTokenDoc);
  PyObject* a[2];
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  const ResolverPayload* r = borrow_entity_resolver(self);
  if (r == nullptr) return nullptr;
  std::string_view query;
  std::uint64_t top_n = 5;
  if (!arg_str(a[0], sig.name(0), query) || !arg_u64(a[1], sig.name(1), top_n)) return nullptr;
  // The stored priors, or none, are passed directly; resolve_anchor takes no explanation or
  // threshold argument.
  const PriorContext* stored = r->stored_priors ? &*r->stored_priors : nullptr;
  return candidate_list(resolve_anchor(r->pipeline, query, top_n, stored), false);
}

PyObject* py_resolve_anchor_token_response(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                           PyObject* kwnames) {
  static const Signature sig(kResolveAnchorTokenResponseDoc);
  PyObject* a[8];
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  const ResolverPayload* r = borrow_entity_resolver(self);
  if (r == nullptr) return nullptr;
  std::string_view query;
  std::uint64_t top_n = 5;
  PriorOptions options;
  // Slot 2 (priors) is parsed afterwards by merged_context.
  if (!arg_str(a[0], sig.name(0), query) || !arg_u64(a[1], sig.name(1), top_n) ||
      !convert_prior_options(sig, a, 3, options)) {
    return nullptr;
  }
  std::optional<PriorContext> context;
  // None for priors means only the stored priors, plus this call's years and margins, go into the
  // merge.
  if (!merged_context(*r, a[2], true, options, context)) return nullptr;
  return resolve_response_to_dict(
      resolve_anchor(r->pipeline, query, top_n, context ? &*context : nullptr), false);
}

}  // namespace vk::py
