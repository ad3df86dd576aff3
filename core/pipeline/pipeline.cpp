// core/pipeline/pipeline.cpp
#include "core/pipeline/pipeline.hpp"

#include <type_traits>

#include "core/normalize/normalize.hpp"

namespace vk {

// Lists of pipelines (a catalog's resolvers) move them when they grow, instead of copying every
// index.
static_assert(std::is_nothrow_move_constructible_v<MappingPipeline>);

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

MappingPipeline build_mapping_pipeline(const std::vector<PipelineEntry>& entries,
                                       ResolverConfig config) {
  MappingPipeline pipeline;
  pipeline.config = std::move(config);

  // `aliases` points into `entries`, which outlives the whole build, so the alias lists are never
  // copied.
  struct Kept {
    std::string normal_form;
    const std::vector<std::string>* aliases;
  };
  std::vector<Kept> kept;
  kept.reserve(entries.size());
  for (const PipelineEntry& entry : entries) {
    std::string normal_form = normalize_text(entry.value);
    if (normal_form.empty()) continue;
    // The raw value is listed before `normal_form` is moved into `kept` on the next line; the
    // reverse order would file under an empty key.
    pipeline.exact_match_table[normal_form].push_back(entry.value);
    kept.push_back(Kept{std::move(normal_form), &entry.aliases});
  }

  // The lists are sized once from the kept entries (an in-memory list, not outside bytes).
  CompositeIndex& index = pipeline.index;
  // The sum of all kept alias counts lets the alias index reserve once.
  std::size_t aliases = 0;
  for (const Kept& k : kept) aliases += k.aliases->size();
  index.bk_tree.reserve(kept.size());
  index.trigram_index.reserve(kept.size());
  index.phonetic_index.reserve(kept.size());
  index.initialism_index.reserve(kept.size());
  index.alias_index.reserve(aliases);
  // Each kept value goes into the trigram, phonetic and initialism indexes before the BK-tree,
  // because the BK-tree takes the normal form by move and later readers would see an emptied
  // string. The id it returns is the value id the value's aliases are filed under.
  for (Kept& k : kept) {
    index.trigram_index.insert(k.normal_form);
    index.phonetic_index.insert(k.normal_form);
    index.initialism_index.insert(k.normal_form);
    const std::uint32_t id = index.bk_tree.insert(std::move(k.normal_form));
    for (const std::string& alias : *k.aliases) index.alias_index.insert(id, alias);
  }
  index.bk_tree.seal();
  index.trigram_index.shrink_to_fit();
  index.phonetic_index.shrink_to_fit();
  index.initialism_index.shrink_to_fit();
  index.alias_index.shrink_to_fit();
  index.candidate_mode = CandidateMode::kUnion;
  // This is true because the loop gave the BK-tree and the trigram index the same texts in the
  // same order.
  index.values_paired = TextPairing{true};
  return pipeline;
}

}  // namespace vk
