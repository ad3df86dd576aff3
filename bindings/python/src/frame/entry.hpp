// bindings/python/src/frame/entry.hpp
//
// The entries every Python-callable passes through, and the method-table rows that name them.
// A row pairs a text signature (also the method's docstring, so Python shows it) with a body.
// The entry binds the call's arguments by that signature into `Args<N>`, runs the body inside
// `guard_entry` (errors.hpp), and so no C++ exception reaches CPython. The row is checked at
// compile time: the body's N must be the signature's parameter count.
//
// Rows are made through `MethodRows<Owner>`, Owner being the class's bare name
// (kModuleFunctions for the module's functions), so that a binding error names the function as
// Python shows it: "DatasetCatalog.from_sqlite() takes at most 1 positional argument (2 given)",
// "index_sqlite() argument 'path': missing required argument". A constructor is named by its
// class ("EntityResolver()").
//
// Bodies are plain functions returning a new reference or nullptr with an exception set:
//   method           PyObject* body(PyObject* self, const Args<N>& args)
//   static method    the same, `self` being the class
//   no arguments     PyObject* body(PyObject* self)
//   constructor      PyObject* body(const Args<N>& args)   (tp_new, classic calling form)
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>

#include "bindings/python/src/frame/binder.hpp"
#include "bindings/python/src/frame/errors.hpp"

namespace vk::py {

namespace detail {

template <class Body>
struct BodyArity;
template <std::size_t N>
struct BodyArity<PyObject* (*)(PyObject*, const Args<N>&)> {
  static constexpr std::size_t value = N;
};
template <std::size_t N>
struct BodyArity<PyObject* (*)(const Args<N>&)> {
  static constexpr std::size_t value = N;
};

template <const char* Sig, auto Body>
constexpr std::size_t checked_arity() {
  constexpr std::size_t n = BodyArity<decltype(Body)>::value;
  static_assert(signature_arity(Sig) == n,
                "the body's argument count differs from its text signature's");
  return n;
}

// The signature parsed once per row, checked against the compile-time count.
template <const char* Owner, const char* Sig, std::size_t N>
const Signature& parsed_signature() {
  static const Signature signature(Sig, Owner);
  if (signature.size() != N) throw InternalError("text signature parsed to another arity");
  return signature;
}

template <const char* Owner, const char* Sig, auto Body>
PyObject* fast_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                     PyObject* kwnames) noexcept {
  constexpr std::size_t n = checked_arity<Sig, Body>();
  return guard_entry([&]() -> PyObject* {
    Args<n> a(parsed_signature<Owner, Sig, n>());
    if (!a.bind(args, nargs, kwnames)) return nullptr;
    return Body(self, a);
  });
}

template <auto Body>
PyObject* noargs_entry(PyObject* self, PyObject* /*unused*/) noexcept {
  return guard_entry([&] { return Body(self); });
}

inline constexpr char kNoOwner[] = "";

template <const char* Sig, auto Body>
PyObject* new_entry(PyTypeObject* /*type*/, PyObject* args, PyObject* kwargs) noexcept {
  constexpr std::size_t n = checked_arity<Sig, Body>();
  return guard_entry([&]() -> PyObject* {
    Args<n> a(parsed_signature<kNoOwner, Sig, n>());
    if (!a.bind(args, kwargs)) return nullptr;
    return Body(a);
  });
}

template <const char* Owner, const char* Sig, auto Body>
PyCFunction fast_function() {
  return reinterpret_cast<PyCFunction>(
      reinterpret_cast<void (*)()>(&detail::fast_entry<Owner, Sig, Body>));
}

}  // namespace detail

inline constexpr char kModuleFunctions[] = "";

// Method-table rows of the class named `Owner`; the flags follow the calling form and the kind.
// (Python itself reports the argument errors of a method without arguments, under the same
// name.)
template <const char* Owner>
struct MethodRows {
  template <const char* Sig, auto Body>
  static PyMethodDef fast_method(const char* name) {
    return {name, detail::fast_function<Owner, Sig, Body>(), METH_FASTCALL | METH_KEYWORDS, Sig};
  }
  template <const char* Sig, auto Body>
  static PyMethodDef static_method(const char* name) {
    return {name, detail::fast_function<Owner, Sig, Body>(),
            METH_FASTCALL | METH_KEYWORDS | METH_STATIC, Sig};
  }
  template <const char* Sig, auto Body>
  static PyMethodDef noargs_method(const char* name) {
    static_assert(signature_arity(Sig) == 0,
                  "a method without arguments has none in its signature");
    return {name, &detail::noargs_entry<Body>, METH_NOARGS, Sig};
  }
};
// The tp_new slot of a class whose constructor follows `Sig`.
template <const char* Sig, auto Body>
void* constructor_slot() {
  return reinterpret_cast<void*>(&detail::new_entry<Sig, Body>);
}

}  // namespace vk::py
