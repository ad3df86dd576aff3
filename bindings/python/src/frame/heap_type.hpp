// bindings/python/src/frame/heap_type.hpp
//
// The classes' type objects and the C++ payload each instance owns. A class is a heap type made
// from its spec on first need and kept in the module state: not subclassable (no
// Py_TPFLAGS_BASETYPE), no instance dict, no weak references, no GC. Its instances are
// PayloadObject<Payload>: the object header and an owned pointer to a payload that never
// changes after construction.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <memory>
#include <string>

#include "bindings/python/src/frame/binder.hpp"
#include "bindings/python/src/frame/errors.hpp"

namespace vk::py {

template <class Payload>
struct PayloadObject {
  PyObject_HEAD Payload* payload;
};

// The type object kept in `cell` (borrowed), made from `spec` on first need; nullptr with an
// exception set when that fails.
inline PyObject* heap_type(PyObject*& cell, PyType_Spec& spec) {
  if (cell == nullptr) cell = PyType_FromSpec(&spec);
  return cell;
}

template <class Payload>
void payload_dealloc(PyObject* self) noexcept {
  PyTypeObject* type = Py_TYPE(self);
  try {
    delete reinterpret_cast<PayloadObject<Payload>*>(self)->payload;
  } catch (...) {
    Py_FatalError("uncaught panic at ffi boundary");
  }
  type->tp_free(self);
  Py_DECREF(type);
}

// The PyType_Spec of a class whose instances own a Payload. `name` is "velkorin.{Class}".
template <class Payload>
PyType_Spec payload_type_spec(const char* name, PyType_Slot* slots) {
  return {name, static_cast<int>(sizeof(PayloadObject<Payload>)), 0,
          Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE, slots};
}

// A new instance of `type` owning `payload`; nullptr with an exception on failure.
template <class Payload>
PyObject* new_payload_object(PyObject* type, std::unique_ptr<Payload> payload) {
  if (type == nullptr) return nullptr;
  PyTypeObject* t = reinterpret_cast<PyTypeObject*>(type);
  PyObject* self = t->tp_alloc(t, 0);
  if (self == nullptr) return nullptr;
  reinterpret_cast<PayloadObject<Payload>*>(self)->payload = payload.release();
  return self;
}

// Self borrow: the payload of `self` for the duration of one call. Method descriptors guarantee
// `self` is an instance; the check guards a body handed some other object directly (TypeError
// "'{}' object cannot be converted to '{class_name}'").
template <class Payload>
const Payload* borrow_payload(PyObject* self, PyObject* type, const char* class_name) {
  if (type == nullptr) return nullptr;
  if (!PyObject_TypeCheck(self, reinterpret_cast<PyTypeObject*>(type))) {
    std::string message = "'";
    message.append(type_name(self)).append("' object cannot be converted to '");
    message.append(class_name).append("'");
    raise_type_error(message);
    return nullptr;
  }
  const Payload* payload = reinterpret_cast<PayloadObject<Payload>*>(self)->payload;
  if (payload == nullptr) throw InternalError(std::string(class_name) + " without its payload");
  return payload;
}

}  // namespace vk::py
