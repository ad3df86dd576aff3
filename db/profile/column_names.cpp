/*
 * Implements the column name and type tests of column_names.hpp over fixed word lists. Substring
 * tests call contains_any on the text as given. Token and compact tests build an IdentifierForm,
 * which normalises the text once and keeps its whitespace tokens. is_secret_column_name first
 * breaks camelCase and letter-digit runs apart, then tries whole words, adjacent pairs and, last,
 * stems with allowed endings inside each token. The entity and contact tests fall back on a
 * FieldProfile's statistics or sampled values when the name alone does not decide.
 */
#include "db/profile/column_names.hpp"

#include <array>
#include <string>
#include <vector>

#include "core/base/ascii.hpp"
#include "core/base/word_list.hpp"
#include "core/normalize/identifier.hpp"
#include "core/unicode/unicode.hpp"
#include "db/profile/contact_domain.hpp"
#include "db/profile/text_util.hpp"

namespace vk::db {
namespace {

using profile_text::contains_any;

// clang-format off
constexpr auto kIdLikeWords = std::to_array<std::string_view>({"id", "pk", "uuid", "guid"});
// Each list is followed by a static_assert of its size, so adding or dropping a word stops the
// build until the count here, and any count column_names.hpp quotes, is changed too.
static_assert(kIdLikeWords.size() == 4);

constexpr auto kCodeNameWords = std::to_array<std::string_view>({
    "code", "sku", "ticker", "symbol", "abbr", "abbrev", "iso", "iata", "icao", "postal", "zip",
    "postcode", "fips", "naics", "sic", "upc", "gtin", "ean", "asin", "npi", "ein", "serial",
});
static_assert(kCodeNameWords.size() == 22);

constexpr auto kEntityNameWords = std::to_array<std::string_view>({
    "name", "title", "label", "vendor", "customer", "company", "organization", "organisation",
    "org", "account", "product", "offering", "item", "service", "procedure", "module", "package",
    "plan", "brand", "team", "player", "employee", "person", "contact", "department",
});
static_assert(kEntityNameWords.size() == 25);

constexpr auto kEntityNouns = std::to_array<std::string_view>({
    "org", "drug", "fund", "site", "team", "asset", "brand", "buyer", "owner", "venue", "client",
    "clinic", "entity", "issuer", "office", "player", "seller", "vendor", "account", "advisor",
    "adviser", "carrier", "company", "patient", "therapy", "assignee", "customer", "employee",
    "facility", "hospital", "merchant", "offering", "provider", "supplier", "condition",
    "diagnosis", "portfolio", "warehouse", "medication", "manufacturer", "organization",
    "organisation",
});
static_assert(kEntityNouns.size() == 42);

constexpr auto kNumericTypeWords = std::to_array<std::string_view>({
    "int", "real", "float", "double", "decimal", "numeric", "number", "money",
});
static_assert(kNumericTypeWords.size() == 8);

constexpr auto kLongTextNameWords = std::to_array<std::string_view>({
    "description", "notes", "note", "comment", "comments", "body", "content", "message",
    "summary", "bio",
});
static_assert(kLongTextNameWords.size() == 10);

constexpr auto kCategoryNameWords = std::to_array<std::string_view>({
    "category", "type", "status", "segment", "class", "tier",
});
static_assert(kCategoryNameWords.size() == 6);

constexpr auto kLocationNameWords = std::to_array<std::string_view>({
    "loc", "geo", "city", "town", "state", "nation", "region", "county", "market", "locale",
    "country", "location", "province", "district", "geography", "territory", "municipality",
});
static_assert(kLocationNameWords.size() == 17);

// These are compared with the whole compact form, so a name matches only when all its tokens
// joined spell one of them; the word list below needs just one matching token.
constexpr auto kAliasCompactForms = std::to_array<std::string_view>({
    "aka", "fka", "dba", "alias", "aliases", "oldname", "nickname", "tradename", "legalname",
    "shortname", "priorname", "commonname", "formername", "legacyname", "alsoknownas",
    "displayname", "previousname", "preferredname", "doingbusinessas",
});
static_assert(kAliasCompactForms.size() == 19);

constexpr auto kAliasNameWords = std::to_array<std::string_view>({
    "aka", "fka", "dba", "old", "alt", "alias", "prior", "short", "legal", "trade", "former",
    "legacy", "common", "aliases", "display", "previous", "nickname", "alternate", "preferred",
    "alternative",
});
static_assert(kAliasNameWords.size() == 20);

// A narrower list than kEntityNameWords, used by is_entity_name_column as substrings of the
// lower-cased name.
constexpr auto kEntityNameColumnWords = std::to_array<std::string_view>({
    "name", "title", "label", "company", "vendor", "customer", "account", "product", "offering",
    "item", "service", "procedure", "module", "package", "plan", "brand", "team",
});
static_assert(kEntityNameColumnWords.size() == 17);

constexpr auto kContactCompactForms = std::to_array<std::string_view>({
    "url", "uri", "site", "email", "domain", "weburl", "website", "webpage", "homepage",
    "webdomain", "profileurl", "emailaddress",
});
static_assert(kContactCompactForms.size() == 12);

constexpr auto kContactNameWords = std::to_array<std::string_view>({
    "url", "uri", "site", "email", "domain", "website", "webpage", "homepage",
});
static_assert(kContactNameWords.size() == 8);

constexpr auto kBooleanColumnNames = std::to_array<std::string_view>({
    "active", "enabled", "deleted", "disabled", "is_active", "is_deleted",
});
static_assert(kBooleanColumnNames.size() == 6);

constexpr auto kTemporalTypeWords = std::to_array<std::string_view>({"date", "time", "timestamp"});
constexpr auto kTemporalColumnNames =
    std::to_array<std::string_view>({"date", "year", "month", "quarter"});

// Secret words and pairs, matched as whole words (docs/design.md, items 5 and 15).
constexpr auto kSecretNameWords = std::to_array<std::string_view>({
    "password", "passwd", "pwd", "secret", "token", "cookie", "ssn", "cvv", "cvc", "pin", "iban",
});
static_assert(kSecretNameWords.size() == 11);
constexpr auto kSecretNamePairs = std::to_array<profile_text::WordPair>({
    {"social", "security"}, {"api", "key"}, {"private", "key"}, {"access", "key"},
    {"credit", "card"}, {"card", "number"},
});
static_assert(kSecretNamePairs.size() == 6);
// The stems found inside a word run together: the longer secret words and the pairs written as
// one word. The short words (pwd, ssn, cvv, cvc, pin, iban) are never looked for inside a
// longer word: they occur in ordinary ones (shipping, opinion, caribbean, customerssn for
// "customers sn").
constexpr auto kSecretNameStems = std::to_array<std::string_view>({
    "password", "passwd", "secret", "token", "cookie", "socialsecurity", "apikey", "privatekey",
    "accesskey", "creditcard", "cardnumber",
});
static_assert(kSecretNameStems.size() == 11);
// What a stem may be followed by inside a word: the forms a secret is kept in. Anything else
// makes an ordinary word of it (secretary, tokenizer, tokens).
constexpr auto kSecretStemEndings = std::to_array<std::string_view>({
    "", "id", "key", "hash", "hashed", "salt", "digest", "value", "number",
});
static_assert(kSecretStemEndings.size() == 9);
// clang-format on

// The tokens of normalize_identifier(text), and the compact form (the tokens joined).
struct IdentifierForm {
  // Declared before tokens so it is initialised first: the constructor computes the tokens from
  // it.
  std::string normal;
  std::vector<std::string_view> tokens;

