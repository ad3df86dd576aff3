// Plain definitions of alias recording, step by step: the value index maps a normal form to the
// first value's text, the entry index a normal form to the first entry's position, and merging
// scans the entry's aliases, normalising each. db/assembly/field_aliases.hpp must record exactly as
// these do.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/normalize/normalize.hpp"
#include "core/normalize/trim.hpp"
#include "db/model/catalog_model.hpp"
#include "db/profile/alias_text.hpp"

namespace vk::db::reference {

using ValueIndex = std::map<std::string, std::string>;
using EntryIndex = std::map<std::string, std::size_t>;

// Each value whose normal form is not empty is keyed by that normal form and mapped to its own
// text. `emplace` keeps the first value, so a later value with the same normal form (for example
// "ACME" after "Acme") is ignored. A value whose normal form is empty gets no key.
inline ValueIndex normalized_value_index(const std::vector<ValueCount>& values) {
  ValueIndex index;
  for (const ValueCount& v : values) {
    const std::string n = normalize_text(v.value);
    if (!n.empty()) index.emplace(n, v.value);
  }
  return index;
}

// Maps each entry's normal form to its position in `entries`, with the first position winning on
// duplicates. `record_field_alias` relies on these positions still matching `field.value_aliases`.
inline EntryIndex alias_entry_index(const std::vector<FieldValueAliases>& entries) {
  EntryIndex index;
  for (std::size_t p = 0; p < entries.size(); ++p) {
    const std::string n = normalize_text(entries[p].value);
    if (!n.empty()) index.emplace(n, p);
  }
  return index;
}

// Clamps instead of wrapping: with a = UINT64_MAX - 1 and b = 5, a exceeds UINT64_MAX - 5, so the
// result is UINT64_MAX.
inline std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// An existing alias absorbs the count only when its normal form, source field, `from` year and
// `to` year all match. Otherwise the alias is appended with its text exactly as given. Normalising
// is used only for comparing, so the stored spelling is the first one recorded.
inline void merge_field_alias(FieldValueAliases& entry, std::string_view alias,
                              std::string_view source, std::uint64_t count,
                              std::optional<std::int32_t> from, std::optional<std::int32_t> to) {
  const std::string na = normalize_text(alias);
  for (FieldAlias& a : entry.aliases) {
    if (normalize_text(a.alias) == na && a.source_field == source && a.valid_from_year == from &&
        a.valid_to_year == to) {
      a.count = saturating_sum(a.count, count);
      return;
    }
  }
  entry.aliases.push_back(FieldAlias{std::string(alias), std::string(source), count, from, to});
}

// Returns silently in four cases: the value's normal form is not in `values`, the alias is blank
// after trimming, the alias normalises to the value itself, or the alias is not alias-worthy.
// Aliases recorded here never carry year bounds.
inline void record_field_alias(FieldProfile& field, const ValueIndex& values, EntryIndex& entries,
                               std::string_view value, std::string_view alias,
                               std::string_view source, std::uint64_t count) {
  const std::string nv = normalize_text(value);
  const auto found = values.find(nv);
  if (found == values.end()) return;
  const std::string& field_value = found->second;
  const std::string_view trimmed = trim_white_space(alias);
  if (trimmed.empty()) return;
  if (normalize_text(trimmed) == normalize_text(field_value)) return;
  if (!is_alias_worthy(trimmed)) return;
  // Entries are looked up by the value's normal form, so spellings of the same value that differ
  // only in case or spacing share one entry.
  if (const auto e = entries.find(nv); e != entries.end()) {
    merge_field_alias(field.value_aliases[e->second], trimmed, source, count, std::nullopt,
                      std::nullopt);
    return;
  }
  field.value_aliases.push_back(FieldValueAliases{
      field_value, {FieldAlias{std::string(trimmed), std::string(source), count, {}, {}}}});
  // Registers the appended entry so that later calls for the same value merge into it. The index
  // stays correct only while nothing else reorders `field.value_aliases`.
  entries.emplace(nv, field.value_aliases.size() - 1);
}

// Resolves the value by a linear scan for the first value count with the same normal form, unlike
// `record_field_alias`, which uses a prebuilt index. Entries are then matched by exact text rather
// than by normal form, and the year bounds are passed through.
inline void add_field_alias(FieldProfile& field, std::string_view value, std::string_view alias,
                            std::string_view source, std::uint64_t count,
                            std::optional<std::int32_t> from, std::optional<std::int32_t> to) {
  const std::string nv = normalize_text(value);
  const std::string* field_value = nullptr;
  for (const ValueCount& v : field.value_counts) {
    if (normalize_text(v.value) == nv) {
      field_value = &v.value;
      break;
    }
  }
  if (field_value == nullptr) return;
  const std::string_view trimmed = trim_white_space(alias);
  if (trimmed.empty()) return;
  if (normalize_text(trimmed) == normalize_text(*field_value)) return;
  if (!is_alias_worthy(trimmed)) return;
  for (FieldValueAliases& entry : field.value_aliases) {
    if (entry.value == *field_value) {
      merge_field_alias(entry, trimmed, source, count, from, to);
      return;
    }
  }
  field.value_aliases.push_back(FieldValueAliases{
      *field_value, {FieldAlias{std::string(trimmed), std::string(source), count, from, to}}});
}

}  // namespace vk::db::reference
