// Pipelines and snapshots shared by the snapshot tests and the fuzz target.
#pragma once

#include <cmath>
#include <limits>
#include <string>

#include "core/pipeline/pipeline.hpp"
#include "core/pipeline/snapshot.hpp"

namespace vk::testing {

// Covers the awkward cases of the readers and writers: duplicate normal forms, non-ASCII text,
// initialisms, and texts over 130 bytes.
inline MappingPipeline sample_pipeline() {
  ResolverConfig config = catalog_resolver_config(CatalogValueKind::kCategory);
  config.reserved_mode = 2;
  // Negative zero and a very large scale are legal settings that must still be written and read
  // back.
  config.weights.soundex = -0.0;
  config.calibration.logistic_scale = 1e300;
  config.calibrated_scoring = true;
  MappingPipeline p = build_mapping_pipeline(
      {{"Paris", {"City of Light", "PAR"}},
       {"paris", {}},
       {"New York", {"NYC", "Big Apple"}},
       {"Zürich", {"Zurich", "ZRH"}},
       {"International Business Machines", {"IBM"}},
       {"Straße 12", {}},
       // Longer than the short-text paths of the trigram and distance code.
       {std::string(70, 'x') + " Ωmega " + std::string(70, 'y'), {std::string(130, 'z')}}},
      config);
  // Set after building, because the build puts kUnion in this field.
  p.index.candidate_mode = CandidateMode::kIntersection;
  return p;
}

inline MappingPipelineSnapshot sample_snapshot() {
  MappingPipelineSnapshot s;
  s.version = 2;
  s.table = "places";
  s.column = "city";
  s.pipeline = sample_pipeline();
  // Equals the pipeline's 7 values.
  s.persisted_value_count = s.pipeline.value_count();
  // A negative score and a negative end year are stored as given, and the round-trip test expects
  // them back unchanged.
  s.priors = {{"Paris", 0.75, 1990, std::nullopt}, {"Zürich", -3.5, std::nullopt, -44}};
  s.alias_evidence = {{"New York", "NYC", "embedded_alias", 3, std::nullopt, 2020},
                      {"Paris", "PAR", "iata_code", 1, 1950, std::nullopt}};
  return s;
}

}  // namespace vk::testing