  explicit IdentifierForm(std::string_view text)
      : normal(normalize_identifier(text)), tokens(unicode::whitespace_tokens(normal)) {}

  bool has_token_in(std::span<const std::string_view> words) const noexcept {
    for (std::string_view t : tokens) {
      if (is_one_of(t, words)) return true;
    }
    return false;
  }

  // Joins the tokens with nothing between them, so the tokens "email" and "address" give
  // "emailaddress".
  std::string compact() const {
    std::string out;
    out.reserve(normal.size());
    for (std::string_view t : tokens) out += t;
    return out;
  }
};

// The name with a space put in at each camelCase and letter-digit boundary (ASCII only).
std::string split_name_words(std::string_view name) {
  std::string out;
  // Only a sizing hint; the string still grows if the name needs more spaces.
  out.reserve(name.size() + name.size() / 2);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i > 0) {
      const char prev = name[i - 1];
      const bool next_lower = i + 1 < name.size() && is_ascii_lower(name[i + 1]);
      if ((is_ascii_upper(c) && (is_ascii_lower(prev) || (is_ascii_upper(prev) && next_lower))) ||
          (is_ascii_digit(c) && is_ascii_letter(prev)) ||
          (is_ascii_letter(c) && is_ascii_digit(prev))) {
        out += ' ';
      }
    }
    out += c;
  }
  return out;
}

}  // namespace

bool is_id_like_column_name(std::string_view word) noexcept {
  return is_one_of(word, kIdLikeWords);
}

