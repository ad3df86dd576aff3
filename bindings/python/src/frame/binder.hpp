// bindings/python/src/frame/binder.hpp
//
// Binding Python call arguments to a method's parameters, and converting each one.
//
// A `Signature` is parsed once from the method's text signature, the same string that is
// stored as its docstring ("resolve($self, query, top_n=5)\n--\n\n"): parameters before a bare
// `*` may be given by position, parameters without `=default` are required, `$self` is skipped.
// `bind` fills one borrowed slot per parameter (nullptr when not given) from either calling form
// (the FASTCALL vector with keyword names, or the classic tuple and dict of `tp_new`).
// Binding failures are TypeError naming the function as Python shows it ("DatasetCatalog.table",
// a module function by its bare name): "{}() argument '{}': {}" for a missing, unexpected or
// doubled argument, and "{}() takes at most {} positional arguments ({} given)" for surplus
// ones. Converters name only the argument ("argument '{}': {}").
//
// A body receives its slots as `Args<N>`, N the number of parameters. The method tables
// (entry.hpp) check at compile time that N is the parameter count of the body's text signature
// (`signature_arity`), and a slot is read by a compile-time index checked against N, so a body
// can never read a slot its signature does not have.
//
// Converters: each returns false with a Python exception set. A slot that is nullptr (argument
// not given) leaves `out` unchanged, so callers initialise `out` with the default. Optional
// converters also treat None as "not given". A value of the wrong type is a TypeError naming
// the argument; an integer outside the target type is an OverflowError naming it. Nothing here
// calls __bool__ or __str__: bool means a bool (or numpy's bool scalar), str means a str.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::py {

namespace detail {

constexpr std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The text between the parentheses of "name(params)" (optionally followed by the docstring
// marker); empty when the text is malformed.
constexpr std::string_view parameter_list(std::string_view text) {
  const std::size_t open = text.find('(');
  std::size_t close = text.find(")\n--\n\n");
  if (close == std::string_view::npos) close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
  return text.substr(open + 1, close - open - 1);
}

// The items of a parameter list split at top-level commas (defaults may hold quoted commas),
// trimmed, each passed to `fn`. Returns false on an unterminated quote.
template <class Fn>
constexpr bool for_each_parameter_item(std::string_view list, Fn fn) {
  std::size_t start = 0;
  char quote = 0;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i == list.size() || (quote == 0 && list[i] == ',')) {
      if (i == list.size() && quote != 0) return false;
      const std::string_view item = trim_spaces(list.substr(start, i - start));
      if (!(i == list.size() && item.empty() && start == 0)) fn(item);
      start = i + 1;
      continue;
    }
    const char c = list[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    }
  }
  return true;
}

constexpr bool is_marker_item(std::string_view item) {
  return item == "$self" || item == "$type" || item == "$module" || item == "*";
}

}  // namespace detail

// The number of parameters a text signature binds ($self and the bare * not counted).
constexpr std::size_t signature_arity(std::string_view text_signature) {
  std::size_t n = 0;
  detail::for_each_parameter_item(detail::parameter_list(text_signature),
                                  [&n](std::string_view item) {
                                    if (!detail::is_marker_item(item)) ++n;
                                  });
  return n;
}

class Signature {
 public:
  // `text_signature` is "name(params)" optionally followed by the docstring marker; `owner` is
  // the bare name of the class whose method it is, empty for a module function or a class's
  // constructor. A malformed text throws vk::InternalError (a broken invariant of the method
  // tables).
  Signature(std::string_view text_signature, std::string_view owner);
  Signature(const Signature&) = delete;
  Signature& operator=(const Signature&) = delete;

  std::size_t size() const noexcept { return params_.size(); }
  const std::string& name(std::size_t i) const noexcept { return params_[i].name; }
  const std::string& function_name() const noexcept { return function_; }

  // `slots` must hold size() entries (Args<N> holds exactly that many).
  bool bind(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** slots) const;
  bool bind(PyObject* args, PyObject* kwargs, PyObject** slots) const;

 private:
  struct Param {
    std::string name;
    PyObject* interned = nullptr;  // kept for the life of the process
    bool required = false;
  };
  std::ptrdiff_t find_keyword(PyObject* key) const;
  // TypeError "{function}() argument '{argument}': {detail}".
  void raise_binding_error(std::string_view argument, std::string_view detail) const;
  bool put_keyword(PyObject* key, PyObject* value, PyObject** slots) const;
  bool check_counts(Py_ssize_t nargs) const;
  bool check_required(PyObject** slots) const;

