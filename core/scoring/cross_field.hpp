// core/scoring/cross_field.hpp
//
// Names why a catalog answer's ambiguity group is ambiguous: the leader's value also stands in
// another field ("same_value"), another table or field competes ("field_role"), the scores lie
// within the margin ("score_tie"), or none of these ("ambiguous_candidate_set").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

inline constexpr std::string_view kFieldRoleKind = "field_role";
inline constexpr std::string_view kSameValueKind = "same_value";
inline constexpr std::string_view kScoreTieKind = "score_tie";
inline constexpr std::string_view kAmbiguousCandidateSetKind = "ambiguous_candidate_set";

struct AmbiguityGroupEntry {
  std::string value;  // as stored, not normalised
  std::optional<std::string> table;
  std::optional<std::string> field;
  double ranking_score = 0.0;
  bool in_group = false;
};

// entries: ranked, leader first. Empty result when fewer than two entries are in the group;
// otherwise the kinds in the order above. The views refer to the constants above.
std::vector<std::string_view> check_cross_field_ambiguity(
    const std::vector<AmbiguityGroupEntry>& entries, double margin);

}  // namespace vk
