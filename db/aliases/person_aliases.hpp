// db/aliases/person_aliases.hpp
//
// The person generator gives each person's name its other written forms (person_names.hpp):
// 'Smith, John' -> 'John Smith', 'Smith', 'J. Smith'. The nickname generator gives it the
// forms with a nickname or full form of the given name in its place, in lower case: 'Robert
// J. Smith' -> 'bob j smith', 'bob smith', 'rob j smith', ... Both collect by the
// unambiguous-alias rule with the plain value test, count 1 each, in ascending order of the
// aliases' normal forms.
//
// The nickname generator withdraws one more kind of form: one that is a person name form of
// another value (or of several values), so 'bob smith' reaches neither 'Robert Smith' nor
// anyone else while a value 'Bob Smith Jr.' has it as a written form.
//
// Nickname table: 23 groups of lower-case ASCII given names, 63 entries, in a fixed order that
// decides the order of the forms; "john", "jon" and "kate" stand in two groups each.
//
// Pure functions; none fails.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "db/aliases/candidates.hpp"
#include "db/aliases/person_names.hpp"
#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"
#include "db/profile/entity_values.hpp"

namespace vk::db {

// The name parts and person name forms of every value of a list, by position (none for a value
// that normalises to nothing or gives no name parts): what both generators start from, made
// once when both run.
struct PersonNameForms {
  std::vector<std::optional<PersonName>> names;
  std::vector<VariantList> forms;
};
PersonNameForms person_name_forms_of(std::span<const ValueCount> value_counts,
                                     const ValueSet& value_set);
// The same with the values' entity_shapes judged beforehand (`shapes[i]` of value i).
PersonNameForms person_name_forms_of(std::span<const ValueCount> value_counts,
                                     const ValueSet& value_set,
                                     std::span<const EntityShapes> shapes);

// The person name forms of every value (person_name_variants). `value_set` and `forms` must
// have been built from `value_counts`.
std::vector<GeneratedAlias> generate_person_aliases(std::span<const ValueCount> value_counts);
std::vector<GeneratedAlias> generate_person_aliases(std::span<const ValueCount> value_counts,
                                                    const ValueSet& value_set,
                                                    const PersonNameForms& forms);
// The candidate map behind generate_person_aliases, before its emitting step: the generator chain
// drains it itself.
AliasCollector person_candidate_map(std::span<const ValueCount> value_counts,
                                    const ValueSet& value_set, const PersonNameForms& forms);

// Offers the nickname forms of one value's name parts to push_name_variant. The first part's
// normal form F must have at least 3 ASCII letters and no other character and not be a
// non-person word; the nicknames are the other names of every group that holds F, in table
// order, each once. For each nickname: with more than 2 parts, the nickname followed by the
// normal forms of the other parts; then the nickname and the normal form of the last part.
// Nothing when a part normalises to nothing.
void nickname_variants(VariantList& variants, std::string_view normalized_value,
                       const NameParts& parts);
void nickname_variants(VariantList& variants, std::string_view normalized_value,
                       const PersonName& name);

std::vector<GeneratedAlias> generate_person_nickname_aliases(
    std::span<const ValueCount> value_counts);
std::vector<GeneratedAlias> generate_person_nickname_aliases(
    std::span<const ValueCount> value_counts, const ValueSet& value_set,
    const PersonNameForms& forms);
// The candidate map behind generate_person_nickname_aliases, before its emitting step: the
// generator chain drains it itself.
AliasCollector person_nickname_candidate_map(std::span<const ValueCount> value_counts,
                                             const ValueSet& value_set,
                                             const PersonNameForms& forms);

}  // namespace vk::db