bool is_code_like_name(std::string_view text) {
  // The substring check needs no normalisation, so it runs first; the name is normalised to look
  // for a last token "number" only when that check misses.
  if (contains_any(text, kCodeNameWords)) return true;
  const IdentifierForm form(text);
  return !form.tokens.empty() && form.tokens.back() == "number";
}

bool has_entity_name_word(std::string_view text) {
  return contains_any(text, kEntityNameWords) || has_entity_noun_token(text);
}

bool has_entity_noun_token(std::string_view text) {
  return IdentifierForm(text).has_token_in(kEntityNouns);
}

bool is_boolean_column(std::string_view declared_type, std::string_view name) noexcept {
  // The type test comes before the length check, so a short name still counts when its declared
  // type contains "bool". A name under 3 bytes can match none of the listed names or prefixes, so
  // it is turned away early.
  if (declared_type.find("bool") != std::string_view::npos) return true;
  if (name.size() < 3) return false;
  return is_one_of(name, kBooleanColumnNames) || name.starts_with("is_") ||
         name.starts_with("has_");
}

bool is_numeric_type(std::string_view declared_type) noexcept {
  return contains_any(declared_type, kNumericTypeWords);
}

bool is_temporal_column(std::string_view declared_type, std::string_view name) noexcept {
  if (contains_any(declared_type, kTemporalTypeWords)) return true;
  // Each suffix includes the underscore, so "created_at" holds but a name that merely ends in "at"
  // does not.
  if (name.ends_with("_at") || name.ends_with("_date") || name.ends_with("_time")) return true;
  return is_one_of(name, kTemporalColumnNames);
}

bool is_long_text_column_name(std::string_view text) noexcept {
  return contains_any(text, kLongTextNameWords);
}

bool is_category_column_name(std::string_view text) noexcept {
  return contains_any(text, kCategoryNameWords);
}

bool is_location_column_name(std::string_view text) {
  return IdentifierForm(text).has_token_in(kLocationNameWords);
}

bool is_alias_column_name(std::string_view text) {
  const IdentifierForm form(text);
  return is_one_of(form.compact(), kAliasCompactForms) || form.has_token_in(kAliasNameWords);
}

bool is_entity_name_column(const FieldProfile& profile, const CatalogBuildConfig& config) {
  // Alias names are refused first, checked on the name as stored; the word checks after it run on
  // the ASCII-lower-cased name.
  if (is_alias_column_name(profile.name)) return false;
  const std::string lower = ascii_lower(profile.name);
  if (contains_any(lower, kEntityNameColumnWords) || has_entity_noun_token(lower)) return true;
  const FieldStats& s = profile.stats;
  // Falls back on value statistics only when at least 2 distinct values were sampled; any one of
  // the three shares reaching its own threshold is enough.
  return s.sampled_distinct_values >= 2 &&
         (s.entity_like_ratio >= config.entity_like_ratio_threshold ||
          s.person_like_ratio >= config.person_like_ratio_threshold ||
          s.named_thing_like_ratio >= config.named_thing_like_ratio_threshold);
}

bool is_contact_column_name(const FieldProfile& profile) {
  // Only Identifier fields qualify. The name checks come before the value scan, which runs
  // contact_domain on each sampled value and stops at the first domain found.
  if (profile.semantic_type != SemanticType::kIdentifier) return false;
  const IdentifierForm form(profile.name);
  if (is_one_of(form.compact(), kContactCompactForms) || form.has_token_in(kContactNameWords)) {
    return true;
  }
  for (const ValueCount& v : profile.value_counts) {
    if (contact_domain(v.value)) return true;
  }
  return false;
}

bool is_secret_column_name(std::string_view name) {
  // The name is split at camelCase and letter-digit boundaries before normalising, so "apiToken"
  // is read as "api Token" and "cvv2" as "cvv 2".
  const IdentifierForm form(split_name_words(name));
  if (form.has_token_in(kSecretNameWords) ||
      profile_text::has_adjacent_pair(form.tokens, kSecretNamePairs)) {
    return true;
  }
  // Each occurrence of a stem in a token is tried in turn, because a later one may pass where an
  // earlier one fails. In "tokentoken", the stem at 0 leaves "token", which is no allowed ending,
  // but the one at 5 leaves "", which is.
  for (std::string_view token : form.tokens) {
    for (std::string_view stem : kSecretNameStems) {
      for (std::size_t at = token.find(stem); at != std::string_view::npos;
           at = token.find(stem, at + 1)) {
        // The whole rest of the token after the stem must be one of the endings. Because "" is one
        // of them, "userpassword" matches, while "secretary" leaves "ary" and fails.
        if (is_one_of(token.substr(at + stem.size()), kSecretStemEndings)) return true;
      }
    }
  }
  return false;
}

}  // namespace vk::db
