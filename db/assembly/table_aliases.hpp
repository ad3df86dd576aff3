// db/assembly/table_aliases.hpp
//
// Three steps of table profiling (table_profile.hpp) over a table's finished field profiles,
// reading nothing but the profiles:
//
//   add_generated_aliases       every resolvable field: the aliases embedded in each value
//                               (name_variants, "embedded_alias", with the value's count, at
//                               least 1), then the fourteen generators of the chain
//                               (db/aliases/generator_chain.hpp), each behind its gate and under
//                               its kind, with the generator's own counts;
//   add_location_table_aliases  every resolvable Location field: each value's country exonyms
//                               ("location_exonym") and region name forms
//                               ("location_abbreviation"), with the value's count (at least 1);
//                               region forms are not added to a column whose name holds a
//                               country word (docs/design.md, item 8);
//   record_alias_collisions     every field: how many of its aliases stand under more than one
//                               value, and the reason "alias_collisions" when any does.
//
// All recording goes through record_field_alias (field_aliases.hpp) with indexes built fresh for
// each field and step; values and aliases are taken in list order and results in the order the
// generators and tables give them, so the order of `value_aliases` is fixed. A field's aliases
// depend only on that field: the chain runs every generator on one field before the next
// field, which records the same as running one generator over every field before the next.
// Nothing here fails.
#pragma once

#include <cstdint>
#include <span>

#include "db/model/catalog_model.hpp"
#include "db/profile/field_profile.hpp"

namespace vk::db {

inline constexpr std::string_view kAliasCollisionsReason = "alias_collisions";

void add_generated_aliases(std::span<FieldProfile> fields);
void add_location_table_aliases(std::span<FieldProfile> fields);

// The alias collisions of one field: collision_figures (db/profile/field_profile.hpp) of the
// pairs (alias normal form, value normal form) over its entries whose value has a non-empty
// normal form and their aliases whose normal form is not empty and differs from the value's.
// An alias standing under 2 or more values (however many sources gave it) is a group:
// `groups` is alias_collision_count, `members` alias_collision_value_count and `largest`
// max_alias_collision_size.
GroupFigures alias_collision_stats(const FieldProfile& field);

// Stores alias_collision_stats in each field's three alias collision statistics (replacing
// them) and, when the count is above 0, appends "alias_collisions" to its reasons unless a
// reason already equals it. Resolvability and score stay.
void record_alias_collisions(std::span<FieldProfile> fields);

}  // namespace vk::db
