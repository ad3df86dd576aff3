/*
 * Profiles one table and records its aliases. profile() runs the steps in order: it profiles each
 * column, pairs fields with pairs_of, samples each pair with sample_pairs, then adds generated,
 * caller, location and collision data. One ContactColumns object is shared by pairing and
 * sampling, so each field's contact check runs at most once per table. IndexesByField creates a
 * field's indexes only when a step first records into it, and each step makes a fresh set. The two
 * profile_table overloads differ only in whether the BuildSource is passed as `ahead`, which adds
 * the ask-ahead calls and changes no result.
 */
#include "db/assembly/table_profile.hpp"

#include <optional>
#include <string>
#include <utility>

#include "core/normalize/identifier.hpp"
#include "db/aliases/column_pairing.hpp"
#include "db/aliases/paired_mining.hpp"
#include "db/assembly/build_source.hpp"
#include "db/assembly/build_timer.hpp"
#include "db/assembly/field_aliases.hpp"
#include "db/assembly/field_resolvers.hpp"
#include "db/assembly/table_aliases.hpp"
#include "db/profile/column_names.hpp"
#include "db/profile/field_profile.hpp"

namespace vk::db {
namespace {

// pair_sample_limit never returns more than this many rows.
constexpr std::uint64_t kMaxPairSampleRows = 10000;

// is_contact_column_name of each field of a table, asked at most once (it may scan the sampled
// values): it reads only what step 1 fills, which later steps do not change.
class ContactColumns {
 public:
  // known_ starts with one empty slot per field, meaning "not asked yet".
  explicit ContactColumns(std::span<const FieldProfile> fields)
      : fields_(fields), known_(fields.size()) {}

  // `i` must be a position in the span given at construction. The first call stores the answer,
  // and later calls return it without rescanning.
  bool operator()(std::size_t i) {
    if (!known_[i]) known_[i] = is_contact_column_name(fields_[i]);
    return *known_[i];
  }

 private:
  std::span<const FieldProfile> fields_;
  std::vector<std::optional<bool>> known_;
};

bool takes_alias_type(SemanticType type) noexcept {
  return type == SemanticType::kEntityName || type == SemanticType::kLocation ||
         type == SemanticType::kCategory;
}

std::vector<AliasColumnPair> pairs_of(std::span<const FieldProfile> fields,
                                      const CatalogBuildConfig& config,
                                      ContactColumns& is_contact) {
  // A pair is dropped when either side has more sampled distinct values than this.
  const std::uint64_t most = config.alias_mining_distinct_threshold;
  std::vector<AliasColumnPair> pairs;
  for (std::size_t v = 0; v < fields.size(); ++v) {
    const FieldProfile& value = fields[v];
    if (!value.eligibility.resolvable) continue;
    for (std::size_t a = 0; a < fields.size(); ++a) {
      const FieldProfile& alias = fields[a];
      if (a == v) continue;
      // Short-circuit: the contact check runs only for a non-resolvable candidate.
      if (!alias.eligibility.resolvable && !is_contact(a)) continue;
      // The cheap truncation and size tests run before takes_aliases_from. With three resolvable,
      // untruncated fields, up to six ordered pairs are judged.
      if (value.stats.truncated || alias.stats.truncated) continue;
      if (value.stats.sampled_distinct_values > most ||
          alias.stats.sampled_distinct_values > most) {
        continue;
      }
      // The contact answer is taken from ContactColumns' cache when the test above already asked
      // it.
      if (takes_aliases_from(value, alias, is_contact(a), config)) pairs.push_back({v, a});
    }
  }
  return pairs;
}

// The indexes of each field, built when a step first records into it.
class IndexesByField {
 public:
  explicit IndexesByField(std::size_t n) : indexes_(n) {}

  // The indexes are built from the field as it is at the first request within this object's life.
  FieldAliasIndexes& of(std::span<const FieldProfile> fields, std::size_t i) {
    if (!indexes_[i]) indexes_[i].emplace(fields[i]);
    return *indexes_[i];
  }

