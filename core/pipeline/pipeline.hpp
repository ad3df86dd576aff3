// core/pipeline/pipeline.hpp
//
// MappingPipeline: one resolver. The canonical values of one list, indexed every way the matching
// core searches them, with the settings that govern how a query is resolved against them.
//
//   CompositeIndex   the five indexes (BK-tree, trigram, phonetic and initialism indexes over the
//                    values' normal forms, plus the alias index) and the candidate mode
//   ExactMatchTable  normal form -> canonical values having it
//   ResolverConfig   search limits, score weights, calibration, score floor, abstention
//   lookup_tables    key-variant tables, built by the first query that needs them; never stored
//
// Value ids: value id i is the i-th value kept by the build. The four value indexes are filled in
// lockstep, so node i of the BK-tree and entry i of the trigram, phonetic and initialism indexes
// all hold the normal form of value i. The value count is the BK-tree's node count (duplicates
// included). Every alias owner id is such a value id.
//
// Member order everywhere below is the stored order of the snapshot format
// (core/pipeline/snapshot.hpp). Settings decoded from snapshot bytes are taken as stored,
// unchecked; pipelines built here have CandidateMode::kUnion and reserved_mode 0.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/hash_table.hpp"
#include "core/base/owned_store.hpp"
#include "core/index/alias_index.hpp"
#include "core/index/bk_tree.hpp"
#include "core/index/edit_search.hpp"
#include "core/index/initialism_index.hpp"
#include "core/index/phonetic_index.hpp"
#include "core/index/trigram_index.hpp"

namespace vk {

// Weights of the raw score: the first twelve in MetricVector order, then the multi-signal bonus.
struct MappingWeights {
  double exact = 6.0;
  double levenshtein = 1.0;
  double jaro_winkler = 1.2;
  double token_overlap = 2.0;
  double trigram = 1.0;
  double phonetic = 1.0;
  double soundex = 1.0;
  double initialism = 0.5;
  double damerau_levenshtein = 0.8;
  double lcs_ratio = 0.6;
  double ngram_cosine = 0.7;
  double prefix_suffix = 0.4;
  double multi_signal_bonus = 0.5;

  friend bool operator==(const MappingWeights&, const MappingWeights&) = default;
};

// Parameters of the calibrated raw score (used only when calibrated_scoring is on).
struct ScoreCalibration {
  double logistic_scale = 0.5;
  double logistic_midpoint = 8.0;
  double edit_sound_weight = 0.3;           // edit-and-sound interaction
  double shape_token_weight = 0.25;         // shape-and-token interaction
  double trigram_subsequence_weight = 0.2;  // trigram-and-subsequence interaction

  friend bool operator==(const ScoreCalibration&, const ScoreCalibration&) = default;
};

// The search limits; a resolve request may replace the group as a whole. Defaults are the
// EntityResolver's.
struct QueryConfig {
  std::uint32_t max_edit_distance = 2;  // bound of the BK-tree and alias searches
  double min_trigram_similarity = 0.3;  // floor of the trigram and alias searches
  std::uint64_t max_candidates = 100;   // the cut of fuzzy generation (each of its two groups)

  friend bool operator==(const QueryConfig&, const QueryConfig&) = default;
};

// Settings of the abstention evidence test.
struct AbstentionConfig {
  bool enabled = true;
  bool require_meaningful_token_evidence = true;
  bool reject_numeric_mismatch = true;
  double min_fuzzy_token_similarity = 0.8;

  friend bool operator==(const AbstentionConfig&, const AbstentionConfig&) = default;
};

// All settings of one resolver, in stored order. A default-constructed ResolverConfig holds the
// defaults of an EntityResolver built without settings.
struct ResolverConfig {
  QueryConfig query;
  // Three-valued (0, 1 or 2); stored, copied and carried through snapshots, read by nothing.
  std::uint8_t reserved_mode = 0;
  MappingWeights weights;
  bool calibrated_scoring = false;
  ScoreCalibration calibration;
  // The explanation flag of a resolve request that does not give one.
  bool default_include_explanations = false;
  // Raw-score floor; absent means no floor.
  std::optional<double> min_raw_score;
  AbstentionConfig abstention;

