/*
 * Settles the PriorContext of one resolve call. check_non_negative guards both margins, and
 * parse_resolve_options copies the priors, years and margins into a fresh context.
 * merge_prior_context joins the stored and call priors and passes them to parse_resolve_options.
 * default_prior_context wraps stored priors with a PriorLookup built over them. A merged context
 * reuses the stored lookup only when the call added no priors, because the lookup's positions
 * index that exact list.
 */
#include "core/pipeline/prior_context.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "core/index/postings.hpp"
#include "core/normalize/normalize.hpp"

namespace vk {

ArgumentResult<void> check_non_negative(double value, std::string_view name) {
  // NaN fails isfinite, so it is refused along with infinities and negatives; -0.0 >= 0.0 holds,
  // so negative zero passes.
  if (std::isfinite(value) && value >= 0.0) return {};
  return ArgumentError{std::string(name) + " must be a finite non-negative number"};
}

ArgumentResult<PriorContext> parse_resolve_options(std::vector<Prior> priors,
                                                   const PriorOptions& options) {
  VK_TRY(check_non_negative(options.raw_score_margin, "raw_score_margin"));
  VK_TRY(check_non_negative(options.max_raw_score_boost, "max_raw_score_boost"));
  PriorContext context;
  context.priors = std::move(priors);
  // Example: start 2020 and end 2010 give the range 2010 to 2020, and context_year stays unset
  // even when it was given.
  if (options.context_start_year && options.context_end_year) {
    context.context_start_year = std::min(*options.context_start_year, *options.context_end_year);
    context.context_end_year = std::max(*options.context_start_year, *options.context_end_year);
  } else if (options.context_year) {
    context.context_year = options.context_year;
  }
  context.raw_score_margin = options.raw_score_margin;
  context.max_raw_score_boost = options.max_raw_score_boost;
  return context;
}

ArgumentResult<std::optional<PriorContext>> merge_prior_context(
    const std::optional<PriorContext>& stored, std::optional<std::vector<Prior>> call_priors,
    const PriorOptions& options) {
  std::vector<Prior> priors;
  if (stored) priors = stored->priors;
  if (call_priors) {
    priors.insert(priors.end(), std::make_move_iterator(call_priors->begin()),
                  std::make_move_iterator(call_priors->end()));
  }
  // With no priors this returns before parse_resolve_options runs, so bad margins go unreported in
  // that case.
  if (priors.empty()) return std::optional<PriorContext>();
  // call_priors was only moved from element by element, so its size still shows whether the call
  // added any.
  const bool stored_only = stored && (!call_priors || call_priors->empty());
  VK_ASSIGN_OR_RETURN(PriorContext context, parse_resolve_options(std::move(priors), options));
  // The same priors as the stored context's: its lookup describes them too.
  if (stored_only) context.lookup = stored->lookup;
  return std::optional<PriorContext>(std::move(context));
}

std::optional<PriorContext> default_prior_context(std::vector<Prior> priors) {
  if (priors.empty()) return std::nullopt;
  PriorContext context;
  context.priors = std::move(priors);
  // Built from context.priors after the move, so its positions index the list that the context
  // holds.
  context.lookup = std::make_shared<const PriorLookup>(context.priors);
  return context;
}

PriorLookup::PriorLookup(const std::vector<Prior>& priors) {
  for (std::size_t i = 0; i < priors.size(); ++i) {
    std::string key = normalize_text(priors[i].value);
    // i only rises, so each position list stays ascending.
    if (!key.empty()) positions_[std::move(key)].push_back(i);
  }
}

std::span<const std::size_t> PriorLookup::positions(std::string_view normal_form) const {
  const auto it = positions_.find(lookup_key(normal_form));
  if (it == positions_.end()) return {};
  return it->second;
}

}  // namespace vk
