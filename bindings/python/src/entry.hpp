// bindings/python/src/entry.hpp
//
// The entry wrapper every Python-callable passes through, and the module-wide state of the frame.
// Bodies are plain functions that return a new reference or nullptr with an exception set; the
// wrappers run them inside `guard_entry` (errors.hpp), so no C++ exception reaches CPython.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "bindings/python/src/errors.hpp"

namespace vk::py {

using FastBody = PyObject* (*)(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                               PyObject* kwnames);
using NoArgsBody = PyObject* (*)(PyObject* self);

template <FastBody Body>
PyObject* fast_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                     PyObject* kwnames) noexcept {
  return guard_entry([&] { return Body(self, args, nargs, kwnames); });
}

template <NoArgsBody Body>
PyObject* noargs_entry(PyObject* self, PyObject* /*unused*/) noexcept {
  return guard_entry([&] { return Body(self); });
}

// Method-table entries: the flags follow the calling form and the kind.
template <FastBody Body>
constexpr PyMethodDef fast_method(const char* name, const char* doc) {
  return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&fast_entry<Body>)),
          METH_FASTCALL | METH_KEYWORDS, doc};
}
template <FastBody Body>
constexpr PyMethodDef static_method(const char* name, const char* doc) {
  return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&fast_entry<Body>)),
          METH_FASTCALL | METH_KEYWORDS | METH_STATIC, doc};
}
template <NoArgsBody Body>
constexpr PyMethodDef noargs_method(const char* name, const char* doc) {
  return {name, &noargs_entry<Body>, METH_NOARGS, doc};
}

// Module-wide state, set once per process while the interpreter lock is held.
struct FrameState {
  bool interpreter_recorded = false;
  std::int64_t interpreter_id = -1;
  PyObject* module = nullptr;                // the module of the first import, kept
  PyObject* entity_resolver_type = nullptr;  // created on first need, kept
  PyObject* dataset_catalog_type = nullptr;  // created on first need, kept
};
FrameState& frame_state();

// The class type objects (borrowed), created on first need; nullptr with an exception set when
// creation fails.
PyObject* entity_resolver_type();
PyObject* dataset_catalog_type();

}  // namespace vk::py
