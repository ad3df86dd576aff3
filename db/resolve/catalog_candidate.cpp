#include "db/resolve/catalog_candidate.hpp"

namespace vk::db {

void copy_field_facts(const FieldIndexEntry& entry, CatalogCandidate& c) {
  const FieldSummary& s = entry.summary;
  c.field_reasons = s.reasons;
  c.field_sample_limit = s.sample_limit;
  c.field_sampled_distinct_values = s.sampled_distinct_values;
  c.field_total_distinct_values = s.total_distinct_values;
  c.field_resolver_value_count = entry.persisted_value_count;
  c.field_sampled_value_row_count = s.sampled_value_row_count;
  c.field_max_value_count = s.max_value_count;
  c.field_max_value_frequency = s.max_value_frequency;
  c.field_singleton_value_ratio = s.singleton_value_ratio;
  c.field_row_count = s.row_count;
  c.field_null_count = s.null_count;
  c.field_empty_row_count = s.empty_row_count;
  c.field_non_empty_row_count = s.non_empty_row_count;
  c.field_null_rate = s.null_rate;
  c.field_empty_rate = s.empty_rate;
  c.field_uniqueness_ratio = s.uniqueness_ratio;
  c.field_avg_chars = s.avg_chars;
  c.field_min_chars = s.min_chars;
  c.field_max_chars = s.max_chars;
  c.field_avg_tokens = s.avg_tokens;
  c.field_boolean_like_ratio = s.boolean_like_ratio;
  c.field_numeric_like_ratio = s.numeric_like_ratio;
  c.field_temporal_like_ratio = s.temporal_like_ratio;
  c.field_code_like_ratio = s.code_like_ratio;
  c.field_identifier_like_ratio = s.identifier_like_ratio;
  c.field_location_like_ratio = s.location_like_ratio;
  c.field_entity_like_ratio = s.entity_like_ratio;
  c.field_person_like_ratio = s.person_like_ratio;
  c.field_named_thing_like_ratio = s.named_thing_like_ratio;
  c.field_truncated = s.truncated;
  c.field_high_cardinality = s.high_cardinality;
  c.field_normalized_collision_count = s.normalized_collision_count;
  c.field_normalized_collision_value_count = s.normalized_collision_value_count;
  c.field_max_normalized_collision_size = s.max_normalized_collision_size;
  c.field_token_signature_collision_count = s.token_signature_collision_count;
  c.field_token_signature_collision_value_count = s.token_signature_collision_value_count;
  c.field_max_token_signature_collision_size = s.max_token_signature_collision_size;
  c.field_alias_collision_count = s.alias_collision_count;
  c.field_alias_collision_value_count = s.alias_collision_value_count;
  c.field_max_alias_collision_size = s.max_alias_collision_size;
  c.field_empty_value_count = s.empty_value_count;

  c.sampled_value_count.reset();
  c.sampled_value_frequency.reset();
  const auto it = entry.value_counts.find(c.resolver_candidate.name);
  if (it == entry.value_counts.end()) return;
  c.sampled_value_count = it->second;
  if (s.sampled_value_row_count != 0) {
    c.sampled_value_frequency =
        static_cast<double>(it->second) / static_cast<double>(s.sampled_value_row_count);
  }
}

}  // namespace vk::db
