/*
 * Swaps the first word of a value's normal form between a long and a short form ("saint" and "st",
 * "mount" and "mt", "fort" and "ft") to propose an abbreviation alias. abbreviation_candidate
 * splits the normal form into words, splices the other form of the first word in front of the
 * rest, and filters the result through text-shape checks. location_name_abbreviation_candidate_map
 * collects these under the wider value test, and the generators drain the collector with
 * take_unambiguous_aliases.
 */
#include "db/aliases/location_abbreviation_aliases.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/normalize/normalize.hpp"
#include "db/aliases/candidate_checks.hpp"
#include "db/profile/alias_text.hpp"
#include "db/profile/value_shapes.hpp"
#include "db/profile/word_lists.hpp"

namespace vk::db {
namespace {

struct FirstWordPair {
  std::string_view long_form;
  std::string_view short_form;
};

constexpr auto kFirstWordPairs = std::to_array<FirstWordPair>({
    {"fort", "ft"},
    {"mount", "mt"},
    {"saint", "st"},
});
static_assert(kFirstWordPairs.size() == 3);

constexpr std::size_t kMinWords = 2;
constexpr std::size_t kMaxWords = 6;
constexpr std::size_t kMinAlphanumeric = 4;

// Matches either side of each pair, so "saint" gives "st" and "st" gives "saint"; a word outside
// the three pairs gives nothing.
std::optional<std::string_view> other_form(std::string_view word) noexcept {
  for (const FirstWordPair& pair : kFirstWordPairs) {
    if (word == pair.long_form) return pair.short_form;
    if (word == pair.short_form) return pair.long_form;
  }
  return std::nullopt;
}

// The candidate of one value of normal form `normal`, or nothing.
std::optional<std::string> abbreviation_candidate(std::string_view normal,
                                                  std::vector<std::string_view>& words) {
  if (has_ascii_digit(normal)) return std::nullopt;
  words.clear();
  detail::any_word(normal, [&words](std::string_view word) {
    words.push_back(word);
    // Returns true once more than kMaxWords words are held; a seventh word fails the range check
    // below either way.
    return words.size() > kMaxWords;
  });
  if (words.size() < kMinWords || words.size() > kMaxWords) return std::nullopt;
  const std::optional<std::string_view> first = other_form(words[0]);
  if (!first) return std::nullopt;
  std::string candidate(*first);
  // Relies on the first word starting the normal form: 'saint louis' has a first word of 5 bytes,
  // the rest is " louis", and the candidate is "st louis".
  candidate += normal.substr(words[0].size());  // the other words, with their spaces

  const std::string candidate_normal = normalize_text(candidate);
  if (candidate_normal.empty() || candidate_normal == normal) return std::nullopt;
  if (!is_alias_worthy(candidate)) return std::nullopt;
  std::vector<std::string_view> candidate_words;
  detail::any_word(candidate_normal, [&candidate_words](std::string_view word) {
    candidate_words.push_back(word);
    return false;
  });
  const detail::AlphanumericCount count = detail::count_alphanumeric(candidate_normal);
  // Checked on the candidate's normal form: "st ab" has 4 alphanumeric characters and passes,
  // while "st a" has 3 and is dropped.
  if (candidate_words.size() < kMinWords || count.alphanumeric < kMinAlphanumeric ||
      has_ascii_digit(candidate_normal) || !count.letter) {
    return std::nullopt;
  }
  if (is_boolean_like_value(candidate) || is_numeric_like_value(candidate) ||
      is_temporal_like_value(candidate)) {
    return std::nullopt;
  }
  if (all_tokens_generic(candidate_words)) return std::nullopt;
  return candidate;
}

}  // namespace

AliasCollector location_name_abbreviation_candidate_map(std::span<const ValueCount> values,
                                                        const ValueSet& value_set) {
  check_value_set_input(value_set, values.size());
  AliasCollector collector(ValueTest::kWider, &value_set);
  // One word buffer, cleared by each call of abbreviation_candidate, serves every value.
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string_view normal = value_set.normal_form(i);
    if (normal.empty()) continue;
    if (const std::optional<std::string> candidate = abbreviation_candidate(normal, words)) {
      collector.add(values[i].value, normal, *candidate);
    }
  }
  return collector;
}

std::vector<GeneratedAlias> generate_location_name_abbreviation_aliases(
    std::span<const ValueCount> values, const ValueSet& value_set) {
  return location_name_abbreviation_candidate_map(values, value_set).take_unambiguous_aliases();
}

std::vector<GeneratedAlias> generate_location_name_abbreviation_aliases(
    std::span<const ValueCount> values) {
  return generate_location_name_abbreviation_aliases(values, ValueSet(values));
}

}  // namespace vk::db
