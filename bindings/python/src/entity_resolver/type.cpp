// bindings/python/src/entity_resolver/type.cpp
//
// The EntityResolver class: its text signatures (each also the method's docstring), its method
// table and its type object. Every method only reads the payload; the one later change inside a
// resolver is the pipeline's lookup tables, built once by the first query that needs them.
#include "bindings/python/src/entity_resolver/entity_resolver.hpp"
#include "bindings/python/src/frame/entry.hpp"
#include "bindings/python/src/frame/heap_type.hpp"
#include "bindings/python/src/frame/module_state.hpp"

namespace vk::py {
namespace {

// The class docstring: the class name and the constructor's text signature, then the marker
// that ends a text signature; Python shows that signature and an empty docstring.
constexpr char kEntityResolverSig[] =
    "EntityResolver(values, aliases=None, *, max_edit_distance=None, "
    "min_trigram_similarity=None, max_candidates=None, min_raw_score=None, "
    "abstention_enabled=True, require_meaningful_token_evidence=True, "
    "reject_numeric_mismatch=True, min_fuzzy_token_similarity=None)\n--\n\n";
// Each signature ends with the marker "\n--\n\n", so Python reads the text before it as the
// signature and leaves an empty docstring; the parameter order matches the slots the py_ function
// reads with convert<N>.
constexpr char kFromRecordsSig[] =
    "from_records(records, value_key=\"value\", aliases_key=\"aliases\", alias_separator=None, "
    "prior_key=None, frequency_key=None, *, max_edit_distance=None, "
    "min_trigram_similarity=None, max_candidates=None, min_raw_score=None, "
    "abstention_enabled=True, require_meaningful_token_evidence=True, "
    "reject_numeric_mismatch=True, min_fuzzy_token_similarity=None)\n--\n\n";
constexpr char kFromCsvSig[] =
    "from_csv(path, value_column, aliases_column=None, alias_separator=\"|\", delimiter=\",\", "
    "prior_column=None, frequency_column=None, *, has_headers=True, max_edit_distance=None, "
    "min_trigram_similarity=None, max_candidates=None, min_raw_score=None, "
    "abstention_enabled=True, require_meaningful_token_evidence=True, "
    "reject_numeric_mismatch=True, min_fuzzy_token_similarity=None)\n--\n\n";
constexpr char kFromBytesSig[] = "from_bytes(data)\n--\n\n";
constexpr char kLoadSig[] = "load(path)\n--\n\n";
constexpr char kFromFileSig[] = "from_file(path)\n--\n\n";
// Instance signatures name $self first, which Python's signature parser treats as the bound
// receiver and drops; the static constructors above have no $self.
constexpr char kToBytesSig[] = "to_bytes($self)\n--\n\n";
constexpr char kSaveSig[] = "save($self, path)\n--\n\n";
constexpr char kToFileSig[] = "to_file($self, path)\n--\n\n";
constexpr char kLenSig[] = "len($self)\n--\n\n";
constexpr char kIsEmptySig[] = "is_empty($self)\n--\n\n";
constexpr char kEstimatedMemoryBytesSig[] = "estimated_memory_bytes($self)\n--\n\n";
constexpr char kConfigSig[] = "config($self)\n--\n\n";
constexpr char kResolveSig[] = "resolve($self, query, top_n=5)\n--\n\n";
constexpr char kResolveManySig[] = "resolve_many($self, queries, top_n=5)\n--\n\n";
constexpr char kResolveResponseSig[] =
    "resolve_response($self, query, top_n=5, include_explanations=False, min_raw_score=None)"
    "\n--\n\n";
// The order here matches the slots py_resolve_many_response reads: queries 0, top_n 1,
// include_explanations 2, min_raw_score 3, priors 4, and the five prior options from 5, so keep
// the two in step.
constexpr char kResolveManyResponseSig[] =
    "resolve_many_response($self, queries, top_n=5, include_explanations=False, "
    "min_raw_score=None, priors=None, context_year=None, context_start_year=None, "
    "context_end_year=None, raw_score_margin=0.5, max_raw_score_boost=0.75)\n--\n\n";
// Here priors is required and second (slot 1); a None there still goes to parse_priors, unlike the
// other priors parameters, where None means no call priors.
constexpr char kResolveWithPriorsSig[] =
    "resolve_with_priors($self, query, priors, top_n=5, context_year=None, "
    "context_start_year=None, context_end_year=None, raw_score_margin=0.5, "
    "max_raw_score_boost=0.75, include_explanations=False, min_raw_score=None)\n--\n\n";
constexpr char kResolveAnchorTokenSig[] = "resolve_anchor_token($self, query, top_n=5)\n--\n\n";
// Slots: query 0, top_n 1, priors 2, prior options 3 to 7; there is no include_explanations or
// min_raw_score, and the stored settings apply.
constexpr char kResolveAnchorTokenResponseSig[] =
    "resolve_anchor_token_response($self, query, top_n=5, priors=None, context_year=None, "
    "context_start_year=None, context_end_year=None, raw_score_margin=0.5, "
    "max_raw_score_boost=0.75)\n--\n\n";

// The name is a template argument of MethodRows, which is why it is a namespace-scope constexpr
// array rather than a literal.
constexpr char kEntityResolverName[] = "EntityResolver";
using Rows = MethodRows<kEntityResolverName>;

// Two pairs of names share a body: from_file runs py_load and to_file runs py_save. The from_* and
// load rows are static and called on the class, the rest take self, and the all-null row ends the
// table as CPython requires.
PyMethodDef entity_resolver_methods[] = {
    Rows::static_method<kFromRecordsSig, py_from_records>("from_records"),
    Rows::static_method<kFromCsvSig, py_from_csv>("from_csv"),
    Rows::static_method<kFromBytesSig, py_from_bytes>("from_bytes"),
    Rows::static_method<kLoadSig, py_load>("load"),
    Rows::static_method<kFromFileSig, py_load>("from_file"),
    Rows::noargs_method<kToBytesSig, py_to_bytes>("to_bytes"),
    Rows::fast_method<kSaveSig, py_save>("save"),
    Rows::fast_method<kToFileSig, py_save>("to_file"),
    Rows::noargs_method<kLenSig, py_len>("len"),
    Rows::noargs_method<kIsEmptySig, py_is_empty>("is_empty"),
    Rows::noargs_method<kEstimatedMemoryBytesSig, py_estimated_memory_bytes>(
        "estimated_memory_bytes"),
    Rows::noargs_method<kConfigSig, py_config>("config"),
    Rows::fast_method<kResolveSig, py_resolve>("resolve"),
    Rows::fast_method<kResolveManySig, py_resolve_many>("resolve_many"),
    Rows::fast_method<kResolveResponseSig, py_resolve_response>("resolve_response"),
    Rows::fast_method<kResolveManyResponseSig, py_resolve_many_response>("resolve_many_response"),
    Rows::fast_method<kResolveWithPriorsSig, py_resolve_with_priors>("resolve_with_priors"),
    Rows::fast_method<kResolveAnchorTokenSig, py_resolve_anchor_token>("resolve_anchor_token"),
    Rows::fast_method<kResolveAnchorTokenResponseSig, py_resolve_anchor_token_response>(
        "resolve_anchor_token_response"),
    {nullptr, nullptr, 0, nullptr},
};

// tp_doc is the constructor signature, and tp_new builds through construct_from_values using that
// same signature; dealloc frees the Resolver payload, and the {0, nullptr} row ends the slot list.
PyType_Slot entity_resolver_slots[] = {
    {Py_tp_doc, const_cast<char*>(kEntityResolverSig)},
    {Py_tp_new, constructor_slot<kEntityResolverSig, construct_from_values>()},
    {Py_tp_dealloc, reinterpret_cast<void*>(&payload_dealloc<Resolver>)},
    {Py_tp_methods, entity_resolver_methods},
    {0, nullptr},
};

// The spec carries the module-qualified type name and the slots above; it is built once at
// namespace scope.
PyType_Spec entity_resolver_spec =
    payload_type_spec<Resolver>("velkorin.EntityResolver", entity_resolver_slots);

}  // namespace

// Passes the module state's type slot and the spec to heap_type; borrow_resolver and
// new_entity_resolver both use this, so instances are checked against the same type they were
// created with.
PyObject* entity_resolver_type() {
  return heap_type(module_state().entity_resolver_type, entity_resolver_spec);
}

// Checks that self is an EntityResolver and returns its Resolver payload, or nullptr; every
// resolver body calls it first and returns nullptr at once when it fails.
const Resolver* borrow_resolver(PyObject* self) {
  return borrow_payload<Resolver>(self, entity_resolver_type(), kEntityResolverName);
}

// The Resolver is moved to the heap and owned by the new Python object until
// payload_dealloc<Resolver> runs.
PyObject* new_entity_resolver(Resolver resolver) {
  return new_payload_object(entity_resolver_type(),
                            std::make_unique<Resolver>(std::move(resolver)));
}

// Overload for builders that may fail: a failed build is raised through raise_error and returns
// nullptr before any object is made.
PyObject* new_entity_resolver(ArgumentResult<Resolver> built) {
  if (!built.has_value()) return raise_error(built.error());
  return new_entity_resolver(std::move(built).value());
}

}  // namespace vk::py
