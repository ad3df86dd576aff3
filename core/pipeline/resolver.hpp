// core/pipeline/resolver.hpp
//
// Resolver: one built resolver as the system keeps it, a MappingPipeline with the priors it
// stores. An EntityResolver holds exactly one; a catalog field index entry holds the same pair.
// Never changed after construction (the pipeline's lookup tables are built by the first query
// that needs them, inside the pipeline).
//
// Snapshot bytes (core/pipeline/snapshot.hpp): without stored priors the bare pipeline form;
// with them a version-2 snapshot holding the value count, the stored priors and no alias
// evidence. Reading tries a snapshot (versions 1 and 2) first and, failing that, the bare form;
// only the bare decoder's error is reported, as a serialization error, since any bytes that are
// not a snapshot may still be a bare pipeline.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/argument_error.hpp"
#include "core/base/core_error.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/pipeline/priors.hpp"

namespace vk {

// A caller's resolver settings; absent ones take the EntityResolver defaults.
struct ResolverSettings {
  std::optional<std::uint32_t> max_edit_distance = std::nullopt;
  std::optional<double> min_trigram_similarity = std::nullopt;
  std::optional<std::uint64_t> max_candidates = std::nullopt;
  std::optional<double> min_raw_score = std::nullopt;
  bool abstention_enabled = true;
  bool require_meaningful_token_evidence = true;
  bool reject_numeric_mismatch = true;
  std::optional<double> min_fuzzy_token_similarity = std::nullopt;
};

// The configuration the settings give, checked in this order (first failure only):
//   min_trigram_similarity      "min_trigram_similarity must be between 0.0 and 1.0"
//   max_candidates              "max_candidates must be greater than 0"
//   min_raw_score               "min_raw_score must be a finite non-negative number"
//   min_fuzzy_token_similarity  "min_fuzzy_token_similarity must be between 0.0 and 1.0"
// max_edit_distance and the three switches are taken as they are.
ArgumentResult<ResolverConfig> resolver_config(const ResolverSettings& settings);

class Resolver {
 public:
  Resolver(MappingPipeline pipeline, std::optional<PriorContext> stored_priors)
      : pipeline_(std::move(pipeline)), stored_priors_(std::move(stored_priors)) {}

  // Checks the settings (resolver_config), then builds the pipeline over the entries. The
  // stored priors are default_prior_context of `priors` (none when it is empty).
  static ArgumentResult<Resolver> build(const std::vector<PipelineEntry>& entries,
                                        std::vector<Prior> priors,
                                        const ResolverSettings& settings);

  std::string to_bytes() const;
  static core::Result<Resolver> from_bytes(std::string_view bytes);

  const MappingPipeline& pipeline() const noexcept { return pipeline_; }
  // Present only when the resolver has at least one stored prior: those priors, no years, the
  // default margins.
  const std::optional<PriorContext>& stored_priors() const noexcept { return stored_priors_; }
  // The stored context, or nullptr.
  const PriorContext* stored_context() const noexcept {
    return stored_priors_ ? &*stored_priors_ : nullptr;
  }

 private:
  MappingPipeline pipeline_;
  std::optional<PriorContext> stored_priors_;
};

}  // namespace vk
