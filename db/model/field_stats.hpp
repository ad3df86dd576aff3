// db/model/field_stats.hpp
//
// The one list of FieldStats members: name, kind and member pointer, in stored order. The JSON
// form walks it, and so does everything else that shows the statistics by name (the statistics
// dict, the "field_" keys of a catalog candidate), so a name is written once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "db/model/catalog_model.hpp"

namespace vk::db {

enum class StatKind : std::uint8_t {
  kCount,          // std::uint64_t
  kOptionalCount,  // std::optional<std::uint64_t>
  kReal,           // double
  kOptionalReal,   // std::optional<double>
  kFlag,           // bool
};

// One member; exactly the pointer that `kind` names is set.
struct StatMember {
  std::string_view name;
  StatKind kind = StatKind::kCount;
  std::uint64_t FieldStats::*count = nullptr;
  std::optional<std::uint64_t> FieldStats::*optional_count = nullptr;
  double FieldStats::*real = nullptr;
  std::optional<double> FieldStats::*optional_real = nullptr;
  bool FieldStats::*flag = nullptr;
};

namespace detail {
template <class M>
constexpr StatMember stat(std::string_view name, M FieldStats::*m) {
  StatMember s{name};
  if constexpr (std::is_same_v<M, std::uint64_t>) {
    s.kind = StatKind::kCount;
    s.count = m;
  } else if constexpr (std::is_same_v<M, std::optional<std::uint64_t>>) {
    s.kind = StatKind::kOptionalCount;
    s.optional_count = m;
  } else if constexpr (std::is_same_v<M, double>) {
    s.kind = StatKind::kReal;
    s.real = m;
  } else if constexpr (std::is_same_v<M, std::optional<double>>) {
    s.kind = StatKind::kOptionalReal;
    s.optional_real = m;
  } else {
    static_assert(std::is_same_v<M, bool>);
    s.kind = StatKind::kFlag;
    s.flag = m;
  }
  return s;
}
}  // namespace detail

#define VK_STAT_(member) detail::stat(#member, &FieldStats::member)
inline constexpr auto kFieldStatMembers = std::to_array<StatMember>({
    VK_STAT_(sampled_distinct_values),
    VK_STAT_(total_distinct_values),
    VK_STAT_(sampled_value_row_count),
    VK_STAT_(max_value_count),
    VK_STAT_(max_value_frequency),
    VK_STAT_(singleton_value_ratio),
    VK_STAT_(row_count),
    VK_STAT_(null_count),
    VK_STAT_(empty_row_count),
    VK_STAT_(non_empty_row_count),
    VK_STAT_(null_rate),
    VK_STAT_(empty_rate),
    VK_STAT_(uniqueness_ratio),
    VK_STAT_(truncated),
    VK_STAT_(high_cardinality),
    VK_STAT_(avg_chars),
    VK_STAT_(min_chars),
    VK_STAT_(max_chars),
    VK_STAT_(avg_tokens),
    VK_STAT_(boolean_like_ratio),
    VK_STAT_(numeric_like_ratio),
    VK_STAT_(temporal_like_ratio),
    VK_STAT_(code_like_ratio),
    VK_STAT_(identifier_like_ratio),
    VK_STAT_(location_like_ratio),
    VK_STAT_(entity_like_ratio),
    VK_STAT_(person_like_ratio),
    VK_STAT_(named_thing_like_ratio),
    VK_STAT_(normalized_collision_count),
    VK_STAT_(normalized_collision_value_count),
    VK_STAT_(max_normalized_collision_size),
    VK_STAT_(token_signature_collision_count),
    VK_STAT_(token_signature_collision_value_count),
    VK_STAT_(max_token_signature_collision_size),
    VK_STAT_(alias_collision_count),
    VK_STAT_(alias_collision_value_count),
    VK_STAT_(max_alias_collision_size),
    VK_STAT_(empty_value_count),
});
#undef VK_STAT_
static_assert(kFieldStatMembers.size() == 38);

// The order in which a catalog candidate shows its field's statistics (each as "field_" and the
// member's name), as positions in kFieldStatMembers: the member order, except that the two flags
// (truncated, high_cardinality) follow the value-shape shares. The candidate puts its coverage
// figures after the first kCandidateStatsBeforeCoverage of them.
inline constexpr auto kCandidateStatOrder = std::to_array<std::size_t>({
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 26, 27, 13, 14, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
});
inline constexpr std::size_t kCandidateStatsBeforeCoverage = 2;

namespace detail {
// Whether `order` names every member exactly once.
constexpr bool names_every_member_once(const std::array<std::size_t, 38>& order) {
  std::array<bool, kFieldStatMembers.size()> seen{};
  for (std::size_t i : order) {
    if (i >= seen.size() || seen[i]) return false;
    seen[i] = true;
  }
  return true;
}
}  // namespace detail
static_assert(detail::names_every_member_once(kCandidateStatOrder));
static_assert(kFieldStatMembers[kCandidateStatOrder[1]].name == "total_distinct_values");
static_assert(kFieldStatMembers[kCandidateStatOrder[26]].name == "truncated");

}  // namespace vk::db
