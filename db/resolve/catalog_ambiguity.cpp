#include "db/resolve/catalog_ambiguity.hpp"

#include <cmath>
#include <string>

#include "core/normalize/normalize.hpp"
#include "core/scoring/cross_field.hpp"
#include "db/resolve/catalog_rerank.hpp"

namespace vk::db {

// A partial hit placed below a whole leader by the rerank stays out of its group.
static_assert(kPartialHitGap > kCatalogAmbiguityMargin);
// An alias hit placed below a name field's value stays in its group.
static_assert(kNameFieldTwinGap <= kCatalogAmbiguityMargin);

CatalogAmbiguity group_catalog_ambiguity(const std::vector<CatalogCandidate>& candidates) {
  CatalogAmbiguity a;
  if (candidates.empty()) return a;
  const CatalogCandidate& leader = candidates.front();
  a.top_ranking_score = leader.ranking_score;
  std::string leader_storage;
  const std::string_view leader_value = value_normal_form(leader, leader_storage);
  const std::string leader_matched = normalize_text(leader.matched_text);

  const auto member = [&](const CatalogCandidate& c) {
    if (leader.ranking_score - c.ranking_score <= kCatalogAmbiguityMargin) return true;
    // An alias hit that the rerank lowered for the leader, a name field's value equal to its
    // text, is judged by its score before that penalty: the penalty may reorder an answer, but
    // never makes it certain by itself (docs/design.md, item 19). A hit on the initials of an
    // alias is no rival of a whole hit, and stays out (item 22).
    if (leader.ranking_score - (c.ranking_score - kNameFieldTwinPenalty) <=
            kCatalogAmbiguityMargin &&
        is_alias_of_named_value(c, leader) && !is_partial_hit(c)) {
      return true;
    }
    if (c.table == leader.table && c.field == leader.field) return false;
    std::string value_storage;
    if (leader_value.empty() || value_normal_form(c, value_storage) != leader_value) return false;
    return normalize_text(c.matched_text) == leader_matched &&
           std::abs(leader.resolver_candidate.raw_score - c.resolver_candidate.raw_score) <=
               kCatalogAmbiguityMargin;
  };

  std::vector<AmbiguityGroupEntry> entries;
  entries.reserve(candidates.size());
  a.in_group.reserve(candidates.size());
  a.group_ranks.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const CatalogCandidate& c = candidates[i];
    const bool in = i == 0 || member(c);
    a.in_group.push_back(in);
    a.group_ranks.push_back(in ? ++a.group_size : 0);
    entries.push_back({c.resolver_candidate.name, c.table, c.field, c.ranking_score, in});
  }
  a.kinds = check_cross_field_ambiguity(entries, kCatalogAmbiguityMargin);
  a.ambiguous = a.group_size > 1;
  return a;
}

}  // namespace vk::db
