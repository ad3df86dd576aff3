// db/assembly/field_aliases.hpp
//
// Recording the aliases of a field's values into its `value_aliases`: every alias catalog
// building finds, whatever found it, reaches a field through this file.
//
// Normal form: normalize_text with every step on; normal forms compare byte for byte. Trimming
// removes leading and trailing White_Space and nothing else.
//
// The invariants recording keeps (a profiled field starts with no aliases):
//   - an entry's `value` is a value of `value_counts` exactly as stored there: the first value
//     (in `value_counts` order) of the normal form under which the alias was offered;
//   - a field has at most one entry per normal form of its value;
//   - entries stand in the order of their first alias, aliases in an entry in the order they
//     were first recorded;
//   - within an entry at most one FieldAlias per (normal form of `alias`, `source_field` byte
//     for byte, `valid_from_year`, `valid_to_year`); its `alias` is the trimmed text of the
//     first recording, later recordings of the same combination only add to its `count`
//     (saturating at 2^64 - 1);
//   - every stored `alias` is trimmed, differs in normal form from its entry's value and has a
//     normal form of at least 2 characters (is_alias_worthy).
//
// Recording an alias decides, in this order: the field value it belongs to (the first sampled
// value of the offered value's normal form; none: nothing is recorded), the trimmed alias (empty:
// nothing), whether it equals its value in normal form (nothing), whether it is alias-worthy (not:
// nothing), then whether it joins an existing FieldAlias or becomes a new one (a new entry when
// the value has none yet). Nothing fails; a refused alias leaves the field unchanged.
//
// FieldAliasIndexes holds the two lookup indexes that make each recording O(1): the value index
// (normal form -> first value position) and the entry index (normal form -> entry position, and
// the alias combinations of every entry -> alias position). No recording scans `value_counts`
// or `value_aliases`; building the indexes normalises each value and each stored alias once.
// tests/cpp/reference/field_aliases.hpp holds the plain scanning definitions the indexed
// operations are compared with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/hash_table.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

class FieldAliasIndexes;
namespace detail {
// The one recording step behind record_field_alias and add_field_alias.
void record_alias(FieldProfile& field, FieldAliasIndexes& indexes, std::string_view value,
                  std::string_view alias, std::string_view source, std::uint64_t count,
                  std::optional<std::int32_t> valid_from_year,
                  std::optional<std::int32_t> valid_to_year, bool empty_value_allowed);
}  // namespace detail

// The two lookup indexes of one field, built from its current `value_counts` and
// `value_aliases`. They serve only that field, and stay exact while every change to its aliases
// goes through record_field_alias and add_field_alias with them; the field's `value_counts` must
// not change while they are used (the value index keeps positions into it).
class FieldAliasIndexes {
 public:
  explicit FieldAliasIndexes(const FieldProfile& field);

  // The position in `value_counts` of the first value whose normal form is `normal` (empty
  // included: the first value whose normal form is empty), or none.
  std::optional<std::uint32_t> value_position(std::string_view normal) const;

 private:
  friend void detail::record_alias(FieldProfile&, FieldAliasIndexes&, std::string_view,
                                   std::string_view, std::string_view, std::uint64_t,
                                   std::optional<std::int32_t>, std::optional<std::int32_t>, bool);

  // First positions by normal form; a value (or entry) whose normal form is empty is held apart.
  HashMap<std::string, std::uint32_t> value_of_;
  std::optional<std::uint32_t> empty_value_;
  HashMap<std::string, std::uint32_t> entry_of_;
  std::optional<std::uint32_t> empty_entry_;
  // (entry position, years, source, alias normal form), encoded -> alias position in the entry.
  HashMap<std::string, std::uint32_t> alias_of_;
  std::string key_;  // scratch for the encoded key
};

// Records `alias` under the value of normal form normalize_text(`value`), with `source` and
// `count` and no years. A value whose normal form is empty never takes an alias here. Used for
// generated, embedded and location-table aliases and for resolver-time mining.
void record_field_alias(FieldProfile& field, FieldAliasIndexes& indexes, std::string_view value,
                        std::string_view alias, std::string_view source, std::uint64_t count);

// The same with valid years, used for mined pair aliases and caller alias entries. Unlike
// record_field_alias, a value whose normal form is empty finds the first sampled value whose
// normal form is empty too.
void add_field_alias(FieldProfile& field, FieldAliasIndexes& indexes, std::string_view value,
                     std::string_view alias, std::string_view source, std::uint64_t count,
                     std::optional<std::int32_t> valid_from_year,
                     std::optional<std::int32_t> valid_to_year);

}  // namespace vk::db
