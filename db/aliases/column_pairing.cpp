/*
 * Decides, from profiles and names, whether a code column and another column form a code-to-label
 * pair. pair_alias_columns lower-cases both names and applies the structural and type gates. It
 * then looks for a shared distinctive token from column_name_tokens, and otherwise falls back to
 * word lists chosen by the other field's type. column_name_tokens runs each normalised name token
 * through column_name_token_filter, which drops short and generic words and adds a form without
 * trailing "s"s.
 */
#include "db/aliases/column_pairing.hpp"

#include <array>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/base/word_list.hpp"
#include "core/normalize/identifier.hpp"
#include "core/unicode/unicode.hpp"
#include "db/profile/column_names.hpp"
#include "db/profile/text_util.hpp"

namespace vk::db {
namespace {

// clang-format off
constexpr auto kGenericCodeWords = std::to_array<std::string_view>({
    "id", "no", "num", "key", "ref", "iso", "sic", "upc", "ean", "npi", "ein", "code", "abbr",
    "iata", "icao", "fips", "gtin", "asin", "value", "naics", "number", "abbrev", "serial",
    "reference", "identifier",
});
// Any edit that changes a list's length fails to compile at these asserts, which keeps the counts
// quoted in the header in step.
static_assert(kGenericCodeWords.size() == 25);

constexpr auto kGenericLabelWords = std::to_array<std::string_view>({
    "name", "text", "title", "label", "short", "legal", "value", "common", "display", "preferred",
    "description",
});
static_assert(kGenericLabelWords.size() == 11);

constexpr auto kLocationCodeWords = std::to_array<std::string_view>({
    "zip", "iso", "city", "iata", "icao", "fips", "state", "region", "locale", "county", "postal",
    "country", "province", "location", "postcode",
});
static_assert(kLocationCodeWords.size() == 15);

constexpr auto kEntityCodeWords = std::to_array<std::string_view>({
    "sku", "code", "abbr", "ticker", "symbol", "abbrev",
});
static_assert(kEntityCodeWords.size() == 6);

constexpr auto kEntityLabelWords = std::to_array<std::string_view>({
    "org", "name", "title", "label", "company", "organization", "organisation",
});
static_assert(kEntityLabelWords.size() == 7);
// clang-format on

constexpr std::size_t kMinTokenChars = 2;
// Tokens of 3 bytes or fewer keep their final "s", so 'ids' or 'bus' gives no stripped form.
constexpr std::size_t kPluralStripMinBytes = 4;

bool passes_type_gate(const FieldProfile& other, std::string_view other_name,
                      const CatalogBuildConfig& config) {
  // Only these three types can pass the gate. For Location a NaN ratio compares false, so only the
  // name test can then let it through.
  switch (other.semantic_type) {
    case SemanticType::kCategory:
      return is_category_column_name(other_name);
    case SemanticType::kLocation:
      // Either the name or the measured share of location-like values is enough.
      return is_location_column_name(other_name) ||
             other.stats.location_like_ratio >= config.location_like_ratio_threshold;
    case SemanticType::kEntityName:
      return is_entity_name_column(other, config);
    default:
      return false;
  }
}

// Both sets are sorted, so one merge walk finds a common element in linear time. An empty set on
// either side gives false.
bool shares_token(const std::set<std::string>& a, const std::set<std::string>& b) {
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() && j != b.end()) {
    if (*i == *j) return true;
    if (*i < *j) {
      ++i;
    } else {
      ++j;
    }
  }
  return false;
}

bool has_token_in(const std::vector<std::string_view>& tokens,
                  std::span<const std::string_view> words) {
  for (std::string_view token : tokens) {
    if (is_one_of(token, words)) return true;
  }
  return false;
}

}  // namespace

bool pair_alias_columns(const FieldProfile& code_field, const FieldProfile& other_field,
                        const CatalogBuildConfig& config) {
  if (code_field.semantic_type != SemanticType::kCode) return false;
  const std::string code_name = ascii_lower(code_field.name);
  const std::string other_name = ascii_lower(other_field.name);
  if (!is_code_like_name(code_name)) return false;
  if (is_alias_column_name(code_name) || is_alias_column_name(other_name)) return false;
  if (!passes_type_gate(other_field, other_name, config)) return false;

  // The two sides drop different generic words. When the names normalise to 'country code' and
  // 'country name', 'country' is left on each side and the pair is accepted.
  if (shares_token(column_name_tokens(code_name, true), column_name_tokens(other_name, false))) {
    return true;
  }

  // The fallback uses the plain tokens, with no length, generic-word or plural filtering. A
  // Category field reaches the default and fails.
  const std::string code_identifier = normalize_identifier(code_name);
  const std::vector<std::string_view> code_tokens = unicode::whitespace_tokens(code_identifier);
  switch (other_field.semantic_type) {
    case SemanticType::kLocation:
      return has_token_in(code_tokens, kLocationCodeWords);
    case SemanticType::kEntityName: {
      // Both sides must hit: a code word in the code name and a label word in the other name.
      if (!has_token_in(code_tokens, kEntityCodeWords)) return false;
      const std::string other_identifier = normalize_identifier(other_name);
      return has_token_in(unicode::whitespace_tokens(other_identifier), kEntityLabelWords);
    }
    default:
      return false;
  }
}

std::set<std::string> column_name_tokens(std::string_view column_name, bool code_side) {
  std::set<std::string> tokens;
  const std::string identifier = normalize_identifier(column_name);
  for (std::string_view token : unicode::whitespace_tokens(identifier)) {
    for (std::string& form : column_name_token_filter(token, code_side)) {
      tokens.insert(std::move(form));
    }
  }
  return tokens;
}

std::vector<std::string> column_name_token_filter(std::string_view token, bool code_side) {
  // utf8_length counts characters, not bytes, so a one-letter token is dropped even when its
  // letter takes several bytes.
  if (utf8_length(token) < kMinTokenChars) return {};
  if (is_one_of(token, code_side ? std::span<const std::string_view>(kGenericCodeWords)
                                 : std::span<const std::string_view>(kGenericLabelWords))) {
    return {};
  }
  std::vector<std::string> forms{std::string(token)};
  // Every trailing "s" goes, not just one, so 'address' also gives 'addre'.
  if (token.size() >= kPluralStripMinBytes && token.back() == 's') {
    std::string_view singular = token;
    while (!singular.empty() && singular.back() == 's') singular.remove_suffix(1);
    forms.emplace_back(singular);
  }
  return forms;
}

}  // namespace vk::db
