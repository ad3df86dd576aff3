// db/catalog/field_index_entry.hpp
//
// FieldIndexEntry: what a DatasetCatalog object keeps for each stored field resolver, in stored
// order, and what catalog-wide resolution works on: the field's identity as stored and in
// identifier form, a summary of its profile, its resolver's pipeline, its default priors, its
// sampled value counts and its alias evidence keyed by normalised value and alias. Plain data;
// wrapping a catalog state fills it once and nothing changes it afterwards.
//
// Invariants the wrapping guarantees and resolution relies on:
//   - normalized_table and normalized_field are normalize_identifier of table and field, and
//     table_tokens and field_tokens the words of those forms;
//   - every key of alias_evidence has two non-empty normal forms, and every record under the
//     key (value v, alias a) has normalize_text(record.alias) == a;
//   - the records of a key are sorted by count descending, then source_field and alias
//     ascending byte-wise.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/hash/hash.h"
#include "core/base/hash_table.hpp"
#include "core/base/owned_store.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/pipeline/priors.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// A field's statistics as catalog resolution reads them: the profile's FieldStats with
// total_distinct_values, sampled_distinct_values and truncated taken from its ValueSampleCoverage
// and the alias collision statistics recomputed from the resolver's alias evidence; its
// eligibility reasons; and the coverage's sample limit.
struct FieldSummary {
  FieldStats stats;
  std::vector<std::string> reasons;
  std::uint64_t sample_limit = 0;

  friend bool operator==(const FieldSummary&, const FieldSummary&) = default;
};

// Key of the alias evidence map: (normal form of a value, normal form of an alias).
struct AliasEvidenceKey {
  std::string value;
  std::string alias;

  friend bool operator==(const AliasEvidenceKey&, const AliasEvidenceKey&) = default;
};

// Hash and equality that also take a pair of views, so a lookup copies no text.
struct AliasEvidenceKeyHash {
  using is_transparent = void;
  using View = std::pair<std::string_view, std::string_view>;
  std::size_t operator()(const View& k) const { return absl::Hash<View>{}(k); }
  std::size_t operator()(const AliasEvidenceKey& k) const {
    return (*this)(View(k.value, k.alias));
  }
};
struct AliasEvidenceKeyEq {
  using is_transparent = void;
  using View = std::pair<std::string_view, std::string_view>;
  static View view(const AliasEvidenceKey& k) { return {k.value, k.alias}; }
  static View view(const View& k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return view(a) == view(b);
  }
};

using AliasEvidenceMap =
    HashMap<AliasEvidenceKey, std::vector<FieldAlias>, AliasEvidenceKeyHash, AliasEvidenceKeyEq>;

// Defined by catalog-wide resolution (db/resolve/long_values.hpp).
class LongValues;

// What catalog-wide resolution has read of a field's long values, made by the first resolve
// that meets one; never copied or moved along with the entry.
using LongValuesCell = OwnedStore<LongValues>;

// Defined by catalog-wide resolution (db/resolve/number_letters.hpp).
class NumberLetters;

// What resolution read of the pipeline's values' numbers and letters, made by the first sentence
// that asks; never copied or moved along with the entry.
using NumberLettersCell = OwnedStore<NumberLetters>;

struct FieldIndexEntry {
  std::string table;  // the stored resolver's table name, exactly as stored
  std::string field;  // the stored resolver's column name, exactly as stored
  std::string normalized_table;
  std::vector<std::string> table_tokens;
  std::string normalized_field;
  std::vector<std::string> field_tokens;
  SemanticType semantic_type = SemanticType::kUnknown;
  FieldSummary summary;
  // The resolver's pipeline. Nothing changes a pipeline but the lookup tables it builds on first
  // use, so one pipeline may serve the entry and the catalog state alike.
  std::shared_ptr<const MappingPipeline> pipeline;
  std::uint64_t persisted_value_count = 0;
  // The stored priors with no years and the default margins; none without stored priors.
  std::optional<PriorContext> default_prior_context;
  // The profiling sample: each value text exactly as stored to its count.
  HashMap<std::string, std::uint64_t> value_counts;
  AliasEvidenceMap alias_evidence;
  // What resolution read of the pipeline's long values (db/resolve/long_values.hpp).
  LongValuesCell long_values;
  // The numbers with one letter after them that the values write (db/resolve/number_letters.hpp).
  NumberLettersCell number_letters;
};

}  // namespace vk::db
