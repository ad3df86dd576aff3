// db/aliases/column_pairing.hpp
//
// Whether one column of a table holds the labels of another column's codes (a country code
// beside the country name, a product code beside the product name), judged from the two fields'
// profiles alone: semantic types, column names and value-shape statistics, never their values.
// Catalog building mines the labels of an accepted pair as aliases of the codes.
//
// Column names are ASCII-lower-cased before every name test, as profiling lower-cases them, so
// Country_Code pairs exactly as country_code does (docs/design.md, item 10).
//
// The distinctive tokens of a name: the name through normalize_identifier, split at white
// space; tokens of fewer than 2 characters and the generic words of the side dropped (the code
// side drops "id", "code", "iso", "number", ... (25 words), the label side "name", "title",
// "label", ... (11 words)); and for a token longer than 3 bytes that ends in "s", also the token
// without its trailing "s"s, kept whatever it is ('codes' gives 'codes' and 'code', 'status'
// gives 'status' and 'statu').
//
// Pure functions; none fails.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/model/catalog_model.hpp"

namespace vk::db {

// True when `other_field`'s texts may be mined as aliases of `code_field`'s values. Not
// symmetric: the code field comes first. In order, the first step that decides:
//   1. the code field is of semantic type Code, its name is code-like, and neither name is an
//      alias-column name; else false;
//   2. the other field passes the gate of its type: Category with a category-like name;
//      Location with a location-like name or a location_like_ratio of at least the
//      configuration's threshold (NaN fails); EntityName when is_entity_name_column holds; any
//      other type fails;
//   3. true when the two names share a distinctive token (code side for the code field, label
//      side for the other);
//   4. otherwise, on the plain tokens of normalize_identifier of the names: for a Location
//      field, true when a code-field token is a location code word ("zip", "iso", "city",
//      "state", ... 15 words); for an EntityName field, true when a code-field token is an
//      entity code word ("sku", "code", "abbr", "ticker", "symbol", "abbrev") and an
//      other-field token an entity label word ("org", "name", "title", "label", "company",
//      "organization", "organisation"); for a Category field, false.
bool pair_alias_columns(const FieldProfile& code_field, const FieldProfile& other_field,
                        const CatalogBuildConfig& config);

// The distinctive tokens of a column name, in ascending byte order; `code_side` picks the
// generic words dropped.
std::set<std::string> column_name_tokens(std::string_view column_name, bool code_side);

// The step of column_name_tokens for one token: none, the token, or the token and its form
// without trailing "s"s.
std::vector<std::string> column_name_token_filter(std::string_view token, bool code_side);

}  // namespace vk::db
