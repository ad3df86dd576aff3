/*
 * Small helpers for catalog candidates: the top_n argument check, copying a field's index facts
 * onto a candidate, and the normal form of a candidate's value.
 */
#include "db/resolve/catalog_candidate.hpp"

#include "core/normalize/normalize.hpp"
#include "db/resolve/long_values.hpp"

namespace vk::db {

ArgumentResult<void> check_top_n(std::uint64_t top_n) {
  if (top_n == 0) return ArgumentError{"top_n must be greater than 0"};
  return {};
}

void copy_field_facts(const FieldIndexEntry& entry, CatalogCandidate& c) {
  const FieldSummary& s = entry.summary;
  c.field_summary = s;
  c.field_resolver_value_count = entry.persisted_value_count;

  // Reset first, so a reused candidate keeps no stale sample from another field.
  c.sampled_value_count.reset();
  c.sampled_value_frequency.reset();
  // Looked up by the raw name, so only byte-equal text counts. A missing value leaves both sampled
  // members empty.
  const auto it = entry.value_counts.find(c.resolver_candidate.name);
  if (it == entry.value_counts.end()) return;
  c.sampled_value_count = it->second;
  // A zero row count leaves the frequency empty instead of dividing by zero; a count of 3 over 12
  // rows gives 0.25.
  if (s.stats.sampled_value_row_count != 0) {
    c.sampled_value_frequency =
        static_cast<double>(it->second) / static_cast<double>(s.stats.sampled_value_row_count);
  }
}

std::string_view value_normal_form(const CatalogCandidate& candidate, std::string& storage) {
  // A long value's kept form is returned without touching storage.
  if (candidate.long_value != nullptr) return candidate.long_value->norm;
  storage = normalize_text(candidate.resolver_candidate.name);
  return storage;
}

}  // namespace vk::db
