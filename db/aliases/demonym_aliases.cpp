/*
 * Maps country names to a demonym and offers that demonym as an alias of the value. A constant
 * table of rows, each a demonym with up to eight keys, is flattened at compile time into a key
 * index by detail::row_index. country_demonym normalises the text and looks it up in that index.
 * location_demonym_candidate_map feeds country_demonym to the unambiguous-alias rule with the
 * prefix value test.
 */
#include "db/aliases/demonym_aliases.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "core/normalize/normalize.hpp"
#include "db/aliases/key_index.hpp"

namespace vk::db {
namespace {

// One demonym and every key that selects it; unused key places at the end are empty. The rows
// are in the stored order of the demonyms.
struct DemonymRow {
  std::string_view demonym;
  // Eight places is exactly what 'american' uses, so a row with more keys needs a larger array.
  std::array<std::string_view, 8> keys;
};

// clang-format off
constexpr auto kDemonymRows = std::to_array<DemonymRow>({
    {"iranian", {"iran", "islamic republic of iran"}},
    {"vietnamese", {"vietnam", "viet nam"}},
    {"emirati", {"uae", "u a e", "united arab emirates"}},
    {"mexican", {"mexico", "united mexican states", "estados unidos mexicanos"}},
    {"indian", {"india", "bharat", "republic of india"}},
    {"egyptian", {"egypt", "misr", "arab republic of egypt"}},
    {"greek", {"greece", "hellas", "hellenic republic"}},
    {"turkish", {"turkey", "turkiye", "republic of turkiye"}},
    {"czech", {"czechia", "cesko", "czech republic"}},
    {"dutch", {"holland", "nederland", "netherlands", "the netherlands"}},
    {"brazilian", {"brazil", "brasil"}},
    {"russian", {"russia", "rossiya", "russian federation"}},
    {"north korean", {"dprk", "north korea", "democratic people s republic of korea"}},
    {"south korean", {"rok", "south korea", "republic of korea"}},
    {"chinese", {"china", "prc", "mainland china", "people s republic of china"}},
    {"japanese", {"japan", "nihon", "nippon"}},
    {"italian", {"italy", "italia", "italian republic"}},
    {"spanish", {"spain", "espana", "espagne", "kingdom of spain"}},
    {"french", {"france", "francia", "frankreich", "french republic", "republique francaise"}},
    {"british", {"uk", "u k", "britain", "great britain", "united kingdom",
                 "united kingdom of great britain and northern ireland"}},
    {"american", {"us", "u s", "usa", "u s a", "america", "united states", "estados unidos",
                  "united states of america"}},
    {"german", {"germany", "frg", "deutschland", "federal republic of germany"}},
});
// clang-format on

constexpr std::size_t kKeyCount = detail::count_used(kDemonymRows, &DemonymRow::keys);
static_assert(kDemonymRows.size() == 22);
// Adding, removing or moving a key changes these totals and must update both asserts.
static_assert(kKeyCount == 77);

// Each index entry ties a key to a row number; keys_are_distinct makes sure no key selects two
// demonyms.
constexpr auto kDemonymIndex = detail::row_index<kKeyCount>(kDemonymRows, &DemonymRow::keys);
static_assert(detail::keys_are_distinct(kDemonymIndex));

constexpr std::size_t kLongestKey = [] {
  std::size_t longest = 0;
  for (const auto& entry : kDemonymIndex) longest = std::max(longest, entry.key.size());
  return longest;
}();
// The longest key is 'united kingdom of great britain and northern ireland', at 52 bytes.
static_assert(kLongestKey == 52);

}  // namespace

std::span<const std::string_view> country_demonym(std::string_view text) {
  const std::string normal = normalize_text(text);
  // A normal form longer than every key cannot match, so the lookup is skipped.
  if (normal.size() > kLongestKey) return {};
  const std::uint8_t* row = detail::find_key(kDemonymIndex, normal);
  if (row == nullptr) return {};
  // The span holds one element that points into the constant table, so it stays valid after the
  // call. An unknown name returns the empty span and proposes nothing.
  return {&kDemonymRows[*row].demonym, 1};
}

AliasCollector location_demonym_candidate_map(std::span<const ValueCount> values,
                                              const ValueSet& value_set) {
  // Unlike the article and delimiter generators, this one uses the prefix value test.
  return unambiguous_candidate_map(values, value_set, country_demonym, ValueTest::kPrefix);
}

std::vector<GeneratedAlias> generate_location_demonym_aliases(std::span<const ValueCount> values,
                                                              const ValueSet& value_set) {
  return location_demonym_candidate_map(values, value_set).take_unambiguous_aliases();
}

std::vector<GeneratedAlias> generate_location_demonym_aliases(std::span<const ValueCount> values) {
  return generate_location_demonym_aliases(values, ValueSet(values));
}

}  // namespace vk::db
