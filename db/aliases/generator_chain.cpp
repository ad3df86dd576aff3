/*
 * Declares the fourteen generator slots and the lazy, once-only evaluation of the gates they ask.
 * A caller builds one ChainInput per field, then walks generator_chain(), calling runs and, when
 * it passes, candidate_map. ChainInput caches the value shapes, the share-gate answers, the status
 * and location-code tests and the person name forms in optional members. These are filled on first
 * request, so slots that share a gate or an input pay for it once. The shapes are shared by the
 * share gates, the organisation generator and the person name forms.
 */
#include "db/aliases/generator_chain.hpp"

#include "db/aliases/article_aliases.hpp"
#include "db/aliases/delimiter_aliases.hpp"
#include "db/aliases/demonym_aliases.hpp"
#include "db/aliases/inflection_aliases.hpp"
#include "db/aliases/initialism_aliases.hpp"
#include "db/aliases/location_abbreviation_aliases.hpp"
#include "db/aliases/location_code_aliases.hpp"
#include "db/aliases/location_prefix_aliases.hpp"
#include "db/aliases/organization_aliases.hpp"
#include "db/aliases/person_aliases.hpp"
#include "db/aliases/qualifier_aliases.hpp"
#include "db/aliases/spelling_aliases.hpp"
#include "db/aliases/status_aliases.hpp"

