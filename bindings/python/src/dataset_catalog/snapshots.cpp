// bindings/python/src/dataset_catalog/snapshots.cpp
//
// DatasetCatalog snapshots and files: the bytes are the catalog snapshot of the object's state
// (db/model/catalog_snapshot.hpp), the files frame/snapshot_files.hpp's. A loaded object passes
// through wrap_catalog like a built one and has no database path.
#include <string>
#include <utility>

#include "bindings/python/src/dataset_catalog/dataset_catalog.hpp"
#include "bindings/python/src/frame/errors.hpp"
#include "bindings/python/src/frame/snapshot_files.hpp"
#include "db/model/catalog_snapshot.hpp"

namespace vk::py::catalog {
namespace {

PyObject* from_bytes(std::string_view bytes) {
  db::Result<db::CatalogState> state = db::decode_catalog_snapshot(bytes);
  if (!state.has_value()) return raise_error(state.error());
  return new_dataset_catalog(db::wrap_catalog(std::move(state).value(), std::nullopt));
}

}  // namespace

PyObject* py_from_bytes(PyObject* /*cls*/, const Args<1>& a) {
  std::string_view data;
  if (!a.convert<0>(arg_bytes, data)) return nullptr;
  return from_bytes(data);
}

PyObject* py_load(PyObject* /*cls*/, const Args<1>& a) {
  std::string path, contents;
  if (!a.convert<0>(arg_path_str, path) || !read_snapshot_file(path, contents)) return nullptr;
  return from_bytes(contents);
}

PyObject* py_to_bytes(PyObject* self) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  db::Result<std::string> bytes = db::encode_catalog_snapshot(*c->state);
  if (!bytes.has_value()) return raise_error(bytes.error());
  return PyBytes_FromStringAndSize(bytes->data(), static_cast<Py_ssize_t>(bytes->size()));
}

// The bytes are made first, so a failure there never touches the file; the file is then
// written as file_io.hpp describes, never left half written.
PyObject* py_save(PyObject* self, const Args<1>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  std::string path;
  if (!a.convert<0>(arg_path_str, path)) return nullptr;
  db::Result<std::string> bytes = db::encode_catalog_snapshot(*c->state);
  if (!bytes.has_value()) return raise_error(bytes.error());
  return write_snapshot_file(path, *bytes);
}

}  // namespace vk::py::catalog
