// bindings/python/src/resolver_build.cpp
//
// The one builder behind EntityResolver(values, ...), from_csv and from_records: setting checks,
// then the pipeline build; the turning of value frequencies into stored priors; and the checks
// and collection that from_csv and from_records share.
#include <cmath>

#include "absl/container/flat_hash_map.h"
#include "bindings/python/src/args.hpp"
#include "bindings/python/src/entity_resolver.hpp"
#include "bindings/python/src/errors.hpp"
#include "core/normalize/normalize.hpp"

namespace vk::py {
namespace {

// True only for finite values within [0, 1] inclusive; NaN and infinities fail because isfinite
// rejects them before the comparisons run.
bool is_unit_interval(double v) {
  return std::isfinite(v) && v >= 0.0 && v <= 1.0;
}

}  // namespace

// Reads the eight resolver settings from slots first through first+7, in signature order. The &&
// chain stops at the first conversion that fails, leaving that error raised and the later fields
// of out untouched. from_csv passes first = 8, so it uses slots 8 to 15.
bool convert_settings(const Signature& sig, PyObject* const* slots, std::size_t first,
                      ResolverSettings& out) {
  std::size_t i = first;
  return arg_optional_u32(slots[i], sig.name(i), out.max_edit_distance) &&
         arg_optional_f64(slots[i + 1], sig.name(i + 1), out.min_trigram_similarity) &&
         arg_optional_u64(slots[i + 2], sig.name(i + 2), out.max_candidates) &&
         arg_optional_f64(slots[i + 3], sig.name(i + 3), out.min_raw_score) &&
         arg_bool(slots[i + 4], sig.name(i + 4), out.abstention_enabled) &&
         arg_bool(slots[i + 5], sig.name(i + 5), out.require_meaningful_token_evidence) &&
         arg_bool(slots[i + 6], sig.name(i + 6), out.reject_numeric_mismatch) &&
         arg_optional_f64(slots[i + 7], sig.name(i + 7), out.min_fuzzy_token_similarity);
}

std::unique_ptr<ResolverPayload> build_entity_resolver(std::vector<PipelineEntry> entries,
                                                       std::optional<PriorContext> stored_priors,
                                                       const ResolverSettings& settings) {
  // Each unset setting keeps the ResolverConfig default. Every range check runs before the
  // pipeline is built, so a bad value raises ValueError and returns an empty pointer without
  // building anything.
  ResolverConfig config;
  if (settings.min_trigram_similarity) {
    if (!is_unit_interval(*settings.min_trigram_similarity)) {
      return raise_value_error("min_trigram_similarity must be between 0.0 and 1.0");
    }
    config.query.min_trigram_similarity = *settings.min_trigram_similarity;
  }
  if (settings.max_candidates) {
    if (*settings.max_candidates == 0)
      return raise_value_error("max_candidates must be greater than 0");
    config.query.max_candidates = *settings.max_candidates;
  }
  if (settings.min_raw_score) {
    if (!check_non_negative(*settings.min_raw_score, "min_raw_score")) return nullptr;
    config.min_raw_score = *settings.min_raw_score;
  }
  if (settings.min_fuzzy_token_similarity) {
    if (!is_unit_interval(*settings.min_fuzzy_token_similarity)) {
      return raise_value_error("min_fuzzy_token_similarity must be between 0.0 and 1.0");
    }
    config.abstention.min_fuzzy_token_similarity = *settings.min_fuzzy_token_similarity;
  }
  // max_edit_distance takes any value the u32 conversion accepted; it has no range check here.
  if (settings.max_edit_distance) config.query.max_edit_distance = *settings.max_edit_distance;
  config.abstention.enabled = settings.abstention_enabled;
  config.abstention.require_meaningful_token_evidence = settings.require_meaningful_token_evidence;
  config.abstention.reject_numeric_mismatch = settings.reject_numeric_mismatch;

  auto payload = std::make_unique<ResolverPayload>();
  payload->pipeline = build_mapping_pipeline(entries, config);
  payload->stored_priors = std::move(stored_priors);
  return payload;
}

std::vector<Prior> priors_from_frequencies(
    const std::vector<std::pair<std::string, double>>& frequencies) {
  // Keyed by normalized text so that spellings which normalize alike share one total; value points
  // into frequencies, which stays alive for the whole function.
  struct Sum {
    const std::string* value;  // the first spelling seen, reported as the prior's value
    double total;
  };
  std::vector<Sum> sums;
  absl::flat_hash_map<std::string, std::size_t> slot;
  for (const auto& [value, frequency] : frequencies) {
    // Zero, negative and NaN frequencies are dropped; NaN fails because the negated comparison
    // treats it as not positive.
    if (!(frequency > 0.0)) continue;
    std::string normal = normalize_text(value);
    if (normal.empty()) continue;
    auto [it, inserted] = slot.try_emplace(std::move(normal), sums.size());
    if (inserted) {
      sums.push_back({&value, frequency});
    } else {
      sums[it->second].total += frequency;
    }
  }
  double fmax = 0.0;
  for (const Sum& s : sums) fmax = std::max(fmax, s.total);
  std::vector<Prior> priors;
  // Scores are log(total) / log(fmax), so when fmax is at most 1 the divisor would be zero or
  // negative and no priors are made. Example: totals 100, 10 and 1 give fmax 100. The total of 100
  // scores 1.0 and 10 scores log 10 / log 100 = 0.5. The total of 1 is skipped because its log is
  // 0.
  if (!(fmax > 1.0)) return priors;
  const double log_max = std::log(fmax);
  for (const Sum& s : sums) {
    if (!(s.total > 1.0)) continue;
    Prior prior;
    prior.value = *s.value;
    prior.score = std::min(std::log(s.total) / log_max, 1.0);
    priors.push_back(std::move(prior));
  }
  return priors;
}

// An absent name and one that is empty after trimming both count as no name.
std::optional<std::string> trimmed_name(std::optional<std::string_view> name) {
  if (!name) return std::nullopt;
  std::string_view trimmed = trim_white_space(*name);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

bool check_one_weight_source(const std::optional<std::string>& prior_name,
                             const std::optional<std::string>& frequency_name) {
  // Passes when at most one of the two names is given.
  if (!prior_name || !frequency_name) return true;
  raise_value_error("provide either a prior score key/column or a frequency key/column, not both");
  return false;
}

bool CollectedEntries::add_score_prior(std::string value, double score) {
  if (!is_unit_interval(score)) {
    raise_value_error("prior score must be between 0.0 and 1.0");
    return false;
  }
  score_priors.push_back(Prior{std::move(value), score, std::nullopt, std::nullopt});
  return true;
}

PyObject* new_entity_resolver(CollectedEntries collected, const ResolverSettings& settings) {
  // Explicit score priors win: frequencies are turned into priors only when no score prior was
  // collected, and an empty frequency list yields no priors.
  std::vector<Prior> priors = !collected.score_priors.empty()
                                  ? std::move(collected.score_priors)
                                  : priors_from_frequencies(collected.frequencies);
  return new_entity_resolver(build_entity_resolver(
      std::move(collected.entries), default_prior_context(std::move(priors)), settings));
}

}  // namespace vk::py
