/*
 * Implements the binder and converters declared in binder.hpp. A Signature parses a text signature
 * once into named parameters with interned names. Each call then puts positional values into
 * borrowed slots, then keywords, and checks the required parameters last. Each converter reads one
 * slot. The integer converters share as_int and a range check that raises OverflowError through
 * out_of_range. The error helpers at the end decide whether an exception is renamed, wrapped or
 * passed on. A bind or converter failure returns false with a Python exception set; a malformed
 * text signature instead throws from the constructor.
 */
#include "bindings/python/src/frame/binder.hpp"

#include <cstring>
#include <limits>

#include "bindings/python/src/frame/errors.hpp"
#include "bindings/python/src/frame/py_ref.hpp"
#include "core/base/core_error.hpp"

namespace vk::py {
namespace {

// repr() of an int (a subclass may define its own): "value" when that raises an Exception;
// false when it raises any other BaseException, which stays set.
bool int_repr(PyObject* o, std::string& out) {
  // The placeholder is used when repr fails or its text cannot be encoded as UTF-8; that error is
  // cleared only if it is an Exception.
  PyRef repr = PyRef::steal(PyObject_Repr(o));
  const char* text = repr ? PyUnicode_AsUTF8(repr.get()) : nullptr;
  if (text != nullptr) {
    out = text;
    return true;
  }
  out = "value";
  return clear_if_exception();
}

// An int, or the result of __index__; floats and other objects are refused.
PyRef as_int(PyObject* o, std::string_view name) {
  if (PyLong_Check(o)) return PyRef::borrow(o);
  if (PyIndex_Check(o) && !PyFloat_Check(o)) {
    PyRef r = PyRef::steal(PyNumber_Index(o));
    // A TypeError from __index__ is renamed after the argument; an unnamed call (value_i32) passes
    // it on unchanged.
    if (!r && !name.empty()) name_type_error(name);
    return r;
  }
  // Example: 2.5 for 'top_n' gives TypeError "argument 'top_n': expected int, got float".
  std::string detail = "expected int, got " + type_name(o);
  if (name.empty()) {
    raise_type_error(detail);
  } else {
    raise_argument_error(name, detail);
  }
  return {};
}

bool out_of_range(PyObject* value, std::string_view name, std::string_view range) {
  std::string text;
  // If repr raised a non-Exception, that stays set and no OverflowError is raised.
  if (!int_repr(value, text)) return false;
  std::string message;
  if (!name.empty()) message.append("argument '").append(name).append("': ");
  // Example: "argument 'limit': -3 is out of range (0 to 4294967295)"; with no name the prefix is
  // left off.
  message.append(text).append(" is out of range (").append(range).append(")");
  raise_overflow_error(message);
  return false;
}

bool to_u64(PyObject* o, std::string_view name, std::uint64_t max, std::string_view range,
            std::uint64_t& out) {
  PyRef i = as_int(o, name);
  if (!i) return false;
  // Negative values and values above 64 bits raise OverflowError and return all ones. A real
  // 18446744073709551615 returns the same bits with no error, so failure is the sentinel together
  // with a set error.
  unsigned long long v = PyLong_AsUnsignedLongLong(i.get());
  if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return false;
    PyErr_Clear();
    return out_of_range(i.get(), name, range);
  }
  // Narrower targets pass their own max: for u32, 4294967296 converts above and is refused here.
  if (v > max) return out_of_range(i.get(), name, range);
  out = v;
  return true;
}

bool to_i32(PyObject* o, std::string_view name, std::int32_t& out) {
  PyRef i = as_int(o, name);
  if (!i) return false;
  int overflow = 0;
  // Values beyond long long set `overflow` instead of raising, so they reach the same range
  // message as values outside 32 bits.
  long long v = PyLong_AsLongLongAndOverflow(i.get(), &overflow);
  if (v == -1 && PyErr_Occurred()) return false;
  if (overflow != 0 || v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    return out_of_range(i.get(), name, "-2147483648 to 2147483647");
  }
  out = static_cast<std::int32_t>(v);
  return true;
}

bool to_f64(PyObject* o, std::string_view name, double& out) {
  // Exact floats skip the C-API call. Other objects go through PyFloat_AsDouble, which also
  // accepts __float__ and __index__, so an int becomes a double.
  if (PyFloat_CheckExact(o)) {
    out = PyFloat_AS_DOUBLE(o);
    return true;
  }
  double v = PyFloat_AsDouble(o);
  // -1.0 is also a valid result, so only -1.0 with an error set is a failure.
  if (v == -1.0 && PyErr_Occurred()) return name.empty() ? false : name_type_error(name);
  out = v;
  return true;
}

constexpr std::string_view kU64Range = "0 to 18446744073709551615";
constexpr std::string_view kU32Range = "0 to 4294967295";

bool arg_u32(PyObject* o, std::string_view name, std::uint32_t& out) {
  std::uint64_t v = 0;
  // to_u64 has already refused anything above the 32-bit max, so the cast keeps the value.
  if (!to_u64(o, name, std::numeric_limits<std::uint32_t>::max(), kU32Range, v)) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

// The optional form of a converter: "not given" and None both clear `out`.
template <class T, bool (*Convert)(PyObject*, std::string_view, T&)>
bool optional_arg(PyObject* o, std::string_view name, std::optional<T>& out) {
  // `out` is written only after Convert succeeds, so a failed conversion leaves it as it was.
  if (o == nullptr || o == Py_None) {
    out.reset();
    return true;
  }
  T v{};
  if (!Convert(o, name, v)) return false;
  out = v;
  return true;
}

}  // namespace

// Example: "resolve($self, query, top_n=5)" with owner "Index" gives function_ "Index.resolve", a
// required query, an optional top_n, and max_positional_ 2.
Signature::Signature(std::string_view text, std::string_view owner) {
  const std::size_t open = text.find('(');
  const std::string_view list = detail::parameter_list(text);
  // Checked separately because parameter_list returns an empty list for malformed text, which
  // would otherwise read as a function with no parameters.
  if (open == std::string_view::npos || text.find(')', open) == std::string_view::npos) {
    throw InternalError("malformed text signature");
  }
  if (!owner.empty()) function_.append(owner).append(".");
  function_.append(text.substr(0, open));
  bool keyword_only = false;
  bool seen_default = false;
  const bool quotes_closed = detail::for_each_parameter_item(list, [&](std::string_view item) {
    if (item.empty()) throw InternalError("empty parameter in text signature");
    if (detail::is_marker_item(item)) {
      if (item == "*") keyword_only = true;
      return;
    }
    Param p;
    std::size_t eq = item.find('=');
    p.name = std::string(detail::trim_spaces(item.substr(0, eq)));
    // Only the presence of '=' matters; the default's text is never parsed, because callers preset
    // `out` with the default.
    p.required = eq == std::string_view::npos;
    if (!p.required) seen_default = true;
    // Keyword-only parameters may be required after defaulted ones; positional ones may not,
    // because positional filling cannot skip a slot.
    if (p.required && seen_default && !keyword_only) {
      throw InternalError("required parameter after a default in text signature");
    }
    p.interned = PyUnicode_InternFromString(p.name.c_str());
    if (p.interned == nullptr) throw std::bad_alloc();
    params_.push_back(std::move(p));
    // Updated only until a * is seen, so it ends as the number of parameters before the *.
    if (!keyword_only) max_positional_ = params_.size();
  });
  if (!quotes_closed) throw InternalError("unterminated quote in text signature");
}

// Pointer identity with the interned name is tried first; the second pass compares text for equal
// strings that are different objects.
std::ptrdiff_t Signature::find_keyword(PyObject* key) const {
  for (std::size_t i = 0; i < params_.size(); ++i) {
    if (params_[i].interned == key) return static_cast<std::ptrdiff_t>(i);
  }
  // A non-str key would make PyUnicode_Compare raise, so it is reported as not found and
  // put_keyword raises the message.
  if (!PyUnicode_Check(key)) return -1;
  for (std::size_t i = 0; i < params_.size(); ++i) {
    if (PyUnicode_Compare(params_[i].interned, key) == 0) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

bool Signature::put_keyword(PyObject* key, PyObject* value, PyObject** slots) const {
  std::ptrdiff_t i = find_keyword(key);
  if (i < 0) {
    if (!PyUnicode_Check(key)) {
      raise_type_error(function_ + "() keywords must be strings");
      return false;
    }
    const char* text = PyUnicode_AsUTF8(key);
    if (text == nullptr) return false;
    raise_binding_error(text, "unexpected keyword argument");
    return false;
  }
  // Slots start nullptr and positional values fill them first, so a set slot means this parameter
  // already has a value.
  if (slots[i] != nullptr) {
    raise_binding_error(params_[i].name, "given by position and by keyword");
    return false;
  }
  slots[i] = value;
  return true;
}

void Signature::raise_binding_error(std::string_view argument, std::string_view detail) const {
  std::string message = function_;
  message.append("() argument '").append(argument).append("': ").append(detail);
  raise_type_error(message);
}

bool Signature::check_counts(Py_ssize_t nargs) const {
  // Example: limit 2 with 3 given gives "Index.resolve() takes at most 2 positional arguments (3
  // given)"; the singular wording is used when the limit is 1.
  if (static_cast<std::size_t>(nargs) <= max_positional_) return true;
  std::string message =
      function_ + "() takes at most " + std::to_string(max_positional_) +
      (max_positional_ == 1 ? " positional argument (" : " positional arguments (") +
      std::to_string(nargs) + " given)";
  raise_type_error(message);
  return false;
}

bool Signature::check_required(PyObject** slots) const {
  for (std::size_t i = 0; i < params_.size(); ++i) {
    // Only the first missing parameter, in signature order, is reported.
    if (params_[i].required && slots[i] == nullptr) {
      raise_binding_error(params_[i].name, "missing required argument");
      return false;
    }
  }
  return true;
}

bool Signature::bind(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                     PyObject** slots) const {
  // Reset first so that nullptr means not given, both for check_required and for the
  // doubled-argument test in put_keyword.
  for (std::size_t i = 0; i < params_.size(); ++i) slots[i] = nullptr;
  // Counts are checked before copying, so positional values never go past the positional
  // parameters' slots.
  if (!check_counts(nargs)) return false;
  for (Py_ssize_t i = 0; i < nargs; ++i) slots[i] = args[i];
  if (kwnames != nullptr) {
    Py_ssize_t nkw = PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; k < nkw; ++k) {
      // In the vector form the keyword values follow the nargs positional values, in kwnames
      // order.
      if (!put_keyword(PyTuple_GET_ITEM(kwnames, k), args[nargs + k], slots)) return false;
    }
  }
  return check_required(slots);
}

// The tuple and dict come from the call machinery and are not reachable from caller code, so
// the borrowed slots stay valid while the arguments are converted.
bool Signature::bind(PyObject* args, PyObject* kwargs, PyObject** slots) const {
  for (std::size_t i = 0; i < params_.size(); ++i) slots[i] = nullptr;
  Py_ssize_t nargs = args == nullptr ? 0 : PyTuple_GET_SIZE(args);
  if (!check_counts(nargs)) return false;
  for (Py_ssize_t i = 0; i < nargs; ++i) slots[i] = PyTuple_GET_ITEM(args, i);
  if (kwargs != nullptr) {
    Py_ssize_t pos = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    // Keys and values are borrowed; the first failing keyword in the dict's order is the one
    // reported.
    while (PyDict_Next(kwargs, &pos, &key, &value)) {
      if (!put_keyword(key, value, slots)) return false;
    }
  }
  return check_required(slots);
}

std::string type_name(PyObject* o) {
  PyTypeObject* t = Py_TYPE(o);
  const char* full = t->tp_name;
  // Heap types keep "module.Name" in tp_name; messages show the bare name as Python does.
  if (t->tp_flags & Py_TPFLAGS_HEAPTYPE) {
    const char* dot = std::strrchr(full, '.');
    if (dot != nullptr) return dot + 1;
  }
  return full;
}

std::string take_error_message(std::string_view fallback) {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  // Normalising turns a stored type-and-value pair into an exception instance, so str() below
  // gives the message Python would show.
  PyErr_NormalizeException(&type, &value, &traceback);
  PyRef t = PyRef::steal(type), v = PyRef::steal(value), tb = PyRef::steal(traceback);
  // The PyRefs release the fetched references on every return, so the exception is cleared in all
  // cases.
  if (!v) return std::string(fallback);
  PyRef text = PyRef::steal(PyObject_Str(v.get()));
  std::string_view message;
  if (!text || !value_str(text.get(), message)) {
    // A failure of str() itself is cleared as well, so nothing stays set.
    PyErr_Clear();
    return std::string(fallback);
  }
  return std::string(message);
}

std::string take_error_display() {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  std::string name = "Exception";
  if (type != nullptr) {
    // A failure to read __name__ is cleared before the original exception is restored, and
    // "Exception" is used instead.
    PyRef type_name_obj = PyRef::steal(PyObject_GetAttrString(type, "__name__"));
    std::string_view text;
    if (type_name_obj && value_str(type_name_obj.get(), text)) {
      name = std::string(text);
    } else {
      PyErr_Clear();
    }
  }
  // PyErr_Restore takes back the references PyErr_Fetch handed out, so take_error_message fetches
  // this same exception and clears it.
  PyErr_Restore(type, value, traceback);
  return name + ": " + take_error_message();
}

bool error_is_exception() {
  return PyErr_ExceptionMatches(PyExc_Exception) != 0;
}

bool clear_if_exception() {
  if (!error_is_exception()) return false;
  PyErr_Clear();
  return true;
}

bool name_type_error(std::string_view name) {
  // Example: TypeError "expected str, got int" under 'priors' becomes "argument 'priors': expected
  // str, got int"; "conversion failed" is used when the old message cannot be read.
  if (!PyErr_ExceptionMatches(PyExc_TypeError)) return false;
  raise_argument_error(name, take_error_message("conversion failed"));
  return false;
}

bool value_str(PyObject* o, std::string_view& out) {
  if (!PyUnicode_Check(o)) {
    raise_type_error("expected str, got " + type_name(o));
    return false;
  }
  Py_ssize_t size = 0;
  // The view points into the str object's UTF-8 buffer and is valid only while `o` lives; a str
  // holding lone surrogates fails to encode here.
  const char* data = PyUnicode_AsUTF8AndSize(o, &size);
  if (data == nullptr) return false;
  out = std::string_view(data, static_cast<std::size_t>(size));
  return true;
}

bool value_i32(PyObject* o, std::int32_t& out) {
  return to_i32(o, {}, out);
}
bool value_f64(PyObject* o, double& out) {
  return to_f64(o, {}, out);
}

bool arg_str(PyObject* o, std::string_view name, std::string_view& out) {
  // A nullptr slot leaves `out` unchanged. The explicit type check gives the message with the
  // argument's name, which value_str leaves out.
  if (o == nullptr) return true;
  if (!PyUnicode_Check(o)) {
    raise_argument_error(name, "expected str, got " + type_name(o));
    return false;
  }
  return value_str(o, out);
}

bool arg_bool(PyObject* o, std::string_view name, bool& out) {
  if (o == nullptr) return true;
  if (o == Py_True || o == Py_False) {
    out = o == Py_True;
    return true;
  }
  // numpy's bool scalar, recognised by its type name so that numpy is never imported.
  const char* tn = Py_TYPE(o)->tp_name;
  // Either type name is accepted, and the value is read with PyObject_IsTrue.
  if (std::strcmp(tn, "numpy.bool") == 0 || std::strcmp(tn, "numpy.bool_") == 0) {
    int truth = PyObject_IsTrue(o);
    if (truth < 0) return false;
    out = truth != 0;
    return true;
  }
  raise_argument_error(name, "expected bool, got " + type_name(o));
  return false;
}

bool arg_u64(PyObject* o, std::string_view name, std::uint64_t& out) {
  if (o == nullptr) return true;
  return to_u64(o, name, std::numeric_limits<std::uint64_t>::max(), kU64Range, out);
}

bool arg_i32(PyObject* o, std::string_view name, std::int32_t& out) {
  if (o == nullptr) return true;
  return to_i32(o, name, out);
}

bool arg_f64(PyObject* o, std::string_view name, double& out) {
  if (o == nullptr) return true;
  return to_f64(o, name, out);
}

bool arg_bytes(PyObject* o, std::string_view name, std::string_view& out) {
  if (o == nullptr) return true;
  if (!PyBytes_Check(o)) {
    raise_argument_error(name, "expected bytes, got " + type_name(o));
    return false;
  }
  // A view into the bytes object's buffer, with no copy; it is valid only while `o` lives.
  out = std::string_view(PyBytes_AS_STRING(o), static_cast<std::size_t>(PyBytes_GET_SIZE(o)));
  return true;
}

bool value_str_sequence(PyObject* o, std::vector<std::string>& out) {
  // A str is itself a sequence, so it is refused here rather than read as its characters.
  if (PyUnicode_Check(o) || !PySequence_Check(o)) {
    raise_type_error("expected a sequence of str, got " + type_name(o));
    return false;
  }
  // PySequence_Fast gives a list or tuple whose item array can be read directly; `fast` keeps
  // those items alive during the loop.
  PyRef fast = PyRef::steal(PySequence_Fast(o, "expected a sequence of str"));
  if (!fast) return false;
  Py_ssize_t n = PySequence_Fast_GET_SIZE(fast.get());
  PyObject** items = PySequence_Fast_ITEMS(fast.get());
  std::vector<std::string> values;
  values.reserve(static_cast<std::size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject* item = items[i];
    if (!PyUnicode_Check(item)) {
      // Example: ["a", 3] gives "item 1 is int, not str"; the index counts from zero and `out`
      // stays unchanged.
      raise_type_error("item " + std::to_string(i) + " is " + type_name(item) + ", not str");
      return false;
    }
    std::string_view text;
    if (!value_str(item, text)) return false;
    values.emplace_back(text);
  }
  out = std::move(values);
  return true;
}

bool arg_str_sequence(PyObject* o, std::string_view name, std::vector<std::string>& out) {
  if (o == nullptr) return true;
  // name_type_error runs only after a failure, renames a TypeError after the argument, and returns
  // false.
  return value_str_sequence(o, out) || name_type_error(name);
}

namespace {

bool to_path(PyObject* o, std::string_view name, bool allow_bytes, std::string& out) {
  if (o == nullptr) return true;
  // PyOS_FSPath accepts str, bytes and os.PathLike and returns str or bytes; a TypeError from it
  // is renamed after the argument.
  PyRef path = PyRef::steal(PyOS_FSPath(o));
  if (!path) return name_type_error(name);
  PyRef encoded;
  if (PyUnicode_Check(path.get())) {
    // A str path is encoded with the file-system encoding, so `out` holds the bytes the operating
    // system receives.
    encoded = PyRef::steal(PyUnicode_EncodeFSDefault(path.get()));
    if (!encoded) return false;
  } else if (allow_bytes && PyBytes_Check(path.get())) {
    encoded = std::move(path);
  } else {
    // Reached by bytes when bytes are not allowed, including bytes returned by an os.PathLike.
    raise_argument_error(name, allow_bytes
                                   ? "expected str, bytes or os.PathLike, got " + type_name(o)
                                   : "expected str or os.PathLike giving str, got " + type_name(o));
    return false;
  }
  out.assign(PyBytes_AS_STRING(encoded.get()),
             static_cast<std::size_t>(PyBytes_GET_SIZE(encoded.get())));
  return true;
}

}  // namespace

bool arg_path(PyObject* o, std::string_view name, std::string& out) {
  return to_path(o, name, /*allow_bytes=*/true, out);
}
bool arg_path_str(PyObject* o, std::string_view name, std::string& out) {
  return to_path(o, name, /*allow_bytes=*/false, out);
}

// Each optional form hands the plain converter to optional_arg, so a None or missing slot becomes
// an empty optional.
bool arg_optional_str(PyObject* o, std::string_view name, std::optional<std::string_view>& out) {
  return optional_arg<std::string_view, arg_str>(o, name, out);
}
bool arg_optional_bool(PyObject* o, std::string_view name, std::optional<bool>& out) {
  return optional_arg<bool, arg_bool>(o, name, out);
}
bool arg_optional_u64(PyObject* o, std::string_view name, std::optional<std::uint64_t>& out) {
  return optional_arg<std::uint64_t, arg_u64>(o, name, out);
}
bool arg_optional_u32(PyObject* o, std::string_view name, std::optional<std::uint32_t>& out) {
  return optional_arg<std::uint32_t, arg_u32>(o, name, out);
}
bool arg_optional_i32(PyObject* o, std::string_view name, std::optional<std::int32_t>& out) {
  return optional_arg<std::int32_t, arg_i32>(o, name, out);
}
bool arg_optional_f64(PyObject* o, std::string_view name, std::optional<double>& out) {
  return optional_arg<double, arg_f64>(o, name, out);
}

}  // namespace vk::py
