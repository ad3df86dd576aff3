// db/profile/column_names.hpp
//
// Tests of a column's name and declared type. Profiling uses them to decide whether to sample a
// column and which semantic type it gets; catalog building and alias mining use them to pair
// code columns with name columns and to recognise alias and contact columns. None fails.
//
// Three ways of matching, each test saying which it uses:
//   substring  a listed word occurs anywhere in the text, byte for byte and case-sensitive
//              (profiling passes the ASCII-lower-cased name or type; other callers may pass the
//              name as stored, so "Code" is not code-like while "code" is);
//   token      the text through normalize_identifier, split at white space; a token matches
//              when it equals a listed word;
//   compact    the text through normalize_identifier with every space removed, compared whole.
// Substring tests try their words in list order and stop at the first hit; token and compact
// tests normalise the name once per call.
#pragma once

#include <string_view>

#include "db/model/catalog_model.hpp"

namespace vk::db {

// The word is "id", "pk", "uuid" or "guid".
bool is_id_like_column_name(std::string_view word) noexcept;

// Substring "code", "sku", "ticker", "symbol", "iso", "zip", "postal", "serial", ... (22 words;
// so classic and protein are code-like through "sic" and "ein"), or a last token "number".
bool is_code_like_name(std::string_view text);

// Substring "name", "title", "label", "vendor", "customer", "company", ... (25 words), or
// has_entity_noun_token.
bool has_entity_name_word(std::string_view text);

// Token match against 42 entity nouns ("org", "fund", "client", "supplier", "hospital", ...).
bool has_entity_noun_token(std::string_view text);

// The declared type contains "bool"; or the name (of at least 3 bytes) is "active",
// "enabled", "deleted", "disabled", "is_active" or "is_deleted", or starts with "is_" or
// "has_".
bool is_boolean_column(std::string_view declared_type, std::string_view name) noexcept;

// Substring "int", "real", "float", "double", "decimal", "numeric", "number" or "money".
bool is_numeric_type(std::string_view declared_type) noexcept;

// The declared type contains "date", "time" or "timestamp"; or the name ends with "_at",
// "_date" or "_time", or is "date", "year", "month" or "quarter".
bool is_temporal_column(std::string_view declared_type, std::string_view name) noexcept;

// Substring "description", "notes", "note", "comment", "comments", "body", "content",
// "message", "summary" or "bio".
bool is_long_text_column_name(std::string_view text) noexcept;

// Substring "category", "type", "status", "segment", "class" or "tier" (so prototype and
// classroom hold).
bool is_category_column_name(std::string_view text) noexcept;

// Token match against 17 place words ("city", "state", "country", "region", ...); whole
// tokens only, so locality and geocode do not hold.
bool is_location_column_name(std::string_view text);

// Compact form equal to one of 19 forms ("aka", "dba", "alsoknownas", "previousname", ...), or
// a token among 20 words ("alias", "former", "legal", "short", ...); one such token suffices,
// so legal_entity and short_code are alias columns.
bool is_alias_column_name(std::string_view text);

// Whether a profiled field holds entity names: not when its name (as stored) is an alias
// column name; yes when its ASCII-lower-cased name contains one of 17 entity words or has an
// entity noun token; otherwise when at least 2 values were sampled and the entity, person or
// named-thing share reaches its threshold in `config`.
bool is_entity_name_column(const FieldProfile& profile, const CatalogBuildConfig& config);

// Whether a profiled field of semantic type Identifier holds web or e-mail addresses: by the
// compact form of its name (12 forms such as "website", "emailaddress"), by a token of its
// name (8 words such as "url", "domain"), or else when contact_domain finds a domain in one of
// its sampled values (the scan stops at the first). Any other semantic type gives false.
bool is_contact_column_name(const FieldProfile& profile);

// Whether the column's name marks a secret (docs/design.md, items 5 and 15). Its words are the
// tokens of normalize_identifier of the name with a space put in at each camelCase and
// letter-digit boundary of ASCII letters ("apiToken" -> "api token", "APIKey" -> "api key",
// "cvv2" -> "cvv 2"; a run of capitals stays one word: "SSN", "APIKEY"). It marks a secret when
//   - a word is "password", "passwd", "pwd", "secret", "token", "cookie", "ssn", "cvv", "cvc",
//     "pin" or "iban";
//   - two neighbouring words are "social" "security", "api" "key", "private" "key", "access"
//     "key", "credit" "card" or "card" "number"; or
//   - a word holds, run together, one of the stems "password", "passwd", "secret", "token",
//     "cookie", "socialsecurity", "apikey", "privatekey", "accesskey", "creditcard",
//     "cardnumber", preceded by anything and followed by nothing or by "id", "key", "hash",
//     "hashed", "salt", "digest", "value" or "number" ("userpassword", "passwordhash",
//     "clientsecretkey"; not "secretary", "tokenizer" or "tokens").
// The short words are matched only whole, never inside a longer word: "shipping", "opinion",
// "pinyin" and "caribbean" are no secrets. Such a column is profiled, its semantic type is
// Identifier unless an earlier rule decides (semantic_type.hpp), and its sampled values are not
// kept.
bool is_secret_column_name(std::string_view name);

}  // namespace vk::db
