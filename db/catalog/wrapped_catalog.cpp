/*
 * Turns a catalog state into the form the catalog serves. wrap_catalog rebuilds the runtime from
 * the state, moves the state behind a shared const pointer, then builds one entry per stored
 * resolver and the directory over that same state. collect_alias_collisions does the work for each
 * entry: it finds the resolver's field profile by exact names, copies its summary and value
 * counts, files alias evidence under normalised keys, recounts alias collisions from those keys,
 * and fills in the identifier forms, pipeline and priors.
 */
#include "db/catalog/wrapped_catalog.hpp"

#include <algorithm>
#include <utility>

#include "core/base/core_error.hpp"
#include "core/base/hash_table.hpp"
#include "core/normalize/identifier.hpp"
#include "core/normalize/normalize.hpp"
#include "core/pipeline/prior_context.hpp"
#include "db/model/catalog_runtime.hpp"

namespace vk::db {
namespace {

// This reason is appended to a summary when the recount finds at least one alias filed under two
// or more values.
constexpr std::string_view kAliasCollisions = "alias_collisions";

const FieldProfile* field_named(const CatalogModel& catalog, std::string_view table,
                                std::string_view field) {
  for (const TableProfile& t : catalog.tables) {
    if (t.name != table) continue;
    for (const FieldProfile& f : t.fields) {
      if (f.name == field) return &f;
    }
    return nullptr;  // only the first table of that name is searched, as the runtime does
  }
  return nullptr;
}

// The coverage's three figures overwrite the profile's own copies in stats, and the collision
// figures are replaced later by count_alias_collisions.
FieldSummary summarize_field(const FieldProfile& p) {
  FieldSummary m;
  m.stats = p.stats;
  m.stats.total_distinct_values = p.coverage.total_distinct_values;
  m.stats.sampled_distinct_values = p.coverage.sampled_distinct_values;
  m.stats.truncated = p.coverage.truncated;
  m.reasons = p.eligibility.reasons;
  m.sample_limit = p.coverage.sample_limit;
  return m;
}

// A record whose value or alias normalises to empty is dropped without notice. Records that share
// both normal forms pile up under one key in filing order.
void file_alias(AliasEvidenceMap& map, std::string_view value, FieldAlias alias) {
  std::string nv = normalize_text(value);
  if (nv.empty()) return;
  std::string na = normalize_text(alias.alias);
  if (na.empty()) return;
  map[AliasEvidenceKey{std::move(nv), std::move(na)}].push_back(std::move(alias));
}

AliasEvidenceMap alias_evidence_of(const MappingPipelineSnapshot& resolver,
                                   const FieldProfile& profile) {
  AliasEvidenceMap map;
  // The resolver's evidence and the profile's value_aliases are never merged. Any resolver
  // evidence at all hides the profile's aliases completely.
  if (!resolver.alias_evidence.empty()) {
    for (const AliasEvidence& e : resolver.alias_evidence) {
      file_alias(map, e.value,
                 FieldAlias{e.alias, e.source_field, e.count, e.valid_from_year, e.valid_to_year});
    }
  } else {
    for (const FieldValueAliases& entry : profile.value_aliases) {
      for (const FieldAlias& alias : entry.aliases) file_alias(map, entry.value, alias);
    }
  }
  for (auto& [key, records] : map) {
    // The sort is stable, so records equal in count, source_field and alias keep their filing
    // order. For example, counts 5, 3 and 3 with sources "b" and "a" on the two 3s end up as 5,
    // then "a", then "b".
    std::stable_sort(records.begin(), records.end(), [](const FieldAlias& a, const FieldAlias& b) {
      if (a.count != b.count) return a.count > b.count;
      if (a.source_field != b.source_field) return a.source_field < b.source_field;
      return a.alias < b.alias;
    });
  }
  return map;
}

void count_alias_collisions(const AliasEvidenceMap& evidence, FieldSummary& summary) {
  // The views point into the evidence keys, which outlive this local map. For example, alias "ny"
  // under values "new york" and "newport" gives a set of size 2, which is one collision: count 1,
  // value_count 2, largest 2.
  HashMap<std::string_view, HashSet<std::string_view>> values_by_alias;
  for (const auto& [key, records] : evidence) values_by_alias[key.alias].insert(key.value);
  std::uint64_t count = 0, value_count = 0, largest = 0;
  for (const auto& [alias, values] : values_by_alias) {
    if (values.size() < 2) continue;
    ++count;
    value_count += values.size();
    largest = std::max<std::uint64_t>(largest, values.size());
  }
  summary.stats.alias_collision_count = count;
  summary.stats.alias_collision_value_count = value_count;
  summary.stats.max_alias_collision_size = largest;
  // The find keeps the reason from being added twice when the profile's reasons already list it.
  if (count > 0 && std::find(summary.reasons.begin(), summary.reasons.end(), kAliasCollisions) ==
                       summary.reasons.end()) {
    summary.reasons.emplace_back(kAliasCollisions);
  }
}

std::vector<std::string> words_of(std::string_view identifier_form) {
  std::vector<std::string> words;
  for (std::string_view w : normal_form_tokens(identifier_form)) words.emplace_back(w);
  return words;
}

}  // namespace

FieldIndexEntry collect_alias_collisions(const MappingPipelineSnapshot& resolver,
                                         std::shared_ptr<const MappingPipeline> pipeline,
                                         const CatalogModel& catalog) {
  FieldIndexEntry entry;
  // An absent table or column becomes the empty string, and that empty name is looked up like any
  // other.
  entry.table = resolver.table.value_or(std::string());
  entry.field = resolver.column.value_or(std::string());
  const FieldProfile* profile = field_named(catalog, entry.table, entry.field);
  if (profile == nullptr)
    throw InternalError("stored resolver " + entry.table + "." + entry.field +
                        " has no field profile");
  entry.semantic_type = profile->semantic_type;
  entry.summary = summarize_field(*profile);
  entry.value_counts.reserve(profile->value_counts.size());
  // If the profile lists a value twice, the later count overwrites the earlier one.
  for (const ValueCount& vc : profile->value_counts) entry.value_counts[vc.value] = vc.count;
  entry.alias_evidence = alias_evidence_of(resolver, *profile);
  // This must come after alias_evidence_of, because it reads the filed keys. It must also come
  // after summarize_field, whose collision figures it overwrites.
  count_alias_collisions(entry.alias_evidence, entry.summary);
  entry.normalized_table = normalize_identifier(entry.table);
  entry.table_tokens = words_of(entry.normalized_table);
  entry.normalized_field = normalize_identifier(entry.field);
  entry.field_tokens = words_of(entry.normalized_field);
  entry.pipeline = std::move(pipeline);
  entry.default_prior_context = default_prior_context(resolver.priors);
  entry.persisted_value_count = resolver.persisted_value_count;
  return entry;
}

Result<WrappedCatalog> wrap_catalog(CatalogState state, std::optional<std::string> database_path) {
  // The runtime is built from the state before the state is moved away. On failure the error
  // returns here and the state is dropped.
  VK_ASSIGN_OR_RETURN(CoreCatalog runtime, build_catalog_runtime(state));
  WrappedCatalog wrapped;
  auto shared = std::make_shared<const CatalogState>(std::move(state));
  wrapped.entries.reserve(shared->resolvers.size());
  for (const MappingPipelineSnapshot& resolver : shared->resolvers) {
    // This is the aliasing constructor: the pointer shares ownership of the whole state but points
    // at this resolver's pipeline. The state therefore lives as long as any entry's pipeline does.
    std::shared_ptr<const MappingPipeline> pipeline(shared, &resolver.pipeline);
    wrapped.entries.push_back(
        collect_alias_collisions(resolver, std::move(pipeline), shared->catalog));
  }
  // The directory refers into *shared. Moving the shared pointer on the next line moves only the
  // pointer, so those references stay valid.
  wrapped.directory = CatalogDirectory(shared->catalog.tables, shared->resolvers);
  wrapped.state = std::move(shared);
  wrapped.runtime = std::move(runtime);
  wrapped.database_path = std::move(database_path);
  return wrapped;
}

}  // namespace vk::db