 private:
  std::vector<std::optional<FieldAliasIndexes>> indexes_;
};

// The questions profile_field opens each column with (its field_counts, and its
// top_values_and_next when the column is sampled), learnt by profiling the column against a
// source that answers none: which columns are sampled, and with what limit, is the profiler's
// rule, so the profiler is asked. (It profiles on after a failed answer when
// `continue_on_sample_error` is on.)
std::vector<SourceQuestion> opening_questions(std::string_view table,
                                              std::span<const SourceColumn> columns,
                                              const CatalogBuildConfig& config) {
  // A copy with the flag forced on lets profiling run past every unanswered question to the end,
  // so all of a column's opening questions are recorded; the caller's config stays untouched.
  CatalogBuildConfig probing = config;
  probing.continue_on_sample_error = true;
  const QuestionProbe probe;
  for (const SourceColumn& column : columns) {
    (void)profile_field(probe, table, column, {}, probing);
  }
  return probe.asked();
}

// Step 3.
Result<void> sample_pairs(const TableSource& source, const BuildSource* ahead,
                          std::string_view table, std::span<FieldProfile> fields,
                          std::span<const AliasColumnPair> pairs, const CatalogBuildConfig& config,
                          ContactColumns& is_contact) {
  // With no pairs, nothing is asked ahead and nothing is read.
  if (pairs.empty()) return {};
  const std::uint64_t limit = pair_sample_limit(config.sample_limit);
  // The questions use the same table, column names and limit, in the same order, as the loop below
  // passes to value_alias_pairs.
  if (ahead != nullptr && ahead->reads_ahead()) {
    std::vector<SourceQuestion> questions;
    for (const AliasColumnPair& pair : pairs) {
      questions.push_back({SourceQuestion::Kind::kValueAliasPairs, std::string(table),
                           fields[pair.value].name, fields[pair.alias].name, limit});
    }
    ahead->ask_ahead(questions);
  }
  IndexesByField indexes(fields.size());
  for (const AliasColumnPair& pair : pairs) {
    FieldProfile& value = fields[pair.value];
    const FieldProfile& alias = fields[pair.alias];
    Result<std::vector<ValueAliasCount>> rows =
        source.value_alias_pairs(table, value.name, alias.name, limit);
    // With the flag off, the first failure returns at once; the partly filled fields are dropped
    // along with the profile.
    if (!rows) {
      if (!config.continue_on_sample_error) return std::move(rows).error();
      value.eligibility.reasons.push_back("alias_sample_error:" + alias.name + ":" +
                                          rows.error().message());
      // The failed pair records nothing, and the remaining pairs are still sampled.
      continue;
    }
    record_pair_sample(value, indexes.of(fields, pair.value), alias, is_contact(pair.alias), *rows,
                       PairRecording::kAdd);
  }
  return {};
}

}  // namespace

void record_pair_sample(FieldProfile& value, FieldAliasIndexes& indexes, const FieldProfile& alias,
                        bool alias_is_contact, std::span<const ValueAliasCount> rows,
                        PairRecording how) {
  for (const GeneratedAlias& a : pair_sample_aliases(value, alias, alias_is_contact, rows)) {
    // kAdd passes no validity years, and every alias carries the alias column's name as its
    // source.
    if (how == PairRecording::kAdd) {
      add_field_alias(value, indexes, a.value, a.alias, alias.name, a.count, std::nullopt,
                      std::nullopt);
    } else {
      record_field_alias(value, indexes, a.value, a.alias, alias.name, a.count);
    }
  }
}

std::uint64_t pair_sample_limit(std::uint64_t sample_limit) noexcept {
  // A sample limit of 0 still samples one row.
  if (sample_limit == 0) return 1;
  // Comparing against 10000 / 4 avoids overflow in the multiplication. For example, 2000 gives
  // 8000, 2500 gives exactly 10000, and 2501 or more gives the cap.
  return sample_limit > kMaxPairSampleRows / 4 ? kMaxPairSampleRows : 4 * sample_limit;
}

bool takes_aliases_from(const FieldProfile& value, const FieldProfile& alias, bool alias_is_contact,
                        const CatalogBuildConfig& config) {
  // A secret column's texts must never become aliases (docs/design.md, item 5), and its own
  // values are not kept to take any.
  if (is_secret_column_name(alias.name) || is_secret_column_name(value.name)) return false;
  // If the EntityName branch fails, the pair can still pass through pair_alias_columns below.
  if (value.semantic_type == SemanticType::kEntityName &&
      (alias.semantic_type == SemanticType::kCode ||
       (is_alias_column_name(alias.name) && takes_alias_type(alias.semantic_type)) ||
       alias_is_contact) &&
      is_entity_name_column(value, config)) {
    return true;
  }
  return pair_alias_columns(value, alias, config);
}

std::vector<AliasColumnPair> alias_column_pairs(std::span<const FieldProfile> fields,
                                                const CatalogBuildConfig& config) {
  // A fresh cache, since no caller object outlives this call.
  ContactColumns is_contact(fields);
  return pairs_of(fields, config, is_contact);
}

void add_caller_alias_entries(std::span<FieldProfile> fields,
                              std::span<const CatalogAliasSpec> entries) {
  if (entries.empty()) return;
  // Each field's normalized table and name are computed once, on first need, and reused for every
  // entry.
  std::vector<std::optional<std::pair<std::string, std::string>>> names(fields.size());
  IndexesByField indexes(fields.size());
  for (const CatalogAliasSpec& entry : entries) {
    const std::string table = normalize_identifier(entry.table);
    const std::string column = normalize_identifier(entry.column);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      FieldProfile& field = fields[i];
      // A non-resolvable field is skipped before its names are normalized.
      if (!field.eligibility.resolvable) continue;
      if (!names[i])
        names[i].emplace(normalize_identifier(field.table), normalize_identifier(field.name));
      if (names[i]->first != table || names[i]->second != column) continue;
      FieldAliasIndexes& index = indexes.of(fields, i);
      for (const std::string& alias : entry.aliases) {
        add_field_alias(field, index, entry.canonical, alias, kCallerAliasSource, 1,
                        entry.valid_from_year, entry.valid_to_year);
      }
      // An entry stops at its first matching field, so a later field with the same normalized
      // names gets nothing from it.
      break;
    }
  }
}

