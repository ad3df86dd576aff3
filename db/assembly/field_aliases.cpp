/*
 * Keeps a field's value_aliases free of duplicates while aliases are recorded, using hash indexes
 * instead of scans. The constructor normalises every stored value and entry once. It keeps the
 * first position per normal form, sets empty forms aside and encodes every stored alias
 * combination as a byte key. record_alias resolves the value, vets the alias, finds or appends the
 * entry, then adds to an existing alias's count or appends a new alias, updating the indexes as it
 * goes. The field and its indexes must be passed together on every call, since the indexes hold
 * positions into the field's lists.
 */
#include "db/assembly/field_aliases.hpp"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "core/base/utf8.hpp"
#include "core/index/postings.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/trim.hpp"
#include "db/aliases/unambiguous.hpp"

namespace vk::db {
namespace {

// is_alias_worthy, on a normal form already computed.
constexpr std::size_t kMinAliasChars = 2;

// Narrows an index to the 32-bit positions the indexes store; the constructor's size check keeps
// the stored lists within that range.
std::uint32_t position(std::size_t i) {
  return static_cast<std::uint32_t>(i);
}

// Appends an integer's bytes in memory order at a fixed width, so every field of a key has a known
// length.
template <class Int>
void append_raw(std::string& out, Int n) {
  char bytes[sizeof(Int)];
  std::memcpy(bytes, &n, sizeof(Int));
  out.append(bytes, sizeof(Int));
}

// One alias combination of one entry as unambiguous bytes: the entry position, which years are
// present and their values, the source's length and bytes, then the alias's normal form.
void encode_alias_key(std::string& key, std::uint32_t entry, std::optional<std::int32_t> from,
                      std::optional<std::int32_t> to, std::string_view source,
                      std::string_view alias_normal) {
  // Clearing first lets one scratch string serve every key. Example: entry 3, from-year 2001, no
  // to-year, source "code", alias "acme" gives 4 entry bytes, a flag byte of 1, 4 year bytes, 8
  // length bytes holding 4, then "code" and "acme". The flag byte keeps a lone from-year apart
  // from a lone to-year. The length prefix keeps source "ab" with alias "c" apart from source "a"
  // with alias "bc".
  key.clear();
  append_raw(key, entry);
  key.push_back(static_cast<char>((from ? 1 : 0) | (to ? 2 : 0)));
  if (from) append_raw(key, *from);
  if (to) append_raw(key, *to);
  append_raw(key, static_cast<std::uint64_t>(source.size()));
  key.append(source);
  key.append(alias_normal);
}

}  // namespace

FieldAliasIndexes::FieldAliasIndexes(const FieldProfile& field) {
  // Positions are 32-bit: a field holds far fewer values and entries than that (they come from
  // a bounded sample), and the model's lists could not be indexed past it here anyway.
  if (field.value_counts.size() > std::numeric_limits<std::uint32_t>::max() ||
      field.value_aliases.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("too many values to index one field's aliases");
  }
  value_of_.reserve(field.value_counts.size());
  for (std::size_t i = 0; i < field.value_counts.size(); ++i) {
    // try_emplace keeps the first position of each normal form, so a later value that normalises
    // alike never replaces it; likewise only the first empty-form value lands in empty_value_.
    std::string normal = normalize_text(field.value_counts[i].value);
    if (normal.empty()) {
      if (!empty_value_) empty_value_ = position(i);
    } else {
      value_of_.try_emplace(std::move(normal), position(i));
    }
  }
  entry_of_.reserve(field.value_aliases.size());
  for (std::size_t p = 0; p < field.value_aliases.size(); ++p) {
    const FieldValueAliases& entry = field.value_aliases[p];
    std::string normal = normalize_text(entry.value);
    if (normal.empty()) {
      if (!empty_entry_) empty_entry_ = position(p);
    } else {
      entry_of_.try_emplace(std::move(normal), position(p));
    }
    // Stored aliases are keyed under their entry's position, so the same alias and source under
    // two entries stay two keys; a repeated combination within one entry keeps its first alias
    // position.
    for (std::size_t q = 0; q < entry.aliases.size(); ++q) {
      const FieldAlias& a = entry.aliases[q];
      encode_alias_key(key_, position(p), a.valid_from_year, a.valid_to_year, a.source_field,
                       normalize_text(a.alias));
      alias_of_.try_emplace(key_, position(q));
    }
  }
}

std::optional<std::uint32_t> FieldAliasIndexes::value_position(std::string_view normal) const {
  // The empty form is answered from the slot kept apart, so the empty string is never a map key.
  if (normal.empty()) return empty_value_;
  const auto it = value_of_.find(lookup_key(normal));
  if (it == value_of_.end()) return std::nullopt;
  return it->second;
}

namespace detail {

void record_alias(FieldProfile& field, FieldAliasIndexes& indexes, std::string_view value,
                  std::string_view alias, std::string_view source, std::uint64_t count,
                  std::optional<std::int32_t> from, std::optional<std::int32_t> to,
                  bool empty_value_allowed) {
  const std::string value_normal = normalize_text(value);
  // record_field_alias stops here for an empty value form; add_field_alias goes on to the first
  // empty-form value, if one was sampled.
  if (value_normal.empty() && !empty_value_allowed) return;
  const std::optional<std::uint32_t> value_at = indexes.value_position(value_normal);
  // Every check up to the entry lookup returns before anything is changed, so a refused alias
  // leaves both the field and the indexes as they were.
  if (!value_at) return;
  const std::string_view trimmed = trim_white_space(alias);
  if (trimmed.empty()) return;
  const std::string alias_normal = normalize_text(trimmed);
  if (alias_normal == value_normal) return;
  // The length is measured on the normal form, not the trimmed text: an alias that normalises to a
  // single character is refused.
  if (utf8_length(alias_normal) < kMinAliasChars) return;

  // The value's entry, appended with its first alias.
  std::optional<std::uint32_t> entry_at = indexes.empty_entry_;
  if (!value_normal.empty()) {
    const auto it = indexes.entry_of_.find(lookup_key(value_normal));
    entry_at = it == indexes.entry_of_.end() ? std::nullopt : std::optional(it->second);
  }
  // With no entry yet, the new one goes at the end of value_aliases and is indexed under the
  // value's form, or in the empty slot. Its value is the stored text at value_at, not the offered
  // text.
  if (!entry_at) {
    entry_at = position(field.value_aliases.size());
    if (value_normal.empty()) {
      indexes.empty_entry_ = entry_at;
    } else {
      indexes.entry_of_.emplace(value_normal, *entry_at);
    }
    field.value_aliases.push_back(
        FieldValueAliases{field.value_counts[*value_at].value, std::vector<FieldAlias>{}});
  }

  FieldValueAliases& entry = field.value_aliases[*entry_at];
  encode_alias_key(indexes.key_, *entry_at, from, to, source, alias_normal);
  // Inserts with a placeholder and fills in the position only when the key is new, so one lookup
  // serves both find and insert. A known key only adds to the count and keeps the first alias
  // text.
  const auto [it, inserted] = indexes.alias_of_.try_emplace(indexes.key_, 0);
  if (!inserted) {
    FieldAlias& known = entry.aliases[it->second];
    known.count = saturating_add(known.count, count);
    return;
  }
  // The entry's current size is exactly where push_back places the new alias.
  it->second = position(entry.aliases.size());
  entry.aliases.push_back(FieldAlias{std::string(trimmed), std::string(source), count, from, to});
}

}  // namespace detail

void record_field_alias(FieldProfile& field, FieldAliasIndexes& indexes, std::string_view value,
                        std::string_view alias, std::string_view source, std::uint64_t count) {
  detail::record_alias(field, indexes, value, alias, source, count, std::nullopt, std::nullopt,
                       /*empty_value_allowed=*/false);
}

void add_field_alias(FieldProfile& field, FieldAliasIndexes& indexes, std::string_view value,
                     std::string_view alias, std::string_view source, std::uint64_t count,
                     std::optional<std::int32_t> valid_from_year,
                     std::optional<std::int32_t> valid_to_year) {
  detail::record_alias(field, indexes, value, alias, source, count, valid_from_year, valid_to_year,
                       /*empty_value_allowed=*/true);
}

}  // namespace vk::db
