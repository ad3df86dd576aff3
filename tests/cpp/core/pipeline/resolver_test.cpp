/*
 * Tests how ResolverSettings are checked and mapped to a ResolverConfig, and how a Resolver writes
 * and reads its bytes. A resolver without stored priors writes the bare pipeline form, and one
 * with priors writes a version-2 MappingPipelineSnapshot. Resolver::from_bytes accepts either form
 * and, when neither decodes, reports the bare decoder's error.
 */
#include "core/pipeline/resolver.hpp"

#include <gtest/gtest.h>

#include "core/pipeline/snapshot.hpp"
#include "tests/cpp/core/pipeline/prior_fixtures.hpp"

namespace vk {
namespace {

using testing::prior;

std::string error_of(const ArgumentResult<ResolverConfig>& r) {
  return r.has_value() ? "<ok>" : r.error().message;
}

// Checks run in a fixed order (trigram similarity, max_candidates, min_raw_score, fuzzy token
// similarity), and the first failure wins. Zero edits, zero similarity and negative-zero scores
// are all accepted.
TEST(Resolver, SettingChecksInOrder) {
  struct Row {
    ResolverSettings settings;
    const char* error;
  } rows[] = {
      {{.min_trigram_similarity = 1.5}, "min_trigram_similarity must be between 0.0 and 1.0"},
      {{.min_trigram_similarity = std::nan("")},
       "min_trigram_similarity must be between 0.0 and 1.0"},
      {{.max_candidates = 0}, "max_candidates must be greater than 0"},
      {{.min_raw_score = -1.0}, "min_raw_score must be a finite non-negative number"},
      {{.min_fuzzy_token_similarity = -0.5},
       "min_fuzzy_token_similarity must be between 0.0 and 1.0"},
      // The first failing check is the one reported.
      {{.min_trigram_similarity = 2.0, .max_candidates = 0},
       "min_trigram_similarity must be between 0.0 and 1.0"},
      {{.max_candidates = 0, .min_raw_score = -1.0}, "max_candidates must be greater than 0"},
      {{.max_edit_distance = 0, .min_trigram_similarity = 0.0, .min_raw_score = -0.0}, "<ok>"},
  };
  // An empty ResolverSettings row leaves its other fields at their defaults, so each row tests
  // only the fields it names.
  for (const Row& row : rows) EXPECT_EQ(error_of(resolver_config(row.settings)), row.error);
}

TEST(Resolver, SettingsReachTheConfig) {
  ResolverSettings s{.max_edit_distance = 1,
                     .min_trigram_similarity = 0.4,
                     .max_candidates = 7,
                     .min_raw_score = 0.5,
                     .abstention_enabled = false,
                     .require_meaningful_token_evidence = false,
                     .reject_numeric_mismatch = false,
                     .min_fuzzy_token_similarity = 0.9};
  auto c = resolver_config(s);
  ASSERT_TRUE(c.has_value());
  // QueryConfig fields in order are the edit distance 1, trigram similarity 0.4 and candidates 7.
  EXPECT_EQ(c->query, (QueryConfig{1, 0.4, 7}));
  EXPECT_EQ(c->min_raw_score, 0.5);
  EXPECT_FALSE(c->abstention.enabled);
  EXPECT_FALSE(c->abstention.require_meaningful_token_evidence);
  EXPECT_FALSE(c->abstention.reject_numeric_mismatch);
  EXPECT_EQ(c->abstention.min_fuzzy_token_similarity, 0.9);
  // Default settings produce the default query settings.
  EXPECT_EQ(resolver_config({})->query, QueryConfig{});
}

const std::vector<PipelineEntry> kEntries = {{"Paris", {"Lutetia"}}, {"Lyon", {}}};

TEST(Resolver, WithoutPriorsWritesTheBareForm) {
  auto r = Resolver::build(kEntries, {}, {});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->stored_context(), nullptr);
  const std::string bytes = r->to_bytes();
  // Comparing with == inside EXPECT_TRUE avoids printing the whole binary on a mismatch.
  EXPECT_TRUE(bytes == resolver_to_bytes(r->pipeline()));
  EXPECT_TRUE(decode_pipeline_core(bytes).has_value());
  auto back = Resolver::from_bytes(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->pipeline().index, r->pipeline().index);
  EXPECT_EQ(back->pipeline().exact_match_table, r->pipeline().exact_match_table);
  // The bare form carries no priors, so none are restored.
  EXPECT_EQ(back->stored_priors(), std::nullopt);
}

TEST(Resolver, WithPriorsWritesAVersion2Snapshot) {
  auto r = Resolver::build(kEntries, {prior("Paris", 0.8)}, {});
  ASSERT_TRUE(r.has_value());
  ASSERT_NE(r->stored_context(), nullptr);
  EXPECT_EQ(r->stored_context()->raw_score_margin, 0.5);
  EXPECT_EQ(r->stored_context()->max_raw_score_boost, 0.75);

  // A version-2 snapshot record: the value count, the priors, no names and no alias evidence.
  const std::string bytes = r->to_bytes();
  // Writing twice gives the same bytes, so the output does not depend on map iteration order.
  EXPECT_TRUE(bytes == r->to_bytes());
  auto record = MappingPipelineSnapshot::from_bytes(bytes);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->version, 2u);
  EXPECT_EQ(record->table, std::nullopt);
  EXPECT_EQ(record->column, std::nullopt);
  // The count is 2 because both entries are kept.
  EXPECT_EQ(record->persisted_value_count, 2u);
  EXPECT_EQ(record->priors, std::vector<Prior>{prior("Paris", 0.8)});
  EXPECT_TRUE(record->alias_evidence.empty());
  EXPECT_EQ(record->pipeline.index, r->pipeline().index);

  auto back = Resolver::from_bytes(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->stored_priors(), r->stored_priors());
}

TEST(Resolver, BytesThatAreNeitherFormReportTheBareDecoderError) {
  // The second input reads as snapshot version 7, yet the reported message is the bare decoder's
  // end-of-file error, not the version error.
  for (std::string_view bytes : {std::string_view(""), std::string_view("\x07\0\0\0", 4)}) {
    auto r = Resolver::from_bytes(bytes);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "serialization error: io error: unexpected end of file");
  }
}

}  // namespace
}  // namespace vk
