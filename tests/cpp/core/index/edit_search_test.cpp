// The count filter of the edit-distance search against the plain tree walk.
#include "core/index/edit_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace vk {
namespace {

std::vector<BkHit> sorted(std::vector<BkHit> hits) {
  std::sort(hits.begin(), hits.end(), [](const BkHit& x, const BkHit& y) {
    return x.value_id != y.value_id ? x.value_id < y.value_id : x.distance < y.distance;
  });
  return hits;
}

// Lower-case words over a small alphabet with some two-, three- and four-byte characters, so
// that texts share trigrams and an edit may touch up to six windows.
const char* random_piece(std::mt19937& rng) {
  static const char* const kPieces[] = {"a", "b", "c", "d", "e", "r", "s", "t",
                                        " ", "é", "ж", "€", "𝄞", "o", "n", "i"};
  return kPieces[rng() % 16];
}

std::string random_text(std::mt19937& rng) {
  std::string s;
  for (std::size_t n = rng() % 15; n > 0; --n) s += random_piece(rng);
  return s;
}

// A copy of `text` with up to three random character edits.
std::string edited(std::mt19937& rng, std::string text) {
  std::uniform_int_distribution<int> edits(0, 3);
  for (int e = edits(rng); e > 0; --e) {
    const std::string piece = random_piece(rng);
    std::uniform_int_distribution<std::size_t> at(0, text.size());
    std::size_t p = at(rng);
    while (p < text.size() && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) ++p;
    std::size_t end = p;
    if (end < text.size()) do
        ++end;
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
    switch (rng() % 3) {
      case 0:
        text.insert(p, piece);
        break;
      case 1:
        text.erase(p, end - p);
        break;
      default:
        text.replace(p, end - p, piece);
        break;
    }
  }
  return text;
}

struct Indexes {
  BkTree tree;
  TrigramIndex trigrams;
  TextPairing pairing;
};

Indexes fill(const std::vector<std::string>& texts) {
  Indexes ix;
  for (const std::string& t : texts) {
    ix.trigrams.insert(t);
    ix.tree.insert(t);
  }
  ix.tree.seal();
  ix.pairing = pair_texts(ix.tree, ix.trigrams);
  return ix;
}

TEST(EditSearchTest, FilteredSearchEqualsTheWalk) {
  std::mt19937 rng(20261216);
  std::vector<std::string> texts;
  for (int i = 0; i < 1500; ++i)
    texts.push_back(i % 3 == 0 || texts.empty() ? random_text(rng)
                                                : edited(rng, texts[rng() % texts.size()]));
  // A few long texts of many others run together: they share most trigrams with any query, so
  // the filter measures them, and their byte lengths settle them.
  for (int i = 0; i < 3; ++i) {
    std::string long_text;
    while (long_text.size() < 4000) long_text += texts[rng() % texts.size()] + " ";
    texts[rng() % texts.size()] = long_text;
  }
  const Indexes ix = fill(texts);
  ASSERT_TRUE(ix.pairing.paired);
  ASSERT_TRUE(ix.trigrams.postings_exact());
  // Decoded parts check their postings and keep the filter.
  const TrigramIndex loaded =
      TrigramIndex::from_parts(ix.trigrams.postings(), ix.trigrams.values());
  ASSERT_TRUE(loaded.postings_exact());

  int filtered = 0;
  for (int q = 0; q < 600; ++q) {
    const std::string query =
        q % 4 == 0 ? random_text(rng) : edited(rng, texts[rng() % texts.size()]);
    for (std::uint32_t k : {0u, 1u, 2u, 3u}) {
      SCOPED_TRACE(query + " k=" + std::to_string(k));
      // One counting pass serves both searches; the trigram hits are those of a search of
      // their own (as sets: ties may come in another order).
      const double floor = 0.15 * k;
      const SharedTrigrams shared = ix.trigrams.count_shared(query, floor, k);
      std::vector<TrigramHit> together = ix.trigrams.hits(shared, floor);
      std::vector<TrigramHit> alone = ix.trigrams.search(query, floor);
      const auto by_id = [](const TrigramHit& x, const TrigramHit& y) { return x.id < y.id; };
      std::sort(together.begin(), together.end(), by_id);
      std::sort(alone.begin(), alone.end(), by_id);
      EXPECT_EQ(together, alone);

      const std::vector<BkHit> walk = sorted(ix.tree.search(query, k));
      EXPECT_EQ(sorted(search_edit_distance(ix.tree, ix.trigrams, ix.pairing, shared, query, k)),
                walk);
      // The bound itself, whatever share of the ids passes it: no hit has fewer shared trigrams.
      const std::uint64_t need = edit_filter_need(shared, k);
      if (need == 0) continue;
      ++filtered;
      std::vector<std::uint32_t> candidates;
      for (const SharedTrigrams::Entry& e : shared.entries)
        if (e.shared >= need) candidates.push_back(e.id);
      EXPECT_EQ(sorted(ix.tree.search_among(candidates, query, k)), walk);
    }
  }
  EXPECT_GT(filtered, 600);
}

TEST(EditSearchTest, LengthScanEqualsTheWalk) {
  // Short texts and queries, where the trigram bound says nothing, over the same small alphabet
  // (many texts near each query), with long texts beyond the scanned lengths and runs of one
  // letter mixed in.
  std::mt19937 rng(29);
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) {
    std::string t =
        i % 2 == 0 || texts.empty() ? random_text(rng) : edited(rng, texts[rng() % texts.size()]);
    if (i % 50 == 0) t += std::string(LengthScan::kMaxLength, 'o');
    if (i % 7 == 0) t += std::string(rng() % 10, "ae"[i % 2]);  // counts beyond what a field holds
    texts.push_back(t);
  }
  const Indexes ix = fill(texts);
  const LengthScan scan(ix.tree);
  int scanned = 0;
  for (int q = 0; q < 1500; ++q) {
    std::string query = edited(rng, texts[rng() % texts.size()]);
    if (q % 3 == 0) query = query.substr(0, rng() % 12);
    for (std::uint32_t k : {0u, 1u, 2u, 3u, 5u}) {
      SCOPED_TRACE(query + " k=" + std::to_string(k));
      const std::vector<BkHit> walk = sorted(ix.tree.search(query, k));
      if (const auto hits = scan.search(ix.tree, query, k)) {
        ++scanned;
        ASSERT_EQ(sorted(*hits), walk);
      }
      const SharedTrigrams shared = ix.trigrams.count_shared(query, 0.3, k);
      ASSERT_EQ(sorted(search_edit_distance(ix.tree, ix.trigrams, ix.pairing, shared, query, k)),
                walk);
    }
  }
  EXPECT_GT(scanned, 5000);

