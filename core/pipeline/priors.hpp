// core/pipeline/priors.hpp
//
// Priors and alias evidence as the matching core reads and stores them. Priors come from the
// callers (read by the binding and the catalog side) and from stored frequencies
// (resolver_input.hpp); prior_context.hpp settles the context of one call. The core reads priors
// when it finishes an answer and writes and reads both lists in resolver snapshots.
//
// Field order is the stored order of the resolver snapshot format (core/pipeline/snapshot.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/hash_table.hpp"

namespace vk {

// One prior: a preference for one canonical value, optionally limited to a range of years.
struct Prior {
  // The canonical value favoured; finishing compares it after normalize_text (all options on).
  std::string value;
  // As the caller gave it, not range-limited here. Finishing treats a non-finite score as 0 and
  // clamps the rest to [0, 1].
  double score = 0.0;
  // Each end absent means the range is open on that side.
  std::optional<std::int32_t> valid_from_year;
  std::optional<std::int32_t> valid_to_year;

  friend bool operator==(const Prior&, const Prior&) = default;
};

// The priors of a context filed by the normal form of their values (normalize_text, all four
// steps; empty forms are not filed), for a context that finishes many answers: finishing then
// looks each candidate's name up instead of normalising every prior for every answer. Built once
// from the context's priors; it describes exactly that list.
class PriorLookup {
 public:
  explicit PriorLookup(const std::vector<Prior>& priors);

  // The positions in the list of the priors whose value has this normal form, ascending; empty
  // when there are none.
  std::span<const std::size_t> positions(std::string_view normal_form) const;

 private:
  HashMap<std::string, std::vector<std::size_t>> positions_;
};

// The margins of a prior context when a call gives none: how far below the best raw score a
// candidate may stand and still take its prior's boost, and the largest boost. Written here once
// for every struct and caller that defaults them.
inline constexpr double kDefaultRawScoreMargin = 0.5;
inline constexpr double kDefaultMaxRawScoreBoost = 0.75;

// The priors and context of one resolve call. A call with no priors at all (stored or given)
// hands no context; a context made from stored priors alone has no years and the default margins.
struct PriorContext {
  // The resolver's stored priors first, then the call's.
  std::vector<Prior> priors;
  // Absent whenever both range ends are given.
  std::optional<std::int32_t> context_year;
  // Set only when the call gave both ends, then stored as the smaller and the larger of the two.
  std::optional<std::int32_t> context_start_year;
  std::optional<std::int32_t> context_end_year;
  // Both finite and >= 0 (checked by whoever builds the context).
  double raw_score_margin = kDefaultRawScoreMargin;
  double max_raw_score_boost = kDefaultMaxRawScoreBoost;
  // Optional: the priors filed by normal form (PriorLookup). Whoever sets it keeps it describing
  // `priors`; copies share it. Derived data, so equality ignores it.
  std::shared_ptr<const PriorLookup> lookup;

  friend bool operator==(const PriorContext& a, const PriorContext& b) {
    return a.priors == b.priors && a.context_year == b.context_year &&
           a.context_start_year == b.context_start_year &&
           a.context_end_year == b.context_end_year && a.raw_score_margin == b.raw_score_margin &&
           a.max_raw_score_boost == b.max_raw_score_boost;
  }
};

// One alias of a catalog field's resolver with where it came from. The core only writes and reads
// these in snapshots; an EntityResolver snapshot always carries an empty list.
struct AliasEvidence {
  std::string value;         // the field value the alias belongs to
  std::string alias;         // the alias text
  std::string source_field;  // alias kind ("embedded_alias", "metadata") or the mined column
  std::uint64_t count = 0;
  std::optional<std::int32_t> valid_from_year;
  std::optional<std::int32_t> valid_to_year;

  friend bool operator==(const AliasEvidence&, const AliasEvidence&) = default;
};

}  // namespace vk
