// bindings/python/src/args.hpp
//
// Argument parsing shared by both classes: value strings, alias lists, numeric prior and
// frequency texts, priors and prior contexts. Every function that touches Python objects
// returns false (or nullopt) with a Python exception set on failure; the pure text helpers
// return their result or the system's message.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.hpp"
#include "core/pipeline/priors.hpp"

namespace vk::py {

// Text trimmed of Unicode White_Space at both ends.
std::string_view trim_white_space(std::string_view text);

// None: ValueError "value must not be None"; a str (or subclass): its text; anything else:
// the text of str(o), whose exceptions pass unchanged.
bool extract_value_string(PyObject* o, std::string& out);

// Where parse_aliases_arg failed: the argument's shape, one item's conversion, or the caller's
// own iterator (whose exception is left as it was raised).
enum class AliasFailure : std::uint8_t { kNone, kShape, kItem, kIterator };

// None: no aliases; a str: split_aliases with `separator`; any other iterable: its items through
// extract_value_string, unchanged (not split, not trimmed). Not iterable: ValueError
// "aliases must be a string, sequence of strings, or None".
bool parse_aliases_arg(PyObject* aliases, std::optional<std::string_view> separator,
                       std::vector<std::string>& out, AliasFailure* failure = nullptr);

// Without a separator (or with an empty one) the trimmed text as one alias (none when empty);
// otherwise the pieces between separators, trimmed, empty pieces dropped.
std::vector<std::string> split_aliases(std::string_view text,
                                       std::optional<std::string_view> separator);

// Trims each alias and drops empty ones and exact repeats, keeping first-seen order.
std::vector<std::string> clean_alias_list(std::vector<std::string> aliases);

// Trimmed blank text: absent. Otherwise a decimal number (also inf, infinity, nan in any case),
// which must pass numeric_weight.
BasicResult<std::optional<double>, std::string> parse_numeric_weight(std::string_view text);

// A prior or frequency given as a number: it must be 0 or positive and finite.
BasicResult<std::optional<double>, std::string> numeric_weight(double value);

// ValueError "{name} must be a finite non-negative number" unless `value` is finite and not
// negative.
bool check_non_negative(double value, std::string_view name);

// The three accepted shapes: (value, score), (value, score, from_year, to_year) tuples and
// dicts with "value", "score" and optional "valid_from_year" / "valid_to_year".
bool parse_priors(PyObject* priors, std::vector<Prior>& out);

// Checks the margins (finite, not negative) and settles the years: both range ends make a
// range (smaller first) that replaces context_year; one end alone is ignored.
bool parse_resolve_options(std::vector<Prior> priors, std::optional<std::int32_t> context_year,
                           std::optional<std::int32_t> context_start_year,
                           std::optional<std::int32_t> context_end_year, double raw_score_margin,
                           double max_raw_score_boost, PriorContext& out);

// The stored priors, then the call's; no priors at all gives no context and checks nothing.
bool merge_prior_context(const std::optional<PriorContext>& stored,
                         std::optional<std::vector<Prior>> call_priors,
                         std::optional<std::int32_t> context_year,
                         std::optional<std::int32_t> context_start_year,
                         std::optional<std::int32_t> context_end_year, double raw_score_margin,
                         double max_raw_score_boost, std::optional<PriorContext>& out);

// No priors: no context; otherwise the priors, no years, margins 0.5 and 0.75.
std::optional<PriorContext> default_prior_context(std::vector<Prior> priors);

// The delimiter byte of a CSV file: "auto" (trimmed, any ASCII case) detects it from the
// file's first 65536 bytes (ValueError "io error: ..." when the file cannot be read);
// otherwise the text must be exactly one byte (ValueError "delimiter must be exactly one UTF-8
// byte"). `path` is the file's raw file-system bytes.
bool resolve_csv_delimiter(const std::string& path, std::string_view delimiter, char& out);

}  // namespace vk::py
