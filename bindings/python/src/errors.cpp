/*
 * Implements the raising helpers declared in errors.hpp: each decodes its message as UTF-8,
 * replacing bad bytes, and sets it on a Python exception type, returning nullptr so bodies can
 * return the call directly. The panic type is created lazily on the first panic, and a panic that
 * cannot be raised stops the interpreter.
 */
#include "bindings/python/src/errors.hpp"

#include <cstdlib>

#include "bindings/python/src/py_ref.hpp"

namespace vk::py {
namespace {

// Created on the first panic and kept for the life of the process (never at import: a module
// that never panics never makes it).
PyObject* g_panic_type = nullptr;

// A failed creation leaves g_panic_type null, so the next panic tries again rather than reusing a
// null type.
PyObject* panic_type() {
  if (g_panic_type == nullptr) {
    g_panic_type = PyErr_NewExceptionWithDoc(
        "velkorin.PanicException",
        "A broken internal invariant of velkorin. Derives from BaseException.", PyExc_BaseException,
        nullptr);
  }
  return g_panic_type;
}

std::nullptr_t raise(PyObject* type, std::string_view message) {
  // With "replace", invalid UTF-8 turns into U+FFFD instead of failing; if decoding still fails,
  // the exception it set is the one left for the caller.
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
    // raise can return without setting anything, so this check confirms that an exception exists,
    // because raise_panic must never leave the caller with nullptr and no error.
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
  // Reserves room for both parts and the fixed text, so the appends below do not reallocate.
  message.reserve(argument.size() + detail.size() + 14);
  message.append("argument '").append(argument).append("': ").append(detail);
  return raise_type_error(message);
}

std::nullptr_t core_error_to_pyerr(const CoreError& error) {
  return raise_value_error(error.message());
}

std::nullptr_t catalog_error_to_pyerr(const db::DbError& error) {
  return raise_value_error(error.message());
}

// Falls back to the raw bytes if decoding or re-encoding fails, clearing that error so it does not
// replace the exception the caller raises next.
std::string display_path(std::string_view path_bytes) {
  PyRef text = PyRef::steal(PyUnicode_DecodeUTF8(
      path_bytes.data(), static_cast<Py_ssize_t>(path_bytes.size()), "replace"));
  if (!text) {
    PyErr_Clear();
    return std::string(path_bytes);
  }
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(text.get(), &size);
  if (utf8 == nullptr) {
    PyErr_Clear();
    return std::string(path_bytes);
  }
  return std::string(utf8, static_cast<std::size_t>(size));
}

std::nullptr_t snapshot_io_error(std::string_view verb, std::string_view path_bytes,
                                 std::string_view io_text) {
  // For verb "read", path "a.bin" and io_text "no such file", the message is: failed to read
  // resolver snapshot 'a.bin': no such file.
  std::string message = "failed to ";
  message.append(verb).append(" resolver snapshot '").append(display_path(path_bytes));
  message.append("': ").append(io_text);
  return raise_value_error(message);
}

}  // namespace vk::py
