// core/pipeline/prior_context.hpp
//
// How the PriorContext of one resolve call is settled from the resolver's stored priors and the
// call's priors, years and margins. Shared by EntityResolver and the catalog, so both refuse bad
// margins with the same words. Every failure is an ArgumentError (a ValueError in Python).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/base/argument_error.hpp"
#include "core/pipeline/priors.hpp"

namespace vk {

// The years and margins a call gives; absent years are not in force. A default-made one adds
// nothing to a stored context.
struct PriorOptions {
  std::optional<std::int32_t> context_year;
  std::optional<std::int32_t> context_start_year;
  std::optional<std::int32_t> context_end_year;
  double raw_score_margin = kDefaultRawScoreMargin;
  double max_raw_score_boost = kDefaultMaxRawScoreBoost;

  friend bool operator==(const PriorOptions&, const PriorOptions&) = default;
};

// "{name} must be a finite non-negative number" unless `value` is finite and not negative
// (zero of either sign passes).
ArgumentResult<void> check_non_negative(double value, std::string_view name);

// Checks raw_score_margin, then max_raw_score_boost (first failure only), and settles the
// years: both range ends make a range (smaller first) that replaces context_year; one end alone
// is ignored. Years are not range-checked.
ArgumentResult<PriorContext> parse_resolve_options(std::vector<Prior> priors,
                                                   const PriorOptions& options);

// The stored priors (only their priors, not their years or margins), then the call's. No
// priors at all gives no context and checks nothing; otherwise parse_resolve_options.
ArgumentResult<std::optional<PriorContext>> merge_prior_context(
    const std::optional<PriorContext>& stored, std::optional<std::vector<Prior>> call_priors,
    const PriorOptions& options);

// No priors: no context; otherwise the priors, no years, the default margins.
std::optional<PriorContext> default_prior_context(std::vector<Prior> priors);

}  // namespace vk
