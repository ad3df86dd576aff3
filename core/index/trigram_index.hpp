// core/index/trigram_index.hpp
//
// TrigramIndex: finds stored texts whose byte-trigram sets are alike to a query's, by Jaccard
// similarity, above a floor.
//
// trigram_set(text): lower-case the text by the full Unicode lowercase mapping (final sigma
// included), put two spaces before and after it, and take every window of three consecutive bytes
// of its UTF-8 encoding. Windows are bytes, not characters, so a multi-byte character yields
// windows holding only part of it; every set has at least one trigram (the empty text gives the
// three spaces).
//
// A trigram is packed into 24 bits of a uint32_t, first byte lowest (pack_trigram); the snapshot
// stores its three bytes in order.
//
// Members: `postings` (trigram -> ids of the texts whose set holds it, in insertion order, each id
// once), `values` (the texts; position = id) and `trigram_counts` (the set size of each value,
// not stored in snapshots; rebuilt by from_parts).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "core/index/postings.hpp"

namespace vk {

using Trigram = std::uint32_t;
using TrigramPostings = absl::flat_hash_map<Trigram, IdList>;

constexpr Trigram pack_trigram(unsigned char b0, unsigned char b1, unsigned char b2) noexcept {
  return static_cast<Trigram>(b0) | (static_cast<Trigram>(b1) << 8) |
         (static_cast<Trigram>(b2) << 16);
}
constexpr std::array<unsigned char, 3> unpack_trigram(Trigram t) noexcept {
  return {static_cast<unsigned char>(t), static_cast<unsigned char>(t >> 8),
          static_cast<unsigned char>(t >> 16)};
}

// The distinct trigrams of `text`, ascending by packed value.
std::vector<Trigram> trigram_set(std::string_view text);

struct TrigramHit {
  std::uint32_t id;
  double similarity;

  friend bool operator==(const TrigramHit&, const TrigramHit&) = default;
};

class TrigramIndex {
 public:
  TrigramIndex() = default;
  // Adopts decoded members and rebuilds trigram_counts from `values`. The caller has checked that
  // every posted id is below values.size().
  static TrigramIndex from_parts(TrigramPostings postings, std::vector<std::string> values);

  // Copies `text` in, files it under its trigram set and returns its id (the count before).
  std::uint32_t insert(std::string_view text);

  // Every id whose Jaccard similarity to the query is >= min_similarity, by similarity descending
  // (stable; ties in unspecified order). Ids that share no trigram with the query are never
  // returned, even with a floor of 0.
  std::vector<TrigramHit> search(std::string_view query, double min_similarity) const;

  // Room for `texts` texts in all; and, once filled, posting lists trimmed to their sizes.
  void reserve(std::size_t texts);
  void shrink_to_fit();

  std::size_t size() const noexcept { return values_.size(); }
  const TrigramPostings& postings() const noexcept { return postings_; }
  const std::vector<std::string>& values() const noexcept { return values_; }
  const std::vector<std::uint64_t>& trigram_counts() const noexcept { return trigram_counts_; }

  friend bool operator==(const TrigramIndex&, const TrigramIndex&) = default;

 private:
  TrigramPostings postings_;
  std::vector<std::string> values_;
  std::vector<std::uint64_t> trigram_counts_;
};

}  // namespace vk
