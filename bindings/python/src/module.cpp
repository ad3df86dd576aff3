// The module frame: PyInit_velkorin and the module body.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace {

PyModuleDef velkorin_module = {
    PyModuleDef_HEAD_INIT, "velkorin", "", 0, nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit_velkorin(void) {
  PyObject* module = PyModule_Create(&velkorin_module);
  if (module == nullptr) return nullptr;
  if (PyModule_AddStringConstant(module, "__version__", "1.1.0") < 0) {
    Py_DECREF(module);
    return nullptr;
  }
  return module;
}
