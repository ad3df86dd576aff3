// bindings/python/src/dataset_catalog/alias_entries.cpp
//
// The constructors' `aliases` argument: None, or an iterable of dicts (dict subclasses too, read
// through the dict's own lookup, never a subclass hook) each naming "table", "column",
// "canonical" and "aliases", with optional "valid_from_year" and "valid_to_year"; other keys are
// ignored. Entries are counted from 0 in iteration order, and the first failure ends the parse.
// Every failure is a ValueError naming the entry, except an exception of the outer iterator,
// which passes unchanged. Where a message embeds a conversion's exception it is written as its
// type name, ": " and its message; an exception that is not an Exception (KeyboardInterrupt, the
// panic exception) is never wrapped and passes unchanged.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bindings/python/src/dataset_catalog/dataset_catalog.hpp"
#include "bindings/python/src/frame/arguments.hpp"
#include "bindings/python/src/frame/errors.hpp"
#include "bindings/python/src/frame/py_ref.hpp"
#include "core/pipeline/resolver_input.hpp"

namespace vk::py::catalog {
namespace {

constexpr std::string_view kShape = "must be a dict with table, column, canonical, and aliases";

std::string entry_prefix(std::size_t i) {
  return "catalog alias entry " + std::to_string(i);
}

// The current exception, when it is an Exception, replaced by ValueError "{prefix}{its type name}:
// {its message}". Returns false.
bool wrap_error(const std::string& prefix) {
  if (error_is_exception()) raise_value_error(prefix + take_error_display());
  return false;
}

// entry[key] through the dict's own table: a strong reference, or nothing when absent (or on a
// lookup error, which stays set).
PyRef lookup(PyObject* entry, const char* key) {
  PyRef name = PyRef::steal(PyUnicode_FromString(key));
  if (!name) return {};
  return PyRef::borrow(PyDict_GetItemWithError(entry, name.get()));
}

bool required_str(PyObject* entry, const char* key, std::size_t i, std::string& out) {
  PyRef value = lookup(entry, key);
  if (!value) {
    if (PyErr_Occurred()) return false;
    raise_value_error(entry_prefix(i) + " is missing '" + key + "'");
    return false;
  }
  if (!extract_value_string(value.get(), out))
    return wrap_error(entry_prefix(i) + " key '" + key + "' is invalid: ");
  return true;
}

bool optional_year(PyObject* entry, const char* key, std::size_t i,
                   std::optional<std::int32_t>& out) {
  PyRef value = lookup(entry, key);
  if (!value) return !PyErr_Occurred();
  if (value.get() == Py_None) return true;
  std::int32_t year = 0;
  if (!value_i32(value.get(), year))
    return wrap_error(entry_prefix(i) + " key '" + key + "' must be an integer or None: ");
  out = year;
  return true;
}

bool parse_entry(PyObject* entry, std::size_t i, db::CatalogAliasSpec& out) {
  if (!PyDict_Check(entry)) {
    raise_value_error(entry_prefix(i) + " " + std::string(kShape));
    return false;
  }
  if (!required_str(entry, "table", i, out.table) ||
      !required_str(entry, "column", i, out.column) ||
      !required_str(entry, "canonical", i, out.canonical)) {
    return false;
  }
  PyRef aliases = lookup(entry, "aliases");
  if (!aliases) {
    if (PyErr_Occurred()) return false;
    raise_value_error(entry_prefix(i) + " is missing 'aliases'");
    return false;
  }
  std::vector<std::string> texts;
  if (!parse_aliases_arg(aliases.get(), std::nullopt, texts))
    return wrap_error(entry_prefix(i) + " aliases are invalid: ");
  if (!optional_year(entry, "valid_from_year", i, out.valid_from_year) ||
      !optional_year(entry, "valid_to_year", i, out.valid_to_year)) {
    return false;
  }
  out.aliases = clean_alias_list(std::move(texts));
  return true;
}

}  // namespace

bool parse_alias_specs(PyObject* aliases, std::vector<db::CatalogAliasSpec>& out) {
  out.clear();
  if (aliases == nullptr || aliases == Py_None) return true;
  PyRef iterator = PyRef::steal(PyObject_GetIter(aliases));
  if (!iterator) {
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) return false;
    PyErr_Clear();
    raise_value_error(
        "aliases must be an iterable of dicts with table, column, canonical, and aliases");
    return false;
  }
  std::vector<db::CatalogAliasSpec> entries;
  std::size_t i = 0;
  for (PyRef item; (item = PyRef::steal(PyIter_Next(iterator.get()))); ++i) {
    db::CatalogAliasSpec entry;
    if (!parse_entry(item.get(), i, entry)) return false;
    entries.push_back(std::move(entry));
  }
  if (PyErr_Occurred()) return false;
  out = std::move(entries);
  return true;
}

}  // namespace vk::py::catalog
