// db/resolve/resolve_arguments.hpp
//
// The argument rules the eight catalog resolve methods share, over the catalog's directory: the
// order of the checks, the target check of a table and field, the preferences (preferred table,
// field and semantic type), and the entries of `context_values`, which become ContextValue
// records; settle_resolve_arguments runs them all and makes the call's CatalogResolveOptions.
// Every refusal is an ArgumentError carrying the message the Python method raises as ValueError.
//
// Split of the work with the binding: the binding converts the arguments (CatalogResolveArguments)
// and turns the caller's objects into texts when settling asks for them (a
// ResolveArgumentSource: parsing the priors, iterating `context_values`, checking each entry's
// shape, reading a dict's slots, by the keys listed here, through str()); it raises the errors
// that need a Python exception (the messages are built here). Everything that can be said about
// texts happens here, each context entry parsed before the next is read, so errors come in
// entry order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/argument_error.hpp"
#include "core/pipeline/prior_context.hpp"
#include "core/pipeline/priors.hpp"
#include "db/catalog/catalog_directory.hpp"
#include "db/model/catalog_model.hpp"
#include "db/resolve/catalog_candidate.hpp"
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
ArgumentResult<void> select_resolve_target(const CatalogDirectory& directory,
                                           std::optional<std::string_view> table,
                                           std::optional<std::string_view> field);

// The preferences without context values: the target check of the preferred table and field
// (its errors unchanged), the preferred semantic type parsed with the argument name
// "preferred_semantic_type", and the preferred names in identifier form.
ArgumentResult<CatalogPreferences> parse_preferences(
    const CatalogDirectory& directory, std::optional<std::string_view> preferred_table,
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

// How a context dict is read: slot after slot in this order, the first of a slot's keys that the
// dict holds decides (None there, or a text that context_slot_text leaves empty, leaves the slot
// absent); `label` names the slot in messages.
struct ContextDictSlot {
  std::optional<std::string> ContextEntryTexts::*slot;
  std::string_view label;
  std::array<std::string_view, 3> keys;  // the first key_count are used
  std::size_t key_count;
  bool only_without_target;  // read only while table or field is still absent

  std::span<const std::string_view> key_list() const noexcept { return {keys.data(), key_count}; }
  bool wanted(const ContextEntryTexts& read) const noexcept {
    return !only_without_target || !read.table || !read.field;
  }
};
inline constexpr std::array<ContextDictSlot, 5> kContextDictSlots = {{
    {&ContextEntryTexts::table, "table", {"table", "table_name"}, 2, false},
    {&ContextEntryTexts::field, "field", {"field", "column", "column_name"}, 3, false},
    {&ContextEntryTexts::path, "path", {"path"}, 1, true},
    {&ContextEntryTexts::value, "value", {"value", "name"}, 2, false},
    {&ContextEntryTexts::semantic_type, "semantic_type", {"semantic_type"}, 1, false},
}};

// How a context tuple is read: (table, field, value) or (table, field, value, semantic_type),
// every item None (the slot absent) or a str taken as it is.
inline constexpr std::array<std::optional<std::string> ContextEntryTexts::*, 4> kContextTupleSlots =
    {&ContextEntryTexts::table, &ContextEntryTexts::field, &ContextEntryTexts::value,
     &ContextEntryTexts::semantic_type};
inline constexpr std::size_t kContextTupleMinItems = 3;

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
ArgumentResult<ContextValue> parse_context_entry(const CatalogDirectory& directory,
                                                 std::size_t index, const ContextEntryTexts& entry);

// The arguments of one resolve method as the binding converted them, before any rule; views into
// the call's arguments. The defaults are the methods' own; top_n is 5 for the whole-text engine
// and 10 for the span search.
struct CatalogResolveArguments {
  explicit CatalogResolveArguments(CatalogResolveEngine engine)
      : engine(engine), top_n(engine == CatalogResolveEngine::kSpans ? 10 : 5) {}

  CatalogResolveEngine engine;
  std::optional<std::string_view> table;
  std::optional<std::string_view> field;
  std::uint64_t top_n;
  std::uint64_t max_span_tokens = 6;
  bool include_explanations = false;
  std::optional<double> min_raw_score;
  PriorOptions prior_options;
  std::optional<std::string_view> preferred_table;
  std::optional<std::string_view> preferred_field;
  std::optional<std::string_view> preferred_semantic_type;
  std::optional<std::string_view> semantic_type;
};

// What only the caller's objects give, read when the rules reach it. A read returns false when
// it failed; the source has then reported its own error, and settling stops at once.
class ResolveArgumentSource {
 public:
  virtual ~ResolveArgumentSource() = default;
  // The call's priors, in input order; left absent when the call gave none.
  virtual bool read_priors(std::optional<std::vector<Prior>>& out) = 0;
  // Entry `index` of context_values, asked for in order from 0; left absent after the last
  // entry, or when the call gave none.
  virtual bool read_context_entry(std::size_t index, std::optional<ContextEntryTexts>& out) = 0;
  // A refusal of the rules, with the message the method raises; settling stops after it.
  virtual void refuse(ArgumentError error) = 0;
};

// The rules over one call's arguments, in the order the methods report failures:
//   1. the span search only: top_n, then max_span_tokens, above 0 ("top_n must be greater than
//      0", "max_span_tokens must be greater than 0");
//   2. min_raw_score, when given, finite and not negative ("min_raw_score must be a finite
//      non-negative number");
//   3. the priors read;
//   4. the target check of table and field;
//   5. the semantic type filter parsed (argument name "semantic_type");
//   6. the preferences (parse_preferences);
//   7. the context entries read and parsed one at a time, in order (parse_context_entry).
// Then the options: the rest taken as given, table and field as the caller wrote them. The
// whole-text engine checks a top_n of 0 itself, after all of these. None when a rule refused
// (told to the source) or a read failed.
std::optional<CatalogResolveOptions> settle_resolve_arguments(const CatalogDirectory& directory,
                                                              const CatalogResolveArguments& args,
                                                              ResolveArgumentSource& source);

}  // namespace vk::db