  // A window that ends beyond the scanned lengths, or another tree, is left to the walk.
  EXPECT_FALSE(scan.search(ix.tree, std::string(LengthScan::kMaxLength - 1, 'a'), 2));
  EXPECT_TRUE(scan.search(ix.tree, std::string(LengthScan::kMaxLength - 2, 'a'), 2));
  EXPECT_FALSE(scan.search(fill({"paris"}).tree, "pari", 1));
}

TEST(EditSearchTest, FilterStandsAsideWhereItCouldMissAHit) {
  // Texts that are not their own lower-case form: the trigrams are of the lower-cased text, so
  // they say nothing about the edits of the text itself.
  const Indexes upper = fill({"PARIS", "paris", "parisienne"});
  EXPECT_FALSE(upper.trigrams.postings_exact());
  const SharedTrigrams shared = upper.trigrams.count_shared("PARIS", 0.3, 1);
  EXPECT_EQ(
      sorted(search_edit_distance(upper.tree, upper.trigrams, upper.pairing, shared, "PARIS", 1)),
      (std::vector<BkHit>{{0, 0}}));
  // A query that is not its own lower-case form gives no bound.
  const Indexes lower = fill({"paris", "parisienne", "lyon"});
  EXPECT_EQ(edit_filter_need(lower.trigrams.count_shared("PARISIENNE", 0.3, 1), 1), 0u);
  EXPECT_GT(edit_filter_need(lower.trigrams.count_shared("parisienne", 0.3, 1), 1), 0u);

  // Decoded postings that miss an entry, hold one too many, or list an id twice.
  const TrigramPostings good = lower.trigrams.postings();
  const Trigram first = pack_trigram(' ', ' ', 'p');
  TrigramPostings missing = good;
  missing[first] = {0};
  TrigramPostings extra = good;
  extra[pack_trigram('x', 'y', 'z')] = {2};
  TrigramPostings twice = good;
  twice[first] = {0, 0};
  EXPECT_TRUE(TrigramIndex::from_parts(good, lower.trigrams.values()).postings_exact());
  for (const TrigramPostings& damaged : {missing, extra, twice})
    EXPECT_FALSE(TrigramIndex::from_parts(damaged, lower.trigrams.values()).postings_exact());

  // Texts that differ from the tree's: not paired, so the tree is walked.
  TrigramIndex other;
  for (const char* t : {"paris", "parisienn", "lyon"}) other.insert(t);
  EXPECT_FALSE(pair_texts(lower.tree, other).paired);
  EXPECT_EQ(sorted(search_edit_distance(lower.tree, other, TextPairing{false},
                                        other.count_shared("parisienne", 0.3, 0), "parisienne", 0)),
            (std::vector<BkHit>{{1, 0}}));
}

}  // namespace
}  // namespace vk