  friend bool operator==(const ResolverConfig&, const ResolverConfig&) = default;
};

// The kinds of catalog field that get distinct resolver settings (the catalog maps its semantic
// types onto these: Code, Category, and everything else).
enum class CatalogValueKind : std::uint8_t { kCode, kCategory, kOther };

// The settings the catalog builder stores for a field: max_edit_distance and
// min_trigram_similarity by kind (Code 1 / 0.45, Category 2 / 0.25, other 3 / 0.15),
// max_candidates 100, min_raw_score 0.01, everything else default.
ResolverConfig catalog_resolver_config(CatalogValueKind kind);

// How fuzzy candidate generation combines the hit sets of its passes (stored as 0, 1, 2).
enum class CandidateMode : std::uint8_t {
  kUnion = 0,              // E | T | P | I | A
  kIntersection = 1,       // (E & T & P & I) | A
  kEditDistanceGated = 2,  // (E & (T | P | I)) | A
};

// Normal form (non-empty) -> canonical values having it, exactly as given, in build order; a value
// given twice is listed twice. Iteration order is unspecified.
using ExactMatchTable = HashMap<std::string, std::vector<std::string>, TextHash, TextEq>;

struct CompositeIndex {
  BkTree bk_tree;  // node i: normal form of value i
  TrigramIndex trigram_index;
  PhoneticIndex phonetic_index;
  InitialismIndex initialism_index;
  AliasIndex alias_index;
  CandidateMode candidate_mode = CandidateMode::kUnion;
  // Derived, never stored: the BK-tree and the trigram index hold the same texts in the same
  // order, so the trigram postings may filter the edit-distance search. Set by the builder and
  // by the snapshot reader, which compares the texts.
  TextPairing values_paired;

  friend bool operator==(const CompositeIndex&, const CompositeIndex&) = default;
};

// Defined by the lookup tables (core/pipeline/lookup_tables.hpp).
struct LookupTables;

// The once-filled cell of a pipeline's lookup tables: empty after building and decoding, filled by
// the first caller of get_or_build (concurrent callers wait for that build), then read only. A
// build that throws leaves the cell empty, so the next caller builds again.
//
// The tables refer to the pipeline's ExactMatchTable keys by address (core/pipeline/
// lookup_tables.hpp). A move takes them along: the table's keys stay where they are when the
// pipeline moves. A copy or a copy-assignment leaves the copy's cell empty, and the copy builds
// tables of its own on first need: they hold the same pairs under the same keys, though keys
// and the pairs of a list may stand in another order (lookup_tables.hpp), so they answer alike.
class LookupTablesCell {
 public:
  LookupTablesCell() = default;
  LookupTablesCell(const LookupTablesCell&) noexcept {}
  LookupTablesCell(LookupTablesCell&& other) noexcept { take(other); }
  LookupTablesCell& operator=(const LookupTablesCell& other) noexcept {
    if (this != &other) {
      LookupTablesCell empty;
      take(empty);
    }
    return *this;
  }
  LookupTablesCell& operator=(LookupTablesCell&& other) noexcept {
    if (this != &other) take(other);
    return *this;
  }

  // The tables, or nullptr while the cell is empty. Never builds.
  const LookupTables* get() const noexcept { return ready_.load(std::memory_order_acquire); }

  // The tables, built first by `build()` (returning a LookupTables by value) when the cell is
  // empty.
  template <class Build>
  const LookupTables& get_or_build(Build&& build) const {
    if (const LookupTables* ready = get()) return *ready;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!tables_) {
      tables_ = std::make_shared<const LookupTables>(std::forward<Build>(build)());
      ready_.store(tables_.get(), std::memory_order_release);
    }
    return *tables_;
  }

 private:
  // Holds the tables of `other` (none when it is empty), which is left empty.
  void take(LookupTablesCell& other) noexcept {
    std::shared_ptr<const LookupTables> tables;
    {
      const std::lock_guard<std::mutex> lock(other.mutex_);
      tables = std::move(other.tables_);
      other.ready_.store(nullptr, std::memory_order_release);
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    tables_ = std::move(tables);
    ready_.store(tables_.get(), std::memory_order_release);
  }

  mutable std::mutex mutex_;
  mutable std::shared_ptr<const LookupTables> tables_;
  mutable std::atomic<const LookupTables*> ready_{nullptr};
};

// Defined by the scoring of hits (core/scoring/long_texts.hpp).
class LongTexts;

// What queries have read of a pipeline's long texts (core/scoring/long_texts.hpp), made by the
// first query that meets one; never copied or moved along with the pipeline.
using LongTextsCell = OwnedStore<LongTexts>;

struct MappingPipeline {
  CompositeIndex index;
  ExactMatchTable exact_match_table;
  ResolverConfig config;
  LookupTablesCell lookup_tables;
  LongTextsCell long_texts;

  // The number of values: the BK-tree's node count, duplicates included.
  std::uint64_t value_count() const noexcept { return index.bk_tree.size(); }
};

// One entry of a build: a canonical value with its raw aliases.
struct PipelineEntry {
  std::string value;
  std::vector<std::string> aliases;
};

// Builds a resolver. Each value is normalised (normalize_text, all options on); a value whose
// normal form is empty is dropped with all its aliases. Every kept value is listed in the exact
// match table under its normal form and inserted into the four value indexes in lockstep (ids in
// kept order, no deduplication); then its aliases go into the alias index under its id (an alias
// whose normal form is empty is skipped). candidate_mode is kUnion, lookup tables empty. Never
// fails.
MappingPipeline build_mapping_pipeline(const std::vector<PipelineEntry>& entries,
                                       ResolverConfig config);

}  // namespace vk
