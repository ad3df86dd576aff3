// bindings/python/src/module.cpp
//
// The module: PyInit_velkorin, the module body and the module function `normalize` (the
// functions index_sqlite, index_csv and index_records are the DatasetCatalog class's).
//
// Import rules: the first import records its interpreter and keeps the module object; a later
// import in that interpreter gets the same object back; an import from any other interpreter
// fails with ImportError. m_size is 0 rather than -1 so that CPython calls PyInit_velkorin again
// for every import (with -1 it would copy the first module's dict into a sub-interpreter
// without asking). Import adds only the names of __all__, in its order; nothing else is made.
#include <string>
#include <string_view>

#include "bindings/python/src/dataset_catalog/dataset_catalog.hpp"
#include "bindings/python/src/entity_resolver/entity_resolver.hpp"
#include "bindings/python/src/frame/entry.hpp"
#include "bindings/python/src/frame/module_state.hpp"
#include "bindings/python/src/frame/py_ref.hpp"
#include "core/normalize/normalize.hpp"

#ifndef VELKORIN_VERSION
#error "VELKORIN_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace vk::py {
namespace {

constexpr char kNormalizeSig[] = "normalize(text)\n--\n\n";

PyObject* py_normalize(PyObject* /*module*/, const Args<1>& a) {
  std::string_view text;
  if (!a.convert<0>(arg_str, text)) return nullptr;
  std::string normal = normalize_text(text);
  return PyUnicode_DecodeUTF8(normal.data(), static_cast<Py_ssize_t>(normal.size()), nullptr);
}

PyMethodDef module_functions[] = {
    index_sqlite_function(),
    index_csv_function(),
    index_records_function(),
    MethodRows<kModuleFunctions>::fast_method<kNormalizeSig, py_normalize>("normalize"),
};

PyModuleDef velkorin_module = {
    PyModuleDef_HEAD_INIT,
    "velkorin",
    "",
    0,  // see the file comment
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Appends `name` to __all__ (created on the first addition), then sets the attribute.
// Steals `value`.
bool add_name(PyObject* module, const char* name, PyObject* value) {
  PyRef owned = PyRef::steal(value);
  if (!owned) return false;
  PyRef all = PyRef::steal(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return false;
    PyErr_Clear();
    all = PyRef::steal(PyList_New(0));
    if (!all || PyObject_SetAttrString(module, "__all__", all.get()) < 0) return false;
  }
  PyRef text = PyRef::steal(PyUnicode_FromString(name));
  if (!text) return false;
  if (!PyList_Check(all.get()) || PyList_Append(all.get(), text.get()) < 0) {
    raise_panic("could not append __name__ to __all__");
    return false;
  }
  return PyObject_SetAttrString(module, name, owned.get()) == 0;
}

bool init_module(PyObject* module) {
  if (!add_name(module, "__version__", PyUnicode_FromString(VELKORIN_VERSION))) return false;
  PyObject* resolver = entity_resolver_type();
  if (!add_name(module, "EntityResolver", Py_XNewRef(resolver))) return false;
  PyObject* catalog = dataset_catalog_type();
  if (!add_name(module, "DatasetCatalog", Py_XNewRef(catalog))) return false;
  PyRef module_name = PyRef::steal(PyUnicode_FromString("velkorin"));
  if (!module_name) return false;
  for (PyMethodDef& def : module_functions) {
    if (!add_name(module, def.ml_name, PyCFunction_NewEx(&def, module, module_name.get()))) {
      return false;
    }
  }
  return true;
}

PyObject* import_module() {
  PyInterpreterState* interpreter = PyInterpreterState_Get();
  std::int64_t id = PyInterpreterState_GetID(interpreter);
  if (id < 0) return nullptr;
  ModuleState& state = module_state();
  if (!state.interpreter_recorded) {
    state.interpreter_recorded = true;
    state.interpreter_id = id;
  } else if (state.interpreter_id != id) {
    PyErr_SetString(PyExc_ImportError,
                    "velkorin does not support sub-interpreters: it is already imported in "
                    "another interpreter of this process");
    return nullptr;
  }
  if (state.module != nullptr) return Py_NewRef(state.module);
  PyRef module = PyRef::steal(PyModule_Create(&velkorin_module));
  if (!module || !init_module(module.get())) return nullptr;
  state.module = Py_NewRef(module.get());
  return module.release();
}

}  // namespace
}  // namespace vk::py

PyMODINIT_FUNC PyInit_velkorin(void) {
  return vk::py::guard_entry([] { return vk::py::import_module(); });
}
