// bindings/python/src/entity_resolver/entity_resolver.hpp
//
// What the files of the EntityResolver class share: the payload of an instance (a vk::Resolver,
// core/pipeline/resolver.hpp), how a payload becomes a Python object, the conversion of the
// eight resolver settings, and the method bodies the method table of type.cpp names. Each body
// declares how many parameters its text signature has (Args<N>); type.cpp holds the signatures
// and checks every count at compile time.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "bindings/python/src/frame/binder.hpp"
#include "core/base/argument_error.hpp"
#include "core/pipeline/resolver.hpp"

namespace vk::py {

// The class type object (borrowed), made on first need.
PyObject* entity_resolver_type();

// A new EntityResolver owning the built resolver, or nullptr with the build's error raised.
PyObject* new_entity_resolver(ArgumentResult<Resolver> built);
PyObject* new_entity_resolver(Resolver resolver);

// Self borrow: the resolver of `self` for the duration of one call, or nullptr with TypeError
// "'{}' object cannot be converted to 'EntityResolver'" for any other object.
const Resolver* borrow_resolver(PyObject* self);

// The eight settings parameters, which every data constructor has in this order starting at
// slot `First`.
template <std::size_t First, std::size_t N>
bool convert_settings(const Args<N>& a, ResolverSettings& out) {
  return a.template convert<First>(arg_optional_u32, out.max_edit_distance) &&
         a.template convert<First + 1>(arg_optional_f64, out.min_trigram_similarity) &&
         a.template convert<First + 2>(arg_optional_u64, out.max_candidates) &&
         a.template convert<First + 3>(arg_optional_f64, out.min_raw_score) &&
         a.template convert<First + 4>(arg_bool, out.abstention_enabled) &&
         a.template convert<First + 5>(arg_bool, out.require_meaningful_token_evidence) &&
         a.template convert<First + 6>(arg_bool, out.reject_numeric_mismatch) &&
         a.template convert<First + 7>(arg_optional_f64, out.min_fuzzy_token_similarity);
}

// construction.cpp
PyObject* construct_from_values(const Args<10>& a);
// records.cpp
PyObject* py_from_records(PyObject* cls, const Args<14>& a);
// csv.cpp
PyObject* py_from_csv(PyObject* cls, const Args<16>& a);
// snapshots.cpp: load and from_file share a body, as do save and to_file.
PyObject* py_from_bytes(PyObject* cls, const Args<1>& a);
PyObject* py_load(PyObject* cls, const Args<1>& a);
PyObject* py_to_bytes(PyObject* self);
PyObject* py_save(PyObject* self, const Args<1>& a);
PyObject* py_estimated_memory_bytes(PyObject* self);
PyObject* py_len(PyObject* self);
PyObject* py_is_empty(PyObject* self);
PyObject* py_config(PyObject* self);
// resolve.cpp
PyObject* py_resolve(PyObject* self, const Args<2>& a);
PyObject* py_resolve_many(PyObject* self, const Args<2>& a);
PyObject* py_resolve_response(PyObject* self, const Args<4>& a);
PyObject* py_resolve_with_priors(PyObject* self, const Args<10>& a);
PyObject* py_resolve_many_response(PyObject* self, const Args<10>& a);
PyObject* py_resolve_anchor_token(PyObject* self, const Args<2>& a);
PyObject* py_resolve_anchor_token_response(PyObject* self, const Args<8>& a);

}  // namespace vk::py
