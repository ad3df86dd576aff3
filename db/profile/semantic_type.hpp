// db/profile/semantic_type.hpp
//
// The last two steps of field profiling: the field's semantic type, by an ordered list of rules
// over its declared type, name and statistics, and its eligibility for a resolver of its own,
// with a score and reason words. Pure functions; neither fails.
//
// Inputs: `lower_type` is the declared type with ASCII letters lower-cased; `name` is the
// column name as stored, and the rules read it with ASCII letters lower-cased, except the
// secret-name test of rule 5, which reads its camelCase words; d below is
// `stats.sampled_distinct_values`. Every comparison of a share,
// an average or a threshold that is not a number is false.
//
// Semantic type, first rule that holds:
//    1 primary key                                              Identifier
//    2 is_boolean_column                                        Boolean
//    3 d >= 1, boolean share 1.0, total distinct known and < 3  Boolean
//    4 is_temporal_column                                       Temporal
//    5 is_identifier_column_name                                Identifier
//    6 identifier share >= threshold                            Identifier
//    7 is_code_like_name                                        Code
//    8 d >= 2 and temporal share 1.0                            Temporal
//    9 d >= 2 and numeric share 1.0                             Numeric
//   10 is_location_column_name                                  Location
//   11 code share >= threshold                                  Code
//   12 is_numeric_type                                          Numeric
//   13 d >= 2 and location share >= threshold                   Location
//   14 is_long_text_column_name                                 LongText
//   15 d >= 1 and average characters or tokens above the limit  LongText
//   16 is_category_column_name                                  Category
//   17 has_entity_name_word                                     EntityName
//   18 d >= 2 and an entity, person or named-thing share >= its threshold  EntityName
//   19 1 <= d <= category_distinct_threshold                    Category
//   20 d >= 1                                                   EntityName
//   21 otherwise                                                Unknown
//
// Eligibility, first case that holds: a sample error ("sample_error:{text}"); a primary key
// ("primary_key"); a total distinct count of exactly 1 ("constant_value"); a type that is never
// resolvable ("identifier_like", "numeric_type", "temporal_type", "boolean_type",
// "long_text_like", "unknown_or_unprofiled"); d below min_distinct_values
// ("too_few_distinct_values"); otherwise resolvable, with score and reasons by type:
//   EntityName 0.9  "entity_name_like", the value reasons whose shares reach their thresholds
//                   (d >= 2), "high_cardinality" when set, stats_flags
//   Location   0.88 "location_like", "location_value_like" (d >= 2, share at threshold),
//                   "high_cardinality" when set, stats_flags
//   Code       0.86 "code_like", "high_cardinality" when set, stats_flags
//   Category   0.78 "categorical_value_like", stats_flags
// A field that is not resolvable has score 0.0.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/model/catalog_model.hpp"

namespace vk::db {

// Rule 5: a name that marks a machine identifier or a secret. It holds when the name as stored
// marks a secret (is_secret_column_name, which reads camelCase words; docs/design.md, item 15),
// so that no column whose values are not kept is ever resolvable; or when the
// normalize_identifier tokens of the lower-cased name hold one of 21 words ("email", "phone",
// "url", "password", "token", ...) or one of 7 neighbouring pairs ("e" "mail", "phone"
// "number", "social" "security", ...); otherwise, unless the name is code-like, when the whole
// lower-cased name is "id", "pk", "uuid" or "guid" or ends with "_id", "_uuid" or "_guid", or
// its last token is one of those four words.
bool is_identifier_column_name(std::string_view name);

SemanticType decide_semantic_type(bool is_primary_key, std::string_view lower_type,
                                  std::string_view name, const FieldStats& stats,
                                  const CatalogBuildConfig& config);

FieldEligibility decide_eligibility(SemanticType type, bool is_primary_key,
                                    const std::optional<std::string>& sample_error,
                                    const FieldStats& stats, const CatalogBuildConfig& config);

// Appends the warning words of a resolvable field, each when its condition holds:
// "normalized_value_collisions" and "token_signature_collisions" (a collision count is not 0),
// "dominant_value" (sample not truncated, at least 2 values, one of them in at least 80% of
// the sampled rows), "sparse_values" (at least 10 rows, at most 20% of them non-empty, but
// some).
void stats_flags(std::vector<std::string>& reasons, const FieldStats& stats);

}  // namespace vk::db
