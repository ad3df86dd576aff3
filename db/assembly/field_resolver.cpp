/*
 * Builds the stored resolver snapshot for one field, together with the priors it carries. The
 * generated alias evidence is folded into one deduplicated alias list per value normal form. Each
 * value of the final list is paired with the list of its form, and the pairs go to
 * build_mapping_pipeline with settings chosen by semantic type. Priors come from value counts and
 * from aliases with valid years; a year prior displaces a count prior of the same normal form.
 */
#include "db/assembly/field_resolver.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "core/base/hash_table.hpp"
#include "core/base/utf8.hpp"
#include "core/index/postings.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/trim.hpp"
#include "core/pipeline/pipeline.hpp"
#include "db/aliases/alias_evidence.hpp"

namespace vk::db {
namespace {

constexpr std::size_t kMinAliasChars = 2;  // is_alias_worthy, on a normal form

// Only Code and Category get their own resolver settings; every other semantic type shares the
// kOther settings.
CatalogValueKind value_kind(SemanticType type) noexcept {
  switch (type) {
    case SemanticType::kCode:
      return CatalogValueKind::kCode;
    case SemanticType::kCategory:
      return CatalogValueKind::kCategory;
    default:
      return CatalogValueKind::kOther;
  }
}

// The alias lists by value normal form, from the evidence in its order.
HashMap<std::string, std::vector<std::string>> alias_lists(
    std::span<const AliasEvidence> evidence) {
  HashMap<std::string, std::vector<std::string>> lists;
  // (value normal form, alias normal form) already listed; the two joined by a length prefix.
  HashSet<std::string> listed;
  std::string key;
  for (const AliasEvidence& e : evidence) {
    std::string value_normal = normalize_text(e.value);
    if (value_normal.empty()) continue;
    const std::string_view alias = trim_white_space(e.alias);
    const std::string alias_normal = normalize_text(alias);
    // An alias that trims to nothing has length 0, so it is skipped here as well.
    if (utf8_length(alias_normal) < kMinAliasChars) continue;
    // Example: value form "ab" with alias form "c" gives "2:abc", while "a" with "bc" gives
    // "1:abc", so the two pairs never collide.
    key = std::to_string(value_normal.size());
    key.push_back(':');
    key.append(value_normal);
    key.append(alias_normal);
    if (!listed.insert(key).second) continue;
    // The list stores the trimmed text, not its normal form, and the first spelling of each alias
    // form wins.
    lists[std::move(value_normal)].emplace_back(alias);
  }
  return lists;
}

using YearKey = std::tuple<std::string, std::optional<std::int32_t>, std::optional<std::int32_t>>;

std::vector<Prior> year_priors(const FieldProfile& field) {
  std::vector<Prior> priors;
  HashSet<YearKey> seen;
  for (const FieldValueAliases& entry : field.value_aliases) {
    for (const FieldAlias& a : entry.aliases) {
      if (!a.valid_from_year && !a.valid_to_year) continue;
      // Deduplicated by entry value text and both years, so the same years offered through several
      // aliases give one prior.
      if (!seen.insert(YearKey{entry.value, a.valid_from_year, a.valid_to_year}).second) continue;
      priors.push_back(Prior{entry.value, 1.0, a.valid_from_year, a.valid_to_year});
    }
  }
  return priors;
}

std::vector<Prior> count_priors(std::span<const ValueCount> values) {
  struct Total {
    std::string_view text;  // the first value text of the normal form
    double sum = 0.0;
  };
  HashMap<std::string, Total> totals;
  for (const ValueCount& v : values) {
    // A zero count neither adds to a sum nor claims the first text of a form.
    if (v.count == 0) continue;
    std::string normal = normalize_text(v.value);
    if (normal.empty()) continue;
    Total& total = totals.try_emplace(std::move(normal), Total{v.value, 0.0}).first->second;
    total.sum += static_cast<double>(v.count);
  }
  double m = 0.0;
  for (const auto& [normal, total] : totals) m = std::max(m, total.sum);
  // With no positive sum, or a largest sum of 1, ln m would be zero or negative, so no count
  // priors are given.
  if (!(m > 1.0)) return {};

  std::vector<std::pair<std::string_view, const Total*>> above_one;
  for (const auto& [normal, total] : totals) {
    if (total.sum > 1.0) above_one.emplace_back(normal, &total);
  }
  // Sorting by normal form makes the output order independent of hash-table iteration.
  std::sort(above_one.begin(), above_one.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  const double log_m = std::log(m);
  std::vector<Prior> priors;
  priors.reserve(above_one.size());
  for (const auto& [normal, total] : above_one) {
    // Example: sums 100, 10 and 1 give m = 100. The first gets 1.0, the second ln 10 / ln 100 =
    // 0.5, and the third none, since only sums above 1 count. The text view points into values and
    // is copied into the prior here.
    priors.push_back(Prior{std::string(total->text), std::min(1.0, std::log(total->sum) / log_m),
                           std::nullopt, std::nullopt});
  }
  return priors;
}

}  // namespace

std::vector<Prior> resolver_priors(const FieldProfile& field, std::span<const ValueCount> values) {
  std::vector<Prior> priors = count_priors(values);
  std::vector<Prior> by_year = year_priors(field);
  if (!by_year.empty()) {
    HashSet<std::string> year_values;
    // Compared by normal form, so a count prior is dropped when a year prior names the same form
    // in any spelling.
    for (const Prior& p : by_year) year_values.insert(normalize_text(p.value));
    std::erase_if(priors,
                  [&](const Prior& p) { return year_values.contains(normalize_text(p.value)); });
  }
  priors.insert(priors.end(), std::make_move_iterator(by_year.begin()),
                std::make_move_iterator(by_year.end()));
  return priors;
}

MappingPipelineSnapshot build_field_resolver(const FieldProfile& field,
                                             std::span<const ValueCount> values) {
  std::vector<AliasEvidence> evidence = build_generated_alias_map(field, values);
  const HashMap<std::string, std::vector<std::string>> lists = alias_lists(evidence);

  std::vector<PipelineEntry> entries;
  entries.reserve(values.size());
  for (const ValueCount& v : values) {
    PipelineEntry entry{v.value, {}};
    // With no alias lists at all, normalising every value is skipped.
    if (!lists.empty()) {
      const std::string normal = normalize_text(v.value);
      // Values that share a normal form each receive their own copy of the same list.
      if (const auto it = lists.find(lookup_key(normal)); it != lists.end())
        entry.aliases = it->second;
    }
    entries.push_back(std::move(entry));
  }

  MappingPipelineSnapshot snapshot;
  snapshot.version = kFieldResolverSnapshotVersion;
  snapshot.table = field.table;
  snapshot.column = field.name;
  snapshot.pipeline =
      build_mapping_pipeline(entries, catalog_resolver_config(value_kind(field.semantic_type)));
  snapshot.persisted_value_count = snapshot.pipeline.value_count();
  snapshot.priors = resolver_priors(field, values);
  snapshot.alias_evidence = std::move(evidence);
  return snapshot;
}

}  // namespace vk::db
