/*
 * Turns sampled (code, label, count) rows into aliases. split_alias_list cuts a label into
 * distinct pieces. mine_paired_aliases picks a Derivation from the label column's semantic type
 * and passes every derived text through an AliasCollector over the code column's values.
 * pair_sample_aliases then puts the raw pieces, the mined aliases and the domain aliases into one
 * list and drops every alias whose normal form the sample gives to more than one value.
 */
#include "db/aliases/paired_mining.hpp"

#include <algorithm>
#include <utility>

#include "core/base/hash_table.hpp"
#include "core/normalize/normalize.hpp"
#include "db/aliases/demonym_aliases.hpp"
#include "db/aliases/domain_aliases.hpp"
#include "db/aliases/gates.hpp"
#include "db/aliases/organization_aliases.hpp"
#include "db/aliases/place_tables.hpp"
#include "db/aliases/status_aliases.hpp"
#include "db/profile/text_util.hpp"

namespace vk::db {
namespace {

// Line feed, carriage return, ";" and "|".
constexpr std::string_view kAliasListSeparators = "\n\r;|";
// The size pins the four separators the header lists; comma, tab and solidus stay out.
static_assert(kAliasListSeparators.size() == 4);

enum class Derivation : std::uint8_t { kNone, kOrganization, kPlace, kStatus };

// A Category column derives only when is_status_field accepts it; every other type gives kNone,
// and mine_paired_aliases then returns nothing.
Derivation derivation_of(const FieldProfile& paired_field) {
  switch (paired_field.semantic_type) {
    case SemanticType::kEntityName:
      return Derivation::kOrganization;
    case SemanticType::kLocation:
      return Derivation::kPlace;
    case SemanticType::kCategory:
      return is_status_field(paired_field) ? Derivation::kStatus : Derivation::kNone;
    default:
      return Derivation::kNone;
  }
}

// Hands every candidate derived from `piece`, in order, to `add`.
template <class Add>
void for_each_derived(Derivation derivation, std::string_view piece, Add&& add) {
  // The order of these loops fixes the order in which candidates reach the collector: exonyms,
  // then region forms, then the demonym.
  switch (derivation) {
    case Derivation::kOrganization:
      for (const std::string& text : organization_name_variants(piece)) add(text);
      break;
    case Derivation::kPlace:
      for (std::string_view text : country_exonyms(piece)) add(text);
      for (std::string_view text : region_name_forms(piece)) add(text);
      for (std::string_view text : country_demonym(piece)) add(text);
      break;
    case Derivation::kStatus:
      for (std::string_view text : status_synonyms(piece)) add(text);
      break;
    case Derivation::kNone:
      break;
  }
}

}  // namespace

std::vector<std::string> split_alias_list(std::string_view text) {
  const std::string_view trimmed = profile_text::trim(text);
  if (trimmed.empty()) return {};
  std::vector<std::string_view> pieces;
  // The loop runs until start reaches the size so the last piece is read. A missing separator is
  // clamped to the end, and start then moves one past it, which ends the loop. For example, 'A;
  // B;' gives 'A', 'B' and an empty last piece that is dropped.
  for (std::size_t start = 0; start <= trimmed.size();) {
    const std::size_t end =
        std::min(trimmed.find_first_of(kAliasListSeparators, start), trimmed.size());
    const std::string_view piece = profile_text::trim(trimmed.substr(start, end - start));
    if (!piece.empty()) pieces.push_back(piece);
    start = end + 1;
  }
  // This is reached only when every piece was empty, that is, when the label holds separators
  // only.
  if (pieces.empty()) pieces.push_back(trimmed);

  std::vector<std::string> result;
  std::vector<std::string> seen;  // normal forms of the kept pieces
  for (std::string_view piece : pieces) {
    std::string normal = normalize_text(piece);
    // A plain linear search is used over the kept pieces; the first piece with a given normal form
    // wins, in label order.
    if (std::find(seen.begin(), seen.end(), normal) != seen.end()) continue;
    seen.push_back(std::move(normal));
    result.emplace_back(piece);
  }
  return result;
}

std::vector<GeneratedAlias> mine_paired_aliases(const FieldProfile& code_field,
                                                const FieldProfile& paired_field,
                                                std::span<const ValueAliasCount> rows) {
  if (code_field.semantic_type != SemanticType::kCode) return {};
  const Derivation derivation = derivation_of(paired_field);
  if (derivation == Derivation::kNone) return {};
  const ValueSet value_set(std::span<const ValueCount>(code_field.value_counts));
  // The value set is built from the code column's counted values rather than from the rows, so the
  // collector knows every code of the field, including codes that have no row here.
  AliasCollector collector(ValueTest::kPlain, &value_set);
  for (const ValueAliasCount& row : rows) {
    const std::string code = normalize_text(row.value);
    // A row whose code normalises to nothing gives no candidates.
    if (code.empty()) continue;
    for (const std::string& piece : split_alias_list(row.alias)) {
      for_each_derived(derivation, piece, [&](std::string_view candidate) {
        // Each candidate is added with the full row count, so a text that two pieces of one row
        // both derive is counted twice.
        collector.add(row.value, code, candidate, row.count);
      });
    }
  }
  return collector.take_mined_aliases();
}

std::vector<GeneratedAlias> pair_sample_aliases(const FieldProfile& value_field,
                                                const FieldProfile& alias_field,
                                                bool alias_is_contact,
                                                std::span<const ValueAliasCount> rows) {
  std::vector<GeneratedAlias> mined = mine_paired_aliases(value_field, alias_field, rows);
  std::vector<GeneratedAlias> domains = domain_aliases(value_field, alias_field, rows);
  std::vector<GeneratedAlias> offered;
  // A contact alias column skips only the raw pieces; its mined and domain aliases are still
  // offered.
  if (!alias_is_contact) {
    for (const ValueAliasCount& row : rows) {
      for (std::string& piece : split_alias_list(row.alias)) {
        offered.push_back({row.value, std::move(piece), row.count});
      }
    }
  }
  offered.insert(offered.end(), std::make_move_iterator(mined.begin()),
                 std::make_move_iterator(mined.end()));
  offered.insert(offered.end(), std::make_move_iterator(domains.begin()),
                 std::make_move_iterator(domains.end()));

  // The normal form of each alias, and of the first value it was given to.
  std::vector<std::string> keys;
  keys.reserve(offered.size());
  HashMap<std::string, std::string> owner;
  HashSet<std::string> shared;
  // last_value views into offered, which this loop does not change, so a value's normal form is
  // recomputed only when the value differs from the previous entry's.
  std::string_view last_value;
  std::string value_normal;
  for (std::size_t i = 0; i < offered.size(); ++i) {
    const GeneratedAlias& a = offered[i];
    if (i == 0 || a.value != last_value) {
      value_normal = normalize_text(a.value);
      last_value = a.value;
    }
    std::string& key = keys.emplace_back(normalize_text(a.alias));
    // An alias that is empty or names its own value stays out of owner, but it still keeps its
    // slot in keys so the indexes keep matching offered.
    if (key.empty() || key == value_normal) continue;
    const auto [it, first] = owner.try_emplace(key, value_normal);
    // A second, different value with the same alias key marks that key shared; the same value
    // repeating the alias does not.
    if (!first && it->second != value_normal) shared.insert(key);
  }
  // When nothing is shared, the list is returned as built.
  if (shared.empty()) return offered;
  std::vector<GeneratedAlias> kept;
  kept.reserve(offered.size());
  for (std::size_t i = 0; i < offered.size(); ++i) {
    if (!shared.contains(keys[i])) kept.push_back(std::move(offered[i]));
  }
  return kept;
}

}  // namespace vk::db
