// bindings/python/src/dataset_catalog/records.cpp
//
// The records of from_records as one table: one row per dict (a dict subclass's hooks are not
// used), read in one pass. A column is named by a key's text (a str as it is, anything else
// through str()), trimmed, and with normalize_names through snake_case_name; columns keep the
// order in which they are first met over all records. A value None, like a key the record lacks,
// leaves the cell missing; any other value is a str as it is or the text of str(). Records are
// counted from 0 in iteration order; messages name a record by that position.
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
#include "core/base/hash_table.hpp"
#include "core/normalize/identifier.hpp"
#include "core/normalize/trim.hpp"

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
  explicit RecordReader(bool normalize_names) : normalize_names_(normalize_names) {}

  bool read(PyObject* record, std::size_t i) {
    if (!PyDict_Check(record)) return fail(record_prefix(i) + " must be a dict");
    builder_.start_row();
    return walk_dict(record, [&](PyObject* key, PyObject* value) { return cell(i, key, value); });
  }

  void finish(std::vector<std::string>& names, db::RecordRows& rows) && {
    rows = std::move(builder_).finish(names_.size());
    names = std::move(names_);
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
    const std::string_view trimmed = trim_white_space(key_text);
    if (trimmed.empty()) return fail(record_prefix(i) + " has an empty column name");
    std::string normalized;
    std::string_view name = trimmed;
    if (normalize_names_) {
      normalized = snake_case_name(trimmed);
      if (normalized.empty()) {
        return fail(record_prefix(i) + " column '" + std::string(trimmed) +
                    "' normalizes to an empty name");
      }
      name = normalized;
    }
    std::size_t column = names_.size();
    if (auto it = columns_.find(absl::string_view(name.data(), name.size()));
        it != columns_.end()) {
      column = it->second;
    } else {
      columns_.emplace(std::string(name), column);
      names_.emplace_back(name);
      last_row_.push_back(kNoRow);
    }
    if (last_row_[column] == i) {
      return fail(record_prefix(i) + " has duplicate column '" + std::string(name) +
                  "' after normalization");
    }
    last_row_[column] = i;
    if (value == Py_None) return true;
    std::string value_storage;
    std::string_view value_text;
    if (!text_of(value, value_storage, value_text)) return false;
    builder_.set_text(column, value_text);
    return true;
  }

  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

  bool normalize_names_;
  std::vector<std::string> names_;
  HashMap<std::string, std::size_t> columns_;
  std::vector<std::size_t> last_row_;  // per column: the last record that set it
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
