/*
 * Turns one column of a table source into a FieldProfile. profile_field first records the column's
 * foreign key and reads its row counts. It then decides from the declared type and name whether to
 * sample, and if so fetches a bounded distinct-value sample through sample_distinct_values. The
 * statistics are filled in two steps, sample_statistics then count_statistics, before the semantic
 * type and eligibility are decided from them. value_shape_flags runs the nine shape tests on each
 * sampled value, and collision_figures counts values that share a normal form or a token
 * signature.
 */
#include "db/profile/field_profile.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"
#include "db/profile/column_names.hpp"
#include "db/profile/entity_values.hpp"
#include "db/profile/semantic_type.hpp"
#include "db/profile/text_util.hpp"
#include "db/profile/value_shapes.hpp"

namespace vk::db {
namespace {

// Serves both as the saturation cap and as the starting minimum, so the first value sets
// min_chars.
constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint64_t>::max();

// Declared types whose columns are sampled, tested as substrings in this order.
// clang-format off
constexpr auto kSampledTypeWords = std::to_array<std::string_view>({
    "char", "text", "clob", "string", "enum", "uuid",
});
static_assert(kSampledTypeWords.size() == 6);
// clang-format on

constexpr std::size_t kMinSignatureTokens = 2;
constexpr std::size_t kMaxSignatureTokens = 8;

// Primary keys, boolean and temporal columns are refused before the type test. A substring match
// lets "varchar" hit "char". An empty declared type is sampled.
bool is_sampled(const SourceColumn& column, std::string_view lower_type,
                std::string_view lower_name) {
  if (column.is_primary_key || is_boolean_column(lower_type, lower_name) ||
      is_temporal_column(lower_type, lower_name)) {
    return false;
  }
  if (lower_type.empty() || profile_text::contains_any(lower_type, kSampledTypeWords)) return true;
  return is_code_like_name(lower_name) || is_location_column_name(lower_name) ||
         has_entity_name_word(lower_name);
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept {
  std::uint64_t sum;
  // __builtin_add_overflow reports wrap-around; the sum then stays pinned at the maximum instead
  // of wrapping to a small number.
  return __builtin_add_overflow(a, b, &sum) ? kMaxCount : sum;
}

double ratio(std::uint64_t part, std::uint64_t whole) noexcept {
  // Every caller first checks that `whole` is non-zero, so no NaN or infinity results.
  return static_cast<double>(part) / static_cast<double>(whole);
}

// The word-order signature of a normal form: its tokens other than "the", sorted byte-wise
// (repeats kept) and joined with single spaces; none unless 2 to 8 tokens remain.
bool token_signature(std::span<const std::string_view> tokens, std::string& out) {
  // A fixed array of 8 views; a ninth kept token returns false before it is written.
  std::array<std::string_view, kMaxSignatureTokens> kept;
  std::size_t n = 0;
  for (std::string_view t : tokens) {
    // "the bank of england" keeps bank, of and england, and gives the signature "bank england of",
    // the same as "england bank of".
    if (t == "the") continue;
    if (n == kMaxSignatureTokens) return false;
    kept[n++] = t;
  }
  if (n < kMinSignatureTokens) return false;
  for (std::size_t i = 1; i < n; ++i) {  // insertion sort: at most 8 tokens
    for (std::size_t j = i; j > 0 && kept[j] < kept[j - 1]; --j) std::swap(kept[j], kept[j - 1]);
  }
  // `out` is rewritten only on success; the caller reads it only after a true return.
  out.clear();
  for (std::size_t i = 0; i < n; ++i) {
    if (i != 0) out.push_back(' ');
    out += kept[i];
  }
  return true;
}

// Fills every statistic the value sample decides (members 0 to 5 and 13 to 33, and 37).
void sample_statistics(const ValueSample& sample, const CatalogBuildConfig& config, FieldStats& s) {
  std::uint64_t empty = 0;
  std::uint64_t rows = 0;
  std::uint64_t max_count = 0;
  std::uint64_t singletons = 0;
  std::uint64_t char_sum = 0;
  std::uint64_t min_chars = kMaxCount;
  std::uint64_t max_chars = 0;
  std::uint64_t token_sum = 0;
  // One counter per shape test, in the order of `passed`.
  std::array<std::uint64_t, 9> shapes{};
  std::vector<std::pair<std::string, std::string>> normal_groups;
  std::vector<std::pair<std::string, std::string>> signature_groups;
  std::string signature;

  for (const ValueCount& entry : sample.values) {
    const std::string_view trimmed = profile_text::trim(entry.value);
    // A blank entry counts as empty and is left out of every other figure, including m.
    if (trimmed.empty()) {
      ++empty;
      continue;
    }
    // rows sums occurrence counts, while singletons and m count distinct entries.
    rows = saturating_add(rows, entry.count);
    max_count = std::max(max_count, entry.count);
    singletons += entry.count == 1;
    const std::uint64_t chars = utf8_length(trimmed);
    char_sum = saturating_add(char_sum, chars);
    min_chars = std::min(min_chars, chars);
    max_chars = std::max(max_chars, chars);

    std::string normal = normalize_text(trimmed);
    const std::vector<std::string_view> tokens = unicode::whitespace_tokens(normal);
    // A value with no tokens still counts as one.
    token_sum = saturating_add(token_sum, std::max<std::uint64_t>(tokens.size(), 1));

    const ValueShapeFlags f = value_shape_flags(trimmed, normal);
    const std::array<bool, 9> passed = {f.boolean,  f.numeric, f.temporal, f.code,       f.contact,
                                        f.location, f.entity,  f.person,   f.named_thing};
    for (std::size_t k = 0; k < passed.size(); ++k) shapes[k] += passed[k];

    // A value whose normal form is empty still counts in the shares above but joins no collision
    // group.
    if (normal.empty()) continue;
    // Signature pairs keep the normal form as member, so values sharing one normal form count once
    // per signature.
    if (token_signature(tokens, signature)) signature_groups.emplace_back(signature, normal);
    // The move comes last because `tokens` views the buffer of `normal`.
    normal_groups.emplace_back(std::move(normal), trimmed);
  }

  const std::uint64_t n = sample.values.size();
  const std::uint64_t m = n - empty;
  s.sampled_distinct_values = sample.coverage.sampled_distinct_values;
  s.total_distinct_values = sample.coverage.total_distinct_values;
  s.sampled_value_row_count = rows;
  // Without a non-empty value, the maximum count and both ratios keep their defaults.
  if (m > 0) {
    s.max_value_count = max_count;
    if (rows != 0) s.max_value_frequency = ratio(max_count, rows);
    s.singleton_value_ratio = ratio(singletons, m);
  }
  s.truncated = sample.coverage.truncated;
  // When the total is unknown, the sampled distinct count is compared instead.
  s.high_cardinality =
      sample.coverage.total_distinct_values.value_or(sample.coverage.sampled_distinct_values) >=
      config.high_cardinality_threshold;
  s.avg_chars = m > 0 ? ratio(char_sum, m) : 0.0;
  s.min_chars = m > 0 ? min_chars : 0;
  s.max_chars = max_chars;
  s.avg_tokens = m > 0 ? ratio(token_sum, m) : 0.0;
  const auto share = [&](std::size_t k) { return m > 0 ? ratio(shapes[k], m) : 0.0; };
  s.boolean_like_ratio = share(0);
  s.numeric_like_ratio = share(1);
  s.temporal_like_ratio = share(2);
  s.code_like_ratio = share(3);
  s.identifier_like_ratio = share(4);
  s.location_like_ratio = share(5);
  s.entity_like_ratio = share(6);
  s.person_like_ratio = share(7);
  s.named_thing_like_ratio = share(8);

  // collision_figures sorts and deduplicates both vectors in place; neither is read afterwards.
  const GroupFigures normal = collision_figures(normal_groups);
  s.normalized_collision_count = normal.groups;
  s.normalized_collision_value_count = normal.members;
  s.max_normalized_collision_size = normal.largest;
  const GroupFigures signatures = collision_figures(signature_groups);
  s.token_signature_collision_count = signatures.groups;
  s.token_signature_collision_value_count = signatures.members;
  s.max_token_signature_collision_size = signatures.largest;
  s.empty_value_count = empty;
}

// Members 6 to 12: present only with counts, and each ratio only with a non-zero denominator.
void count_statistics(const std::optional<FieldCounts>& counts, FieldStats& s) {
  // Absent counts leave members 6 to 12 at their defaults.
  if (!counts) return;
  s.row_count = counts->row_count;
  s.null_count = counts->null_count;
  s.empty_row_count = counts->empty_count;
  s.non_empty_row_count = counts->non_empty_count;
  if (counts->row_count != 0) {
    s.null_rate = ratio(counts->null_count, counts->row_count);
    s.empty_rate = ratio(counts->empty_count, counts->row_count);
  }
  if (s.total_distinct_values && counts->non_empty_count != 0) {
    // Capped at 1.0 for the case where the distinct total exceeds the non-empty row count.
    s.uniqueness_ratio = std::min(1.0, ratio(*s.total_distinct_values, counts->non_empty_count));
  }
}

}  // namespace

GroupFigures collision_figures(std::vector<std::pair<std::string, std::string>>& pairs) {
  // Sorting brings equal keys together, and unique removes repeated pairs so a member counts once
  // per key. (a,x), (a,x), (a,y), (b,z) give groups 1, members 2 and largest 2.
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  GroupFigures f;
  for (std::size_t i = 0; i < pairs.size();) {
    std::size_t j = i + 1;
    while (j < pairs.size() && pairs[j].first == pairs[i].first) ++j;
    const std::uint64_t size = j - i;
    if (size > 1) {
      ++f.groups;
      f.members += size;
      f.largest = std::max(f.largest, size);
    }
    i = j;
  }
  return f;
}

ValueShapeFlags value_shape_flags(std::string_view trimmed, std::string_view normal_form) {
  ValueShapeFlags f;
  f.boolean = is_boolean_word(normal_form);
  f.numeric = is_numeric_like_value(trimmed);
  f.temporal = is_temporal_like_value(trimmed);
  f.code = is_code_like_value(trimmed);
  f.contact = is_contact_like(trimmed);
  f.location = is_known_location_name(normal_form);
  // Built from flags already computed, so each test runs once; code-like is not part of the
  // exclusion.
  const bool excluded = f.contact || f.boolean || f.numeric || f.temporal || f.location;
  const EntityShapes e = entity_shapes(trimmed, normal_form, excluded);
  f.entity = e.entity;
  f.person = e.person;
  f.named_thing = e.named_thing;
  return f;
}

Result<ValueSample> sample_distinct_values(const TableSource& source, std::string_view table,
                                           std::string_view column, std::uint64_t limit) {
  VK_ASSIGN_OR_RETURN(std::vector<ValueCount> values,
                      source.top_values_and_next(table, column, limit));
  ValueSample sample;
  sample.coverage.sample_limit = limit;
  // At most `limit` entries means the whole column was read, so its size gives both counts
  // exactly.
  if (values.size() <= limit) {
    sample.coverage.sampled_distinct_values = values.size();
    sample.coverage.total_distinct_values = values.size();
    sample.coverage.truncated = false;
    sample.values = std::move(values);
    return sample;
  }
  // The extra entry only signals the cut and is dropped. The total then comes from distinct_count
  // and may be absent.
  values.resize(limit);
  VK_ASSIGN_OR_RETURN(const std::optional<std::uint64_t> total,
                      source.distinct_count(table, column));
  sample.coverage.sampled_distinct_values = limit;
  sample.coverage.total_distinct_values = total;
  sample.coverage.truncated = true;
  sample.values = std::move(values);
  return sample;
}

Result<FieldProfile> profile_field(const TableSource& source, std::string_view table,
                                   SourceColumn column,
                                   std::span<const SourceForeignKey> foreign_keys,
                                   const CatalogBuildConfig& config) {
  FieldProfile p;
  // Only the first matching key becomes the reference.
  for (const SourceForeignKey& key : foreign_keys) {
    if (key.column == column.name) {
      p.is_foreign_key = true;
      p.foreign_key_ref = FieldForeignKeyRef{key.referenced_table, key.referenced_column};
      break;
    }
  }

  std::optional<FieldCounts> counts;
  if (Result<std::optional<FieldCounts>> r = source.field_counts(table, column.name);
      r.has_value()) {
    counts = std::move(r).value();
  } else if (!config.continue_on_sample_error) {
    return std::move(r).error();
  }

  const std::string lower_type = ascii_lower(column.data_type);
  const std::string lower_name = ascii_lower(column.name);

  ValueSample sample;
  // Default coverage {limit, 0, 0, not truncated}, so an unsampled or failed column still reports
  // its limit with zero values.
  sample.coverage = {config.sample_limit, 0, 0, false};
  if (is_sampled(column, lower_type, lower_name)) {
    Result<ValueSample> r = sample_distinct_values(source, table, column.name, config.sample_limit);
    if (r.has_value()) {
      sample = std::move(r).value();
    } else if (!config.continue_on_sample_error) {
      return std::move(r).error();
    } else {
      p.sample_error = r.error().message();
    }
  }

  // count_statistics must follow sample_statistics, because it reads total_distinct_values for the
  // uniqueness ratio. Both must precede the type and eligibility decisions, which read these
  // statistics.
  sample_statistics(sample, config, p.stats);
  count_statistics(counts, p.stats);
  p.semantic_type =
      decide_semantic_type(column.is_primary_key, lower_type, column.name, p.stats, config);
  p.eligibility =
      decide_eligibility(p.semantic_type, column.is_primary_key, p.sample_error, p.stats, config);

  p.table = std::string(table);
  p.is_nullable = column.is_nullable;
  p.is_primary_key = column.is_primary_key;
  p.coverage = sample.coverage;
  if (!is_secret_column_name(column.name)) p.value_counts = std::move(sample.values);
  // The name and data type are moved only after every earlier use of `column`.
  p.name = std::move(column.name);
  p.data_type = std::move(column.data_type);
  return p;
}

}  // namespace vk::db
