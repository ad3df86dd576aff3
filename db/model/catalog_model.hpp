// db/model/catalog_model.hpp
//
// The catalog model: the lasting description of one profiled dataset. Plain records that own
// their texts and lists outright; copying a record copies it deeply, and no record refers to
// another except by containment. Members are declared in their stored order, which is the key
// order of the JSON form and the position order of its array form.
//
// Records carry no checks of their own. The invariants below hold because of the code that
// fills them (profiling and catalog building), not because the records enforce them:
//   - a field's `table` equals the `name` of the TableProfile that holds it;
//   - `is_foreign_key` is true exactly when `foreign_key_ref` is present;
//   - `value_aliases` is empty when profiling builds a field; only catalog building adds to it.
// A model read back from JSON is checked for types and required members only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::db {

// The kind of values a field holds. The order is the numeric index (0 to 9) and part of the
// stored form; the stored text is the variant name, the text shown to Python the snake_case one.
enum class SemanticType : std::uint8_t {
  kEntityName,
  kLocation,
  kCategory,
  kCode,
  kIdentifier,
  kNumeric,
  kTemporal,
  kBoolean,
  kLongText,
  kUnknown,
};

struct SemanticTypeNames {
  std::string_view stored;  // "EntityName"
  std::string_view shown;   // "entity_name"
};

// Indexed by SemanticType; these MUST match the enumerators above.
inline constexpr auto kSemanticTypeNames = std::to_array<SemanticTypeNames>({
    {"EntityName", "entity_name"},
    {"Location", "location"},
    {"Category", "category"},
    {"Code", "code"},
    {"Identifier", "identifier"},
    {"Numeric", "numeric"},
    {"Temporal", "temporal"},
    {"Boolean", "boolean"},
    {"LongText", "long_text"},
    {"Unknown", "unknown"},
});
static_assert(kSemanticTypeNames.size() == static_cast<std::size_t>(SemanticType::kUnknown) + 1);

inline constexpr std::string_view stored_name(SemanticType t) {
  return kSemanticTypeNames[static_cast<std::size_t>(t)].stored;
}
inline constexpr std::string_view shown_name(SemanticType t) {
  return kSemanticTypeNames[static_cast<std::size_t>(t)].shown;
}

// One sampled value and the number of rows holding it.
struct ValueCount {
  std::string value;  // exactly as read from the source
  std::uint64_t count = 0;

  friend bool operator==(const ValueCount&, const ValueCount&) = default;
};

// How complete a field's value sample is.
struct ValueSampleCoverage {
  std::uint64_t sample_limit = 0;
  std::uint64_t sampled_distinct_values = 0;
  std::optional<std::uint64_t> total_distinct_values;
  bool truncated = false;

  friend bool operator==(const ValueSampleCoverage&, const ValueSampleCoverage&) = default;
};

// The target of a foreign key.
struct FieldForeignKeyRef {
  std::string referenced_table;
  std::string referenced_column;

  friend bool operator==(const FieldForeignKeyRef&, const FieldForeignKeyRef&) = default;
};

// Whether a field gets a resolver of its own, with the profiling score and reason words (those
// of profiling first, then any "alias_sample_error:{}:{}" entries table profiling appends, then
// any "resolver_sample_error:{}" entry resolver building appends).
struct FieldEligibility {
  bool resolvable = false;
  double score = 0.0;  // 0.0 for a field that is not resolvable
  std::vector<std::string> reasons;

  friend bool operator==(const FieldEligibility&, const FieldEligibility&) = default;
};

// The 38 statistics of one field, in stored order. Members 1 and 3 to 12 are optional: absent
// when profiling did not compute them. Profiling fills all but the three alias collision members
// (34 to 36), which catalog building fills.
struct FieldStats {
  std::uint64_t sampled_distinct_values = 0;                // 0
  std::optional<std::uint64_t> total_distinct_values;       // 1
  std::uint64_t sampled_value_row_count = 0;                // 2
  std::optional<std::uint64_t> max_value_count;             // 3
  std::optional<double> max_value_frequency;                // 4
  std::optional<double> singleton_value_ratio;              // 5
  std::optional<std::uint64_t> row_count;                   // 6
  std::optional<std::uint64_t> null_count;                  // 7
  std::optional<std::uint64_t> empty_row_count;             // 8
  std::optional<std::uint64_t> non_empty_row_count;         // 9
  std::optional<double> null_rate;                          // 10
  std::optional<double> empty_rate;                         // 11
  std::optional<double> uniqueness_ratio;                   // 12
  bool truncated = false;                                   // 13
  bool high_cardinality = false;                            // 14
  double avg_chars = 0.0;                                   // 15
  std::uint64_t min_chars = 0;                              // 16
  std::uint64_t max_chars = 0;                              // 17
  double avg_tokens = 0.0;                                  // 18
  double boolean_like_ratio = 0.0;                          // 19
  double numeric_like_ratio = 0.0;                          // 20
  double temporal_like_ratio = 0.0;                         // 21
  double code_like_ratio = 0.0;                             // 22
  double identifier_like_ratio = 0.0;                       // 23
  double location_like_ratio = 0.0;                         // 24
  double entity_like_ratio = 0.0;                           // 25
  double person_like_ratio = 0.0;                           // 26
  double named_thing_like_ratio = 0.0;                      // 27
  std::uint64_t normalized_collision_count = 0;             // 28
  std::uint64_t normalized_collision_value_count = 0;       // 29
  std::uint64_t max_normalized_collision_size = 0;          // 30
  std::uint64_t token_signature_collision_count = 0;        // 31
  std::uint64_t token_signature_collision_value_count = 0;  // 32
  std::uint64_t max_token_signature_collision_size = 0;     // 33
  std::uint64_t alias_collision_count = 0;                  // 34
  std::uint64_t alias_collision_value_count = 0;            // 35
  std::uint64_t max_alias_collision_size = 0;               // 36
  std::uint64_t empty_value_count = 0;                      // 37

