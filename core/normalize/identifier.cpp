/*
 * Turns table and column names into the catalog's comparison form. The text is normalised by
 * normalize_text and cut into whitespace tokens, each whole token matching a key of a fixed
 * abbreviation table is replaced by one or two expansion tokens, and the tokens are joined by
 * single spaces. find_abbreviation serves both normalize_identifier and
 * expand_identifier_abbreviations, so both apply the same table, and snake_case_name is built on
 * normalize_identifier.
 */
#include "core/normalize/identifier.hpp"

#include <algorithm>
#include <array>

#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

struct Abbreviation {
  std::string_view key;
  std::string_view expansion;
  std::string_view second;  // empty unless the expansion is two tokens
};

// Matched byte for byte against tokens of the normal form.
// clang-format off
constexpr auto kAbbreviations = std::to_array<Abbreviation>({
    {"cd", "code", ""},
    {"dt", "date", ""},
    {"ln", "line", ""},
    {"nm", "name", ""},
    {"st", "state", ""},
    {"amt", "amount", ""},
    {"cat", "category", ""},
    {"cty", "city", ""},
    {"dtl", "detail", ""},
    {"emp", "employee", ""},
    {"flg", "flag", ""},
    {"hdr", "header", ""},
    {"ln1", "line", "1"},
    {"ln2", "line", "2"},
    {"ln3", "line", "3"},
    {"mgr", "manager", ""},
    {"ord", "order", ""},
    {"prc", "price", ""},
    {"qty", "quantity", ""},
    {"sts", "status", ""},
    {"tot", "total", ""},
    {"ttl", "title", ""},
    {"typ", "type", ""},
    {"unt", "unit", ""},
    {"acct", "account", ""},
    {"addr", "address", ""},
    {"ctry", "country", ""},
    {"ctlg", "catalog", ""},
    {"cust", "customer", ""},
    {"dept", "department", ""},
    {"desc", "description", ""},
    {"mstr", "master", ""},
    {"pstl", "postal", ""},
    {"prod", "product", ""},
    {"updt", "update", ""},
    {"cntry", "country", ""},
});
// clang-format on
static_assert(kAbbreviations.size() == 36);

// The size test skips the scan for tokens no key can match, since keys run from two bytes ("cd")
// to five ("cntry"). Keys are distinct, so the first match is the only one.
const Abbreviation* find_abbreviation(std::string_view token) noexcept {
  if (token.size() < 2 || token.size() > 5) return nullptr;
  for (const Abbreviation& a : kAbbreviations) {
    if (a.key == token) return &a;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> expand_identifier_abbreviations(std::string_view token) {
  const Abbreviation* a = find_abbreviation(token);
  if (a == nullptr) return {std::string(token)};
  if (a->second.empty()) return {std::string(a->expansion)};
  return {std::string(a->expansion), std::string(a->second)};
}

// A space is added only between two tokens, so the result has none at either end and none doubled.
// An empty normal form gives an empty string.
std::string normalize_identifier(std::string_view text) {
  const std::string normal = normalize_text(text);
  std::string out;
  out.reserve(normal.size() + 16);
  const auto append = [&out](std::string_view token) {
    if (!out.empty()) out += ' ';
    out += token;
  };
  for (const std::string_view token : unicode::whitespace_tokens(normal)) {
    const Abbreviation* a = find_abbreviation(token);
    if (a == nullptr) {
      append(token);
      continue;
    }
    append(a->expansion);
    if (!a->second.empty()) append(a->second);
  }
  return out;
}

// Since normalize_identifier never doubles a space, each underscore marks exactly one token
// boundary.
std::string snake_case_name(std::string_view text) {
  std::string name = normalize_identifier(text);
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

}  // namespace vk
