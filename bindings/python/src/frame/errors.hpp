// bindings/python/src/frame/errors.hpp
//
// How failures leave the system. Every Python-callable entry runs its body inside `guard_entry`:
// no C++ exception crosses into CPython. A thrown vk::InternalError (a broken invariant) or any
// other C++ exception becomes the panic exception `velkorin.PanicException`, a BaseException
// subclass (so `except Exception` does not swallow it) created the first time it is needed;
// std::bad_alloc becomes MemoryError. The system's own failures are ValueError: `raise_error`
// is the one translation of the three error values (an ArgumentError's message as it is, a
// CoreError's or DbError's display text, label then detail). Argument failures of the binder
// are TypeError / OverflowError.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "core/base/argument_error.hpp"
#include "core/base/core_error.hpp"
#include "core/base/worker_group.hpp"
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

// The one translation of the system's error values: ValueError with the error's text.
std::nullptr_t raise_error(const ArgumentError& error);
std::nullptr_t raise_error(const CoreError& error);
std::nullptr_t raise_error(const db::DbError& error);

// Runs `body` (returning a new reference or nullptr with an exception set) so that nothing
// thrown inside reaches CPython. The calling thread's exception state is taken first, while
// memory is not yet short (prepare_thread, core/base/worker_group.hpp): a std::bad_alloc must
// not be the first throw of a thread.
template <class Body>
PyObject* guard_entry(Body&& body) noexcept {
  prepare_thread();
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