  friend bool operator==(const FieldStats&, const FieldStats&) = default;
};

// One alias of a value. `source_field` is an alias kind (such as "generated_delimiter_alias"),
// the name of the column the alias was mined from, or "metadata".
struct FieldAlias {
  std::string alias;
  std::string source_field;
  std::uint64_t count = 0;
  std::optional<std::int32_t> valid_from_year;
  std::optional<std::int32_t> valid_to_year;

  friend bool operator==(const FieldAlias&, const FieldAlias&) = default;
};

// The aliases of one value of a field; the list may be empty.
struct FieldValueAliases {
  std::string value;
  std::vector<FieldAlias> aliases;

  friend bool operator==(const FieldValueAliases&, const FieldValueAliases&) = default;
};

// One field: one column of one table.
struct FieldProfile {
  std::string table;  // the holding table's name
  std::string name;   // the column name as the source gives it
  std::string data_type;
  bool is_nullable = false;
  bool is_primary_key = false;
  bool is_foreign_key = false;
  std::optional<FieldForeignKeyRef> foreign_key_ref;
  SemanticType semantic_type = SemanticType::kUnknown;
  FieldEligibility eligibility;
  FieldStats stats;
  ValueSampleCoverage coverage;
  std::vector<ValueCount> value_counts;
  std::vector<FieldValueAliases> value_aliases;
  std::optional<std::string> sample_error;  // display text of the DbError of a failed sample

  friend bool operator==(const FieldProfile&, const FieldProfile&) = default;
};

// One table: its name and its fields in column order.
struct TableProfile {
  std::string name;
  std::vector<FieldProfile> fields;

  friend bool operator==(const TableProfile&, const TableProfile&) = default;
};

// One caller alias entry: used while building, never stored.
struct CatalogAliasSpec {
  std::string table;
  std::string column;
  std::string canonical;
  std::vector<std::string> aliases;
  std::optional<std::int32_t> valid_from_year;
  std::optional<std::int32_t> valid_to_year;

  friend bool operator==(const CatalogAliasSpec&, const CatalogAliasSpec&) = default;
};

// The build settings: fifteen stored members with their defaults, and the caller's alias
// entries, which travel with the settings into a fresh build and are never stored (a model read
// back from JSON always has them empty).
struct CatalogBuildConfig {
  std::uint64_t sample_limit = 1000;
  std::uint64_t resolver_sample_limit = 25000;
  std::uint64_t min_distinct_values = 1;
  std::uint64_t category_distinct_threshold = 64;
  std::uint64_t high_cardinality_threshold = 10000;
  double max_avg_tokens = 8.0;
  double max_avg_chars = 80.0;
  double code_like_ratio_threshold = 0.6;
  double identifier_like_ratio_threshold = 0.8;
  double location_like_ratio_threshold = 0.8;
  double entity_like_ratio_threshold = 0.6;
  double person_like_ratio_threshold = 0.8;
  double named_thing_like_ratio_threshold = 0.75;
  std::uint64_t alias_mining_distinct_threshold = 256;
  bool continue_on_sample_error = true;
  std::vector<CatalogAliasSpec> alias_entries;  // held, never stored

  friend bool operator==(const CatalogBuildConfig&, const CatalogBuildConfig&) = default;
};

// The root of the model: every table of the source in source order, and the build settings.
// (The Python class of the same name holds one; this C++ name keeps the two apart.)
struct CatalogModel {
  std::vector<TableProfile> tables;
  CatalogBuildConfig config;

  friend bool operator==(const CatalogModel&, const CatalogModel&) = default;
};

}  // namespace vk::db
