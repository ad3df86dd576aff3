// core/index/edit_search.hpp
//
// The edit-distance search of a BkTree with the count filter of a TrigramIndex over the same
// texts: a text within edit distance k of the query shares at least edit_filter_need(shared, k)
// of the query's trigrams (core/index/trigram_index.hpp), so only the ids the counting pass
// found that often are measured, each with the bit-parallel distance. The answer is exactly
// BkTree::search's: the same hits with the same distances (in another order, which no caller
// reads).
//
// The filter runs only when it is sure to find every hit: the two indexes are paired (node i of
// the tree holds text i of the trigram index), the tree reports every node under its own index,
// the postings are exact, and the bound is at least 1. Otherwise, and when so many ids pass the
// bound that measuring them would cost more than walking the tree, the tree is walked.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/index/bk_tree.hpp"
#include "core/index/trigram_index.hpp"

namespace vk {

// Whether a BkTree and a TrigramIndex hold the same texts in the same order. Derived from the two
// indexes, so not part of any value: every pairing compares equal to every other.
struct TextPairing {
  bool paired = false;

  friend bool operator==(TextPairing, TextPairing) noexcept { return true; }
};

// Compares the texts of the two indexes.
TextPairing pair_texts(const BkTree& tree, const TrigramIndex& trigrams);

// `shared` is trigrams.count_shared(query, any floor, max_distance).
std::vector<BkHit> search_edit_distance(const BkTree& tree, const TrigramIndex& trigrams,
                                        TextPairing pairing, const SharedTrigrams& shared,
                                        std::string_view query, std::uint32_t max_distance);

}  // namespace vk
