#include "db/resolve/catalog_candidate.hpp"

#include <gtest/gtest.h>

namespace vk::db {
namespace {

TEST(CatalogCandidate, FieldFactsAndSampledValue) {
  FieldIndexEntry entry;
  entry.persisted_value_count = 12;
  entry.summary.reasons = {"entity_name", "alias_collisions"};
  entry.summary.sampled_value_row_count = 10;
  entry.summary.total_distinct_values = 40;
  entry.summary.max_alias_collision_size = 2;
  entry.value_counts = {{"Acme", 4}};

  CatalogCandidate c;
  c.resolver_candidate.name = "Acme";
  copy_field_facts(entry, c);
  EXPECT_EQ(c.field_reasons, entry.summary.reasons);
  EXPECT_EQ(c.field_resolver_value_count, 12u);
  EXPECT_EQ(c.field_total_distinct_values, 40u);
  EXPECT_EQ(c.field_max_alias_collision_size, 2u);
  EXPECT_EQ(c.sampled_value_count, 4u);
  EXPECT_EQ(c.sampled_value_frequency, 0.4);

  c.resolver_candidate.name = "ACME";  // in the resolver, not byte-equal to a sampled value
  copy_field_facts(entry, c);
  EXPECT_EQ(c.sampled_value_count, std::nullopt);
  EXPECT_EQ(c.sampled_value_frequency, std::nullopt);

  entry.summary.sampled_value_row_count = 0;
  c.resolver_candidate.name = "Acme";
  copy_field_facts(entry, c);
  EXPECT_EQ(c.sampled_value_count, 4u);
  EXPECT_EQ(c.sampled_value_frequency, std::nullopt);
}

}  // namespace
}  // namespace vk::db
