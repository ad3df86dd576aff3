#include "db/resolve/catalog_ambiguity.hpp"

#include <cmath>
#include <string>

#include "core/base/ascii.hpp"
#include "core/normalize/normalize.hpp"
#include "core/scoring/abbreviations.hpp"
#include "core/scoring/cross_field.hpp"
#include "db/resolve/catalog_rerank.hpp"

namespace vk::db {

// A partial hit placed below a whole leader by the rerank stays out of its group.
static_assert(kPartialHitGap > kCatalogAmbiguityMargin);
// An alias hit placed below a name field's value stays in its group.
static_assert(kNameFieldTwinGap <= kCatalogAmbiguityMargin);

namespace {

// Whether a word of the matched text that leads a number abbreviates two values' words equally:
// the values are one word apart, at a place where each writes a word that the text's word
// abbreviates before the same token ('dept 4b' of 'Department 4B' and 'Depot 4B'). Neither is
// then the better reading of the text, whatever their scores say of their spellings.
bool abbreviated_alike(std::string_view matched, std::string_view a, std::string_view b) {
  const std::vector<std::string_view> x = normal_form_tokens(a);
  const std::vector<std::string_view> y = normal_form_tokens(b);
  if (x.size() != y.size() || x.size() < 2) return false;
  std::size_t apart = x.size();
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] == y[i]) continue;
    if (apart != x.size()) return false;
    apart = i;
  }
  if (apart + 1 >= x.size() || !is_ascii_digit(x[apart + 1][0])) return false;
  const std::vector<std::string_view> text = normal_form_tokens(matched);
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const std::string_view t = text[i];
    if (t.size() < 2 || !is_ascii_letters(t) || !is_ascii_digit(text[i + 1][0])) continue;
    if (t != x[apart] && t != y[apart] && abbreviates(t, x[apart]) && abbreviates(t, y[apart]))
      return true;
  }
  return false;
}

}  // namespace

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
    std::string value_storage;
    if (!leader_value.empty() && normalize_text(c.matched_text) == leader_matched &&
        abbreviated_alike(leader_matched, leader_value, value_normal_form(c, value_storage))) {
      return true;
    }
    if (c.table == leader.table && c.field == leader.field) return false;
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
