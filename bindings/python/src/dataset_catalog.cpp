// bindings/python/src/dataset_catalog.cpp
//
// The DatasetCatalog class. Instances come only from its static constructors and the module's
// index_* functions; calling the class itself is refused. The class's methods join its method
// table together with their bodies.
#include "bindings/python/src/entry.hpp"

namespace vk::py {
namespace {

// A heap type without tp_new would inherit object.__new__ and hand out instances with no
// catalog inside, so the class has a constructor slot that refuses every call.
PyObject* dataset_catalog_new(PyTypeObject* /*type*/, PyObject* /*args*/,
                              PyObject* /*kwargs*/) noexcept {
  return guard_entry([] { return raise_type_error("No constructor defined for DatasetCatalog"); });
}

PyType_Slot dataset_catalog_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(&dataset_catalog_new)},
    {0, nullptr},
};

// No Py_TPFLAGS_BASETYPE (not subclassable), no instance dict, no weak references, no GC.
PyType_Spec dataset_catalog_spec = {
    "velkorin.DatasetCatalog",
    static_cast<int>(sizeof(PyObject)),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE,
    dataset_catalog_slots,
};

}  // namespace

PyObject* dataset_catalog_type() {
  FrameState& state = frame_state();
  if (state.dataset_catalog_type == nullptr) {
    state.dataset_catalog_type = PyType_FromSpec(&dataset_catalog_spec);
  }
  return state.dataset_catalog_type;
}

}  // namespace vk::py
