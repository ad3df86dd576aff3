/*
 * Checks that copy_field_facts moves a field index entry's summary, resolver value count and
 * sampled counts onto a candidate, and that build_catalog_candidate adds the entry's identity and
 * the evidence's scores. The sampled frequency is the value's count over the sampled row count.
 */
#include "db/resolve/catalog_candidate.hpp"

#include <gtest/gtest.h>

#include "db/resolve/candidate_evaluation.hpp"

namespace vk::db {
namespace {

// Frequency here is 4 of 10 sampled rows, 0.4.
TEST(CatalogCandidate, FieldFactsAndSampledValue) {
  FieldIndexEntry entry;
  entry.persisted_value_count = 12;
  entry.summary.reasons = {"entity_name", "alias_collisions"};
  entry.summary.stats.sampled_value_row_count = 10;
  entry.summary.stats.total_distinct_values = 40;
  entry.summary.stats.max_alias_collision_size = 2;
  entry.value_counts = {{"Acme", 4}};

  CatalogCandidate c;
  c.resolver_candidate.name = "Acme";
  copy_field_facts(entry, c);
  EXPECT_EQ(c.field_summary.reasons, entry.summary.reasons);
  EXPECT_EQ(c.field_resolver_value_count, 12u);
  EXPECT_EQ(c.field_summary.stats.total_distinct_values, 40u);
  EXPECT_EQ(c.field_summary.stats.max_alias_collision_size, 2u);
  EXPECT_EQ(c.sampled_value_count, 4u);
  EXPECT_EQ(c.sampled_value_frequency, 0.4);

  // The sampled count is looked up by exact bytes, so a case variant finds none.
  c.resolver_candidate.name = "ACME";  // in the resolver, not byte-equal to a sampled value
  // A second copy overwrites the earlier count and frequency instead of keeping the 4 and 0.4 from
  // before.
  copy_field_facts(entry, c);
  EXPECT_EQ(c.sampled_value_count, std::nullopt);
  EXPECT_EQ(c.sampled_value_frequency, std::nullopt);

  // With zero sampled rows the count survives but the frequency stays empty rather than dividing
  // by zero.
  entry.summary.stats.sampled_value_row_count = 0;
  c.resolver_candidate.name = "Acme";
  copy_field_facts(entry, c);
  EXPECT_EQ(c.sampled_value_count, 4u);
  EXPECT_EQ(c.sampled_value_frequency, std::nullopt);
}

// The entry supplies table, field, type and sampled counts; the evidence supplies scores, alias
// records and query context.
TEST(CatalogCandidate, BuiltFromEntryAndEvidence) {
  FieldIndexEntry entry;
  entry.table = "Customers";
  entry.field = "Name";
  entry.semantic_type = SemanticType::kEntityName;
  entry.summary.stats.sampled_value_row_count = 8;
  entry.value_counts = {{"Acme", 2}};
  ResolverCandidate r;
  r.name = "Acme";
  r.matched_alias = "ACME Co";
  CandidateEvidence ev;
  ev.ranking_score = 3.5;
  ev.alias_evidence_boost = 0.25;
  ev.matched_alias_evidence = {{"ACME Co", "metadata", 9, {}, {}}};
  ev.query_context.query_context_cues = {"field_name"};

  // The matched text is passed as given, and the frequency comes out as 2 of 8 rows, 0.25.
  const CatalogCandidate c = build_catalog_candidate(entry, r, "acme co", ev);
  EXPECT_EQ(c.resolver_candidate.matched_alias, "ACME Co");
  EXPECT_EQ(c.table, "Customers");
  EXPECT_EQ(c.field, "Name");
  EXPECT_EQ(c.semantic_type, SemanticType::kEntityName);
  EXPECT_EQ(c.matched_text, "acme co");
  EXPECT_EQ(c.ranking_score, 3.5);
  EXPECT_EQ(c.alias_evidence_boost, 0.25);
  EXPECT_EQ(c.matched_alias_evidence, ev.matched_alias_evidence);
  EXPECT_EQ(c.query_context, ev.query_context);
  EXPECT_EQ(c.sampled_value_frequency, 0.25);
}

}  // namespace
}  // namespace vk::db
