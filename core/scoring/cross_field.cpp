/*
 * Compares every grouped entry after the leader with the leader and returns the ambiguity kinds
 * found, in a fixed order, falling back to the generic kind.
 */
#include "core/scoring/cross_field.hpp"

#include <algorithm>

#include "core/normalize/normalize.hpp"

namespace vk {

std::vector<std::string_view> check_cross_field_ambiguity(
    const std::vector<AmbiguityGroupEntry>& entries, double margin) {
  const auto in_group = std::count_if(entries.begin(), entries.end(),
                                      [](const AmbiguityGroupEntry& e) { return e.in_group; });
  if (in_group < 2) return {};

  // The front entry is taken as leader whether or not its in_group flag is set.
  const AmbiguityGroupEntry& leader = entries.front();
  const std::string leader_form = normalize_text(leader.value);
  bool field_role = false, same_value = false, score_tie = false;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const AmbiguityGroupEntry& e = entries[i];
    if (!e.in_group) continue;
    // Checked before the same-field skip, so same-field rivals still count: leader 0.90, rival
    // 0.87, margin 0.05 gives 0.03 ≤ 0.05, a tie.
    if (margin >= leader.ranking_score - e.ranking_score) score_tie = true;
    if (e.table == leader.table && e.field == leader.field) continue;
    field_role = true;
    // An empty normalised leader never counts as a same-value match.
    if (!leader_form.empty() && normalize_text(e.value) == leader_form) same_value = true;
  }

  std::vector<std::string_view> kinds;
  if (field_role) kinds.push_back(kFieldRoleKind);
  if (same_value) kinds.push_back(kSameValueKind);
  if (score_tie) kinds.push_back(kScoreTieKind);
  if (kinds.empty()) kinds.push_back(kAmbiguousCandidateSetKind);
  return kinds;
}

}  // namespace vk