namespace {

// Profiles the table; with `ahead` (the build's own source, which `source` then is), asks its
// questions ahead: the columns' opening questions before step 1, each field's resolver re-sample
// once it is profiled, the resolver-time pair samples after step 1, and the pair samples before
// step 3.
Result<TableProfile> profile(const TableSource& source, const BuildSource* ahead, SourceTable table,
                             std::vector<SourceForeignKey> foreign_keys,
                             const CatalogBuildConfig& config, BuildTimings* timings) {
  Stopwatch watch(timings);
  // The table's opening questions are asked before its first column is profiled.
  if (ahead != nullptr) ask_table_ahead(*ahead, table, config);
  const ResolverLimits limits = resolver_limits(config);
  // Only the name is moved out, and the loop below still reads table.columns.
  TableProfile profile{std::move(table.name), {}};
  std::vector<FieldProfile>& fields = profile.fields;
  fields.reserve(table.columns.size());
  for (SourceColumn& column : table.columns) {
    // The first failing column ends the table, and the fields already profiled are discarded.
    VK_ASSIGN_OR_RETURN(FieldProfile field, profile_field(source, profile.name, std::move(column),
                                                          foreign_keys, config));
    if (ahead != nullptr) ask_resample_ahead(*ahead, field, limits);
    fields.push_back(std::move(field));
  }
  watch.lap(&BuildTimings::field_profiles);
  // Mining is asked only after all fields exist, since a field's candidates are drawn from the
  // whole table.
  if (ahead != nullptr) ask_mining_ahead(*ahead, fields, config);

  // Caller entries come after the generated aliases, and collision figures come last because they
  // read every alias the steps before recorded.
  ContactColumns is_contact(fields);
  const std::vector<AliasColumnPair> pairs = pairs_of(fields, config, is_contact);
  VK_TRY(sample_pairs(source, ahead, profile.name, fields, pairs, config, is_contact));
  add_generated_aliases(fields);
  add_caller_alias_entries(fields, config.alias_entries);
  add_location_table_aliases(fields);
  record_alias_collisions(fields);
  watch.lap(&BuildTimings::table_aliases);
  return profile;
}

}  // namespace

void ask_table_ahead(const BuildSource& source, const SourceTable& table,
                     const CatalogBuildConfig& config) {
  // When the source does not read ahead, this does nothing and the probe never runs.
  if (source.reads_ahead()) source.ask_ahead(opening_questions(table.name, table.columns, config));
}

Result<TableProfile> profile_table(const TableSource& source, SourceTable table,
                                   std::vector<SourceForeignKey> foreign_keys,
                                   const CatalogBuildConfig& config, BuildTimings* timings) {
  return profile(source, nullptr, std::move(table), std::move(foreign_keys), config, timings);
}

Result<TableProfile> profile_table(const BuildSource& source, SourceTable table,
                                   std::vector<SourceForeignKey> foreign_keys,
                                   const CatalogBuildConfig& config, BuildTimings* timings) {
  return profile(source, &source, std::move(table), std::move(foreign_keys), config, timings);
}

}  // namespace vk::db
