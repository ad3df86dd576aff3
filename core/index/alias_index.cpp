/*
 * Keeps each alias at one position across parallel per-position lists (texts, owners, text
 * postings, BK-tree, trigram and initialism indexes), so that every position found by any index
 * refers to the same alias. insert appends to all of them at the same next position.
 * search_positions gathers candidate positions from four lookups, merges them, then groups them by
 * owner and drops repeated texts. search only turns those positions into texts. After filling,
 * shrink_to_fit seals the BK-tree, and a later insert clears that sealing again.
 */
#include "core/index/alias_index.hpp"

#include <algorithm>

#include "core/normalize/normalize.hpp"

namespace vk {

AliasIndex AliasIndex::from_parts(StringPostings alias_positions, BkTree bk_tree,
                                  TrigramIndex trigram_index, InitialismIndex initialism_index,
                                  std::vector<std::uint32_t> owner_ids, TextList alias_texts) {
  AliasIndex index;
  index.alias_positions_ = std::move(alias_positions);
  index.bk_tree_ = std::move(bk_tree);
  index.trigram_index_ = std::move(trigram_index);
  index.initialism_index_ = std::move(initialism_index);
  index.owner_ids_ = std::move(owner_ids);
  index.alias_texts_ = std::move(alias_texts);
  // The pairing is not among the adopted parts, so it is worked out again from the adopted tree
  // and trigram index.
  index.texts_paired_ = pair_texts(index.bk_tree_, index.trigram_index_);
  return index;
}

void AliasIndex::reserve(std::size_t aliases) {
  alias_texts_.to_change().reserve(aliases);
  owner_ids_.reserve(aliases);
  bk_tree_.reserve(aliases);
  trigram_index_.reserve(aliases);
  initialism_index_.reserve(aliases);
}

void AliasIndex::shrink_to_fit() {
  shrink_lists(alias_positions_);
  // Sealing builds the BK-tree's flat layout now, so that searches need not build it.
  bk_tree_.seal();
  trigram_index_.shrink_to_fit();
  initialism_index_.shrink_to_fit();
}

void AliasIndex::insert(std::uint32_t value_id, std::string_view alias) {
  std::string text = normalize_text(alias);
  if (text.empty()) return;
  std::vector<std::string>& texts = alias_texts_.to_change();
  // The texts are about to change, so the pairing's by_length entry is cleared.
  texts_paired_.by_length.reset();
  // The current count is the new position, so the third alias inserted gets position 2 in every
  // list.
  const auto position = static_cast<std::uint32_t>(texts.size());
  texts.push_back(text);
  owner_ids_.push_back(value_id);
  alias_positions_[text].push_back(position);
  trigram_index_.insert(text);
  initialism_index_.insert(text);
  // The text moves into the tree last because the lines above still read it.
  bk_tree_.insert(std::move(text));
}

std::vector<AliasHit> AliasIndex::search(std::string_view query, std::uint32_t max_distance,
                                         double min_similarity) const {
  std::vector<AliasHit> hits;
  for (const AliasPosition& hit : search_positions(query, max_distance, min_similarity))
    hits.push_back(AliasHit{alias_texts()[hit.position], hit.value_id});
  return hits;
}

std::vector<AliasPosition> AliasIndex::search_positions(std::string_view query,
                                                        std::uint32_t max_distance,
                                                        double min_similarity) const {
  std::vector<std::uint32_t> positions;
  if (!alias_positions_.empty()) {
    // The exact match looks up lookup_key(query) and is skipped when no texts are held.
    auto it = alias_positions_.find(lookup_key(query));
    if (it != alias_positions_.end())
      positions.insert(positions.end(), it->second.begin(), it->second.end());
  }
  const SharedTrigrams shared = trigram_index_.count_shared(query, min_similarity, max_distance);
  for (const BkHit& hit :
       search_edit_distance(bk_tree_, trigram_index_, texts_paired_, shared, query, max_distance))
    positions.push_back(hit.value_id);
  for (const TrigramHit& hit : trigram_index_.hits(shared, min_similarity, ShortTexts::kSkip))
    positions.push_back(hit.id);
  for (std::uint32_t id : initialism_index_.search(query)) positions.push_back(id);
  // One position may come from several lookups, so it is sorted and made unique once.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());

  // By owner, then text, positions ascending (the first of a text kept when it repeats). An
  // owner has a few aliases, so the texts are read only within its run, which is sorted in place
  // (a stable sort would take a buffer from the heap for each run).
  const std::vector<std::string>& texts = alias_texts();
  const std::size_t limit = std::min(texts.size(), owner_ids_.size());
  std::vector<AliasPosition> hits;
  hits.reserve(positions.size());
  for (std::uint32_t p : positions)
    if (p < limit) hits.push_back(AliasPosition{owner_ids_[p], p});
  std::sort(hits.begin(), hits.end(), [](const AliasPosition& a, const AliasPosition& b) {
    return a.value_id != b.value_id ? a.value_id < b.value_id : a.position < b.position;
  });
  const auto text_less = [&](const AliasPosition& a, const AliasPosition& b) {
    const int order = texts[a.position].compare(texts[b.position]);
    return order != 0 ? order < 0 : a.position < b.position;
  };
  const auto same_text = [&](const AliasPosition& a, const AliasPosition& b) {
    return texts[a.position] == texts[b.position];
  };
  std::size_t kept = 0;
  for (std::size_t run = 0; run < hits.size();) {
    std::size_t end = run + 1;
    while (end < hits.size() && hits[end].value_id == hits[run].value_id) ++end;
    const auto first = hits.begin() + static_cast<std::ptrdiff_t>(run);
    const auto last = hits.begin() + static_cast<std::ptrdiff_t>(end);
    // Inside one owner's run, the hits are sorted by text and then by position. For example,
    // positions 3 "acme", 5 "ac" and 9 "acme" become 5, 3, 9, and 9 is then dropped.
    if (end - run > 1) std::sort(first, last, text_less);
    for (auto it = first; it != last; ++it)
      if (it == first || !same_text(*(it - 1), *it)) hits[kept++] = *it;
    run = end;
  }
  // Compacting reuses the same vector, so the hits written through kept need no second buffer.
  hits.resize(kept);
  return hits;
}

}  // namespace vk
