/*
 * Tests build_field_resolver and resolver_priors on fields made by field_with_values, passing
 * value counts directly. The tests check which values are indexed by normal form and how count
 * priors come from summed totals. They also check how aliases with years replace a value's count
 * prior, how alias texts collapse in the alias index, and which resolver settings each semantic
 * type gets. Expected priors are written as exact ln ratios.
 */
#include "db/assembly/field_resolver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/cpp/db/assembly/build_test_util.hpp"

namespace vk::db {
namespace {

using testing::field_with_values;

// Builds the counts in input order, moving each text in.
std::vector<ValueCount> counted(std::vector<std::pair<std::string, std::uint64_t>> pairs) {
  std::vector<ValueCount> values;
  for (auto& [text, count] : pairs) values.push_back(ValueCount{std::move(text), count});
  return values;
}

TEST(FieldResolver, IndexesEveryValueWithANormalForm) {
  const FieldProfile field = field_with_values({});
  const std::vector<ValueCount> values =
      counted({{"ACME", 5}, {"!!", 9}, {"Acme", 3}, {"Globex", 1}});
  // "!!" has an empty normal form and is left out. "ACME" and "Acme" share "acme" and keep their
  // input order under it.
  const MappingPipelineSnapshot s = build_field_resolver(field, values);
  EXPECT_EQ(s.version, 2u);
  EXPECT_EQ(s.table, "t");
  EXPECT_EQ(s.column, "name");
  // Three of the four texts have a normal form.
  EXPECT_EQ(s.persisted_value_count, 3u);
  EXPECT_EQ(s.pipeline.value_count(), 3u);
  EXPECT_EQ(s.pipeline.exact_match_table.at("acme"), (std::vector<std::string>{"ACME", "Acme"}));
  EXPECT_EQ(s.pipeline.exact_match_table.at("globex"), (std::vector<std::string>{"Globex"}));
  EXPECT_EQ(s.pipeline.exact_match_table.size(), 2u);
  // One count prior: acme totals 8 under its first text; globex totals 1, "!!" has no form.
  EXPECT_EQ(s.priors, (std::vector<Prior>{{"ACME", 1.0, {}, {}}}));

  // With no values the snapshot is empty, but it still carries the field's column.
  const MappingPipelineSnapshot empty = build_field_resolver(field, {});
  EXPECT_EQ(empty.persisted_value_count, 0u);
  EXPECT_TRUE(empty.pipeline.exact_match_table.empty());
  EXPECT_TRUE(empty.priors.empty());
  EXPECT_EQ(empty.column, "name");
}

struct PriorCase {
  const char* name;
  std::vector<ValueCount> values;
  std::vector<Prior> want;
};

// Each prior is ln(total) / ln(largest total). In the first case: zeta 100 gives 1, alpha gives ln
// 10 / ln 100 = 0.5, and mid, with a total of 1, gets no prior. With every total at 1 the largest
// is 1 and no prior is made, so ln 1 = 0 is never a divisor. Oslo and OSLO sum to 2, and ln 2 / ln
// 4 = 0.5.
TEST(FieldResolver, CountPriorsInNormalFormOrder) {
  const std::vector<PriorCase> cases = {
      {"ln t / ln m, ascending normal forms, none for a total of 1",
       counted({{"zeta", 100}, {"alpha", 10}, {"mid", 1}}),
       {{"alpha", std::log(10.0) / std::log(100.0), {}, {}}, {"zeta", 1.0, {}, {}}}},
      {"all counts 1", counted({{"a1", 1}, {"b2", 1}}), {}},
      {"zero counts add nothing", counted({{"x1", 0}, {"y2", 1}, {"X1", 1}}), {}},
      {"totals summed over a normal form",
       counted({{"Oslo", 1}, {"OSLO", 1}, {"Bergen", 4}}),
       {{"Bergen", 1.0, {}, {}}, {"Oslo", 0.5, {}, {}}}},
  };
  for (const PriorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolver_priors(field_with_values({}), c.values), c.want);
  }
}

TEST(FieldResolver, YearPriorsFollowAndReplaceCountPriors) {
  FieldProfile field = field_with_values({});
  // "Old X" and "Ex" share the years 1990–1999 and yield one prior; "Xc" with an open start yields
  // another. Both have weight 1.0, replace the count prior of "X Corp", and follow the count prior
  // of "Y". Y's alias has no years and leaves its count prior alone.
  const FieldAlias metadata{"Old X", "metadata", 1, 1990, 1999};
  field.value_aliases = {
      {"x corp", {metadata, {"Ex", "metadata", 1, 1990, 1999}, {"Xc", "metadata", 1, {}, 2005}}},
      {"Y", {{"Why", "generated_initialism", 1, {}, {}}}}};
  const std::vector<ValueCount> values = counted({{"X Corp", 50}, {"Y", 10}});
  EXPECT_EQ(resolver_priors(field, values),
            (std::vector<Prior>{{"Y", std::log(10.0) / std::log(50.0), {}, {}},
                                {"x corp", 1.0, 1990, 1999},
                                {"x corp", 1.0, {}, 2005}}));
}

TEST(FieldResolver, AliasListsKeepOneTextPerNormalForm) {
  FieldProfile field = field_with_values({}, SemanticType::kCategory);
  // " Big Co " and "big co." share the normal form "big co", which is indexed once for owner 0,
  // the only value "Zebra". "A" is one character long and is dropped.
  field.value_aliases = {{"Zebra",
                          {{" Big Co ", "metadata", 1, {}, {}},
                           {"big co.", "former_name", 3, {}, {}},
                           {"A", "metadata", 1, {}, {}}}}};
  const MappingPipelineSnapshot s = build_field_resolver(field, counted({{"Zebra", 2}}));
  // The evidence keeps both records; the resolver indexes the first text once.
  ASSERT_EQ(s.alias_evidence.size(), 2u);
  EXPECT_EQ(s.pipeline.index.alias_index.alias_texts(), (std::vector<std::string>{"big co"}));
  EXPECT_EQ(s.pipeline.index.alias_index.owner_ids(), (std::vector<std::uint32_t>{0}));
}

TEST(FieldResolver, SettingsBySemanticType) {
  // Walks every semantic type by index. Code gets the tightest search (edit distance 1, trigram
  // 0.45), category is looser (2, 0.25), and every other type gets 3 and 0.15. All other settings
  // are the same for every type.
  for (std::size_t t = 0; t < kSemanticTypeNames.size(); ++t) {
    const SemanticType type = static_cast<SemanticType>(t);
    SCOPED_TRACE(stored_name(type));
    const MappingPipelineSnapshot s =
        build_field_resolver(field_with_values({}, type), counted({{"Alpha", 1}}));
    const ResolverConfig& c = s.pipeline.config;
    const bool code = type == SemanticType::kCode;
    const bool category = type == SemanticType::kCategory;
    EXPECT_EQ(c.query.max_edit_distance, code ? 1u : category ? 2u : 3u);
    EXPECT_EQ(c.query.min_trigram_similarity, code ? 0.45 : category ? 0.25 : 0.15);
    EXPECT_EQ(c.query.max_candidates, 100u);
    EXPECT_EQ(c.min_raw_score, 0.01);
    EXPECT_EQ(c.reserved_mode, 0);
    EXPECT_EQ(c.weights, MappingWeights{});
    EXPECT_EQ(c.abstention, AbstentionConfig{});
    EXPECT_FALSE(c.calibrated_scoring);
    EXPECT_FALSE(c.default_include_explanations);
    EXPECT_EQ(s.pipeline.index.candidate_mode, CandidateMode::kUnion);
  }
}

}  // namespace
}  // namespace vk::db
