#include "core/pipeline/memory.hpp"

#include <gtest/gtest.h>

#include "core/pipeline/lookup_tables.hpp"

namespace vk {
namespace {

MappingPipeline pipeline_of(std::vector<PipelineEntry> entries) {
  return build_mapping_pipeline(entries, ResolverConfig{});
}

TEST(EstimateResolverMemoryTest, EmptyPipelineIsTheFixedAmounts) {
  const MappingPipeline pipeline = pipeline_of({});
  // 272 + CompositeIndex 225 + PhoneticIndex 408 + AliasIndex 624; empty containers hold nothing.
  EXPECT_EQ(estimate_resolver_memory(pipeline), 272u + 225u + 408u + 624u);
  EXPECT_EQ(estimated_heap_bytes(pipeline.index), 225u + 408u + 624u);
  // Thirteen empty maps add their fixed 832 once built.
  lookup_tables(pipeline);
  EXPECT_EQ(estimate_resolver_memory(pipeline), 272u + 225u + 408u + 624u + 832u);
}

TEST(EstimateResolverMemoryTest, CountsLookupTablesOnlyOnceBuiltAndNeverBuildsThem) {
  const MappingPipeline pipeline =
      pipeline_of({{"Acme Holdings Inc 2024", {"ACME"}}, {"O'Brien & Sons", {"OBS 12345"}}});
  const std::uint64_t before = estimate_resolver_memory(pipeline);
  EXPECT_EQ(pipeline.lookup_tables.get(), nullptr);
  EXPECT_GT(before, 272u + 225u + 408u + 624u);

  const LookupTables& tables = lookup_tables(pipeline);
  // Each pair's record, and each text the pairs refer to once.
  std::uint64_t pair_texts = 0;
  for (const LookupMap* map : tables.maps())
    for (const auto& [key, pairs] : *map) pair_texts += 48 * pairs.size();
  tables.texts.for_each([&](const std::string& text) { pair_texts += text.size(); });
  const std::uint64_t after = estimate_resolver_memory(pipeline);
  EXPECT_GT(after, before + 832 + pair_texts);
  EXPECT_EQ(estimate_resolver_memory(pipeline), after);

  // A copy holds no tables until it needs them (the original's refer to the original's table);
  // its own then count as the original's do.
  const MappingPipeline copy = pipeline;
  EXPECT_EQ(copy.lookup_tables.get(), nullptr);
  const std::uint64_t copy_before = estimate_resolver_memory(copy);
  lookup_tables(copy);
  EXPECT_GT(estimate_resolver_memory(copy), copy_before + 832 + pair_texts);
}

TEST(EstimateResolverMemoryTest, GrowsWithTheIndexedTexts) {
  const MappingPipeline small = pipeline_of({{"a", {}}});
  const MappingPipeline large = pipeline_of({{std::string(1000, 'a'), {std::string(500, 'b')}}});
  // The long value is held by four value indexes and the table key, the alias by four lists.
  EXPECT_GE(estimate_resolver_memory(large), estimate_resolver_memory(small) + 5 * 1000 + 4 * 500);
}

TEST(ListResolverValuesTest, DistinctCanonicalValuesInByteOrder) {
  EXPECT_TRUE(list_resolver_values(pipeline_of({})).empty());
  EXPECT_EQ(list_resolver_values(pipeline_of({{"Paris", {}}, {"paris", {}}, {"Paris", {}}})),
            (std::vector<std::string>{"Paris", "paris"}));
  EXPECT_EQ(list_resolver_values(pipeline_of(
                {{"Lyon", {"Lugdunum"}}, {"  ", {"ignored"}}, {"Ab", {}}, {"A", {}}, {"Éze", {}}})),
            (std::vector<std::string>{"A", "Ab", "Lyon", "Éze"}));
}

}  // namespace
}  // namespace vk
