// core/index/edit_search.hpp
//
// The edit-distance search of a BkTree, by the cheapest of three roads that all give exactly
// BkTree::search's answer: the same hits with the same distances (in another order, which no
// caller reads).
//
// 1. Count filter. A text within edit distance k of the query shares at least
//    edit_filter_need(shared, k) of the query's trigrams (core/index/trigram_index.hpp), so only
//    the ids the counting pass of a TrigramIndex over the same texts found that often are
//    measured, each with the bit-parallel distance. It runs only when it is sure to find every
//    hit: the two indexes are paired (node i of the tree holds text i of the trigram index), the
//    tree reports every node under its own index, the postings are exact, and the bound is at
//    least 1; and only while it measures fewer candidates than the road it stands for would
//    cost (edit_search.cpp, kScanShare and kWalkShare).
// 2. Length scan, for the queries the filter cannot serve (short queries above all: a query of
//    five characters shares too few trigrams with a text two edits away for the bound to say
//    anything). A text within k of a query of L characters has between L - k and L + k
//    characters, and neither text has more than k characters that the other lacks (each needs
//    an edit of its own). LengthScan keeps the tree's texts of up to LengthScan::kMaxLength
//    characters grouped by length, each with two signatures of its characters that count those
//    coarsely; a search reads the first signatures of the lengths in the window, in sequence,
//    and measures only the texts whose signatures both pass. It needs a tree that reports every
//    node under its own index, and a window that ends at kMaxLength or below.
// 3. Otherwise the tree is walked.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/base/lazy_value.hpp"
#include "core/index/bk_tree.hpp"
#include "core/index/trigram_index.hpp"

namespace vk {

// The texts of a BkTree of up to kMaxLength Unicode scalar values, by length, each with two
// signatures of its characters (which classes occur, and how often each of sixteen coarser
// classes does; see edit_search.cpp). Derived from the nodes; 20 bytes per short text.
class LengthScan {
 public:
  static constexpr std::uint32_t kMaxLength = 32;

  explicit LengthScan(const BkTree& tree);

  // The number of texts a search reads for a query of `length` characters: those whose length
  // lies in the window. Nothing when the window reaches beyond kMaxLength or the tree is not the
  // one scanned (another node count).
  std::optional<std::uint64_t> window_size(const BkTree& tree, std::uint64_t length,
                                           std::uint32_t max_distance) const;
  // BkTree::search(query, max_distance) for a tree that reports every node under its own index
  // (BkTree::reports_every_node); nothing where window_size gives nothing.
  std::optional<std::vector<BkHit>> search(const BkTree& tree, std::string_view query,
                                           std::uint32_t max_distance) const;

 private:
  std::size_t node_count_ = 0;
  std::vector<std::uint64_t> starts_;  // kMaxLength + 2 entries: first position of each length
  // By position: texts by length, then node index. The first signature of each is read in
  // sequence, the node and the second signature only for those that pass the first.
  std::vector<std::uint64_t> present_;
  std::vector<std::uint32_t> nodes_;
  std::vector<std::uint64_t> char_counts_;
};

// What the edit-distance search knows of the texts of a BkTree and of a TrigramIndex beside it.
// Derived from the two indexes, so not part of any value: every pairing compares equal to every
// other.
struct TextPairing {
  TextPairing() = default;
  explicit TextPairing(bool paired) : paired(paired) {}

  // The two indexes hold the same texts in the same order.
  bool paired = false;
  // The tree's short texts by length, made by the snapshot reader while it loads, else by the
  // first search that reads them; an owner whose tree changes resets it.
  LazyValue<LengthScan> by_length;

  friend bool operator==(const TextPairing&, const TextPairing&) noexcept { return true; }
};

// Compares the texts of the two indexes.
TextPairing pair_texts(const BkTree& tree, const TrigramIndex& trigrams);

// `shared` is trigrams.count_shared(query, any floor, max_distance).
std::vector<BkHit> search_edit_distance(const BkTree& tree, const TrigramIndex& trigrams,
                                        const TextPairing& pairing, const SharedTrigrams& shared,
                                        std::string_view query, std::uint32_t max_distance);

}  // namespace vk
