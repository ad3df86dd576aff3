// bindings/python/src/dataset_catalog/dataset_catalog.hpp
//
// What the files of the DatasetCatalog class share: the payload of an instance (a
// db::WrappedCatalog, db/catalog/wrapped_catalog.hpp), how a payload becomes a Python object, and
// the method bodies the method table of type.cpp names. Each body declares how many parameters
// its text signature has (Args<N>); type.cpp holds the signatures and checks every count at
// compile time.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>
#include <utility>
#include <vector>

#include "bindings/python/src/frame/binder.hpp"
#include "bindings/python/src/frame/errors.hpp"
#include "core/base/argument_error.hpp"
#include "db/catalog/wrapped_catalog.hpp"
#include "db/source/records_source.hpp"

namespace vk::py {

// The class type object (borrowed), made on first need.
PyObject* dataset_catalog_type();

// A new DatasetCatalog owning the wrapped catalog; from a result (ArgumentResult or db::Result),
// nullptr with the error raised as ValueError when it holds one.
PyObject* new_dataset_catalog(db::WrappedCatalog wrapped);
template <class Wrapped>
PyObject* new_dataset_catalog(Wrapped result) {
  if (!result.has_value()) return raise_error(result.error());
  return new_dataset_catalog(std::move(result).value());
}

// Self borrow: the catalog of `self` for the duration of one call, or nullptr with TypeError
// "'{}' object cannot be converted to 'DatasetCatalog'" for any other object.
const db::WrappedCatalog* borrow_catalog(PyObject* self);

// The module functions index_sqlite, index_csv and index_records: the rows of the module's
// function table, run by the bodies of from_sqlite, from_csv and from_records.
PyMethodDef index_sqlite_function();
PyMethodDef index_csv_function();
PyMethodDef index_records_function();

// The method bodies, in a namespace of their own: EntityResolver has bodies of the same names.
namespace catalog {

// alias_entries.cpp: the constructors' `aliases` argument (None or absent: no entries).
bool parse_alias_specs(PyObject* aliases, std::vector<db::CatalogAliasSpec>& out);

// construction.cpp (records.cpp reads the records of from_records)
PyObject* py_from_sqlite(PyObject* cls, const Args<4>& a);
PyObject* py_from_csv(PyObject* cls, const Args<10>& a);
PyObject* py_from_records(PyObject* cls, const Args<7>& a);
bool read_records(PyObject* records, bool normalize_names, std::vector<std::string>& column_names,
                  db::RecordRows& rows);

// snapshots.cpp: load and from_file share a body, as do save and to_file.
PyObject* py_from_bytes(PyObject* cls, const Args<1>& a);
PyObject* py_load(PyObject* cls, const Args<1>& a);
PyObject* py_to_bytes(PyObject* self);
PyObject* py_save(PyObject* self, const Args<1>& a);

// type.cpp: the counters and the property.
PyObject* py_table_count(PyObject* self);
PyObject* py_field_count(PyObject* self);
PyObject* py_resolver_field_count(PyObject* self);
PyObject* py_indexed_value_count(PyObject* self);
PyObject* py_persisted_value_count(PyObject* self);
PyObject* py_estimated_memory_bytes(PyObject* self);

// listings.cpp
PyObject* py_summary(PyObject* self);
PyObject* py_tables(PyObject* self, const Args<5>& a);
PyObject* py_table(PyObject* self, const Args<3>& a);
PyObject* py_fields(PyObject* self, const Args<4>& a);
PyObject* py_table_fields(PyObject* self, const Args<5>& a);
PyObject* py_eligible_fields(PyObject* self, const Args<1>& a);
PyObject* py_field(PyObject* self, const Args<3>& a);
PyObject* py_field_values(PyObject* self, const Args<4>& a);
PyObject* py_field_values_response(PyObject* self, const Args<6>& a);
PyObject* py_to_dict(PyObject* self, const Args<1>& a);

// resolve.cpp: the resolve family.
PyObject* py_resolve(PyObject* self, const Args<17>& a);
PyObject* py_resolve_response(PyObject* self, const Args<17>& a);
PyObject* py_resolve_many(PyObject* self, const Args<17>& a);
PyObject* py_resolve_many_response(PyObject* self, const Args<17>& a);
PyObject* py_resolve_anywhere(PyObject* self, const Args<18>& a);
PyObject* py_resolve_anywhere_response(PyObject* self, const Args<18>& a);
PyObject* py_resolve_anywhere_many(PyObject* self, const Args<18>& a);
PyObject* py_resolve_anywhere_many_response(PyObject* self, const Args<18>& a);

}  // namespace catalog
}  // namespace vk::py
