// bindings/python/src/frame/module_state.hpp
//
// The module's state, in one place. Set while the interpreter lock is held and kept for the
// life of the process: the module is imported in one interpreter only (module.cpp), so one
// process-wide state serves it. Every object here is created on first need, never at import
// beyond what the import itself adds.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

namespace vk::py {

struct DictKeys;

struct ModuleState {
  // The interpreter of the first import; imports from any other fail.
  bool interpreter_recorded = false;
  std::int64_t interpreter_id = -1;
  PyObject* module = nullptr;  // the module of the first import, returned by later imports

  PyObject* entity_resolver_type = nullptr;
  PyObject* dataset_catalog_type = nullptr;
  // velkorin.PanicException, made by the first panic (a module that never panics never has it).
  PyObject* panic_type = nullptr;
  // The interned keys of every result dict (dicts.hpp), made by the first dict built.
  DictKeys* keys = nullptr;
};

ModuleState& module_state();

}  // namespace vk::py
