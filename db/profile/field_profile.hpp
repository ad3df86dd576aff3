// db/profile/field_profile.hpp
//
// Field profiling: one column of one table of a TableSource into a complete FieldProfile (its
// schema facts and foreign-key reference, row counts, a bounded sample of its distinct values
// with the sample's coverage, its statistics, semantic type and eligibility). Profiling reads
// the source only through field_counts, top_values_and_next and distinct_count, so it decides
// the same way over every source.
//
// Cost: one field_counts per column; for a sampled column one top_values_and_next (one entry
// more than the limit, only to learn whether the list was cut) and, for a cut sample only, one
// distinct_count for its total; then one pass over at most `sample_limit` values. Primary keys,
// boolean and temporal columns, and typed columns without a name hint are never sampled.
//
// Every ratio and average has a non-zero denominator or is left absent (or 0.0) as the member
// says, so no statistic is NaN or infinite: an empty table, an all-null or all-blank column and
// a sample limit of 0 give absent or zero figures.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/base/db_error.hpp"
#include "db/model/catalog_model.hpp"
#include "db/source/table_source.hpp"

namespace vk::db {

// A bounded sample of a column's distinct values: top_values_and_next for `limit`. At most
// `limit` back: that list, with coverage {limit, n, n, not truncated}. More: the column holds
// more than `limit` values, so the sample is its first `limit` entries (what the source keeps
// of `limit`: the most frequent from SQLite, the first met from a CSV file or records), with
// coverage {limit, limit, distinct_count's total (absent when the source does not know it),
// truncated}. Errors of either call are returned unchanged.
//
// The list alone decides whether the sample was cut. Deciding by the distinct count made a
// column of exactly `limit` values read as cut wherever the count is unknown (beyond a CSV's
// `exact_distinct_limit`); cutting a top_values(limit + 1) answer by its order instead would drop
// the value last by count and bytes, which from a CSV file or records may be the first one met.
Result<ValueSample> sample_distinct_values(const TableSource& source, std::string_view table,
                                           std::string_view column, std::uint64_t limit);

// Profiles `column` of `table`. `foreign_keys` is the table's foreign-key list; the first one
// on this column becomes the field's reference. With `continue_on_sample_error` off, a failed
// row count or value sample is returned as the error; with it on, a failed row count leaves
// the count statistics absent and a failed sample is recorded as `sample_error` (its display
// text) and the column profiled as unsampled. The profile comes back with `value_aliases`
// empty and the three alias collision statistics 0.
//
// A column whose name marks a secret (is_secret_column_name) is profiled like any other, but
// its sampled values are not kept in `value_counts`; its statistics and coverage stay
// (docs/design.md, item 5).
Result<FieldProfile> profile_field(const TableSource& source, std::string_view table,
                                   SourceColumn column,
                                   std::span<const SourceForeignKey> foreign_keys,
                                   const CatalogBuildConfig& config);

// Collision figures of (key, member) pairs, such as (normal form, value) or (alias, value): the
// keys with more than one distinct member are the groups; `members` sums their sizes and
// `largest` is the largest (0 without groups). Sorts and deduplicates `pairs` in place, so the
// figures do not depend on their order.
struct GroupFigures {
  std::uint64_t groups = 0;
  std::uint64_t members = 0;
  std::uint64_t largest = 0;

  friend bool operator==(const GroupFigures&, const GroupFigures&) = default;
};
GroupFigures collision_figures(std::vector<std::pair<std::string, std::string>>& pairs);

// The nine shape tests of one trimmed, non-empty value, each run once over the value and its
// normal form: equal to is_boolean_like_value, is_numeric_like_value, is_temporal_like_value,
// is_code_like_value, is_contact_like, is_known_location, is_entity_like, is_person_like and
// is_named_thing_like of the value.
struct ValueShapeFlags {
  bool boolean = false;
  bool numeric = false;
  bool temporal = false;
  bool code = false;
  bool contact = false;
  bool location = false;
  bool entity = false;
  bool person = false;
  bool named_thing = false;

  friend bool operator==(const ValueShapeFlags&, const ValueShapeFlags&) = default;
};
ValueShapeFlags value_shape_flags(std::string_view trimmed, std::string_view normal_form);

}  // namespace vk::db
