// core/pipeline/candidates.hpp
//
// Fuzzy candidate generation: the search behind the last pass of a resolve. The normalised
// query is put to all five indexes of a CompositeIndex (edit distance, trigram, phonetic,
// initialism, alias), the hit sets are combined by the index's candidate mode, every candidate
// gets the alias through which it matched best, and the candidates are put in a total order of
// evidence and cut (after the full sort, so the best ones are kept).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pipeline/pipeline.hpp"

namespace vk {

struct FuzzyCandidate {
  // The value's normal form: a view of its BkTree node text, valid while the index is (a
  // long value is not copied once per query).
  std::string_view text;
  std::optional<std::string> matched_alias;  // the best alias of the value; absent without one
  std::uint32_t value_id = 0;
  bool edit_distance_hit = false;
  bool trigram_hit = false;
  bool phonetic_hit = false;
  bool initialism_hit = false;
  bool alias_hit = false;

  friend bool operator==(const FuzzyCandidate&, const FuzzyCandidate&) = default;
};

// Candidate ids by mode, with E, T, P, I, A the five hit sets:
//   Union              E | T | P | I | A
//   Intersection       (E & T & P & I) | A
//   EditDistanceGated  (E & (T | P | I)) | A
//
// Best alias of an id: the first of its alias hits (in the alias search's order), replaced by a
// later hit with a higher initialism_match_grade against the query, or an equal grade and a
// strictly higher alias similarity (1 - true Damerau-Levenshtein distance / the longer length,
// in scalar values; 1.0 for two empty texts).
//
// Texts of fewer than three characters, values and aliases alike, are never trigram hits: all
// their trigrams hold padding (docs/design.md, item 20).
//
// Order, first difference decides: text equals the query; matched alias equals the query; alias
// hit; higher best-alias similarity (0.0 without one); higher trigram similarity (0.0 outside
// T); smaller edit distance (outside E is farther than any distance); more hit flags; smaller
// value id. Equal or NaN similarities tell nothing. The order is total.
//
// The cut: the alias hits keep their first max_candidates in that order, and so do the other
// candidates, apart, so that alias hits never crowd out a value found by its own text
// (docs/design.md, item 23); the records kept come in that order, at most 2 x max_candidates.
//
// Ids that are not below the BkTree node count (only in pipelines from inconsistent snapshot
// bytes) give no record. Never fails.
std::vector<FuzzyCandidate> generate_candidates(const CompositeIndex& index, std::string_view query,
                                                const QueryConfig& query_config);

}  // namespace vk
