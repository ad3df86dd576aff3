/*
 * Turns one pass's scored candidates into a ResolveResponse by sorting a vector of indices and
 * leaving the records in place. The steps are: rank by raw score, drop repeated names, boost by
 * priors, derive confidences, rerank by confidence, then summarise ambiguity. Every step reads and
 * writes the same candidates vector through those indices, so the order matters. Priors change raw
 * scores, so they must run before confidences are spread between the lowest and highest score. The
 * ambiguity summary reads the confidence order. Only indices that survive the top_n cut are moved
 * into the answer.
 */
#include "core/scoring/finish.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>
#include <utility>

#include "core/base/hash_table.hpp"
#include "core/base/sampled_hash.hpp"
#include "core/base/stable_sort.hpp"
#include "core/normalize/normalize.hpp"
#include "core/scoring/raw_score.hpp"

namespace vk {
namespace {

// Byte-wise order on UTF-8 text, a proper prefix first (std::string_view compares chars as
// unsigned through char_traits<char>::compare, which uses memcmp semantics).
bool name_less(const ResolverCandidate& a, const ResolverCandidate& b) {
  return candidate_name(a) < candidate_name(b);
}

// Higher raw score first. When neither score is greater (they are equal, or either is NaN), the
// name decides, so a NaN score is still placed by name against its neighbours.
bool raw_score_before(const ResolverCandidate& a, const ResolverCandidate& b) {
  if (a.raw_score > b.raw_score) return true;
  if (a.raw_score < b.raw_score) return false;
  return name_less(a, b);
}

// Higher confidence first. Ties and NaN fall back to the raw-score order, then to the name.
bool confidence_before(const ResolverCandidate& a, const ResolverCandidate& b) {
  if (a.confidence > b.confidence) return true;
  if (a.confidence < b.confidence) return false;
  return raw_score_before(a, b);
}

// The candidates are ranked by positions into the pass's list (`order`), which the sorts
// rearrange instead of the records themselves; only the kept ones are moved into the answer.
using Order = std::vector<std::size_t>;

// Runs on the raw-score order, so the first index of each name is its best-scored candidate and
// later repeats are erased in place. For example, a(3.0), b(2.0), a(1.0) leaves a(3.0), b(2.0).
void keep_one_per_name(const std::vector<ResolverCandidate>& candidates, Order& order) {
  if (order.size() < 2) return;
  HashSet<std::string_view, SampledTextHash> seen;  // a long value is not hashed whole
  std::erase_if(order,
                [&](std::size_t i) { return !seen.insert(candidate_name(candidates[i])).second; });
}

// NaN, infinities and negatives all become 0. A margin of 0 admits only candidates tied with the
// best, and a boost of 0 turns priors off.
double finite_non_negative_or_zero(double v) {
  return std::isfinite(v) && v >= 0.0 ? v : 0.0;
}

// A prior with no years applies everywhere. A prior with a year bound needs a window and applies
// when its range overlaps it; valid_from 2010 against a 2000–2005 window fails, since 2010 > 2005.
bool prior_applies(const Prior& prior,
                   const std::optional<std::pair<std::int32_t, std::int32_t>>& window) {
  if (!prior.valid_from_year && !prior.valid_to_year) return true;
  if (!window) return false;
  if (prior.valid_from_year && *prior.valid_from_year > window->second) return false;
  if (prior.valid_to_year && *prior.valid_to_year < window->first) return false;
  return true;
}

void apply_priors(std::vector<ResolverCandidate>& all, const Order& order,
                  const PriorContext& context) {
  const double margin = finite_non_negative_or_zero(context.raw_score_margin);
  const double max_boost = finite_non_negative_or_zero(context.max_raw_score_boost);
  if (!(max_boost > 0.0)) return;

  // If every kept raw score is NaN, best stays -inf and nothing is boosted.
  double best = -std::numeric_limits<double>::infinity();
  for (const std::size_t i : order) {
    if (all[i].raw_score > best) best = all[i].raw_score;  // NaN never compares greater
  }
  if (!std::isfinite(best)) return;

  // A start–end range is reordered so that first <= second. A single year makes a one-year window,
  // and with neither only year-free priors apply.
  std::optional<std::pair<std::int32_t, std::int32_t>> window;
  if (context.context_start_year && context.context_end_year) {
    const std::int32_t a = *context.context_start_year, b = *context.context_end_year;
    window.emplace(std::min(a, b), std::max(a, b));
  } else if (context.context_year) {
    window.emplace(*context.context_year, *context.context_year);
  }

  // The score a prior gives a candidate: that of the last prior of the candidate's normal form
  // that applies in the window and is above 0 once clamped to [0, 1].
  const auto clamped = [](double score) {
    return std::isfinite(score) ? std::clamp(score, 0.0, 1.0) : 0.0;
  };
  if (context.lookup) {
    for (const std::size_t i : order) {
      ResolverCandidate& c = all[i];
      // Only candidates within margin of the best are boosted. With best 3.0 and margin 0.5, a 2.6
      // candidate qualifies and a 2.4 one does not.
      if (best - c.raw_score > margin) continue;
      const std::span<const std::size_t> positions =
          context.lookup->positions(normalize_text(candidate_name(c)));
      // Walking the positions backwards makes the last applying prior win, the same
      // last-write-wins result the table path gets from insert_or_assign.
      for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        const Prior& prior = context.priors[*it];
        const double score = clamped(prior.score);
        if (!prior_applies(prior, window) || !(score > 0.0)) continue;
        const double boost = score * max_boost;
        // A product of two tiny positive numbers can round to 0; in that case no boost is
        // recorded.
        if (boost > 0.0) {
          c.raw_score += boost;
          c.prior_boost = boost;
        }
        break;
      }
    }
    return;
  }

