/*
 * Turns Python objects into the resolver's inputs: a value string, a list of aliases and a list of
 * Prior records. parse_priors reads any iterable and tries each item as a 4-tuple, then a 2-tuple,
 * then a dict, so a tuple that matches neither size, or whose items do not convert, ends in a
 * single ValueError listing the accepted shapes. Conversions use the binder's value_* functions.
 * Errors pass through clear_if_exception, which lets an Exception be replaced by a message of this
 * file's own while any other BaseException is returned as a failure still set.
 */
#include "bindings/python/src/frame/arguments.hpp"

#include <utility>

#include "bindings/python/src/frame/binder.hpp"
#include "bindings/python/src/frame/errors.hpp"
#include "bindings/python/src/frame/py_ref.hpp"
#include "core/pipeline/resolver_input.hpp"

namespace vk::py {
namespace {

constexpr std::string_view kPriorsNotIterable =
    "priors must be an iterable of dicts or tuples: {'value': str, 'score': float}";
constexpr std::string_view kPriorShape =
    "each prior must be a dict, (value, score), or (value, score, valid_from_year, "
    "valid_to_year)";

// A year inside a prior tuple: None or a 32-bit integer. False with the conversion's exception
// set otherwise.
bool tuple_year(PyObject* o, std::optional<std::int32_t>& out) {
  if (o == Py_None) return true;
  std::int32_t year = 0;
  if (!value_i32(o, year)) return false;
  out = year;
  return true;
}

enum class Shape : std::uint8_t { kTaken, kOther, kStop };

// (value, score) or (value, score, valid_from_year, valid_to_year). A tuple of another size, or
// an item that does not convert, is kOther (the next shape is tried); kStop leaves set an
// exception that is not an Exception (KeyboardInterrupt), raised by the caller's conversion.
Shape prior_from_tuple(PyObject* item, Py_ssize_t size, Prior& out) {
  // Checked before any item is read, so a dict or a tuple of the other size falls through
  // untouched; the PyTuple_GET_ITEM calls below rely on this size.
  if (!PyTuple_Check(item) || PyTuple_GET_SIZE(item) != size) return Shape::kOther;
  PyRef value = PyRef::borrow(PyTuple_GET_ITEM(item, 0));
  PyRef score = PyRef::borrow(PyTuple_GET_ITEM(item, 1));
  std::string_view text;
  // A non-str first item is kOther with no exception set, so (1, 0.5) ends as the shape ValueError
  // rather than a TypeError.
  if (!PyUnicode_Check(value.get())) return Shape::kOther;
  Prior prior;
  bool converted = value_str(value.get(), text);
  if (converted) {
    prior.value = std::string(text);
    converted = value_f64(score.get(), prior.score);
  }
  if (converted && size == 4) {
    PyRef from = PyRef::borrow(PyTuple_GET_ITEM(item, 2));
    PyRef to = PyRef::borrow(PyTuple_GET_ITEM(item, 3));
    converted =
        tuple_year(from.get(), prior.valid_from_year) && tuple_year(to.get(), prior.valid_to_year);
  }
  // Example: ("x", "high") skips the 4-tuple attempt by size, then value_f64 raises a TypeError on
  // "high", which is cleared here; as a tuple it is not a dict, so parse_priors raises the shape
  // ValueError.
  if (!converted) return clear_if_exception() ? Shape::kOther : Shape::kStop;
  out = std::move(prior);
  return Shape::kTaken;
}

// A key of a prior dict, looked up in the dict's own table (no subclass hooks). Returns a
// strong reference, or nothing when absent (or on a lookup error, with the error set).
PyRef dict_entry(PyObject* dict, const char* key) {
  PyRef name = PyRef::steal(PyUnicode_FromString(key));
  if (!name) return {};
  return PyRef::borrow(PyDict_GetItemWithError(dict, name.get()));
}

bool dict_year(PyObject* dict, const char* key, std::optional<std::int32_t>& out) {
  PyRef entry = dict_entry(dict, key);
  // An absent year is not an error: the key is optional and `out` keeps its value.
  if (!entry) return !PyErr_Occurred();
  if (entry.get() == Py_None) return true;
  std::int32_t year = 0;
  // name_type_error renames a TypeError as "argument 'priors': ..."; an OverflowError from the
  // 32-bit range check stays as raised.
  if (!value_i32(entry.get(), year)) return name_type_error("priors");
  out = year;
  return true;
}

bool prior_from_dict(PyObject* dict, Prior& out) {
  PyRef value = dict_entry(dict, "value");
  if (!value) {
    if (!PyErr_Occurred()) raise_value_error("prior dict is missing 'value'");
    return false;
  }
  std::string_view text;
  if (!value_str(value.get(), text)) return name_type_error("priors");
  out.value = std::string(text);
  PyRef score = dict_entry(dict, "score");
  if (!score) {
    if (!PyErr_Occurred()) raise_value_error("prior dict is missing 'score'");
    return false;
  }
  if (!value_f64(score.get(), out.score)) return name_type_error("priors");
  return dict_year(dict, "valid_from_year", out.valid_from_year) &&
         dict_year(dict, "valid_to_year", out.valid_to_year);
}

}  // namespace

bool extract_value_string(PyObject* o, std::string& out) {
  if (o == Py_None) {
    raise_value_error("value must not be None");
    return false;
  }
  // A str subclass is used as it is, with no __str__ call; any other object goes through str(o),
  // so 7 becomes "7".
  PyRef text = PyUnicode_Check(o) ? PyRef::borrow(o) : PyRef::steal(PyObject_Str(o));
  std::string_view view;
  if (!text || !value_str(text.get(), view)) return false;
  out.assign(view);
  return true;
}

bool parse_aliases_arg(PyObject* aliases, std::optional<std::string_view> separator,
                       std::vector<std::string>& out, AliasFailure* failure) {
  AliasFailure local = AliasFailure::kNone;
  AliasFailure& why = failure != nullptr ? *failure : local;
  why = AliasFailure::kNone;
  // Emptied first, so `out` is empty rather than stale after any failure.
  out.clear();
  if (aliases == Py_None) return true;
  if (PyUnicode_Check(aliases)) {
    std::string_view text;
    if (!value_str(aliases, text)) {
      why = AliasFailure::kItem;
      return false;
    }
    out = split_aliases(text, separator);
    return true;
  }
  PyRef iterator = PyRef::steal(PyObject_GetIter(aliases));
  if (!iterator) {
    // A TypeError for a non-iterable such as an int is replaced by the ValueError below; a
    // non-Exception is left set and reported as kIterator.
    if (!clear_if_exception()) {
      why = AliasFailure::kIterator;
      return false;
    }
    raise_value_error("aliases must be a string, sequence of strings, or None");
    why = AliasFailure::kShape;
    return false;
  }
  std::vector<std::string> items;
  // PyIter_Next returns null both at the end and on an error; the check after the loop tells the
  // two apart.
  while (PyRef item = PyRef::steal(PyIter_Next(iterator.get()))) {
    std::string text;
    if (!extract_value_string(item.get(), text)) {
      why = AliasFailure::kItem;
      return false;
    }
    items.push_back(std::move(text));
  }
  if (PyErr_Occurred()) {
    why = AliasFailure::kIterator;
    return false;
  }
  out = std::move(items);
  return true;
}

bool parse_priors(PyObject* priors, std::vector<Prior>& out) {
  PyRef iterator = PyRef::steal(PyObject_GetIter(priors));
  if (!iterator) {
    if (!clear_if_exception()) return false;
    raise_value_error(kPriorsNotIterable);
    return false;
  }
  std::vector<Prior> parsed;
  while (PyRef item = PyRef::steal(PyIter_Next(iterator.get()))) {
    Prior prior;
    // The 4-tuple is tried before the 2-tuple, and any tuple size besides these two reaches
    // neither.
    Shape shape = prior_from_tuple(item.get(), 4, prior);
    if (shape == Shape::kOther) shape = prior_from_tuple(item.get(), 2, prior);
    if (shape == Shape::kStop) return false;
    if (shape == Shape::kTaken) {
      parsed.push_back(std::move(prior));
      continue;
    }
    if (PyDict_Check(item.get())) {
      if (!prior_from_dict(item.get(), prior)) return false;
      parsed.push_back(std::move(prior));
      continue;
    }
    raise_value_error(kPriorShape);
    return false;
  }
  if (PyErr_Occurred()) return false;
  out = std::move(parsed);
  return true;
}

}  // namespace vk::py
