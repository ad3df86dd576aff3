#include "core/pipeline/candidates.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "core/base/stable_sort.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/initialism.hpp"
#include "core/similarity/distances.hpp"

namespace vk {
namespace {

constexpr std::uint64_t kOutsideEditHits = std::numeric_limits<std::uint64_t>::max();

// What the five passes found for one id.
struct Evidence {
  std::uint64_t distance = kOutsideEditHits;  // E: edit distance
  double trigram = 0.0;                       // T: trigram similarity
  bool edit_distance_hit = false;
  bool trigram_hit = false;
  bool phonetic_hit = false;
  bool initialism_hit = false;
  bool alias_hit = false;
  // A: the best alias, as a position in the alias search's result.
  std::size_t best_alias = 0;
  double alias_similarity = 0.0;
  int best_alias_grade = -1;  // initialism_match_grade of the best alias, once computed
};

bool in_candidate_set(const Evidence& e, CandidateMode mode) {
  if (e.alias_hit) return true;
  switch (mode) {
    case CandidateMode::kIntersection:
      return e.edit_distance_hit && e.trigram_hit && e.phonetic_hit && e.initialism_hit;
    case CandidateMode::kEditDistanceGated:
      return e.edit_distance_hit && (e.trigram_hit || e.phonetic_hit || e.initialism_hit);
    case CandidateMode::kUnion:
      break;
  }
  return e.edit_distance_hit || e.trigram_hit || e.phonetic_hit || e.initialism_hit;
}

// One candidate with the keys of the candidate order, held inline for the sort.
struct Ranked {
  // Steps 1 to 3 as one number, smaller first: bit 2 clear when the text equals the query,
  // bit 1 clear when the best alias does, bit 0 clear for an alias hit.
  std::uint8_t tier;
  std::uint8_t flags;  // number of hit flags set
  std::uint32_t id;
  double alias_similarity;
  double trigram;
  std::uint64_t distance;
  const Evidence* evidence;
};

bool ranks_before(const Ranked& a, const Ranked& b) {
  if (a.tier != b.tier) return a.tier < b.tier;
  // Equal values and NaN fall through to the next step.
  if (a.alias_similarity > b.alias_similarity) return true;
  if (a.alias_similarity < b.alias_similarity) return false;
  if (a.trigram > b.trigram) return true;
  if (a.trigram < b.trigram) return false;
  if (a.distance != b.distance) return a.distance < b.distance;
  if (a.flags != b.flags) return a.flags > b.flags;
  return a.id < b.id;
}

}  // namespace

std::vector<FuzzyCandidate> generate_candidates(const CompositeIndex& index, std::string_view query,
                                                const QueryConfig& query_config) {
  const std::uint32_t max_distance = query_config.max_edit_distance;
  const double min_similarity = query_config.min_trigram_similarity;

  absl::flat_hash_map<std::uint32_t, Evidence> found;
  for (const BkHit& hit : index.bk_tree.search(query, max_distance)) {
    Evidence& e = found[hit.value_id];
    e.edit_distance_hit = true;
    e.distance = hit.distance;
  }
  for (const TrigramHit& hit : index.trigram_index.search(query, min_similarity)) {
    Evidence& e = found[hit.id];
    e.trigram_hit = true;
    e.trigram = hit.similarity;
  }
  for (const std::uint32_t id : index.phonetic_index.search(query)) found[id].phonetic_hit = true;
  for (const std::uint32_t id : index.initialism_index.search(query))
    found[id].initialism_hit = true;

  // Alias hits arrive by value id, then alias text, ascending. Alias similarity: 1 - the true
  // Damerau-Levenshtein distance / the longer length, in scalar values (1.0 for two empty texts).
  const std::vector<AliasHit> alias_hits =
      index.alias_index.search(query, max_distance, min_similarity);
  if (!alias_hits.empty()) {
    const std::u32string query_chars = decode_utf8(query);
    std::u32string alias_chars;
    for (std::size_t h = 0; h < alias_hits.size(); ++h) {
      const AliasHit& hit = alias_hits[h];
      decode_utf8_into(hit.alias, alias_chars);
      const double similarity = damerau_levenshtein_similarity(query_chars, alias_chars);
      Evidence& e = found[hit.value_id];
      if (!e.alias_hit) {
        e.alias_hit = true;
        e.best_alias = h;
        e.alias_similarity = similarity;
        e.best_alias_grade = -1;
        continue;
      }
      const int grade = initialism_match_grade(query, hit.alias);
      if (e.best_alias_grade < 0)
        e.best_alias_grade = initialism_match_grade(query, alias_hits[e.best_alias].alias);
      if (grade > e.best_alias_grade ||
          (grade == e.best_alias_grade && similarity > e.alias_similarity)) {
        e.best_alias = h;
        e.alias_similarity = similarity;
        e.best_alias_grade = grade;
      }
    }
  }

  const std::uint64_t node_count = index.bk_tree.size();
  const CandidateMode mode = index.candidate_mode;
  std::vector<Ranked> ranked;
  ranked.reserve(found.size());
  for (const auto& [id, e] : found) {
    if (!in_candidate_set(e, mode) || id >= node_count) continue;
    const bool text_is_query = index.bk_tree.nodes()[id].text == query;
    const bool alias_is_query = e.alias_hit && alias_hits[e.best_alias].alias == query;
    const auto tier = static_cast<std::uint8_t>((text_is_query ? 0 : 4) | (alias_is_query ? 0 : 2) |
                                                (e.alias_hit ? 0 : 1));
    const auto flags = static_cast<std::uint8_t>(e.edit_distance_hit + e.trigram_hit +
                                                 e.phonetic_hit + e.initialism_hit + e.alias_hit);
    ranked.push_back({tier, flags, id, e.alias_similarity, e.trigram, e.distance, &e});
  }
  const std::size_t kept =
      static_cast<std::size_t>(std::min<std::uint64_t>(ranked.size(), query_config.max_candidates));
  const bool has_nan = std::any_of(ranked.begin(), ranked.end(), [](const Ranked& r) {
    return std::isnan(r.alias_similarity) || std::isnan(r.trigram);
  });
  if (!has_nan) {
    // Without NaN the order is a strict total order (the last key, the id, is distinct), so
    // selecting the first `kept` records gives exactly the full sort's first `kept`.
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(kept),
                      ranked.end(), ranks_before);
  } else {
    // NaN makes the order cyclic: ascending ids, then the bounds-safe stable merge sort, so the
    // result does not depend on the hash map's iteration order.
    std::sort(ranked.begin(), ranked.end(),
              [](const Ranked& a, const Ranked& b) { return a.id < b.id; });
    stable_merge_sort(ranked, ranks_before);
  }

  std::vector<FuzzyCandidate> out;
  out.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) {
    const Ranked& r = ranked[i];
    const Evidence& e = *r.evidence;
    FuzzyCandidate& c = out.emplace_back();
    c.text = index.bk_tree.nodes()[r.id].text;
    if (e.alias_hit) c.matched_alias = alias_hits[e.best_alias].alias;
    c.value_id = r.id;
    c.edit_distance_hit = e.edit_distance_hit;
    c.trigram_hit = e.trigram_hit;
    c.phonetic_hit = e.phonetic_hit;
    c.initialism_hit = e.initialism_hit;
    c.alias_hit = e.alias_hit;
  }
  return out;
}

}  // namespace vk
