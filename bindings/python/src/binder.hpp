// bindings/python/src/binder.hpp
//
// Binding Python call arguments to a method's parameters, and converting each one.
//
// A `Signature` is parsed once from the method's text signature, the same string that is
// stored as its docstring ("resolve($self, query, top_n=5)\n--\n\n"): parameters before a bare
// `*` may be given by position, parameters without `=default` are required, `$self` is skipped.
// `bind` fills one borrowed slot per parameter (nullptr when not given) from either calling form
// (the FASTCALL vector with keyword names, or the classic tuple and dict of `tp_new`).
// Binding failures are TypeError: "argument '{}': {}" for a missing, unexpected or doubled
// argument, and "{}() takes at most {} positional arguments ({} given)" for surplus ones.
//
// Converters: each returns false with a Python exception set. A slot that is nullptr (argument
// not given) leaves `out` unchanged, so callers initialise `out` with the default. Optional
// converters also treat None as "not given". A value of the wrong type is a TypeError naming
// the argument; an integer outside the target type is an OverflowError naming it. Nothing here
// calls __bool__ or __str__: bool means a bool (or numpy's bool scalar), str means a str.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::py {

class Signature {
 public:
  // `text_signature` is "name(params)" optionally followed by the docstring marker. A malformed
  // text throws vk::InternalError (a broken invariant of the method tables).
  explicit Signature(std::string_view text_signature);
  Signature(const Signature&) = delete;
  Signature& operator=(const Signature&) = delete;

  std::size_t size() const noexcept { return params_.size(); }
  const std::string& name(std::size_t i) const noexcept { return params_[i].name; }
  const std::string& function_name() const noexcept { return function_; }

  // `slots` must hold size() entries.
  bool bind(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** slots) const;
  bool bind(PyObject* args, PyObject* kwargs, PyObject** slots) const;

 private:
  struct Param {
    std::string name;
    PyObject* interned = nullptr;  // kept for the life of the process
    bool required = false;
  };
  std::ptrdiff_t find_keyword(PyObject* key) const;
  bool put_keyword(PyObject* key, PyObject* value, PyObject** slots) const;
  bool check_counts(Py_ssize_t nargs) const;
  bool check_required(PyObject** slots) const;

  std::string function_;
  std::vector<Param> params_;
  std::size_t max_positional_ = 0;
};

// The name of an object's type, for messages.
std::string type_name(PyObject* o);

bool arg_str(PyObject* o, std::string_view name, std::string_view& out);
bool arg_optional_str(PyObject* o, std::string_view name, std::optional<std::string_view>& out);
bool arg_bool(PyObject* o, std::string_view name, bool& out);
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
// A file-system path (str, or os.PathLike giving str; also bytes when `allow_bytes`), as the
// bytes handed to the operating system.
bool arg_path(PyObject* o, std::string_view name, bool allow_bytes, std::string& out);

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

}  // namespace vk::py
