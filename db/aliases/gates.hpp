// db/aliases/gates.hpp
//
// The gates in front of six alias generators: pure tests of one field's profile and, for the
// share gates, of the value list the caller generates from. Every gate first requires the field
// to be resolvable and of its one semantic type, so it answers no for any other field whoever
// calls it.
//
//   share gates      EntityName fields: yes when an eligibility reason equals the gate's reason
//                    word, or when the share of non-blank values that pass the gate's value
//                    test reaches a fixed threshold (person 0.8, named thing 0.75, entity 0.6;
//                    constants, not build settings). Blank means empty after trimming
//                    White_Space; each list entry counts once, equal texts included, and the
//                    value test sees the untrimmed text.
//   is_status_field  Category fields, by column name (through normalize_identifier).
//   location_code_kind  Code fields, by column name: a country word or a region word together
//                    with a code word.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "db/model/catalog_model.hpp"
#include "db/profile/entity_values.hpp"

namespace vk::db {

// What a location-code field holds: country codes, or state, province and territory codes.
enum class LocationCodeKind : std::uint8_t { kCountry, kRegion };

// Reason "person_value_like" or a share of is_person_like values of at least 0.8: the gate of
// the person and person nickname generators.
bool is_person_alias_field(const FieldProfile& profile, std::span<const ValueCount> values);

// Reason "named_thing_value_like" or a share of is_named_thing_like values of at least 0.75:
// the gate of the inflection generator.
bool is_named_thing_field(const FieldProfile& profile, std::span<const ValueCount> values);

// Reason "entity_value_like" or a share of is_entity_like values of at least 0.6: the gate of
// the organization generator.
bool is_organization_field(const FieldProfile& profile, std::span<const ValueCount> values);

// The answers of the three share gates at once, equal to calling each: one pass over the
// values that judges each value's shapes once (entity_shapes). The generator chain asks all
// three of an EntityName field.
struct ShareGateAnswers {
  bool person_alias = false;
  bool named_thing = false;
  bool organization = false;
};
ShareGateAnswers share_gate_answers(const FieldProfile& profile,
                                    std::span<const ValueCount> values);
// The same from shapes judged beforehand: `shapes[i]` is entity_shapes of values[i]. Throws
// std::logic_error when the two lists differ in length.
ShareGateAnswers share_gate_answers(const FieldProfile& profile, std::span<const ValueCount> values,
                                    std::span<const EntityShapes> shapes);

// A Category field whose identifier form, with its spaces removed, ends with "status",
// "state", "stage", "phase", "resolution" or "disposition" (inside a longer word too, so
// real_estate passes) or is "workflow"; or one of whose words is "state", "stage", "phase",
// "status", "workflow", "lifecycle", "resolution" or "disposition" (whole words only).
bool is_status_field(const FieldProfile& profile);

// For a Code field: kCountry when a word of its identifier form is "nation", "nationality" or
// "country" and a word is_code_word; else kRegion when a word is "state", "province" or
// "territory" and a word is_code_word; else nothing. Words count in any order, and expanded
// abbreviations count as their expansions (st_cd gives kRegion).
std::optional<LocationCodeKind> location_code_kind(const FieldProfile& profile);

// The word is exactly "iso", "code", "abbr", "fips", "abbrev" or "abbreviation".
bool is_code_word(std::string_view word) noexcept;

// The word is exactly "nation", "nationality" or "country".
bool is_country_word(std::string_view word) noexcept;

}  // namespace vk::db
