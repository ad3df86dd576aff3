/*
 * Proposes, for a place name shaped like '[the] <feature words> of <name>', the part after "of" as
 * an alias. prefix_candidate splits the trimmed value on whitespace, normalises each piece, finds
 * the first "of" after an optional leading "the", and requires 1 to 4 words before it that are
 * place-feature words or connectors, at least one a feature word. location_prefix_candidate_map
 * runs it under the wider value test, and the generators drain the collector with
 * take_unambiguous_aliases.
 */
#include "db/aliases/location_prefix_aliases.hpp"

#include <array>
#include <optional>
#include <string>

#include "core/base/word_list.hpp"
#include "core/normalize/normalize.hpp"
#include "db/aliases/qualifier_aliases.hpp"
#include "db/profile/alias_text.hpp"
#include "db/profile/text_util.hpp"

namespace vk::db {
namespace {

// By length, as they are usually listed.
// clang-format off
constexpr auto kPlaceFeatureWords = std::to_array<std::string_view>({
    "city", "town",
    "state",
    "canton", "county", "parish", "region",
    "borough", "commune", "emirate", "village",
    "district", "province", "township",
    "territory",
    "prefecture",
    "governorate",
    "municipality",
});
static_assert(kPlaceFeatureWords.size() == 18);

// Words that may stand among the place-feature words.
constexpr auto kFeatureConnectors = std::to_array<std::string_view>({"metropolitan", "and"});
static_assert(kFeatureConnectors.size() == 2);
// clang-format on

constexpr std::string_view kLeadingWord = "the";
constexpr std::string_view kSeparatingWord = "of";
// Three pieces are the least that can hold a feature word, "of" and a name, as in 'County of
// Kent'.
constexpr std::size_t kMinPieces = 3;
constexpr std::size_t kMinFeatureWords = 1;
constexpr std::size_t kMaxFeatureWords = 4;

// The candidate of one value (normal form `normal`), or nothing.
std::optional<std::string_view> prefix_candidate(std::string_view value, std::string_view normal,
                                                 std::vector<std::string>& words) {
  // Pieces are split from the trimmed text, so their byte offsets index `trimmed`, not `value`.
  const std::string_view trimmed = profile_text::trim(value);
  const std::vector<ByteSpan> pieces = split_on_whitespace(trimmed);
  if (pieces.size() < kMinPieces) return std::nullopt;
  words.clear();
  for (const ByteSpan piece : pieces) {
    words.push_back(normalize_text(trimmed.substr(piece.start, piece.end - piece.start)));
  }
  // A leading "the" is skipped before the feature run, so 'The City of London' has one feature
  // word.
  const std::size_t start = words[0] == kLeadingWord ? 1 : 0;
  std::size_t of = start;
  while (of < words.size() && words[of] != kSeparatingWord) ++of;
  if (of == words.size()) return std::nullopt;
  // The words between the optional "the" and the first "of": 'The Metropolitan Borough of Wigan'
  // gives start 1, of 3 and count 2, with "metropolitan" a connector and "borough" a feature word.
  const std::size_t count = of - start;
  if (count < kMinFeatureWords || count > kMaxFeatureWords) return std::nullopt;
  bool feature = false;
  for (std::size_t w = start; w < of; ++w) {
    const bool is_feature = is_place_feature_word(words[w]);
    if (!is_feature && !is_one_of(words[w], kFeatureConnectors)) return std::nullopt;
    feature = feature || is_feature;
  }
  // Connectors alone, as in 'Metropolitan of X', do not make a place prefix.
  if (!feature) return std::nullopt;
  const std::optional<std::string_view> candidate =
      trim_qualifier_separators(trimmed.substr(pieces[of].end));
  if (!candidate) return std::nullopt;
  const std::string candidate_normal = normalize_text(*candidate);
  if (candidate_normal.empty() || candidate_normal == normal) return std::nullopt;
  if (!is_alias_worthy(*candidate) || !is_plausible_alias_text(*candidate)) return std::nullopt;
  return candidate;
}

}  // namespace

bool is_place_feature_word(std::string_view word) noexcept {
  return is_one_of(word, kPlaceFeatureWords);
}

AliasCollector location_prefix_candidate_map(std::span<const ValueCount> values,
                                             const ValueSet& value_set) {
  check_value_set_input(value_set, values.size());
  AliasCollector collector(ValueTest::kWider, &value_set);
  // Reused for every value; prefix_candidate clears it.
  std::vector<std::string> words;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // An empty normal form holds no "of" and is skipped by the test below; that test is a
    // substring match, so a normal form such as "profile" also passes and prefix_candidate's word
    // check rejects it.
    const std::string_view normal = value_set.normal_form(i);
    // A piece that normalises to "of" leaves "of" in the normal form of the whole value.
    if (normal.find(kSeparatingWord) == std::string_view::npos) continue;
    if (const auto candidate = prefix_candidate(values[i].value, normal, words)) {
      collector.add(values[i].value, normal, *candidate);
    }
  }
  return collector;
}

std::vector<GeneratedAlias> generate_location_prefix_aliases(std::span<const ValueCount> values,
                                                             const ValueSet& value_set) {
  return location_prefix_candidate_map(values, value_set).take_unambiguous_aliases();
}

std::vector<GeneratedAlias> generate_location_prefix_aliases(std::span<const ValueCount> values) {
  return generate_location_prefix_aliases(values, ValueSet(values));
}

}  // namespace vk::db
