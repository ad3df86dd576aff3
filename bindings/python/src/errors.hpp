// bindings/python/src/errors.hpp
//
// How failures leave the system. Every Python-callable entry runs its body inside `guard_entry`:
// no C++ exception crosses into CPython. A thrown vk::InternalError (a broken invariant) or any
// other C++ exception becomes the panic exception `velkorin.PanicException`, a BaseException
// subclass (so `except Exception` does not swallow it) created the first time it is needed;
// std::bad_alloc becomes MemoryError. The system's own failures are ValueError with the error
// value's display text; argument failures are the binder's TypeError / OverflowError.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "core/base/core_error.hpp"
#include "db/base/db_error.hpp"

namespace vk::py {

// Sets the panic exception with `message`. If even that fails the process stops: a fault while
// turning an outcome into an exception cannot be reported any other way.
void raise_panic(std::string_view message) noexcept;

// Each sets the named Python exception and returns nullptr, so bodies can `return raise_…(…)`.
std::nullptr_t raise_value_error(std::string_view message);
std::nullptr_t raise_type_error(std::string_view message);
std::nullptr_t raise_overflow_error(std::string_view message);
// TypeError "argument '{}': {}".
std::nullptr_t raise_argument_error(std::string_view argument, std::string_view detail);

// A core or catalog error becomes a ValueError carrying its display text (label, then detail).
std::nullptr_t core_error_to_pyerr(const CoreError& error);
std::nullptr_t catalog_error_to_pyerr(const db::DbError& error);

// ValueError "failed to {verb} resolver snapshot '{path}': {io_text}". `path_bytes` is shown as
// UTF-8 with invalid sequences replaced by U+FFFD.
std::nullptr_t snapshot_io_error(std::string_view verb, std::string_view path_bytes,
                                 std::string_view io_text);

// The path's bytes as displayed text (invalid UTF-8 replaced by U+FFFD).
std::string display_path(std::string_view path_bytes);

// Runs `body` (returning a new reference or nullptr with an exception set) so that nothing
// thrown inside reaches CPython.
template <class Body>
PyObject* guard_entry(Body&& body) noexcept {
  try {
    PyObject* result = body();
    if (result == nullptr && !PyErr_Occurred())
      raise_panic("entry returned no result and no error");
    return result;
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    raise_panic(e.what());
  } catch (...) {
    raise_panic("unknown C++ exception");
  }
  return nullptr;
}

}  // namespace vk::py
