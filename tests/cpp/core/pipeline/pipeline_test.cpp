/*
 * Checks ResolverConfig defaults and per-kind catalog settings, PriorContext defaults, the copying
 * of an unbuilt MappingPipeline, and what build_mapping_pipeline keeps from its entries. The build
 * tests read back the BK-tree node texts, the trigram, phonetic and initialism value lists, the
 * exact-match table and the alias index, so the indexes are checked against each other as well as
 * against the input. Each test makes its own config or pipeline, and no state is shared between
 * tests.
 */
#include "core/pipeline/pipeline.hpp"

#include <gtest/gtest.h>

#include "core/pipeline/priors.hpp"

namespace vk {
namespace {

TEST(ResolverConfigTest, EntityResolverDefaults) {
  const ResolverConfig config;
  EXPECT_EQ(config.query.max_edit_distance, 2u);
  // Comparing doubles exactly is sound here because the default and the expectation come from the
  // same literal, so no rounding can differ.
  EXPECT_EQ(config.query.min_trigram_similarity, 0.3);
  EXPECT_EQ(config.query.max_candidates, 100u);
  EXPECT_EQ(config.reserved_mode, 0);
  EXPECT_FALSE(config.calibrated_scoring);
  EXPECT_FALSE(config.default_include_explanations);
  EXPECT_FALSE(config.min_raw_score.has_value());
  EXPECT_EQ(config.abstention, (AbstentionConfig{true, true, true, 0.8}));

  const MappingWeights w;
  // The two arrays pair up by position, so reordering either one breaks the check. Exact match
  // weighs 6.0, the largest weight, and multi_signal_bonus is the last entry at 0.5.
  const double expected[] = {6.0, 1.0, 1.2, 2.0, 1.0, 1.0, 1.0, 0.5, 0.8, 0.6, 0.7, 0.4, 0.5};
  const double actual[] = {
      w.exact,        w.levenshtein,   w.jaro_winkler,      w.token_overlap,       w.trigram,
      w.phonetic,     w.soundex,       w.initialism,        w.damerau_levenshtein, w.lcs_ratio,
      w.ngram_cosine, w.prefix_suffix, w.multi_signal_bonus};
  // The bound 13 is the length of both arrays, and the streamed index names the weight that
  // failed.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(actual[i], expected[i]) << "weight " << i;
  EXPECT_EQ(config.calibration, (ScoreCalibration{0.5, 8.0, 0.3, 0.25, 0.2}));
}

// Stricter kinds allow fewer edits and need more trigram overlap: kCode allows 1 edit at 0.45,
// kCategory 2 at 0.25 and kOther 3 at 0.15. The other settings match the entity defaults, except
// min_raw_score, which is set to 0.01.
TEST(ResolverConfigTest, CatalogSettingsByKind) {
  const struct {
    CatalogValueKind kind;
    std::uint32_t max_edit_distance;
    double min_trigram_similarity;
  } cases[] = {{CatalogValueKind::kCode, 1, 0.45},
               {CatalogValueKind::kCategory, 2, 0.25},
               {CatalogValueKind::kOther, 3, 0.15}};
  for (const auto& c : cases) {
    const ResolverConfig config = catalog_resolver_config(c.kind);
    EXPECT_EQ(config.query.max_edit_distance, c.max_edit_distance);
    EXPECT_EQ(config.query.min_trigram_similarity, c.min_trigram_similarity);
    EXPECT_EQ(config.query.max_candidates, 100u);
    EXPECT_EQ(config.min_raw_score, 0.01);
    EXPECT_EQ(config.abstention, AbstentionConfig{});
    EXPECT_EQ(config.weights, MappingWeights{});
  }
}

TEST(PriorContextTest, Defaults) {
  const PriorContext context;
  EXPECT_TRUE(context.priors.empty());
  // The three optional years are or-ed, so one check fails if any of them is set.
  EXPECT_FALSE(context.context_year || context.context_start_year || context.context_end_year);
  EXPECT_EQ(context.raw_score_margin, 0.5);
  EXPECT_EQ(context.max_raw_score_boost, 0.75);
}

TEST(MappingPipelineTest, CopyOfUnbuiltPipelineHasEmptyLookupCell) {
  MappingPipeline pipeline;
  pipeline.config.reserved_mode = 2;
  pipeline.index.candidate_mode = CandidateMode::kEditDistanceGated;
  // A copy keeps the config and index it was made from, but its lookup_tables cell stays null.
  const MappingPipeline copy = pipeline;
  EXPECT_EQ(copy.lookup_tables.get(), nullptr);
  EXPECT_EQ(copy.config, pipeline.config);
  EXPECT_EQ(copy.index, pipeline.index);
  EXPECT_EQ(copy.value_count(), 0u);
}

// Collects node texts in stored node order, which puts them in the same shape as the value lists
// of the other indexes.
std::vector<std::string> node_texts(const BkTree& tree) {
  std::vector<std::string> texts;
  for (const BkNode& node : tree.nodes()) texts.push_back(node.text);
  return texts;
}

TEST(BuildMappingPipelineTest, KeepsEveryValueWithANonEmptyNormalForm) {
  // Trace: "  " normalizes to empty, so it and its alias are dropped and it takes no id. The
  // remaining three values all normalize to "paris" and get ids 0, 1 and 2. Of the aliases, "!!"
  // normalizes to empty and is skipped, while "Lutèce" becomes "lutece".
  const MappingPipeline p = build_mapping_pipeline({{"Paris", {"City of Light"}},
                                                    {"  ", {"dropped alias"}},
                                                    {"paris", {"!!", "Lutèce"}},
                                                    {"Paris", {}}},
                                                   ResolverConfig{});
  EXPECT_EQ(p.value_count(), 3u);
  // The four value indexes hold the same texts under the same ids.
  const std::vector<std::string> texts = {"paris", "paris", "paris"};
  EXPECT_EQ(node_texts(p.index.bk_tree), texts);
  EXPECT_EQ(p.index.trigram_index.values(), texts);
  EXPECT_EQ(p.index.phonetic_index.values(), texts);
  EXPECT_EQ(p.index.initialism_index.values(), texts);
  ASSERT_EQ(p.exact_match_table.size(), 1u);
  // The table maps each normal form to the original spellings in input order, and it keeps the
  // repeated "Paris".
  EXPECT_EQ(p.exact_match_table.at("paris"), (std::vector<std::string>{"Paris", "paris", "Paris"}));
  // Aliases of a dropped value are not indexed; an alias with an empty normal form is skipped;
  // each alias carries the id of its own value.
  EXPECT_EQ(p.index.alias_index.alias_texts(),
            (std::vector<std::string>{"city of light", "lutece"}));
  // "Lutèce" belongs to "paris", which is id 1 because the dropped blank value took no id.
  EXPECT_EQ(p.index.alias_index.owner_ids(), (std::vector<std::uint32_t>{0, 1}));
  // Building leaves the candidate mode at kUnion.
  EXPECT_EQ(p.index.candidate_mode, CandidateMode::kUnion);
  EXPECT_EQ(p.lookup_tables.get(), nullptr);
}

TEST(BuildMappingPipelineTest, EmptyEntriesGiveAnEmptyPipelineWithTheGivenSettings) {
  ResolverConfig config = catalog_resolver_config(CatalogValueKind::kCode);
  const MappingPipeline p = build_mapping_pipeline({}, config);
  EXPECT_EQ(p.value_count(), 0u);
  EXPECT_TRUE(p.exact_match_table.empty());
  // With no entries, every index equals a default CompositeIndex, and the config passes through
  // unchanged.
  EXPECT_EQ(p.index, CompositeIndex{});
  EXPECT_EQ(p.config, config);
}

}  // namespace
}  // namespace vk
