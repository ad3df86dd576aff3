// core/pipeline/pipeline.cpp
#include "core/pipeline/pipeline.hpp"

namespace vk {

ResolverConfig catalog_resolver_config(CatalogValueKind kind) {
  ResolverConfig config;
  switch (kind) {
    case CatalogValueKind::kCode:
      config.query.max_edit_distance = 1;
      config.query.min_trigram_similarity = 0.45;
      break;
    case CatalogValueKind::kCategory:
      config.query.max_edit_distance = 2;
      config.query.min_trigram_similarity = 0.25;
      break;
    case CatalogValueKind::kOther:
      config.query.max_edit_distance = 3;
      config.query.min_trigram_similarity = 0.15;
      break;
  }
  config.query.max_candidates = 100;
  config.min_raw_score = 0.01;
  return config;
}

}  // namespace vk