  // Without a lookup, the applying priors are folded into a map from normalised value to clamped
  // score. A later prior with the same key overwrites an earlier one.
  HashMap<std::string, double> table;
  for (const Prior& prior : context.priors) {
    if (!prior_applies(prior, window)) continue;
    const double score = clamped(prior.score);
    if (!(score > 0.0)) continue;
    std::string key = normalize_text(prior.value);
    if (key.empty()) continue;
    table.insert_or_assign(std::move(key), score);
  }
  if (table.empty()) return;

  for (const std::size_t i : order) {
    ResolverCandidate& c = all[i];
    if (best - c.raw_score > margin) continue;
    const auto hit = table.find(normalize_text(candidate_name(c)));
    if (hit == table.end()) continue;
    const double boost = hit->second * max_boost;
    if (boost > 0.0) {
      c.raw_score += boost;
      c.prior_boost = boost;
    }
  }
}

// Min-max scaling over the non-NaN scores: raw 4, 3, 2 give confidences 1.0, 0.5, 0. A NaN raw
// score gets a NaN confidence in the scaled branch.
void set_confidences(std::vector<ResolverCandidate>& all, const Order& order) {
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -std::numeric_limits<double>::infinity();
  for (const std::size_t i : order) {
    const ResolverCandidate& c = all[i];
    if (std::isnan(c.raw_score)) continue;
    lowest = std::min(lowest, c.raw_score);
    highest = std::max(highest, c.raw_score);
  }
  // With no number at all the spread is -inf: everyone is equally confident.
  const double spread = highest - lowest;
  // This also covers a single distinct score: a spread of 0 gives everyone 1.0.
  if (spread < kConfidenceEpsilon) {
    for (const std::size_t i : order) all[i].confidence = 1.0;
    return;
  }
  for (const std::size_t i : order) all[i].confidence = (all[i].raw_score - lowest) / spread;
}

// max(d, 0) where a difference that is not a number counts as 0.
double positive_part(double d) {
  return d > 0.0 ? d : 0.0;
}

// Needs at least two ranked indices, which the caller ensures. It compares the first two of the
// confidence order: raw 5.0 and 4.7 (gap 0.3) are ambiguous, while 5.0 and 4.4 are not.
std::optional<AmbiguitySummary> ambiguity_of(const std::vector<ResolverCandidate>& all,
                                             const Order& ranked) {
  const ResolverCandidate& first = all[ranked[0]];
  const ResolverCandidate& second = all[ranked[1]];
  const double raw_gap = positive_part(first.raw_score - second.raw_score);
  if (raw_gap > kAmbiguityMargin) return std::nullopt;
  AmbiguitySummary summary;
  summary.top_candidate = candidate_name(first);
  summary.runner_up_candidate = candidate_name(second);
  summary.raw_score_gap = raw_gap;
  summary.confidence_gap = positive_part(first.confidence - second.confidence);
  std::uint64_t within = 1;
  // Counts the leading run of the confidence order whose raw score lies within the margin of the
  // first; the first counts itself. A NaN difference ends the run.
  for (std::size_t i = 1; i < ranked.size(); ++i) {
    if (!(first.raw_score - all[ranked[i]].raw_score <= kAmbiguityMargin)) break;
    ++within;
  }
  summary.candidates_within_margin = within;
  summary.raw_score_margin = kAmbiguityMargin;
  return summary;
}

}  // namespace

