// bindings/python/src/dataset_catalog/dataset_catalog.hpp
//
// What the files of the DatasetCatalog class share.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace vk::py {

// The class type object (borrowed), made on first need.
PyObject* dataset_catalog_type();

}  // namespace vk::py
