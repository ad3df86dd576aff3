#include "core/pipeline/candidates.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/base/hash_table.hpp"
#include "core/base/stable_sort.hpp"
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

// The record of an id that only the phonetic pass found (and whose text is not the query).
Ranked phonetic_only_record(std::uint32_t id) {
  static constexpr Evidence kPhoneticOnly{.phonetic_hit = true};
  return {7, 1, id, 0.0, 0.0, kOutsideEditHits, &kPhoneticOnly};
}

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
  const std::uint64_t node_count = index.bk_tree.size();
  const CandidateMode mode = index.candidate_mode;

  // One counting pass over the trigram postings serves the trigram search and filters the
  // edit-distance search.
  const SharedTrigrams shared =
      index.trigram_index.count_shared(query, min_similarity, max_distance);
  const std::vector<BkHit> edit_hits = search_edit_distance(
      index.bk_tree, index.trigram_index, index.values_paired, shared, query, max_distance);
  const std::vector<TrigramHit> trigram_hits =
      index.trigram_index.hits(shared, min_similarity, ShortTexts::kSkip);
  std::vector<std::uint32_t> phonetic_hits = index.phonetic_index.search(query);
  const std::vector<std::uint32_t> initialism_hits = index.initialism_index.search(query);
  const std::vector<AliasPosition> alias_hits =
      index.alias_index.search_positions(query, max_distance, min_similarity);
  const std::vector<std::string>& alias_texts = index.alias_index.alias_texts();
  const auto alias_of = [&](std::size_t h) -> const std::string& {
    return alias_texts[alias_hits[h].position];
  };

  // The phonetic hits stay out of the map (see below), so the map holds a few hundred ids.
  HashMap<std::uint32_t, Evidence> found;
  found.reserve(edit_hits.size() + trigram_hits.size() + initialism_hits.size() +
                alias_hits.size());
  for (const BkHit& hit : edit_hits) {
    Evidence& e = found[hit.value_id];
    e.edit_distance_hit = true;
    e.distance = hit.distance;
  }
  for (const TrigramHit& hit : trigram_hits) {
    Evidence& e = found[hit.id];
    e.trigram_hit = true;
    e.trigram = hit.similarity;
  }
  for (const std::uint32_t id : initialism_hits) found[id].initialism_hit = true;

  // Alias hits arrive by value id, then alias text, ascending. Alias similarity: 1 - the true
  // Damerau-Levenshtein distance / the longer length, in scalar values (1.0 for two empty texts);
  // two ASCII texts are read as bytes.
  if (!alias_hits.empty()) {
    // initialism_match_grade(query, alias), with the query's initialism derived once: grade 1
    // is that initialism being one of the alias's initialism keys.
    const std::optional<std::string> query_initials = query_initialism(query);
    const auto grade_of = [&](std::string_view alias) -> int {
      if (alias == query) return 2;
      return query_initials && initialism_metric(std::span(&*query_initials, 1), alias) ? 1 : 0;
    };
    const DamerauQuery damerau(query);
    // The alias texts lie apart in memory: each string, then its bytes, is fetched ahead.
    constexpr std::size_t kAhead = 8;
    for (std::size_t h = 0; h < alias_hits.size(); ++h) {
      if (h + 2 * kAhead < alias_hits.size()) __builtin_prefetch(&alias_of(h + 2 * kAhead));
      if (h + kAhead < alias_hits.size()) __builtin_prefetch(alias_of(h + kAhead).data());
      const std::string& alias = alias_of(h);
      const double similarity = damerau.similarity(alias);
      Evidence& e = found[alias_hits[h].value_id];
      if (!e.alias_hit) {
        e.alias_hit = true;
        e.best_alias = h;
        e.alias_similarity = similarity;
        e.best_alias_grade = -1;
        continue;
      }
      const int grade = grade_of(alias);
      if (e.best_alias_grade < 0) e.best_alias_grade = grade_of(alias_of(e.best_alias));
      if (grade > e.best_alias_grade ||
          (grade == e.best_alias_grade && similarity > e.alias_similarity)) {
        e.best_alias = h;
        e.alias_similarity = similarity;
        e.best_alias_grade = grade;
      }
    }
  }

  // Phonetic hits are the largest set by far: the codes of one common word reach thousands of
  // values. An id that no other pass found is a candidate only in Union mode, and there all its
  // keys but the id are the same as every other such id's (unless its text is the query), so
  // these ids rank among themselves by id and stay out of the map and the sort.
  // The search returns them ascending and distinct; anything else is put right first.
  if (std::adjacent_find(phonetic_hits.begin(), phonetic_hits.end(), std::greater_equal<>()) !=
      phonetic_hits.end()) {
    std::sort(phonetic_hits.begin(), phonetic_hits.end());
    phonetic_hits.erase(std::unique(phonetic_hits.begin(), phonetic_hits.end()),
                        phonetic_hits.end());
  }
  // A text equal to the query lies at distance 0, so when the tree reports every node under its
  // own index, that id is an edit-distance hit already in the map, and the ids left need not
  // have their texts (one cache miss each) compared.
  const bool texts_differ = index.bk_tree.reports_every_node();
  std::vector<std::uint32_t> phonetic_only;  // ascending
  for (const std::uint32_t id : phonetic_hits) {
    if (const auto it = found.find(id); it != found.end()) {
      it->second.phonetic_hit = true;
    } else if (mode == CandidateMode::kUnion && id < node_count) {
      if (!texts_differ && index.bk_tree.nodes()[id].text == query)
        found[id].phonetic_hit = true;
      else
        phonetic_only.push_back(id);
    }
  }

  // Only a text at distance 0 can equal the query: where the tree reports every node, its edit
  // distance and the alias similarity (1 exactly at distance 0) spare reading the other texts.
  std::vector<Ranked> ranked;
  ranked.reserve(found.size());
  for (const auto& [id, e] : found) {
    if (!in_candidate_set(e, mode) || id >= node_count) continue;
    const bool text_is_query = (!texts_differ || (e.edit_distance_hit && e.distance == 0)) &&
                               index.bk_tree.nodes()[id].text == query;
    const bool alias_is_query =
        e.alias_hit && e.alias_similarity == 1.0 && alias_of(e.best_alias) == query;
    const auto tier = static_cast<std::uint8_t>((text_is_query ? 0 : 4) | (alias_is_query ? 0 : 2) |
                                                (e.alias_hit ? 0 : 1));
    const auto flags = static_cast<std::uint8_t>(e.edit_distance_hit + e.trigram_hit +
                                                 e.phonetic_hit + e.initialism_hit + e.alias_hit);
    ranked.push_back({tier, flags, id, e.alias_similarity, e.trigram, e.distance, &e});
  }
  // The cut applies to the alias hits and to the other candidates apart: each group keeps its
  // first max_candidates in the candidate order, so alias hits never crowd out a value that its
  // own text brought (docs/design.md, item 23). The kept records of both come in that order.
  const std::uint64_t cap = query_config.max_candidates;
  const auto others = std::partition(ranked.begin(), ranked.end(),
                                     [](const Ranked& r) { return r.evidence->alias_hit; });
  const auto alias_count = static_cast<std::size_t>(others - ranked.begin());
  const std::size_t kept_aliases =
      static_cast<std::size_t>(std::min<std::uint64_t>(alias_count, cap));
  const std::size_t kept_others = static_cast<std::size_t>(
      std::min<std::uint64_t>(ranked.size() - alias_count + phonetic_only.size(), cap));
  const bool has_nan = std::any_of(ranked.begin(), ranked.end(), [](const Ranked& r) {
    return std::isnan(r.alias_similarity) || std::isnan(r.trigram);
  });

  std::vector<FuzzyCandidate> out;
  out.reserve(kept_aliases + kept_others);
  const auto emit = [&](const Ranked& r) {
    const Evidence& e = *r.evidence;
    FuzzyCandidate& c = out.emplace_back();
    c.text = index.bk_tree.nodes()[r.id].text;
    if (e.alias_hit) c.matched_alias = alias_of(e.best_alias);
    c.value_id = r.id;
    c.edit_distance_hit = e.edit_distance_hit;
    c.trigram_hit = e.trigram_hit;
    c.phonetic_hit = e.phonetic_hit;
    c.initialism_hit = e.initialism_hit;
    c.alias_hit = e.alias_hit;
  };

  if (!has_nan) {
    // Without NaN the order is a strict total order (the last key, the id, is distinct), so
    // selecting each group's first records gives exactly the full sort's; the phonetic-only ids,
    // already in order, are merged into the other candidates, and the two groups into one list.
    const auto kept_ranked_others =
        static_cast<std::ptrdiff_t>(std::min(kept_others, ranked.size() - alias_count));
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(kept_aliases),
                      others, ranks_before);
    std::partial_sort(others, others + kept_ranked_others, ranked.end(), ranks_before);
    const auto ranked_others_end = others + kept_ranked_others;
    std::size_t a = 0;  // the next alias hit
    auto o = others;    // the next other candidate found beyond the phonetic pass
    std::size_t p = 0;  // the next phonetic-only id
    std::size_t emitted_others = 0;
    while (out.size() < kept_aliases + kept_others) {
      // The head of the other candidates, while any is to be kept: the next phonetic-only id or
      // the next ranked record, whichever comes first.
      const bool others_left = emitted_others < kept_others;
      const bool phonetic_first =
          others_left && p < phonetic_only.size() &&
          (o == ranked_others_end || ranks_before(phonetic_only_record(phonetic_only[p]), *o));
      const Ranked other = !others_left     ? Ranked{}
                           : phonetic_first ? phonetic_only_record(phonetic_only[p])
                                            : *o;
      if (a < kept_aliases && (!others_left || ranks_before(ranked[a], other))) {
        emit(ranked[a++]);
        continue;
      }
      emit(other);
      ++emitted_others;
      if (phonetic_first)
        ++p;
      else
        ++o;
    }
  } else {
    // NaN makes the order cyclic: all records by ascending id, then the bounds-safe stable
    // merge sort, so the result does not depend on the hash map's iteration order; each group
    // then keeps its first records.
    for (const std::uint32_t id : phonetic_only) ranked.push_back(phonetic_only_record(id));
    std::sort(ranked.begin(), ranked.end(),
              [](const Ranked& a, const Ranked& b) { return a.id < b.id; });
    stable_merge_sort(ranked, ranks_before);
    std::size_t emitted_aliases = 0;
    std::size_t emitted_others = 0;
    for (const Ranked& r : ranked) {
      std::size_t& emitted = r.evidence->alias_hit ? emitted_aliases : emitted_others;
      if (emitted == (r.evidence->alias_hit ? kept_aliases : kept_others)) continue;
      emit(r);
      ++emitted;
    }
  }
  return out;
}

}  // namespace vk
