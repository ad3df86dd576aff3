/*
 * Checks caller settings into a ResolverConfig, builds a Resolver, and moves it to and from bytes.
 * Each setting is validated only when present, and the first failure is returned. to_bytes writes
 * the stored priors into a version-2 snapshot with no names or evidence, or writes the bare
 * pipeline when there are no stored priors. from_bytes drops a snapshot error and falls back to
 * the bare pipeline decoder, whose error it reports.
 */
#include "core/pipeline/resolver.hpp"

#include <cmath>
#include <utility>

#include "core/pipeline/prior_context.hpp"
#include "core/pipeline/snapshot.hpp"

namespace vk {
namespace {

// NaN fails isfinite, and both ends are inclusive, so 0.0 and 1.0 pass.
bool is_unit_interval(double v) {
  return std::isfinite(v) && v >= 0.0 && v <= 1.0;
}

}  // namespace

ArgumentResult<ResolverConfig> resolver_config(const ResolverSettings& settings) {
  ResolverConfig config;
  // An absent setting leaves the field at ResolverConfig's default; a present one is copied only
  // after it passes its check.
  if (settings.min_trigram_similarity) {
    if (!is_unit_interval(*settings.min_trigram_similarity)) {
      return ArgumentError{"min_trigram_similarity must be between 0.0 and 1.0"};
    }
    config.query.min_trigram_similarity = *settings.min_trigram_similarity;
  }
  if (settings.max_candidates) {
    // Zero is the only count refused.
    if (*settings.max_candidates == 0) {
      return ArgumentError{"max_candidates must be greater than 0"};
    }
    config.query.max_candidates = *settings.max_candidates;
  }
  if (settings.min_raw_score) {
    VK_TRY(check_non_negative(*settings.min_raw_score, "min_raw_score"));
    config.min_raw_score = *settings.min_raw_score;
  }
  if (settings.min_fuzzy_token_similarity) {
    if (!is_unit_interval(*settings.min_fuzzy_token_similarity)) {
      return ArgumentError{"min_fuzzy_token_similarity must be between 0.0 and 1.0"};
    }
    config.abstention.min_fuzzy_token_similarity = *settings.min_fuzzy_token_similarity;
  }
  // Taken without any range check.
  if (settings.max_edit_distance) config.query.max_edit_distance = *settings.max_edit_distance;
  config.abstention.enabled = settings.abstention_enabled;
  config.abstention.require_meaningful_token_evidence = settings.require_meaningful_token_evidence;
  config.abstention.reject_numeric_mismatch = settings.reject_numeric_mismatch;
  return config;
}

ArgumentResult<Resolver> Resolver::build(const std::vector<PipelineEntry>& entries,
                                         std::vector<Prior> priors,
                                         const ResolverSettings& settings) {
  // Settings are checked first, so a bad one returns before any pipeline work is done.
  VK_ASSIGN_OR_RETURN(ResolverConfig config, resolver_config(settings));
  return Resolver(build_mapping_pipeline(entries, config),
                  default_prior_context(std::move(priors)));
}

std::string Resolver::to_bytes() const {
  if (!stored_priors_) return resolver_to_bytes(pipeline_);
  // The table and column are written as absent, and the evidence list is written with a count of
  // zero.
  static const std::optional<std::string> kNoName;
  static const std::vector<AliasEvidence> kNoEvidence;
  // The value count is the pipeline's own, and the priors are the stored ones with their year
  // ranges.
  return MappingPipelineSnapshotRef{.version = 2,
                                    .table = kNoName,
                                    .column = kNoName,
                                    .persisted_value_count = pipeline_.value_count(),
                                    .pipeline = pipeline_,
                                    .priors = stored_priors_->priors,
                                    .alias_evidence = kNoEvidence}
      .to_bytes();
}

core::Result<Resolver> Resolver::from_bytes(std::string_view bytes) {
  core::Result<MappingPipelineSnapshot> snapshot = MappingPipelineSnapshot::from_bytes(bytes);
  // A version-1 snapshot reads no priors, so the list is empty and default_prior_context gives no
  // stored context.
  if (snapshot.has_value()) {
    MappingPipelineSnapshot& s = snapshot.value();
    return Resolver(std::move(s.pipeline), default_prior_context(std::move(s.priors)));
  }
  // Reached on any snapshot failure, an unsupported version included; that error is discarded.
  core::Result<MappingPipeline> bare = decode_pipeline_core(bytes);
  if (!bare.has_value()) {
    const CoreError& e = bare.error();
    // Other error kinds are rewrapped with the same detail, so a bare-decode failure always
    // surfaces as a serialization error.
    return e.kind() == CoreErrorKind::kSerialization ? e : CoreError::serialization(e.detail());
  }
  // Bare bytes carry no priors.
  return Resolver(std::move(bare).value(), std::nullopt);
}

}  // namespace vk
