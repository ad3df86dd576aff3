/*
 * Generates alias candidates by swapping American and British spellings in each value's normal
 * form. spelling_variant_candidate_map splits a normal form into words and looks each one up in
 * kSwapIndex. For every non-empty subset of the words it finds, it builds a variant joined by
 * single spaces. Variants that pass the candidate checks and are new for this value go to an
 * AliasCollector under the wider value test. The buffers words, swaps, accepted and variant are
 * reused across values and cleared before each use, and generate_spelling_variant_aliases drains
 * the collector with take_unambiguous_aliases.
 */
#include "db/aliases/spelling_aliases.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/normalize/normalize.hpp"
#include "db/aliases/candidate_checks.hpp"
#include "db/aliases/key_index.hpp"

namespace vk::db {
namespace {

// Both forms are lower case because they are compared with words of normal forms.
struct SpellingPair {
  std::string_view american;
  std::string_view british;
};

// clang-format off
constexpr auto kSpellingVariantPairs = std::to_array<SpellingPair>({
    {"analyze", "analyse"},
    {"analyzed", "analysed"},
    {"analyzes", "analyses"},
    {"analyzing", "analysing"},
    {"behavior", "behaviour"},
    {"behaviors", "behaviours"},
    {"canceled", "cancelled"},
    {"canceling", "cancelling"},
    {"catalog", "catalogue"},
    {"catalogs", "catalogues"},
    {"center", "centre"},
    {"centered", "centred"},
    {"centering", "centring"},
    {"centers", "centres"},
    {"color", "colour"},
    {"colored", "coloured"},
    {"coloring", "colouring"},
    {"colors", "colours"},
    {"defense", "defence"},
    {"defenses", "defences"},
    {"fulfill", "fulfil"},
    {"fulfills", "fulfils"},
    {"fulfillment", "fulfilment"},
    {"gray", "grey"},
    {"hematology", "haematology"},
    {"hemoglobin", "haemoglobin"},
    {"honor", "honour"},
    {"honors", "honours"},
    {"labor", "labour"},
    {"license", "licence"},
    {"licensed", "licenced"},
    {"licenses", "licences"},
    {"licensing", "licencing"},
    {"neighbor", "neighbour"},
    {"neighbors", "neighbours"},
    {"offense", "offence"},
    {"offenses", "offences"},
    {"organization", "organisation"},
    {"organizations", "organisations"},
    {"organize", "organise"},
    {"organized", "organised"},
    {"organizes", "organises"},
    {"organizing", "organising"},
    {"pediatric", "paediatric"},
    {"pediatrics", "paediatrics"},
    {"theater", "theatre"},
    {"theaters", "theatres"},
    {"tumor", "tumour"},
    {"tumors", "tumours"},
});
// clang-format on
static_assert(kSpellingVariantPairs.size() == 49);

constexpr std::size_t kMaxWords = 10;
// This cap holds a value to at most 2^4 - 1 = 15 variants.
constexpr std::size_t kMaxSwappable = 4;
constexpr std::size_t kMinAlphanumeric = 4;

// Every word of the table mapped to the other form of its pair. Since no word is in two pairs
// (checked below), this gives the swap that the row-by-row search in table order would find.
constexpr auto kSwapIndex = [] {
  // Each pair gives two entries, one per direction, so the index holds 98 entries.
  std::array<detail::KeyEntry<std::string_view>, 2 * kSpellingVariantPairs.size()> entries{};
  std::size_t n = 0;
  for (const SpellingPair& pair : kSpellingVariantPairs) {
    entries[n++] = {pair.american, pair.british};
    entries[n++] = {pair.british, pair.american};
  }
  // The index is sorted by key so that find_key can search it.
  return detail::sorted_by_key(entries);
}();
// The build fails if any word occurs twice, whether it sits in two pairs or in a pair whose two
// forms are equal.
static_assert(detail::keys_are_distinct(kSwapIndex));

}  // namespace

AliasCollector spelling_variant_candidate_map(std::span<const ValueCount> value_counts,
                                              const ValueSet& value_set) {
  check_value_set_input(value_set, value_counts.size());
  AliasCollector collector(ValueTest::kWider, &value_set);
  std::vector<std::string_view> words;
  struct Swap {
    std::size_t word;
    std::string_view other;
  };
  std::vector<Swap> swaps;
  std::vector<std::string> accepted;  // normal forms of this value's candidates
  std::string variant;
  for (std::size_t i = 0; i < value_counts.size(); ++i) {
    const std::string_view normal = value_set.normal_form(i);
    if (normal.empty()) continue;
    words.clear();
    detail::any_word(normal, [&](std::string_view word) {
      words.push_back(word);
      // Returning true once an 11th word is collected stops the visit early. The check below then
      // skips the value.
      return words.size() > kMaxWords;
    });
    if (words.size() > kMaxWords) continue;
    swaps.clear();
    for (std::size_t w = 0; w < words.size(); ++w) {
      if (const std::string_view* other = detail::find_key(kSwapIndex, words[w])) {
        // swaps is filled in ascending word order, which the mask loop relies on when it walks
        // words and swaps together.
        swaps.push_back({w, *other});
      }
    }
    if (swaps.empty() || swaps.size() > kMaxSwappable) continue;
    accepted.clear();
    // The mask starts at 1, so the unchanged form is never built. For 'color center', mask 1 gives
    // 'colour center', mask 2 gives 'color centre' and mask 3 gives 'colour centre'.
    for (unsigned mask = 1; mask < (1u << swaps.size()); ++mask) {
      variant.clear();
      std::size_t s = 0;  // the next swappable word
      for (std::size_t w = 0; w < words.size(); ++w) {
        std::string_view word = words[w];
        if (s < swaps.size() && swaps[s].word == w) {
          // Bit s of the mask decides the s-th swappable word.
          if ((mask >> s & 1u) != 0) word = swaps[s].other;
          ++s;
        }
        if (w > 0) variant += ' ';
        variant += word;
      }
      // The variant is normalised again because the candidate checks and the duplicate test
      // compare normal forms.
      std::string variant_normal = normalize_text(variant);
      if (!detail::passes_candidate_checks(variant, variant_normal, normal, kMinAlphanumeric) ||
          std::find(accepted.begin(), accepted.end(), variant_normal) != accepted.end()) {
        continue;
      }
      collector.add_normalized(value_counts[i].value, normal, variant, variant_normal);
      accepted.push_back(std::move(variant_normal));
    }
  }
  return collector;
}

std::vector<GeneratedAlias> generate_spelling_variant_aliases(
    std::span<const ValueCount> value_counts, const ValueSet& value_set) {
  return spelling_variant_candidate_map(value_counts, value_set).take_unambiguous_aliases();
}

std::vector<GeneratedAlias> generate_spelling_variant_aliases(
    std::span<const ValueCount> value_counts) {
  return generate_spelling_variant_aliases(value_counts, ValueSet(value_counts));
}

}  // namespace vk::db
