/*
 * Fills each field's alias list in fixed steps and then counts its collisions from that list.
 * Every step builds its own FieldAliasIndexes from the field as it stands and passes it to each
 * record_field_alias call on that field, so the indexes stay in step with what the step records.
 * alias_collision_stats reads `value_aliases` as the earlier steps left it, so
 * record_alias_collisions gives final figures only when it runs after them.
 */
#include "db/assembly/table_aliases.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/normalize/name_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "db/aliases/alias_evidence.hpp"
#include "db/aliases/generator_chain.hpp"
#include "db/assembly/field_aliases.hpp"

namespace vk::db {
namespace {

// A stored count of 0 is recorded as 1, so every alias these steps record carries a positive
// count; a count of 7 stays 7.
std::uint64_t at_least_one(std::uint64_t count) noexcept {
  return std::max<std::uint64_t>(count, 1);
}

}  // namespace

void add_generated_aliases(std::span<FieldProfile> fields) {
  for (FieldProfile& field : fields) {
    if (!field.eligibility.resolvable) continue;
    // The chain reads the profile's values, type and reasons, none of which recording changes.
    FieldAliasIndexes indexes(field);
    // Embedded variants are recorded before any generator runs, so within a field they come first
    // in `value_aliases`.
    for (const ValueCount& v : field.value_counts) {
      const std::uint64_t count = at_least_one(v.count);
      for (const std::string& variant : name_variants(v.value)) {
        record_field_alias(field, indexes, v.value, variant, kEmbeddedAliasKind, count);
      }
    }
    ChainInput chain(field, field.value_counts);
    for (const GeneratorSlot& slot : generator_chain()) {
      // A slot whose gate rejects this field adds nothing, and the later slots still run in chain
      // order.
      if (!slot.runs(chain)) continue;
      for (const GeneratedAlias& item : slot.generate(chain)) {
        record_field_alias(field, indexes, item.value, item.alias, slot.kind, item.count);
      }
    }
  }
}

void add_location_table_aliases(std::span<FieldProfile> fields) {
  for (FieldProfile& field : fields) {
    if (!field.eligibility.resolvable || field.semantic_type != SemanticType::kLocation) continue;
    FieldAliasIndexes indexes(field);
    // Asked once per field rather than per value, since the answer depends only on the field.
    const bool region_forms = takes_region_name_forms(field);
    for (const ValueCount& v : field.value_counts) {
      const std::uint64_t count = at_least_one(v.count);
      for_each_location_table_alias(
          v.value, region_forms, [&](std::string_view kind, std::string_view text) {
            record_field_alias(field, indexes, v.value, text, kind, count);
          });
    }
  }
}

GroupFigures alias_collision_stats(const FieldProfile& field) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const FieldValueAliases& entry : field.value_aliases) {
    if (entry.aliases.empty()) continue;
    const std::string value_normal = normalize_text(entry.value);
    // A value whose normal form is empty adds no pairs at all, whatever its aliases.
    if (value_normal.empty()) continue;
    for (const FieldAlias& a : entry.aliases) {
      std::string alias_normal = normalize_text(a.alias);
      // An alias that normalizes to its own value adds no pair, so it never counts toward a
      // collision.
      if (alias_normal.empty() || alias_normal == value_normal) continue;
      pairs.emplace_back(std::move(alias_normal), value_normal);
    }
  }
  return collision_figures(pairs);
}

void record_alias_collisions(std::span<FieldProfile> fields) {
  for (FieldProfile& field : fields) {
    const GroupFigures stats = alias_collision_stats(field);
    // The three figures are overwritten, so a field with no pairs ends with zeros even if earlier
    // figures were stored.
    field.stats.alias_collision_count = stats.groups;
    field.stats.alias_collision_value_count = stats.members;
    field.stats.max_alias_collision_size = stats.largest;
    std::vector<std::string>& reasons = field.eligibility.reasons;
    // The search keeps the reason to one copy when the field already carries it, for example after
    // a second call.
    if (stats.groups > 0 &&
        std::find(reasons.begin(), reasons.end(), kAliasCollisionsReason) == reasons.end()) {
      reasons.emplace_back(kAliasCollisionsReason);
    }
  }
}

}  // namespace vk::db
