// db/model/field_stats.hpp
//
// The one list of FieldStats members: name, kind and member pointer, in stored order. The JSON
// form walks it, and so does everything else that shows the statistics by name (the field
// summary, the Python dicts), so a name is written once.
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

}  // namespace vk::db
