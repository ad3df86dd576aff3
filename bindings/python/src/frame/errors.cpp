/*
 * Turns C++-side failures into pending Python exceptions. Each raise_ function goes through raise,
 * which decodes the message to a str, sets it on the given exception type and returns nullptr, so
 * a caller can return the result directly. The system's error values become ValueError and
 * argument failures become TypeError. Panics use a BaseException subclass that is made on first
 * use, and if it cannot be made or raised the process stops.
 */
#include "bindings/python/src/frame/errors.hpp"

#include <cstdlib>

#include "bindings/python/src/frame/module_state.hpp"
#include "bindings/python/src/frame/py_ref.hpp"

namespace vk::py {
namespace {

PyObject* panic_type() {
  // A reference into the module state, so the type made here is stored once and reused by every
  // later panic; a failed creation leaves it null and the next panic tries again.
  PyObject*& type = module_state().panic_type;
  if (type == nullptr) {
    type = PyErr_NewExceptionWithDoc(
        "velkorin.PanicException",
        "A broken internal invariant of velkorin. Derives from BaseException.", PyExc_BaseException,
        nullptr);
  }
  return type;
}

std::nullptr_t raise(PyObject* type, std::string_view message) {
  // Invalid UTF-8 bytes in the message become replacement characters instead of failing the
  // decode.
  PyRef text = PyRef::steal(
      PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
  if (text) PyErr_SetObject(type, text.get());
  return nullptr;
}

}  // namespace

void raise_panic(std::string_view message) noexcept {
  try {
    PyObject* type = panic_type();
    if (type == nullptr) Py_FatalError("uncaught panic at ffi boundary");
    raise(type, message);
    if (!PyErr_Occurred()) Py_FatalError("uncaught panic at ffi boundary");
  } catch (...) {
    Py_FatalError("uncaught panic at ffi boundary");
  }
}

std::nullptr_t raise_value_error(std::string_view message) {
  return raise(PyExc_ValueError, message);
}
std::nullptr_t raise_type_error(std::string_view message) {
  return raise(PyExc_TypeError, message);
}
std::nullptr_t raise_overflow_error(std::string_view message) {
  return raise(PyExc_OverflowError, message);
}

std::nullptr_t raise_argument_error(std::string_view argument, std::string_view detail) {
  std::string message;
  message.reserve(argument.size() + detail.size() + 14);
  message.append("argument '").append(argument).append("': ").append(detail);
  return raise_type_error(message);
}

std::nullptr_t raise_error(const ArgumentError& error) {
  return raise_value_error(error.message);
}
std::nullptr_t raise_error(const CoreError& error) {
  return raise_value_error(error.message());
}
std::nullptr_t raise_error(const db::DbError& error) {
  return raise_value_error(error.message());
}

}  // namespace vk::py
