/*
 * Builds alias candidates from person names, both full-name forms and nickname forms.
 * name_forms_of parses each value once into PersonNameForms, an optional PersonName and a
 * VariantList of forms per value, which both generator paths read. person_candidate_map adds those
 * forms to a plain-test AliasCollector. person_nickname_candidate_map swaps the first name for
 * each nickname from a fixed table and marks ambiguous any nickname form that another value
 * already makes as a name form. The overloads taking PersonNameForms let one parse serve both
 * generators.
 */
#include "db/aliases/person_aliases.hpp"

#include <array>
#include <optional>

#include "core/base/ascii.hpp"
#include "core/base/hash_table.hpp"
#include "core/base/utf8.hpp"
#include "core/base/word_list.hpp"
#include "core/normalize/normalize.hpp"
#include "db/profile/text_util.hpp"
#include "db/profile/word_lists.hpp"

namespace vk::db {
namespace {

// The groups one after the other; kNicknameGroupStarts[g] is the first entry of group g, and
// the last element ends the table.
// clang-format off
constexpr auto kNicknames = std::to_array<std::string_view>({
    "robert", "bob", "rob", "bobby",
    "william", "bill", "will", "billy",
    "elizabeth", "liz", "beth", "lizzie",
    "michael", "mike",
    "james", "jim", "jimmy",
    "jonathan", "jon", "john",
    "johnathan", "john", "jon",
    "katherine", "kate", "kathy",
    "catherine", "kate", "cathy",
    "christopher", "chris",
    "matthew", "matt",
    "daniel", "dan", "danny",
    "thomas", "tom", "tommy",
    "joseph", "joe",
    "charles", "charlie", "chuck",
    "richard", "rick", "rich",
    "patricia", "pat", "patty",
    "margaret", "meg", "maggie",
    "alexander", "alex",
    "benjamin", "ben",
    "samuel", "sam",
    "nicholas", "nick",
    "david", "dave",
});
// Each entry is the index where a group begins in kNicknames, and consecutive entries bound a
// group; 0 and 4, for example, enclose 'robert' through 'bobby'.
constexpr auto kNicknameGroupStarts = std::to_array<std::size_t>({
    0, 4, 8, 12, 14, 17, 20, 23, 26, 29, 31, 33, 36, 39, 41, 44, 47, 50, 53, 55, 57, 59, 61, 63,
});
// clang-format on
static_assert(kNicknames.size() == 63);
static_assert(kNicknameGroupStarts.size() == 23 + 1);
// Tying the last start to the table length bounds every group, including the final 'david' group.
static_assert(kNicknameGroupStarts.back() == kNicknames.size());

constexpr std::size_t kMinFirstNameChars = 3;

// Every name of the table: most first names are none of them.
constexpr profile_text::WordSet kNicknameSet(kNicknames);

// The nicknames of a first name, in table order, each once.
std::vector<std::string_view> nicknames_of(std::string_view first) {
  std::vector<std::string_view> out;
  if (!kNicknameSet.contains(first)) return out;
  // A name may sit in more than one group. 'john' appears in both the 'jonathan' and 'johnathan'
  // groups, so it gets 'jonathan', 'jon' and 'johnathan', with 'jon' kept once. Nicknames also map
  // back to the full name, so 'bob' gets 'robert', 'rob' and 'bobby'.
  for (std::size_t g = 0; g + 1 < kNicknameGroupStarts.size(); ++g) {
    const auto group = std::span(kNicknames)
                           .subspan(kNicknameGroupStarts[g],
                                    kNicknameGroupStarts[g + 1] - kNicknameGroupStarts[g]);
    if (!is_one_of(first, group)) continue;
    for (std::string_view name : group) {
      if (name != first && !is_one_of(name, out)) out.push_back(name);
    }
  }
  return out;
}

bool is_plain_first_name(std::string_view f) noexcept {
  // A first name qualifies only with at least 3 bytes, all ASCII lower case, and no mark as a
  // non-person word; a first name holding any other character gets no nicknames.
  if (f.size() < kMinFirstNameChars) return false;
  for (char c : f) {
    if (!is_ascii_lower(c)) return false;
  }
  return !is_non_person_word(f);
}

}  // namespace

namespace {

// person_name_forms_of with `person_like(i)` giving is_person_like of value i.
template <class PersonLike>
PersonNameForms name_forms_of(std::span<const ValueCount> value_counts, const ValueSet& value_set,
                              PersonLike&& person_like) {
  check_value_set_input(value_set, value_counts.size());
  PersonNameForms forms;
  forms.names.resize(value_counts.size());
  forms.forms.resize(value_counts.size());
  for (std::size_t i = 0; i < value_counts.size(); ++i) {
    const std::string_view normal = value_set.normal_form(i);
    // An empty normal form leaves names[i] empty and forms[i] without forms, so both vectors stay
    // indexed like the values.
    if (normal.empty()) continue;
    forms.names[i] = person_name(value_counts[i].value, person_like(i));
    if (forms.names[i]) person_name_forms(forms.forms[i], normal, *forms.names[i]);
  }
  return forms;
}

}  // namespace

PersonNameForms person_name_forms_of(std::span<const ValueCount> value_counts,
                                     const ValueSet& value_set) {
  // Shapes are judged one value at a time as they are needed, and only their person flag is read.
  return name_forms_of(value_counts, value_set, [value_counts, &value_set](std::size_t i) {
    return entity_shapes(value_counts[i].value, value_set.normal_form(i)).person;
  });
}

PersonNameForms person_name_forms_of(std::span<const ValueCount> value_counts,
                                     const ValueSet& value_set,
                                     std::span<const EntityShapes> shapes) {
  check_value_set_input(value_set, shapes.size());
  // Only the person flag of each precomputed shape is used.
  return name_forms_of(value_counts, value_set,
                       [shapes](std::size_t i) { return shapes[i].person; });
}

std::vector<GeneratedAlias> generate_person_aliases(std::span<const ValueCount> value_counts) {
  const ValueSet value_set(value_counts);
  return generate_person_aliases(value_counts, value_set,
                                 person_name_forms_of(value_counts, value_set));
}

AliasCollector person_candidate_map(std::span<const ValueCount> value_counts,
                                    const ValueSet& value_set, const PersonNameForms& forms) {
  check_value_set_input(value_set, value_counts.size());
  check_value_set_input(value_set, forms.forms.size());
  AliasCollector collector(ValueTest::kPlain, &value_set);
  std::size_t form_count = 0;
  for (const VariantList& list : forms.forms) form_count += list.texts().size();
  // The collector is reserved for the total number of forms across all values.
  collector.reserve(form_count);
  for (std::size_t i = 0; i < value_counts.size(); ++i) {
    const VariantList& list = forms.forms[i];
    for (std::size_t f = 0; f < list.texts().size(); ++f) {
      // Each form already carries its normal form, so add_normalized takes it as given.
      collector.add_normalized(value_counts[i].value, value_set.normal_form(i), list.texts()[f],
                               list.normal_forms()[f]);
    }
  }
  return collector;
}

std::vector<GeneratedAlias> generate_person_aliases(std::span<const ValueCount> value_counts,
                                                    const ValueSet& value_set,
                                                    const PersonNameForms& forms) {
  return person_candidate_map(value_counts, value_set, forms).take_unambiguous_aliases();
}

void nickname_variants(VariantList& variants, std::string_view normalized_value,
                       const NameParts& parts) {
  nickname_variants(variants, normalized_value, with_normal_parts(parts));
}

void nickname_variants(VariantList& variants, std::string_view normalized_value,
                       const PersonName& name) {
  // A single-part name has no surname to keep beside the nickname.
  if (name.parts.size() < 2) return;
  const std::string& first = name.normal_parts.front();
  if (!is_plain_first_name(first)) return;
  const std::vector<std::string_view> nicknames = nicknames_of(first);
  if (nicknames.empty()) return;
  for (const std::string& normal : name.normal_parts) {
    // Any empty normal part rejects the whole value, since the joined forms would otherwise hold
    // an empty word.
    if (normal.empty()) return;
  }
  std::string rest;  // " " and the normal forms of the parts after the first
  // rest starts with a space: for robert james smith it is ' james smith', while last is ' smith'.
  for (std::size_t i = 1; i < name.normal_parts.size(); ++i) (rest += ' ') += name.normal_parts[i];
  const std::string last = ' ' + name.normal_parts.back();
  // The forms are made of normal forms, and so are mostly normal forms themselves.
  for (std::string_view nickname : nicknames) {
    // With exactly two parts, rest equals last, so only the second push runs. With more parts,
    // 'Robert James Smith' yields 'bob james smith' and then 'bob smith' for each nickname.
    if (name.parts.size() > 2) {
      push_normal_name_variant(variants, normalized_value, std::string(nickname) + rest);
    }
    push_normal_name_variant(variants, normalized_value, std::string(nickname) + last);
  }
}

std::vector<GeneratedAlias> generate_person_nickname_aliases(
    std::span<const ValueCount> value_counts) {
  const ValueSet value_set(value_counts);
  return generate_person_nickname_aliases(value_counts, value_set,
                                          person_name_forms_of(value_counts, value_set));
}

AliasCollector person_nickname_candidate_map(std::span<const ValueCount> value_counts,
                                             const ValueSet& value_set,
                                             const PersonNameForms& forms) {
  check_value_set_input(value_set, value_counts.size());
  check_value_set_input(value_set, forms.forms.size());

  // The owner of every person name form: the normal form of the one value that made it, or an
  // empty view once several values made it (a value's normal form is never empty).
  std::size_t form_count = 0;
  for (const VariantList& list : forms.forms) form_count += list.normal_forms().size();
  // Both keys and values view strings held in forms and value_set, which outlive the map.
  HashMap<std::string_view, std::string_view> owners;
  owners.reserve(form_count);
  for (std::size_t i = 0; i < value_counts.size(); ++i) {
    const std::string_view normal = value_set.normal_form(i);
    for (const std::string& form : forms.forms[i].normal_forms()) {
      const auto [it, inserted] = owners.try_emplace(form, normal);
      // An empty view marks a form that several values made, and it can never equal any value's
      // normal form.
      if (!inserted && it->second != normal) it->second = std::string_view();
    }
  }

  AliasCollector collector(ValueTest::kPlain, &value_set);
  for (std::size_t i = 0; i < value_counts.size(); ++i) {
    if (!forms.names[i]) continue;
    const std::string_view normal = value_set.normal_form(i);
    const std::string_view value = value_counts[i].value;
    VariantList variants;
    nickname_variants(variants, normal, *forms.names[i]);
    for (std::size_t v = 0; v < variants.texts().size(); ++v) {
      const std::string& key = variants.normal_forms()[v];
      collector.add_normalized(value, normal, variants.texts()[v], key);
      const auto owner = owners.find(key);
      // A nickname form equal to a name form that some other value, or several values, already
      // make is marked ambiguous, so it reaches neither of them.
      if (owner != owners.end() && owner->second != normal) collector.mark_ambiguous(key);
    }
  }
  return collector;
}

std::vector<GeneratedAlias> generate_person_nickname_aliases(
    std::span<const ValueCount> value_counts, const ValueSet& value_set,
    const PersonNameForms& forms) {
  return person_nickname_candidate_map(value_counts, value_set, forms).take_unambiguous_aliases();
}

}  // namespace vk::db
