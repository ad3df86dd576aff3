// db/resolve/catalog_ambiguity.hpp
//
// Ambiguity groups of a ranked catalog list: whether other candidates stand so close to the top
// one, or name the same thing from another field, that a caller should not rely on the top one
// alone. The candidate and response dicts read the record; it changes nothing in the list.
//
// Membership, for a non-empty list whose first candidate is the leader L:
//   - L is a member;
//   - another candidate is a member when L's ranking score minus its own is at most 0.5 (a NaN
//     difference fails), or else when it comes from another table or field, L's normalised
//     value is not empty and equals its own, L's normalised matched text equals its own (two
//     empty forms are equal), and the two raw scores differ by at most 0.5; or else when the
//     rerank lowered it (rule E) as an alias hit whose matched text is L's value in a name field
//     (is_alias_of_named_value) and its ranking score without that penalty is at most 0.5 below
//     L's, unless it is a hit on the initials of its alias (is_partial_hit), which is no rival.
//     The penalty puts a value's own name first, but it neither takes a rival out of the
//     group nor makes an answer it reordered look certain; or else, in any field, when it has
//     L's normalised matched text and its value is L's but for one word before a number, which
//     a word of the matched text before a number abbreviates in both: 'dept 4b' fits
//     'Department 4B' and 'Depot 4B' equally, whatever their spellings score.
// Members need not be contiguous. The kinds are check_cross_field_ambiguity's (field_role,
// same_value, score_tie) over the members; a group of one has none.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "db/resolve/catalog_candidate.hpp"

namespace vk::db {

// The one margin of the ranking-score test, the raw-score test and the kind check.
inline constexpr double kCatalogAmbiguityMargin = 0.5;

struct CatalogAmbiguity {
  std::optional<double> top_ranking_score;  // the leader's; none for an empty list
  std::vector<std::string_view> kinds;      // views of core/scoring/cross_field.hpp's constants
  std::vector<bool> in_group;               // one per candidate, in list order
  std::vector<std::uint64_t> group_ranks;   // 1-based rank among the members, 0 outside
  std::uint64_t group_size = 0;
  double margin = kCatalogAmbiguityMargin;
  bool ambiguous = false;  // group_size > 1
};

CatalogAmbiguity group_catalog_ambiguity(const std::vector<CatalogCandidate>& candidates);

}  // namespace vk::db
