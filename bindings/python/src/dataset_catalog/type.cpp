// bindings/python/src/dataset_catalog/type.cpp
//
// The DatasetCatalog class. Instances come only from its static constructors and the module's
// index_* functions; calling the class itself is refused. The class's text signatures and method
// table join this file together.
#include "bindings/python/src/dataset_catalog/dataset_catalog.hpp"
#include "bindings/python/src/frame/errors.hpp"
#include "bindings/python/src/frame/heap_type.hpp"
#include "bindings/python/src/frame/module_state.hpp"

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
  return heap_type(module_state().dataset_catalog_type, dataset_catalog_spec);
}

}  // namespace vk::py
