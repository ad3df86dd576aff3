/*
 * Maps location code values to names a user would type. The country table is flattened at compile
 * time by detail::row_index into kCodeIndex, pairs of code and row position sorted by code and
 * checked for count and distinctness, and country_of_code binary-searches it. For country codes
 * the map collects the country's name, exonyms and demonym; for regions it collects
 * region_name_forms minus code-like forms, each with the value's row count, and
 * take_counted_aliases drains it.
 */
#include "db/aliases/location_code_aliases.hpp"

#include <array>
#include <cstdint>

#include "core/base/ascii.hpp"
#include "core/normalize/normalize.hpp"
#include "db/aliases/demonym_aliases.hpp"
#include "db/aliases/key_index.hpp"
#include "db/aliases/place_tables.hpp"
#include "db/profile/alias_text.hpp"
#include "db/profile/text_util.hpp"
#include "db/profile/value_shapes.hpp"

namespace vk::db {
namespace {

// One country and the codes (normal forms) that select it; unused code places are empty.
struct CountryCodes {
  std::string_view name;
  // Up to four codes per country, used ones first: count_used gives 0 for a list with a code after
  // an empty place, and the static_assert on kCodeCount would then fail.
  std::array<std::string_view, 4> codes;
};

// clang-format off
constexpr auto kCountryCodes = std::to_array<CountryCodes>({
    {"Australia", {"au", "aus"}},
    {"Brazil", {"br", "bra"}},
    {"Canada", {"ca", "can"}},
    {"China", {"cn", "chn"}},
    {"Czech Republic", {"cz", "cze"}},
    {"Egypt", {"eg", "egy"}},
    {"France", {"fr", "fra"}},
    {"Germany", {"de", "deu", "ger"}},
    {"Greece", {"gr", "grc"}},
    {"India", {"in", "ind"}},
    {"Iran", {"ir", "irn"}},
    {"Italy", {"it", "ita"}},
    {"Japan", {"jp", "jpn"}},
    {"Mexico", {"mx", "mex"}},
    {"Netherlands", {"nl", "nld"}},
    {"North Korea", {"kp", "prk"}},
    {"Russia", {"ru", "rus"}},
    {"South Korea", {"kr", "kor"}},
    {"Spain", {"es", "esp"}},
    {"Turkey", {"tr", "tur"}},
    {"United Arab Emirates", {"ae", "are"}},
    {"United Kingdom", {"gb", "uk", "gbr", "u k"}},
    {"United States", {"us", "usa"}},
    {"Vietnam", {"vn", "vnm"}},
});
// clang-format on

constexpr std::size_t kCodeCount = detail::count_used(kCountryCodes, &CountryCodes::codes);
// Each code paired with its row's position as a uint8_t and sorted by code, all at compile time;
// the 24 rows fit that type.
constexpr auto kCodeIndex = detail::row_index<kCodeCount>(kCountryCodes, &CountryCodes::codes);

constexpr std::size_t count_codes_of_length(std::size_t length) {
  std::size_t n = 0;
  for (const auto& entry : kCodeIndex) n += entry.key.size() == length ? 1 : 0;
  return n;
}
static_assert(kCountryCodes.size() == 24);
// 22 countries with two codes, Germany with three and the United Kingdom with four make 51; each
// row's first code plus "uk" gives the 25 two-character codes, and the other 26, "u k" among them,
// have three.
static_assert(kCodeCount == 51 && count_codes_of_length(2) == 25 && count_codes_of_length(3) == 26);
// No empty or repeated code, so a lookup finds at most one country.
static_assert(detail::keys_are_distinct(kCodeIndex));

// Only normal forms of exactly 2 or 3 characters can be codes; every code is ASCII, so a byte
// length outside 2..3 can never match.
std::string_view country_of_code(std::string_view normal) noexcept {
  if (normal.size() < 2 || normal.size() > 3) return {};
  const std::uint8_t* row = detail::find_key(kCodeIndex, normal);
  // An empty view stands for no country; the caller tests for empty.
  return row == nullptr ? std::string_view() : kCountryCodes[*row].name;
}

// Non-letters are skipped and any lower-case letter rejects at once: "N.S.W." has three capitals
// and is a code form.
bool is_code_form(std::string_view form) noexcept {
  std::size_t letters = 0;
  for (const char c : form) {
    if (!is_ascii_letter(c)) continue;
    if (!is_ascii_upper(c)) return false;
    ++letters;
  }
  return letters == 2 || letters == 3;
}

}  // namespace

void add_location_alias_candidate(std::set<std::string, std::less<>>& candidates,
                                  std::string_view text) {
  // The trimmed text is what gets checked and stored; its normal form only gates it, and the set
  // keeps one copy of a text proposed twice.
  const std::string_view trimmed = profile_text::trim(text);
  const std::string normal = normalize_text(trimmed);
  if (normal.empty() || !is_alias_worthy(trimmed)) return;
  if (is_boolean_like_value(trimmed) || is_numeric_like_value(trimmed) ||
      is_temporal_like_value(trimmed)) {
    return;
  }
  candidates.emplace(trimmed);
}

std::vector<std::string_view> drop_code_forms(std::span<const std::string_view> forms) {
  std::vector<std::string_view> kept;
  for (const std::string_view form : forms) {
    if (!is_code_form(form)) kept.push_back(form);
  }
  return kept;
}

AliasCollector location_code_candidate_map(std::span<const ValueCount> value_counts,
                                           LocationCodeKind kind, const ValueSet& value_set) {
  check_value_set_input(value_set, value_counts.size());
  AliasCollector collector(ValueTest::kPlain, &value_set);
  std::set<std::string, std::less<>> candidates;
  for (std::size_t i = 0; i < value_counts.size(); ++i) {
    const std::string_view normal = value_set.normal_form(i);
    if (normal.empty()) continue;
    const ValueCount& entry = value_counts[i];
    if (kind == LocationCodeKind::kCountry) {
      const std::string_view country = country_of_code(normal);
      if (country.empty()) continue;
      // The set is reused across values, so it is emptied before each country code's candidates
      // are gathered.
      candidates.clear();
      add_location_alias_candidate(candidates, country);
      for (const std::string_view exonym : country_exonyms(country)) {
        add_location_alias_candidate(candidates, exonym);
      }
      for (const std::string_view demonym : country_demonym(country)) {
        add_location_alias_candidate(candidates, demonym);
      }
      for (const std::string& candidate : candidates) {
        // Each candidate carries the value's row count, so a name proposed by several codes of one
        // country ("de", "deu") sums their rows.
        collector.add(entry.value, normal, candidate, entry.count);
      }
    } else {
      // Region values are not looked up here: every value goes to region_name_forms, and the forms
      // left after dropping code forms are added in their table order.
      for (const std::string_view form : drop_code_forms(region_name_forms(normal))) {
        collector.add(entry.value, normal, form, entry.count);
      }
    }
  }
  return collector;
}

std::vector<GeneratedAlias> generate_location_code_aliases(std::span<const ValueCount> value_counts,
                                                           LocationCodeKind kind,
                                                           const ValueSet& value_set) {
  // take_counted_aliases drains the map keeping the summed row counts.
  return location_code_candidate_map(value_counts, kind, value_set).take_counted_aliases();
}

std::vector<GeneratedAlias> generate_location_code_aliases(std::span<const ValueCount> value_counts,
                                                           LocationCodeKind kind) {
  return generate_location_code_aliases(value_counts, kind, ValueSet(value_counts));
}

}  // namespace vk::db
