// db/resolve/resolve_arguments.hpp
//
// The argument rules the eight catalog resolve methods share, over the catalog's tables: the
// target check of a table and field, the preferences (preferred table, field and semantic
// type), and the entries of `context_values`, which become ContextValue records. Every failure
// is an ArgumentError carrying the message the Python method raises as ValueError.
//
// Split of the work with the binding: the binding turns Python objects into texts (iterating
// `context_values`, checking each entry's shape, reading a dict's slots through str()) and
// raises the errors that need a Python exception (the messages are built here); everything that
// can be said about texts happens here. For each entry the binding hands over a
// ContextEntryTexts and calls parse_context_entry before it reads the next entry, so errors come
// in entry order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/argument_error.hpp"
#include "db/model/catalog_model.hpp"
#include "db/resolve/catalog_preferences.hpp"

namespace vk::db {

// Validates a target table and field against the catalog; the resolve methods then pass their
// texts on unchanged. Messages name the texts as passed:
//   table missing                  "table '{}' is not present in the catalog"
//   field missing in that table    "field '{}.{}' is not present in the catalog"
//   field not resolvable           "field '{}.{}' is not resolver-worthy: {}" (the field's own
//                                  stored table and name, its reasons joined by ", ")
//   field without a table missing  "field '{}' is not present in the catalog"
// A field given without a table only has to exist somewhere, resolvable or not.
ArgumentResult<void> select_resolve_target(const std::vector<TableProfile>& tables,
                                           std::optional<std::string_view> table,
                                           std::optional<std::string_view> field);

// The preferences without context values: the target check of the preferred table and field
// (its errors unchanged), the preferred semantic type parsed with the argument name
// "preferred_semantic_type", and the preferred names in identifier form.
ArgumentResult<CatalogPreferences> parse_preferences(
    const std::vector<TableProfile>& tables, std::optional<std::string_view> preferred_table,
    std::optional<std::string_view> preferred_field,
    std::optional<std::string_view> preferred_semantic_type);

// Messages of the checks the binding makes while reading `context_values`.
inline constexpr std::string_view kContextValuesNotIterable =
    "context_values must be an iterable of candidate dicts, context dicts, or tuples";
// An entry that is neither a dict nor a tuple of 3 or 4 items each None or a str.
std::string context_entry_shape_message(std::size_t index);
// A dict slot whose str() raised; error_text is the exception's type name, ": " and its text.
std::string context_entry_slot_message(std::size_t index, std::string_view slot_label,
                                       std::string_view error_text);

// A dict slot's text: trimmed of surrounding White_Space, absent when nothing is left.
std::optional<std::string> context_slot_text(std::string_view text);

// One entry of `context_values` as the binding read it: a dict's slots (each through
// context_slot_text; `path` read only while table or field was absent), or a tuple's items as
// given (no path).
struct ContextEntryTexts {
  std::optional<std::string> table;
  std::optional<std::string> field;
  std::optional<std::string> value;
  std::optional<std::string> semantic_type;
  std::optional<std::string> path;
};

// The record of raw parts: table and field in identifier form, the value in normal form, each
// absent when that form is empty; the semantic type as given.
ContextValue build_context_value(std::optional<std::string_view> table,
                                 std::optional<std::string_view> field,
                                 std::optional<std::string_view> value,
                                 std::optional<SemanticType> semantic_type);

// Entry `index` (counted from 0) of `context_values`: the path applied ("table.field", split
// at the first "."; each half that normalises to something fills an absent slot, only when both
// do), the semantic type parsed, the record built and its table and field checked, then the
// semantic type inferred when none was given (from the one field of that name in the whole
// catalog, or the named table's field). Errors, in this order:
//   an unknown semantic type      "unknown semantic_type '{}'" (without the entry's number)
//   a failed target check         "context_values[{}] is invalid: ValueError: {}"
//   no table, field or type       "context_values[{}] must include at least one of table,
//                                  field, or semantic_type"
ArgumentResult<ContextValue> parse_context_entry(const std::vector<TableProfile>& tables,
                                                 std::size_t index, const ContextEntryTexts& entry);

}  // namespace vk::db
