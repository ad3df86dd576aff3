// db/aliases/generator_chain.hpp
//
// The fourteen alias generators of a field, in the fixed order they run, each behind its
// condition and under its alias kind. The alias evidence builder (alias_evidence.hpp) runs the
// chain when it builds a field's resolver; catalog building runs the same table while it
// profiles a table.
//
//   slot  kind                                          runs when
//    1    "generated_delimiter_alias"                   always
//    2    "generated_spelling_variant_alias"            EntityName, Location or Category
//    3    "generated_status_alias"                      is_status_field
//    4    "generated_qualifier_alias"                   EntityName or Location
//    5    "generated_location_prefix_alias"             Location
//    6    "generated_location_demonym_alias"            Location
//    7    "generated_location_name_abbreviation_alias"  Location
//    8    "generated_location_code_alias"               location_code_kind gives a kind
//    9    "generated_organization_alias"                is_organization_field
//   10    "generated_article_alias"                     EntityName
//   11    "generated_inflection_alias"                  is_named_thing_field
//   12    "generated_initialism"                        EntityName
//   13    "generated_person_alias"                      is_person_alias_field
//   14    "generated_person_nickname_alias"             is_person_alias_field
//
// Every slot also requires the field to be resolvable (the gates test it themselves). Slots 6
// and 7 run in the order the catalog builder records them; no evidence depends on the order of
// slots, since each writes its own kind. The kind texts are stored as the `source_field` of
// aliases in catalog JSON and resolver snapshots: they never change.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "db/aliases/gates.hpp"
#include "db/aliases/person_aliases.hpp"
#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// What one run of the chain reads: a field's profile and value list, the value set of that
// list (built once for every generator), and the answers of the gates, each computed at most
// once: a gate is a pure function of the profile and the values, so the person gate that slots
// 13 and 14 both ask is evaluated once, and the three share gates are answered by one pass
// over the values (share_gate_answers). The shapes of the values that the share gates judge
// are kept for the organisation and person generators, which would judge them again.
class ChainInput {
 public:
  ChainInput(const FieldProfile& profile, std::span<const ValueCount> values);

  const FieldProfile& profile() const noexcept { return profile_; }
  std::span<const ValueCount> values() const noexcept { return values_; }
  const ValueSet& value_set() const noexcept { return value_set_; }
  SemanticType semantic_type() const noexcept { return profile_.semantic_type; }

  bool is_person_alias_field();
  bool is_named_thing_field();
  bool is_organization_field();
  bool is_status_field();
  std::optional<LocationCodeKind> location_code_kind();

  // The person name forms of the values, made once for the person and nickname generators.
  const PersonNameForms& person_name_forms();

  // entity_shapes of every value, by position, judged once for the share gates and the
  // organisation and person generators.
  std::span<const EntityShapes> value_shapes();

 private:
  const ShareGateAnswers& share_gates();

  const FieldProfile& profile_;
  std::span<const ValueCount> values_;
  ValueSet value_set_;
  std::optional<std::vector<EntityShapes>> value_shapes_;
  std::optional<ShareGateAnswers> share_gates_;
  std::optional<bool> status_;
  std::optional<PersonNameForms> person_name_forms_;
  std::optional<std::optional<LocationCodeKind>> location_code_;
};

// One slot: its alias kind, its condition, and its generator as a candidate map with the
// emitting step that drains it. generate() is the generator's own output (the map drained in
// ascending order of the aliases' normal forms); the evidence builder reads the map instead,
// with the normal forms it holds, and orders the evidence itself.
struct GeneratorSlot {
  std::string_view kind;
  bool (*runs)(ChainInput& input);
  AliasCollector (*candidate_map)(ChainInput& input);
  AliasCount count = AliasCount::kOne;

  std::vector<GeneratedAlias> generate(ChainInput& input) const {
    return candidate_map(input).take_aliases(count);
  }
};

// The chain, slot 1 first.
std::span<const GeneratorSlot> generator_chain() noexcept;

}  // namespace vk::db
