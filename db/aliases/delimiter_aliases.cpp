/*
 * Splits values that list names with slash, semicolon or pipe into parts and offers those parts as
 * aliases of the whole value. split_on_delimiters cuts and trims each value.
 * delimiter_candidate_map filters and deduplicates each value's parts and hands groups of at least
 * two to an AliasCollector with the wider value test. generate_delimiter_aliases drains that
 * collector, and its one-argument overload first builds the ValueSet.
 */
#include "db/aliases/delimiter_aliases.hpp"

#include <algorithm>
#include <string>

#include "core/normalize/normalize.hpp"
#include "db/aliases/candidate_checks.hpp"
#include "db/profile/text_util.hpp"

namespace vk::db {
namespace {

constexpr std::string_view kDelimiters = "/;|";
constexpr std::string_view kPartTrimSet = "\"'(),./:;[]|";
static_assert(kDelimiters.size() == 3 && kPartTrimSet.size() == 12);

constexpr std::size_t kMinParts = 2;
constexpr std::size_t kMaxParts = 8;
constexpr std::size_t kMinCandidates = 2;
constexpr std::size_t kMinAlphanumeric = 3;

// A piece made only of trim characters, such as '()', gives an empty view, which the splitter
// skips.
std::string_view trim_part(std::string_view piece) noexcept {
  const std::size_t first = piece.find_first_not_of(kPartTrimSet);
  if (first == std::string_view::npos) return {};
  // The length spans from the first to the last kept character inclusive. For '(ab)', first is 1
  // and the last kept index is 2, giving substr(1, 2) == 'ab'.
  piece = piece.substr(first, piece.find_last_not_of(kPartTrimSet) + 1 - first);
  return profile_text::trim(piece);
}

}  // namespace

std::vector<std::string_view> split_on_delimiters(std::string_view value) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = value.find_first_of(kDelimiters, start);
    // On the last piece end is npos, so end - start overflows to a huge count and substr takes the
    // rest of the value.
    const std::string_view part = trim_part(value.substr(start, end - start));
    if (!part.empty()) parts.push_back(part);
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

AliasCollector delimiter_candidate_map(std::span<const ValueCount> value_counts,
                                       const ValueSet& value_set) {
  check_value_set_input(value_set, value_counts.size());
  AliasCollector collector(ValueTest::kWider, &value_set);
  struct Candidate {
    std::string_view text;
    std::string normal;
  };
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < value_counts.size(); ++i) {
    const std::string_view normal = value_set.normal_form(i);
    const std::string_view value = value_counts[i].value;
    // A value without any delimiter is skipped before any splitting or allocation.
    if (normal.empty() || value.find_first_of(kDelimiters) == std::string_view::npos) continue;
    const std::vector<std::string_view> parts = split_on_delimiters(value);
    // Only non-empty parts count, so 'a//b' has 2 parts and a value with nine parts proposes
    // nothing.
    if (parts.size() < kMinParts || parts.size() > kMaxParts) continue;
    // One vector is reused for every value; clear keeps its capacity.
    candidates.clear();
    for (const std::string_view part : parts) {
      std::string part_normal = normalize_text(part);
      if (!detail::passes_candidate_checks(part, part_normal, normal, kMinAlphanumeric)) continue;
      // Of parts that normalise alike, the first one met is kept.
      if (std::any_of(candidates.begin(), candidates.end(),
                      [&](const Candidate& c) { return c.normal == part_normal; })) {
        continue;
      }
      candidates.push_back({part, std::move(part_normal)});
    }
    // A value with fewer than two surviving parts proposes nothing; 'Red/123' loses '123' to the
    // letter check and adds no alias.
    if (candidates.size() < kMinCandidates) continue;
    for (const Candidate& c : candidates) collector.add_normalized(value, normal, c.text, c.normal);
  }
  return collector;
}

std::vector<GeneratedAlias> generate_delimiter_aliases(std::span<const ValueCount> value_counts,
                                                       const ValueSet& value_set) {
  return delimiter_candidate_map(value_counts, value_set).take_unambiguous_aliases();
}

std::vector<GeneratedAlias> generate_delimiter_aliases(std::span<const ValueCount> value_counts) {
  return generate_delimiter_aliases(value_counts, ValueSet(value_counts));
}

}  // namespace vk::db