namespace vk::db {
namespace {

// Every type condition also requires the field to be resolvable, so a non-resolvable field runs
// none of these slots.
bool is_type(const ChainInput& in, SemanticType type) noexcept {
  return in.profile().eligibility.resolvable && in.semantic_type() == type;
}
bool is_entity(const ChainInput& in) noexcept {
  return is_type(in, SemanticType::kEntityName);
}
bool is_location(const ChainInput& in) noexcept {
  return is_type(in, SemanticType::kLocation);
}

// clang-format off
constexpr auto kGeneratorChain = std::to_array<GeneratorSlot>({
    {"generated_delimiter_alias",
     [](ChainInput& in) { return in.profile().eligibility.resolvable; },
     [](ChainInput& in) { return delimiter_candidate_map(in.values(), in.value_set()); }},
    {"generated_spelling_variant_alias",
     [](ChainInput& in) {
       // This slot covers three semantic types; the other type-based slots cover one or two.
       return is_entity(in) || is_location(in) || is_type(in, SemanticType::kCategory);
     },
     [](ChainInput& in) { return spelling_variant_candidate_map(in.values(), in.value_set()); }},
    {"generated_status_alias",
     [](ChainInput& in) { return in.is_status_field(); },
     [](ChainInput& in) { return status_candidate_map(in.values(), in.value_set()); }},
    {"generated_qualifier_alias",
     [](ChainInput& in) { return is_entity(in) || is_location(in); },
     [](ChainInput& in) {
       // The qualifier generator also receives whether the field is a Location, since the same
       // slot runs for EntityName fields.
       return qualifier_candidate_map(in.values(), is_location(in), in.value_set());
     }},
    {"generated_location_prefix_alias",
     [](ChainInput& in) { return is_location(in); },
     [](ChainInput& in) { return location_prefix_candidate_map(in.values(), in.value_set()); }},
    {"generated_location_demonym_alias",
     [](ChainInput& in) { return is_location(in); },
     [](ChainInput& in) { return location_demonym_candidate_map(in.values(), in.value_set()); }},
    {"generated_location_name_abbreviation_alias",
     [](ChainInput& in) { return is_location(in); },
     [](ChainInput& in) {
       return location_name_abbreviation_candidate_map(in.values(), in.value_set());
     }},
    {"generated_location_code_alias",
     [](ChainInput& in) { return in.location_code_kind().has_value(); },
     [](ChainInput& in) {
       // Dereferencing the kind relies on this slot's runs condition having passed first; the call
       // itself is cached, so it is not evaluated twice.
       return location_code_candidate_map(in.values(), *in.location_code_kind(), in.value_set());
     },
     AliasCount::kSumAtLeastOne},
    {"generated_organization_alias",
     [](ChainInput& in) { return in.is_organization_field(); },
     [](ChainInput& in) {
       // Receives the cached shapes, so the organisation generator does not judge each value
       // again.
       return organization_candidate_map(in.values(), in.value_set(), in.value_shapes());
     }},
    {"generated_article_alias",
     [](ChainInput& in) { return is_entity(in); },
     [](ChainInput& in) { return article_candidate_map(in.values(), in.value_set()); }},
    {"generated_inflection_alias",
     [](ChainInput& in) { return in.is_named_thing_field(); },
     [](ChainInput& in) { return inflection_candidate_map(in.values(), in.value_set()); }},
    {"generated_initialism",
     [](ChainInput& in) { return is_entity(in); },
     [](ChainInput& in) { return initialism_candidate_map(in.values(), in.value_set()); }},
    {"generated_person_alias",
     [](ChainInput& in) { return in.is_person_alias_field(); },
     [](ChainInput& in) {
       // Receives the cached person name forms, which the nickname slot reuses.
       return person_candidate_map(in.values(), in.value_set(), in.person_name_forms());
     }},
    {"generated_person_nickname_alias",
     [](ChainInput& in) { return in.is_person_alias_field(); },
     [](ChainInput& in) {
       return person_nickname_candidate_map(in.values(), in.value_set(), in.person_name_forms());
     }},
});
// clang-format on
static_assert(kGeneratorChain.size() == 14);

}  // namespace

// values_ is a view and profile_ a reference: both must outlive this object. value_set_ is built
// here from the same list, so its normal forms line up with values by position.
ChainInput::ChainInput(const FieldProfile& profile, std::span<const ValueCount> values)
    : profile_(profile), values_(values), value_set_(values) {}

// Built on the first call only; later calls return the same vector. Each value is judged with its
// normal form from the value set, found by position.
std::span<const EntityShapes> ChainInput::value_shapes() {
  if (!value_shapes_) {
    value_shapes_.emplace();
    value_shapes_->reserve(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) {
      value_shapes_->push_back(entity_shapes(values_[i].value, value_set_.normal_form(i)));
    }
  }
  return *value_shapes_;
}

const ShareGateAnswers& ChainInput::share_gates() {
  // Cached after the first call; for any other field all three answers stay false.
  if (!share_gates_) {
    // Only a resolvable EntityName field looks at its values; the shapes are judged once for
    // the gates and the organisation and person generators behind them.
    const bool entity_field =
        profile_.eligibility.resolvable && profile_.semantic_type == SemanticType::kEntityName;
    // The shapes are computed only for an entity field, so asking a gate of a Category or Location
    // field never judges values.
    share_gates_ =
        entity_field ? share_gate_answers(profile_, values_, value_shapes()) : ShareGateAnswers{};
  }
  return *share_gates_;
}

bool ChainInput::is_person_alias_field() {
  return share_gates().person_alias;
}

bool ChainInput::is_named_thing_field() {
  return share_gates().named_thing;
}

bool ChainInput::is_organization_field() {
  return share_gates().organization;
}

bool ChainInput::is_status_field() {
  // Caches an optional bool: an empty optional means not yet asked.
  if (!status_) status_ = vk::db::is_status_field(profile_);
  return *status_;
}

std::optional<LocationCodeKind> ChainInput::location_code_kind() {
  // location_code_ nests two optionals: the outer one is empty until the first call, and the inner
  // one is empty when the name gives no kind.
  if (!location_code_) location_code_ = vk::db::location_code_kind(profile_);
  return *location_code_;
}

const PersonNameForms& ChainInput::person_name_forms() {
  if (!person_name_forms_) {
    // Depends on value_shapes, so the shapes are built first if no gate has asked for them yet.
    person_name_forms_ = person_name_forms_of(values_, value_set_, value_shapes());
  }
  return *person_name_forms_;
}

// A view of the constant table, valid for the whole program; slot 1 comes first.
std::span<const GeneratorSlot> generator_chain() noexcept {
  return kGeneratorChain;
}

}  // namespace vk::db