// Only the query is set; the answer has no candidates and is not ambiguous.
ResolveResponse empty_resolve_response(std::string_view query) {
  ResolveResponse response;
  response.query = std::string(query);
  return response;
}

ResolveResponse build_resolve_response(std::string_view query, std::uint64_t top_n,
                                       std::vector<ResolverCandidate> candidates,
                                       std::vector<std::string> all_candidates,
                                       bool include_explanations, const MappingWeights& weights,
                                       const PriorContext* prior_context) {
  ResolveResponse response;
  response.query = std::string(query);
  response.all_candidates = std::move(all_candidates);

  Order order(candidates.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto by = [&](bool (*before)(const ResolverCandidate&, const ResolverCandidate&)) {
    // The comparator captures candidates by reference, so it indexes the live vector, including
    // raw scores that priors have changed.
    return [&candidates, before](std::size_t a, std::size_t b) {
      return before(candidates[a], candidates[b]);
    };
  };
  if (order.size() >= 2) stable_merge_sort(order, by(raw_score_before));
  keep_one_per_name(candidates, order);

  if (prior_context != nullptr && !prior_context->priors.empty() && order.size() >= 2) {
    apply_priors(candidates, order, *prior_context);
  }

  if (!order.empty()) {
    set_confidences(candidates, order);
    if (order.size() >= 2) {
      stable_merge_sort(order, by(confidence_before));
      response.ambiguity = ambiguity_of(candidates, order);
    }
  }

  // The cut comes before the explanations here: they change nothing but the candidate they
  // belong to, so explaining only the kept candidates gives the same answer.
  if (static_cast<std::uint64_t>(order.size()) > top_n) order.resize(top_n);
  std::vector<ResolverCandidate> kept;
  kept.reserve(order.size());
  // Only the indices that survived the cut are moved out. The other records die with the by-value
  // candidates parameter.
  for (const std::size_t i : order) kept.emplace_back(std::move(candidates[i]));
  if (include_explanations) {
    // The metric weights are derived once for all kept candidates. The bonus is recomputed from
    // each candidate's own features, and its final confidence is passed as the final score.
    const std::array<double, kMetricCount> metric_weight = metric_weights(weights);
    for (ResolverCandidate& c : kept) {
      c.explanation = explain_score(c.features, metric_weight, score_bonus(c.features, weights),
                                    c.raw_score, c.confidence);
    }
  }
  response.candidates = std::move(kept);
  // ambiguous mirrors whether a summary was built, so it stays false with fewer than two
  // candidates.
  response.ambiguous = response.ambiguity.has_value();
  return response;
}

}  // namespace vk