  std::string function_;  // as messages name it: "Class.method" or "function"
  std::vector<Param> params_;
  std::size_t max_positional_ = 0;
};

// The bound arguments of one call: N borrowed slots, each nullptr when not given, read by a
// compile-time index.
template <std::size_t N>
class Args {
 public:
  Args(const Signature& signature) : signature_(signature) {}

  template <std::size_t I>
  PyObject* get() const noexcept {
    static_assert(I < N, "the text signature has no parameter at this index");
    return slots_[I];
  }
  template <std::size_t I>
  std::string_view name() const noexcept {
    static_assert(I < N, "the text signature has no parameter at this index");
    return signature_.name(I);
  }
  // Slot I through a converter of the form bool(PyObject*, std::string_view name, T& out).
  template <std::size_t I, class T, class Convert>
  bool convert(Convert convert, T& out) const {
    return convert(get<I>(), name<I>(), out);
  }

  bool bind(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return signature_.bind(args, nargs, kwnames, slots_.data());
  }
  bool bind(PyObject* args, PyObject* kwargs) {
    return signature_.bind(args, kwargs, slots_.data());
  }

 private:
  const Signature& signature_;
  std::array<PyObject*, N> slots_{};
};

// The name of an object's type, for messages.
std::string type_name(PyObject* o);

bool arg_str(PyObject* o, std::string_view name, std::string_view& out);
bool arg_optional_str(PyObject* o, std::string_view name, std::optional<std::string_view>& out);
bool arg_bool(PyObject* o, std::string_view name, bool& out);
bool arg_optional_bool(PyObject* o, std::string_view name, std::optional<bool>& out);
bool arg_u64(PyObject* o, std::string_view name, std::uint64_t& out);
bool arg_optional_u64(PyObject* o, std::string_view name, std::optional<std::uint64_t>& out);
bool arg_optional_u32(PyObject* o, std::string_view name, std::optional<std::uint32_t>& out);
bool arg_i32(PyObject* o, std::string_view name, std::int32_t& out);
bool arg_optional_i32(PyObject* o, std::string_view name, std::optional<std::int32_t>& out);
bool arg_f64(PyObject* o, std::string_view name, double& out);
bool arg_optional_f64(PyObject* o, std::string_view name, std::optional<double>& out);
// A `bytes` object (subclasses too); bytearray and memoryview are refused.
bool arg_bytes(PyObject* o, std::string_view name, std::string_view& out);
// A sequence (list, tuple, ...) whose items are all str; a str itself is refused.
bool arg_str_sequence(PyObject* o, std::string_view name, std::vector<std::string>& out);
// A file-system path as the bytes handed to the operating system: arg_path takes str, bytes or
// os.PathLike; arg_path_str refuses bytes (also from os.PathLike).
bool arg_path(PyObject* o, std::string_view name, std::string& out);
bool arg_path_str(PyObject* o, std::string_view name, std::string& out);

// Value converters without an argument name, for items inside a container argument. On a
// wrong type they raise TypeError with a plain message ("expected str, got int").
bool value_str(PyObject* o, std::string_view& out);
bool value_i32(PyObject* o, std::int32_t& out);
bool value_f64(PyObject* o, double& out);
bool value_str_sequence(PyObject* o, std::vector<std::string>& out);

// Re-raises the current TypeError as "argument '{name}': {its message}"; other exceptions are
// left as they are. Returns false.
bool name_type_error(std::string_view name);

// The current exception's message (str of its value), clearing the exception; `fallback` when
// there is no exception or its text cannot be made.
std::string take_error_message(std::string_view fallback = {});

// The current exception as its type's name, ": " and its message ("ValueError: value must not be
// None"), clearing it: the form in which messages embed an exception a conversion raised.
std::string take_error_display();

// Whether the current exception is an Exception, as opposed to a BaseException that only stops
// the program (KeyboardInterrupt, SystemExit, the panic exception), which is never wrapped.
bool error_is_exception();

// Clears the current exception and returns true when it is an Exception; any other
// BaseException stays set and false is returned, so the caller passes it on rather than replace
// it with a message of its own (docs/design.md, item 14).
bool clear_if_exception();

}  // namespace vk::py
