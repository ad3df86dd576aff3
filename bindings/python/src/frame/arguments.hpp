// bindings/python/src/frame/arguments.hpp
//
// Argument parsers shared by both classes that read Python objects: value strings, alias
// arguments and priors. Each returns false with a Python exception set on failure. What can be
// said without a Python object (alias splitting, numeric cells, prior contexts) lives in
// core/pipeline/resolver_input.hpp and core/pipeline/prior_context.hpp.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pipeline/priors.hpp"

namespace vk::py {

// None: ValueError "value must not be None"; a str (or subclass): its text; anything else:
// the text of str(o), whose exceptions pass unchanged.
bool extract_value_string(PyObject* o, std::string& out);

// Where parse_aliases_arg failed: the argument's shape, one item's conversion, or the caller's
// own iterator (whose exception is left as it was raised, as is any exception that is not an
// Exception when iteration starts).
enum class AliasFailure : std::uint8_t { kNone, kShape, kItem, kIterator };

// None: no aliases; a str: split_aliases with `separator`; any other iterable: its items through
// extract_value_string, unchanged (not split, not trimmed). Not iterable: ValueError
// "aliases must be a string, sequence of strings, or None".
bool parse_aliases_arg(PyObject* aliases, std::optional<std::string_view> separator,
                       std::vector<std::string>& out, AliasFailure* failure = nullptr);

// The three accepted shapes: (value, score), (value, score, from_year, to_year) tuples and
// dicts with "value", "score" and optional "valid_from_year" / "valid_to_year".
bool parse_priors(PyObject* priors, std::vector<Prior>& out);

}  // namespace vk::py
