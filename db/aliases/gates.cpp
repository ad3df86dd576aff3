/*
 * Holds the gates that decide whether an alias generator runs for a field. The three share gates
 * count the share of non-blank values that pass a per-value shape test, unless an eligibility
 * reason already grants the gate. passes_share_gate answers one gate at a time, while
 * answer_share_gates answers all three in one pass, from shapes that are either judged on the spot
 * or handed in beforehand. is_status_field and location_code_kind look only at the column name
 * through its identifier form.
 */
#include "db/aliases/gates.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "core/base/word_list.hpp"
#include "core/normalize/identifier.hpp"
#include "core/unicode/unicode.hpp"
#include "db/profile/entity_values.hpp"
#include "db/profile/text_util.hpp"

namespace vk::db {
namespace {

// clang-format off
constexpr auto kStatusSuffixes = std::to_array<std::string_view>({
    "status", "state", "stage", "phase", "resolution", "disposition",
});
static_assert(kStatusSuffixes.size() == 6);

constexpr std::string_view kStatusWholeName = "workflow";

constexpr auto kStatusWords = std::to_array<std::string_view>({
    "state", "stage", "phase", "status", "workflow", "lifecycle", "resolution", "disposition",
});
static_assert(kStatusWords.size() == 8);

constexpr auto kCountryWords = std::to_array<std::string_view>({
    "nation", "nationality", "country",
});
static_assert(kCountryWords.size() == 3);

constexpr auto kRegionWords = std::to_array<std::string_view>({
    "state", "province", "territory",
});
static_assert(kRegionWords.size() == 3);

constexpr auto kCodeWords = std::to_array<std::string_view>({
    "iso", "code", "abbr", "fips", "abbrev", "abbreviation",
});
static_assert(kCodeWords.size() == 6);
// clang-format on

struct ShareGate {
  // The eligibility reason that grants the gate outright.
  std::string_view reason;
  // The per-value test counted toward the share.
  bool (*accepts)(std::string_view value);
  // The minimum share of hits among non-blank values, inclusive.
  double threshold;
};

constexpr ShareGate kPersonGate{"person_value_like", is_person_like, 0.8};
constexpr ShareGate kNamedThingGate{"named_thing_value_like", is_named_thing_like, 0.75};
constexpr ShareGate kEntityGate{"entity_value_like", is_entity_like, 0.6};

bool has_reason(const FieldProfile& profile, std::string_view reason) {
  const auto& reasons = profile.eligibility.reasons;
  return std::find(reasons.begin(), reasons.end(), reason) != reasons.end();
}

// A list with no non-blank values never passes, and the zero check avoids dividing by zero. With 5
// candidates, 4 hits give 0.8 and pass the person gate; 3 hits give 0.6, which passes only the
// entity gate.
bool reaches(const ShareGate& gate, std::uint64_t hits, std::uint64_t candidates) noexcept {
  return candidates > 0 &&
         static_cast<double>(hits) / static_cast<double>(candidates) >= gate.threshold;
}

bool passes_share_gate(const ShareGate& gate, const FieldProfile& profile,
                       std::span<const ValueCount> values) {
  if (!profile.eligibility.resolvable || profile.semantic_type != SemanticType::kEntityName) {
    return false;
  }
  // A matching reason passes without reading the values.
  if (has_reason(profile, gate.reason)) return true;
  std::uint64_t candidates = 0;
  std::uint64_t hits = 0;
  for (const ValueCount& entry : values) {
    // Blank entries are left out of the denominator; the test on the next lines sees the untrimmed
    // text.
    if (profile_text::trim(entry.value).empty()) continue;
    ++candidates;
    if (gate.accepts(entry.value)) ++hits;
  }
  return reaches(gate, hits, candidates);
}

}  // namespace

namespace {

// The share gates over the values, `shape_of(i)` giving the shapes of values[i].
template <class ShapeOf>
ShareGateAnswers answer_share_gates(const FieldProfile& profile, std::span<const ValueCount> values,
                                    ShapeOf&& shape_of) {
  ShareGateAnswers answers;
  if (!profile.eligibility.resolvable || profile.semantic_type != SemanticType::kEntityName) {
    return answers;
  }
  // Reasons are read first; when all three are present, the pass over the values is skipped.
  answers.person_alias = has_reason(profile, kPersonGate.reason);
  answers.named_thing = has_reason(profile, kNamedThingGate.reason);
  answers.organization = has_reason(profile, kEntityGate.reason);
  if (answers.person_alias && answers.named_thing && answers.organization) return answers;
  std::uint64_t candidates = 0;
  std::uint64_t person = 0;
  std::uint64_t named_thing = 0;
  std::uint64_t organization = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (profile_text::trim(values[i].value).empty()) continue;
    ++candidates;
    // Each shape flag adds 0 or 1 to its gate's hit count.
    const EntityShapes shapes = shape_of(i);
    person += shapes.person;
    named_thing += shapes.named_thing;
    organization += shapes.entity;
  }
  // A reason already found keeps its gate true whatever the share.
  answers.person_alias = answers.person_alias || reaches(kPersonGate, person, candidates);
  answers.named_thing = answers.named_thing || reaches(kNamedThingGate, named_thing, candidates);
  answers.organization = answers.organization || reaches(kEntityGate, organization, candidates);
  return answers;
}

}  // namespace

