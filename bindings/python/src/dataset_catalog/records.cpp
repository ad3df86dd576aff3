// bindings/python/src/dataset_catalog/records.cpp
//
// The records of from_records as one table: one row per dict (a dict subclass's hooks are not
// used), read in one pass. A column is named by a key's text (a str as it is, anything else
// through str()) as db::RecordColumnNames says (db/catalog/catalog_construction.hpp); columns
// keep the order in which they are first met over all records. A value None, like a key the record
// lacks, leaves the cell missing; any other value is a str as it is or the text of str(). Records
// are counted from 0 in iteration order; messages name a record by that position.
//
// str() of a key or value runs the caller's code, which could change the dict being read: the
// walk holds strong references and a change is a panic (frame/dict_walk.hpp). A key's failed
// str() is reported inside the record's message; a value's, and an exception of the caller's
// iterator, pass unchanged.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bindings/python/src/dataset_catalog/dataset_catalog.hpp"
#include "bindings/python/src/frame/arguments.hpp"
#include "bindings/python/src/frame/dict_walk.hpp"
#include "bindings/python/src/frame/errors.hpp"
#include "bindings/python/src/frame/py_ref.hpp"
#include "db/catalog/catalog_construction.hpp"

namespace vk::py::catalog {
namespace {

std::string record_prefix(std::size_t i) {
  return "record " + std::to_string(i);
}

// The text of a key or value: an exact str is read in place (no caller code runs); anything
// else goes through extract_value_string into `storage`.
bool text_of(PyObject* o, std::string& storage, std::string_view& out) {
  if (PyUnicode_CheckExact(o)) return value_str(o, out);
  if (!extract_value_string(o, storage)) return false;
  out = storage;
  return true;
}

class RecordReader {
 public:
  explicit RecordReader(bool normalize_names) : columns_(normalize_names) {}

  bool read(PyObject* record, std::size_t i) {
    if (!PyDict_Check(record)) return fail(record_prefix(i) + " must be a dict");
    builder_.start_row();
    return walk_dict(record, [&](PyObject* key, PyObject* value) { return cell(i, key, value); });
  }

  void finish(std::vector<std::string>& names, db::RecordRows& rows) && {
    names = std::move(columns_).finish();
    rows = std::move(builder_).finish(names.size());
  }

 private:
  static bool fail(const std::string& message) {
    raise_value_error(message);
    return false;
  }

  bool cell(std::size_t i, PyObject* key, PyObject* value) {
    std::string key_storage;
    std::string_view key_text;
    if (!text_of(key, key_storage, key_text)) {
      if (!error_is_exception()) return false;
      return fail(record_prefix(i) + " has invalid column key: " + take_error_display());
    }
    const ArgumentResult<std::size_t> column = columns_.column(i, key_text);
    if (!column.has_value()) return fail(column.error().message);
    if (value == Py_None) return true;
    std::string value_storage;
    std::string_view value_text;
    if (!text_of(value, value_storage, value_text)) return false;
    builder_.set_text(*column, value_text);
    return true;
  }

  db::RecordColumnNames columns_;
  db::RecordRowsBuilder builder_;
};

}  // namespace

bool read_records(PyObject* records, bool normalize_names, std::vector<std::string>& column_names,
                  db::RecordRows& rows) {
  PyRef iterator = PyRef::steal(PyObject_GetIter(records));
  if (!iterator) {
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) return false;
    PyErr_Clear();
    raise_value_error("records must be an iterable of dict records");
    return false;
  }
  RecordReader reader(normalize_names);
  std::size_t i = 0;
  for (PyRef item; (item = PyRef::steal(PyIter_Next(iterator.get()))); ++i) {
    if (!reader.read(item.get(), i)) return false;
  }
  if (PyErr_Occurred()) return false;
  std::move(reader).finish(column_names, rows);
  return true;
}

}  // namespace vk::py::catalog
