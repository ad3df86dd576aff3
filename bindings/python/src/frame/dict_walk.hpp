// bindings/python/src/frame/dict_walk.hpp
//
// Walking a dict while caller code may run. A conversion of a key or value (str(), __index__,
// iteration) runs the caller's code, which can change the dict being walked and free what
// PyDict_Next lent. walk_dict therefore hands `visit` strong references, and after each entry
// checks that the dict still has its size and still holds the entry's key: a change is a broken
// contract with the caller, raised as the panic exception "dictionary changed size during
// iteration" or "dictionary keys changed during iteration" (errors.hpp). The dict's own storage
// is walked in its order; a dict subclass's hooks (items, __iter__, __getitem__) are never
// called.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "bindings/python/src/frame/py_ref.hpp"
#include "core/base/core_error.hpp"

namespace vk::py {

namespace detail {

// Objects whose conversion to text or number runs no caller code.
inline bool is_plain_value(PyObject* o) noexcept {
  return o == Py_None || PyUnicode_CheckExact(o) || PyLong_CheckExact(o) || PyFloat_CheckExact(o) ||
         PyBool_Check(o);
}

}  // namespace detail

// `dict` is a dict or a dict subclass. `visit(PyObject* key, PyObject* value)` returns false
// with a Python exception set to stop the walk; walk_dict then returns false too.
template <class Visit>
bool walk_dict(PyObject* dict, Visit&& visit) {
  const Py_ssize_t size = PyDict_GET_SIZE(dict);
  Py_ssize_t position = 0;
  PyObject* borrowed_key = nullptr;
  PyObject* borrowed_value = nullptr;
  while (PyDict_Next(dict, &position, &borrowed_key, &borrowed_value)) {
    PyRef key = PyRef::borrow(borrowed_key);
    PyRef value = PyRef::borrow(borrowed_value);
    if (!visit(key.get(), value.get())) return false;
    if (PyDict_GET_SIZE(dict) != size)
      throw InternalError("dictionary changed size during iteration");
    if (!detail::is_plain_value(key.get()) || !detail::is_plain_value(value.get())) {
      PyObject* still = PyDict_GetItemWithError(dict, key.get());
      if (still == nullptr) {
        if (PyErr_Occurred()) return false;
        throw InternalError("dictionary keys changed during iteration");
      }
    }
  }
  return true;
}

}  // namespace vk::py
