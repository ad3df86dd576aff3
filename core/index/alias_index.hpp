// core/index/alias_index.hpp
//
// AliasIndex: the normalised aliases of a resolver's values, each owned by one value id. An alias
// matches a query when it equals it, lies within the edit-distance bound, reaches the trigram
// similarity floor, or shares an initialism key with it.
//
// Positions number the alias occurrences 0, 1, 2, ... in insertion order. `alias_texts`,
// `owner_ids`, the nodes of `bk_tree` and the values of `trigram_index` and `initialism_index`
// have one entry per position and agree at each; `alias_positions` maps a text to its positions,
// ascending. No alias text is empty; one text may stand at several positions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/bk_tree.hpp"
#include "core/index/edit_search.hpp"
#include "core/index/initialism_index.hpp"
#include "core/index/postings.hpp"
#include "core/index/text_list.hpp"
#include "core/index/trigram_index.hpp"

namespace vk {

struct AliasHit {
  std::string alias;  // the normalised alias text
  std::uint32_t value_id;

  friend bool operator==(const AliasHit&, const AliasHit&) = default;
};

// One hit of search_positions: the owner and a position holding the alias text.
struct AliasPosition {
  std::uint32_t value_id;
  std::uint32_t position;
};

class AliasIndex {
 public:
  AliasIndex() = default;
  // Adopts decoded members as they stand; the caller has checked every position and id.
  static AliasIndex from_parts(StringPostings alias_positions, BkTree bk_tree,
                               TrigramIndex trigram_index, InitialismIndex initialism_index,
                               std::vector<std::uint32_t> owner_ids, TextList alias_texts);

  // Normalises `alias` (normalize_text, all options on) and adds it at the next position under
  // `value_id`; an alias whose normal form is empty adds nothing.
  void insert(std::uint32_t value_id, std::string_view alias);

  // The (alias text, value id) pairs of every alias found by exact match, BkTree::search(query,
  // max_distance), TrigramIndex::search(query, min_similarity) or InitialismIndex::search(query),
  // sorted by value id, then alias text byte-wise, without repeats. The two middle searches
  // share one counting pass over the trigram postings, which also filters the edit-distance
  // search when the BK-tree and the trigram index are paired (core/index/edit_search.hpp). `query`
  // is used unchanged (the caller passes it normalised). Positions beyond alias_texts or owner_ids
  // are skipped. An alias of fewer than three characters is never a trigram hit: all its
  // trigrams hold padding (docs/design.md, item 20).
  std::vector<AliasHit> search(std::string_view query, std::uint32_t max_distance,
                               double min_similarity) const;
  // The same hits in the same order, each as a position of its text (alias_texts()[position];
  // of several positions with one text and owner, the first), without copying the texts.
  std::vector<AliasPosition> search_positions(std::string_view query, std::uint32_t max_distance,
                                              double min_similarity) const;

  // Room for `aliases` positions in all; and, once filled, posting lists trimmed to their sizes
  // and the BK-tree sealed for searching.
  void reserve(std::size_t aliases);
  void shrink_to_fit();

  std::size_t size() const noexcept { return alias_texts().size(); }
  const StringPostings& alias_positions() const noexcept { return alias_positions_; }
  const BkTree& bk_tree() const noexcept { return bk_tree_; }
  const TrigramIndex& trigram_index() const noexcept { return trigram_index_; }
  // What the edit-distance search knows of the two (a snapshot reader settles its length scan).
  const TextPairing& texts_paired() const noexcept { return texts_paired_; }
  const InitialismIndex& initialism_index() const noexcept { return initialism_index_; }
  const std::vector<std::uint32_t>& owner_ids() const noexcept { return owner_ids_; }
  const std::vector<std::string>& alias_texts() const noexcept { return alias_texts_.texts(); }
  // The alias texts as a list that the inner indexes may share.
  const TextList& alias_text_list() const noexcept { return alias_texts_; }

  friend bool operator==(const AliasIndex&, const AliasIndex&) = default;

 private:
  StringPostings alias_positions_;
  BkTree bk_tree_;
  TrigramIndex trigram_index_;
  InitialismIndex initialism_index_;
  std::vector<std::uint32_t> owner_ids_;
  TextList alias_texts_;
  TextPairing texts_paired_{true};  // both empty, or both filled by insert()
};

}  // namespace vk