ShareGateAnswers share_gate_answers(const FieldProfile& profile,
                                    std::span<const ValueCount> values) {
  // Judges shapes on demand, once per non-blank value.
  return answer_share_gates(profile, values,
                            [values](std::size_t i) { return entity_shapes(values[i].value); });
}

ShareGateAnswers share_gate_answers(const FieldProfile& profile, std::span<const ValueCount> values,
                                    std::span<const EntityShapes> shapes) {
  // Shapes are matched to values by position, so lists of different lengths cannot be paired.
  if (shapes.size() != values.size()) throw std::logic_error("shapes of other values");
  return answer_share_gates(profile, values, [shapes](std::size_t i) { return shapes[i]; });
}

bool is_person_alias_field(const FieldProfile& profile, std::span<const ValueCount> values) {
  return passes_share_gate(kPersonGate, profile, values);
}

bool is_named_thing_field(const FieldProfile& profile, std::span<const ValueCount> values) {
  return passes_share_gate(kNamedThingGate, profile, values);
}

bool is_organization_field(const FieldProfile& profile, std::span<const ValueCount> values) {
  return passes_share_gate(kEntityGate, profile, values);
}

bool is_status_field(const FieldProfile& profile) {
  if (!profile.eligibility.resolvable || profile.semantic_type != SemanticType::kCategory) {
    return false;
  }
  // Spaces are removed so that a suffix inside a compound still matches: 'real_estate' becomes
  // "realestate", which ends with "state".
  const std::string identifier = normalize_identifier(profile.name);
  std::string compact;
  std::copy_if(identifier.begin(), identifier.end(), std::back_inserter(compact),
               [](char c) { return c != ' '; });
  for (std::string_view suffix : kStatusSuffixes) {
    if (compact.ends_with(suffix)) return true;
  }
  if (compact == kStatusWholeName) return true;
  // The word test adds "lifecycle" and matches "workflow" as one word among others, such as "order
  // lifecycle".
  for (std::string_view word : unicode::whitespace_tokens(identifier)) {
    if (is_one_of(word, kStatusWords)) return true;
  }
  return false;
}

std::optional<LocationCodeKind> location_code_kind(const FieldProfile& profile) {
  if (!profile.eligibility.resolvable || profile.semantic_type != SemanticType::kCode) {
    return std::nullopt;
  }
  const std::string identifier = normalize_identifier(profile.name);
  bool country = false;
  bool region = false;
  bool code = false;
  for (std::string_view word : unicode::whitespace_tokens(identifier)) {
    // Words may appear in any order and any position; each flag only needs one matching word.
    country = country || is_country_word(word);
    region = region || is_one_of(word, kRegionWords);
    code = code || is_code_word(word);
  }
  // Country is checked first, so a name with both kinds of word, such as 'country state code',
  // gives kCountry.
  if (country && code) return LocationCodeKind::kCountry;
  if (region && code) return LocationCodeKind::kRegion;
  return std::nullopt;
}

bool is_code_word(std::string_view word) noexcept {
  return is_one_of(word, kCodeWords);
}

bool is_country_word(std::string_view word) noexcept {
  return is_one_of(word, kCountryWords);
}

}  // namespace vk::db
