// db/aliases/person_names.hpp
//
// The name parts of a value that reads as a person's name, and the other written forms of the
// name derived from them ('Smith, John' also reads 'John Smith', 'Smith' and 'J. Smith'). The
// person and nickname generators (person_aliases.hpp) turn these forms into aliases.
//
// Name parts: 2 to 4 texts, the given names first and the surname last, each as spelled in the
// value but trimmed to alphanumerics at both ends ("J." gives "J"). Two readings exist:
//   comma  the surname, exactly one comma, then the given names ('Smith, Dr. John Jr.');
//   plain  the given names and then the surname ('Dr. John Smith Jr.').
// Either reading drops one leading title (dr, mr, ms, mrs, miss, prof, doctor, professor) and
// then every trailing name suffix (jr, sr, ii, iii, iv, md, phd, esq), judged by their normal
// forms, and gives parts only when is_person_name_parts accepts them. Both refuse a value that
// is not is_person_like. 'Smith, John, Jr.' has two commas, so only the plain reading applies,
// and it gives the parts 'Smith', 'John' (reversed, as the plain reading reads it).
//
// Normal form: normalize_text with every step on. Character counts count scalar values. Pure
// functions; none fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/aliases/candidates.hpp"

namespace vk::db {

using NameParts = std::vector<std::string>;

// The White_Space-separated pieces of `text`, each trimmed to its alphanumeric core, pieces
// without an alphanumeric character dropped.
std::vector<std::string> whitespace_tokens_trimmed(std::string_view text);

// The comma reading of a person's name, or nothing.
std::optional<NameParts> parse_comma_person_name(std::string_view value);

// The plain reading of a person's name, or nothing.
std::optional<NameParts> strip_person_title_and_suffix(std::string_view value);

// The name parts of one value: the comma reading, else the plain reading, else nothing.
std::optional<NameParts> person_name_parts(std::string_view value);
// The same for a value whose is_person_like answer is known: `person_like`.
std::optional<NameParts> person_name_parts(std::string_view value, bool person_like);

// The name parts of one value with the normal form of each part, normalised once for the
// readings, the forms and the nickname forms.
struct PersonName {
  NameParts parts;
  NameParts normal_parts;  // normalize_text of each part, at the same positions
};
std::optional<PersonName> person_name(std::string_view value, bool person_like);

// The written forms of one value as stored (not normalised), in the order made: empty when the
// value gives no name parts.
std::vector<std::string> person_name_variants(std::string_view value);

// Offers the forms of `parts` to push_name_variant, in this order: all parts joined with single
// spaces; with more than 2 parts the first and the last part; the surname alone when its normal
// form has at least 3 characters and is not one of 18 short words ("and", "can", "for", "may",
// "the", "will", ...); and, when the surname's normal form has at least 2 characters and the
// first part holds a letter, the full uppercase mapping of that part's first letter, ". " and the
// surname ('J. Smith', 'É. Zola', 'SS. Ng' for a first part 'ßo').
void person_name_forms(VariantList& variants, std::string_view normalized_value,
                       const NameParts& parts);
void person_name_forms(VariantList& variants, std::string_view normalized_value,
                       const PersonName& name);

// The parts of `parts` with their normal forms.
PersonName with_normal_parts(const NameParts& parts);

// Appends `candidate`, trimmed of White_Space, unless its normal form is empty, equals
// `normalized_value` (the whole value's normal form), has fewer than 2 characters, or was
// taken before.
void push_name_variant(VariantList& variants, std::string_view normalized_value,
                       std::string_view candidate);

// push_name_variant of a candidate that is likely a normal form already (made of normal forms):
// when it is ASCII text in normal form it is taken as its own normal form.
void push_normal_name_variant(VariantList& variants, std::string_view normalized_value,
                              std::string_view candidate);

}  // namespace vk::db
