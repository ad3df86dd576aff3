// db/aliases/key_index.hpp
//
// Lookups over the constant word tables of the alias code: a table's keys are gathered and
// sorted at compile time, so a lookup is a binary search over string views and nothing is built
// at run time. Internal to db/aliases.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vk::db::detail {

template <class Payload>
struct KeyEntry {
  std::string_view key;
  Payload payload;
};

// The entries in ascending byte order of their keys.
template <class Payload, std::size_t N>
constexpr std::array<KeyEntry<Payload>, N> sorted_by_key(std::array<KeyEntry<Payload>, N> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const KeyEntry<Payload>& a, const KeyEntry<Payload>& b) { return a.key < b.key; });
  return entries;
}

// True when no key of a sorted table is empty or listed twice.
template <class Payload, std::size_t N>
constexpr bool keys_are_distinct(const std::array<KeyEntry<Payload>, N>& sorted) {
  for (std::size_t i = 0; i < N; ++i) {
    if (sorted[i].key.empty() || (i > 0 && sorted[i - 1].key == sorted[i].key)) return false;
  }
  return true;
}

// The payload of `key` in a sorted table, or null.
template <class Payload, std::size_t N>
constexpr const Payload* find_key(const std::array<KeyEntry<Payload>, N>& sorted,
                                  std::string_view key) noexcept {
  const auto it = std::lower_bound(
      sorted.begin(), sorted.end(), key,
      [](const KeyEntry<Payload>& entry, std::string_view k) { return entry.key < k; });
  return it != sorted.end() && it->key == key ? &it->payload : nullptr;
}

// The number of leading non-empty entries of a fixed-size list whose unused tail is empty.
template <std::size_t N>
constexpr std::size_t used_size(const std::array<std::string_view, N>& list) noexcept {
  std::size_t n = 0;
  while (n < N && !list[n].empty()) ++n;
  return n;
}

// True when no non-empty entry follows an empty one.
template <std::size_t N>
constexpr bool is_packed(const std::array<std::string_view, N>& list) noexcept {
  for (std::size_t i = used_size(list); i < N; ++i) {
    if (!list[i].empty()) return false;
  }
  return true;
}

// The number of texts in the list `member` (a fixed-size array whose unused tail is empty) of
// every row; 0 when some list has a text after an empty place.
template <class Rows, class List>
constexpr std::size_t count_used(const Rows& rows, List member) {
  std::size_t n = 0;
  for (const auto& row : rows) {
    if (!is_packed(row.*member)) return 0;
    n += used_size(row.*member);
  }
  return n;
}

// Every key of the list `member` of every row, with the row's position, sorted by key. N must
// be count_used(rows, member).
template <std::size_t N, class Rows, class List>
constexpr std::array<KeyEntry<std::uint8_t>, N> row_index(const Rows& rows, List member) {
  std::array<KeyEntry<std::uint8_t>, N> entries{};
  std::size_t n = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& keys = rows[r].*member;
    for (std::size_t k = 0; k < used_size(keys); ++k) {
      entries[n++] = {keys[k], static_cast<std::uint8_t>(r)};
    }
  }
  return sorted_by_key(entries);
}

}  // namespace vk::db::detail
