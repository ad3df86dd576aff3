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
//
// Count filter: one counting pass over the query's posting lists (count_shared) serves both the
// trigram search and the count filter of an edit-distance search over the same texts. A text
// within edit distance k of the query shares at least |trigram_set(query)| - k * w of the
// query's trigrams, w being the most windows one edit can touch (see edit_filter_need); that
// holds for the byte windows of the texts themselves, so the filter needs texts that are their
// own lower-case form, and postings that list each id under exactly the trigrams of its text.
// postings_exact() says so: always for a filled index of such texts, and for a decoded one when
// its postings agree with its values (checked by the snapshot reader while it loads).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/hash_table.hpp"
#include "core/base/lazy_value.hpp"
#include "core/index/postings.hpp"
#include "core/index/text_list.hpp"

namespace vk {

using Trigram = std::uint32_t;
using TrigramPostings = HashMap<Trigram, IdList>;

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
// trigram_set(text).size(), without allocating for texts of up to 126 bytes.
std::size_t trigram_set_size(std::string_view text);

// The trigrams a query shares with the indexed texts: every id sharing at least `least_shared`
// of them, once, with the count. `query_trigrams` is |trigram_set(query)|; `query_lowercase`
// says whether the query is valid UTF-8 and its own lower-case form (then its trigrams are its
// own byte windows).
struct SharedTrigrams {
  struct Entry {
    std::uint32_t id;
    std::uint32_t shared;
  };
  std::size_t query_trigrams = 0;
  bool query_lowercase = false;
  // The most windows of the padded query that one edit of the query can touch: 2 for an
  // insertion between two bytes, 2 + the byte length of the character substituted or deleted.
  std::uint32_t query_edit_windows = 0;
  std::uint64_t least_shared = 1;
  std::vector<Entry> entries;
};

// The postings check of postings_exact() in parts, for a reader that decodes texts and postings
// side by side: a summary of each text (its trigram count, a digest of its trigram set, whether
// it is its own lower-case form), a tally of the postings per id, and their comparison.
struct TrigramSummary {
  std::uint64_t count = 0;
  std::uint64_t digest = 0;
  bool own_lowercase = false;
};
TrigramSummary summarize_trigrams(std::string_view text);

struct PostingsTally {
  std::vector<std::uint64_t> lists;    // per id, the posting lists holding it
  std::vector<std::uint64_t> digests;  // per id, the digest of those lists' trigrams
  bool in_order = true;                // every list ascending, every id below the text count
};
PostingsTally tally_postings(const TrigramPostings& postings, std::size_t texts);

// Whether every list of `postings` is ascending.
bool postings_ascending(const TrigramPostings& postings) noexcept;

// tally_postings in parts that can run side by side, for postings whose lists are all ascending
// and whose ids are all below tally.lists.size() (sized to the text count, zero, as
// tally.digests): adds what `entries` (the postings' entries) give the ids in [first, last),
// and writes nothing else.
void tally_postings_part(std::span<const TrigramPostings::value_type* const> entries,
                         std::size_t first, std::size_t last, PostingsTally& tally) noexcept;

// Whether postings with `tally` list each text under exactly its trigrams, given the texts'
// trigram counts and digests and whether every text is its own lower-case form.
bool postings_match(const PostingsTally& tally, std::span<const std::uint64_t> counts,
                    std::span<const std::uint64_t> digests, bool all_lowercase);

// The least number of the query's trigrams that a text within `max_distance` edits of it
// shares with it (|Q| - k * w); 0 when that bound says nothing (short queries, large k), or when
// the query is not its own lower-case form.
std::uint64_t edit_filter_need(const SharedTrigrams& shared, std::uint32_t max_distance) noexcept;

struct TrigramHit {
  std::uint32_t id;
  double similarity;

  friend bool operator==(const TrigramHit&, const TrigramHit&) = default;
};

// Whether trigram hits may include texts of fewer than three characters. Every trigram of such a
// text holds padding, so a query shares some with it by starting or ending with the same letters
// ('MA' against 'marseile', 2 of 12); the fuzzy passes find those texts by exact and key lookups
// only (docs/design.md, item 20).
enum class ShortTexts : bool { kKeep, kSkip };

class TrigramIndex {
 public:
  TrigramIndex() = default;
  // Adopts decoded members and rebuilds trigram_counts from `values`. The caller has checked that
  // every posted id is below the number of values.
  static TrigramIndex from_parts(TrigramPostings postings, TextList values);
  // The same with trigram_counts given: entry i is trigram_set_size(values[i]) (a reader that
  // counts while it decodes).
  static TrigramIndex from_parts(TrigramPostings postings, TextList values,
                                 std::vector<std::uint64_t> trigram_counts);
  // The same with postings_exact() already known (the reader checked it while decoding).
  static TrigramIndex from_parts(TrigramPostings postings, TextList values,
                                 std::vector<std::uint64_t> trigram_counts, bool postings_exact);

  // Copies `text` in, files it under its trigram set and returns its id (the count before).
  std::uint32_t insert(std::string_view text);

  // Every id whose Jaccard similarity to the query is >= min_similarity, by similarity descending
  // (stable; ties in unspecified order). Ids that share no trigram with the query are never
  // returned, even with a floor of 0.
  std::vector<TrigramHit> search(std::string_view query, double min_similarity) const;

  // The counting pass of search(): search(q, f) == hits(count_shared(q, f, k), f) for any k.
  // The entries hold every id that a trigram hit with floor f needs, and, when k is given,
  // every id that passes the count filter of an edit-distance search within k; with exact
  // postings only those (the least count either needs), otherwise every id sharing a trigram.
  SharedTrigrams count_shared(std::string_view query, double min_similarity,
                              std::optional<std::uint32_t> max_distance) const;
  // The hits among the counted ids; with ShortTexts::kSkip, none whose text has fewer than three
  // characters.
  std::vector<TrigramHit> hits(const SharedTrigrams& shared, double min_similarity,
                               ShortTexts short_texts = ShortTexts::kKeep) const;

  // See the file comment. Derived from the members, so not part of the value. An index decoded
  // without the answer checks its postings on first need (one pass over its texts and postings).
  bool postings_exact() const;

  // Room for `texts` texts in all; and, once filled, posting lists trimmed to their sizes.
  void reserve(std::size_t texts);
  void shrink_to_fit();

  std::size_t size() const noexcept { return values().size(); }
  const TrigramPostings& postings() const noexcept { return postings_; }
  const std::vector<std::string>& values() const noexcept { return values_.texts(); }
  // The values as a list that other indexes may share.
  const TextList& value_list() const noexcept { return values_; }
  const std::vector<std::uint64_t>& trigram_counts() const noexcept { return trigram_counts_; }

  friend bool operator==(const TrigramIndex& a, const TrigramIndex& b) {
    return a.postings_ == b.postings_ && a.values_ == b.values_ &&
           a.trigram_counts_ == b.trigram_counts_;
  }

 private:
  TrigramPostings postings_;
  TextList values_;
  std::vector<std::uint64_t> trigram_counts_;
  bool check_postings() const;

  bool decoded_ = false;      // from from_parts, and not changed since
  bool filled_exact_ = true;  // postings_exact() of an index filled by insert()
  LazyValue<bool> checked_exact_;
};

}  // namespace vk
