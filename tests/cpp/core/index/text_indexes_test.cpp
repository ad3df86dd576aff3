// Trigram, phonetic, initialism and alias indexes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "core/base/core_error.hpp"
#include "core/index/alias_index.hpp"
#include "core/index/initialism_index.hpp"
#include "core/index/phonetic_index.hpp"
#include "core/index/trigram_index.hpp"
#include "core/phonetic/double_metaphone.hpp"
#include "core/phonetic/soundex.hpp"
#include "core/unicode/unicode.hpp"
#include "tests/cpp/reference/trigram_count.hpp"

namespace vk {
namespace {

using Ids = std::vector<std::uint32_t>;

// ----- trigram index ---------------------------------------------------------------------------

// Plain definition: windows of the padded lower-cased bytes, as a set of 3-byte strings.
std::set<std::string> reference_trigrams(std::string_view text) {
  const std::string padded = "  " + unicode::to_lowercase(text) + "  ";
  std::set<std::string> set;
  for (std::size_t i = 0; i + 3 <= padded.size(); ++i) set.insert(padded.substr(i, 3));
  return set;
}

double reference_jaccard(std::string_view a, std::string_view b) {
  const auto sa = reference_trigrams(a), sb = reference_trigrams(b);
  std::size_t shared = 0;
  for (const auto& t : sa) shared += sb.count(t);
  return static_cast<double>(shared) / static_cast<double>(sa.size() + sb.size() - shared);
}

double similarity_of(const std::vector<TrigramHit>& hits, std::uint32_t id) {
  for (const auto& h : hits)
    if (h.id == id) return h.similarity;
  return -1;
}

TEST(TrigramIndexTest, WorkedSimilarities) {
  TrigramIndex index;
  index.insert("pari");   // 0
  index.insert("paris");  // 1
  index.insert("york");   // 2
  index.insert("ba");     // 3
  index.insert("paris");  // 4
  EXPECT_EQ(index.trigram_counts(), (std::vector<std::uint64_t>{6, 7, 6, 4, 7}));

  const auto paris = index.search("paris", 0.0);
  EXPECT_EQ(similarity_of(paris, 0), 4.0 / 9.0);
  EXPECT_EQ(similarity_of(paris, 1), 1.0);
  EXPECT_EQ(similarity_of(paris, 4), 1.0);  // equal texts: separate ids, same similarity
  EXPECT_EQ(similarity_of(index.search("Paris", 0.5), 1), 1.0);
  EXPECT_EQ(similarity_of(index.search("new york", 0.0), 2), 5.0 / 11.0);
  // ab shares no trigram with ba: not returned even with a floor of 0.
  EXPECT_EQ(similarity_of(index.search("ab", 0.0), 3), -1);

  // A similarity equal to the floor is kept; results come by similarity descending.
  const auto floor = index.search("paris", 4.0 / 9.0);
  ASSERT_EQ(floor.size(), 3u);
  EXPECT_EQ(floor.back().id, 0u);
  EXPECT_TRUE(index.search("paris", 0.45).size() == 2);
  EXPECT_TRUE(TrigramIndex().search("paris", 0.0).empty());
}

TEST(TrigramIndexTest, TrigramsAreBytesOfTheFullLowercase) {
  // é is two bytes: four windows, two of them holding half of it.
  std::vector<Trigram> expected = {pack_trigram(' ', ' ', 0xC3), pack_trigram(' ', 0xC3, 0xA9),
                                   pack_trigram(0xC3, 0xA9, ' '), pack_trigram(0xA9, ' ', ' ')};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(trigram_set("é"), expected);
  EXPECT_EQ(trigram_set(""), (std::vector<Trigram>{pack_trigram(' ', ' ', ' ')}));
  // Full lowercase with final sigma: the capital form has the same set as the lower one.
  EXPECT_EQ(trigram_set("ΟΔΟΣ"), trigram_set("οδος"));
  EXPECT_NE(trigram_set("ΟΔΟΣ"), trigram_set("οδοσ"));
}

TEST(TrigramIndexTest, SearchEqualsReferenceOnRandomTexts) {
  std::mt19937 rng(3);
  static const char* const kPieces[] = {"a", "b", "c", "A", " ", "é", "É", "ß", "x"};
  auto text = [&](std::size_t max) {
    std::string s;
    for (std::size_t n = std::uniform_int_distribution<std::size_t>(0, max)(rng); n > 0; --n)
      s += kPieces[rng() % 9];
    return s;
  };
  // A small index takes the dense counting path, a large one with rare trigrams the hash path.
  for (std::size_t size : {40u, 3000u}) {
    TrigramIndex index;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < size; ++i) {
      // Beyond the first 40, distinct texts with rare trigrams (digits around a z).
      texts.push_back(i < 40 ? text(6)
                             : std::to_string(i).append("z").append(std::to_string(i * 7)));
      index.insert(texts.back());
    }
    for (int q = 0; q < (size < 100 ? 150 : 30); ++q) {
      const std::string query = q % 3 == 0 ? texts[rng() % texts.size()] : text(6);
      std::vector<double> reference(texts.size());
      for (std::uint32_t id = 0; id < texts.size(); ++id)
        reference[id] = reference_jaccard(query, texts[id]);
      for (double floor : {0.0, 0.3, 0.5, 1.0}) {
        const auto hits = index.search(query, floor);
        std::map<std::uint32_t, double> got;
        for (const auto& h : hits) got[h.id] = h.similarity;
        ASSERT_EQ(got.size(), hits.size());
        ASSERT_TRUE(std::is_sorted(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
          return a.similarity > b.similarity;
        }));
        std::map<std::uint32_t, double> expected;
        for (std::uint32_t id = 0; id < texts.size(); ++id) {
          const double s = reference[id];
          if (s > 0 && s >= floor) expected[id] = s;
        }
        ASSERT_EQ(got, expected) << "query '" << query << "' floor " << floor;
      }
    }
  }
}

TEST(TrigramIndexTest, CountingPassEqualsThePlainCount) {
  // count_shared keeps every id that shares at least least_shared of the query's trigrams, with
  // its full count, reading the shortest lists in full and probing or reading the longer ones;
  // the plain count reads every list into a map. Indexes: a small one of a few letters (long
  // lists, every id met), a large one whose texts share a common prefix and differ in rare
  // digits (long and short lists, few ids met), and one with capitals (postings that are not
  // the texts' own windows, where every id sharing a trigram is kept).
  std::mt19937 rng(29);
  static const char* const kPieces[] = {"a", "b", "c", "r", " ", "é", "ß", "x", "o"};
  auto text = [&](std::size_t max) {
    std::string s;
    for (std::size_t n = std::uniform_int_distribution<std::size_t>(0, max)(rng); n > 0; --n)
      s += kPieces[rng() % 9];
    return s;
  };
  std::vector<std::vector<std::string>> corpora(3);
  for (int i = 0; i < 300; ++i) corpora[0].push_back(text(8));
  for (int i = 0; i < 5000; ++i)
    corpora[1].push_back((i % 3 == 0 ? "port " : "san ") + std::to_string(i * 7919 % 100000));
  for (int i = 0; i < 400; ++i) corpora[2].push_back(i % 2 == 0 ? text(8) : "AB" + text(6));
  int probed_kinds = 0;
  for (const std::vector<std::string>& texts : corpora) {
    TrigramIndex filled;
    for (const std::string& t : texts) filled.insert(t);
    const TrigramIndex decoded = TrigramIndex::from_parts(filled.postings(), filled.values());
    ASSERT_EQ(filled.postings_exact(), decoded.postings_exact());
    for (int q = 0; q < (texts.size() > 1000 ? 60 : 200); ++q) {
      std::string query = texts[rng() % texts.size()];
      if (q % 2 == 1) query = q % 4 == 1 ? text(10) : query.substr(0, query.size() / 2) + "o";
      const auto plain = reference::shared_trigram_counts(filled, query);
      std::map<std::uint32_t, double> similarity;
      for (const auto& [id, count] : plain) similarity[id] = reference_jaccard(query, texts[id]);
      for (const TrigramIndex* index :
           std::initializer_list<const TrigramIndex*>{&filled, &decoded}) {
        for (double floor : {0.0, 0.3, 0.6}) {
          for (const std::optional<std::uint32_t> k :
               {std::optional<std::uint32_t>(), std::optional<std::uint32_t>(0),
                std::optional<std::uint32_t>(1), std::optional<std::uint32_t>(3)}) {
            SCOPED_TRACE("query '" + query + "' floor " + std::to_string(floor));
            const SharedTrigrams shared = index->count_shared(query, floor, k);
            std::map<std::uint32_t, std::uint32_t> got;
            for (const SharedTrigrams::Entry& e : shared.entries)
              ASSERT_TRUE(got.emplace(e.id, e.shared).second);
            std::map<std::uint32_t, std::uint32_t> expected;
            for (const auto& [id, count] : plain)
              if (count >= shared.least_shared) expected.emplace(id, count);
            ASSERT_EQ(got, expected);
            // Nothing a trigram hit needs is left out.
            for (const auto& [id, s] : similarity) EXPECT_TRUE(s < floor || got.contains(id)) << id;
            EXPECT_TRUE(index->postings_exact() || shared.least_shared == 1);
            probed_kinds |= shared.least_shared > 1 ? 1 : 2;
          }
        }
      }
    }
  }
  EXPECT_EQ(probed_kinds, 3);  // both a bound above 1 and the full count ran
}

TEST(TrigramIndexTest, LoadedSetSizesEqualTheInsertedOnes) {
  // from_parts counts each text's distinct windows its own way (a filter and a scan of the
  // earlier windows, a sorted set past 128 windows); insert() takes the size of trigram_set.
  // The small alphabet repeats windows often, so the scan runs.
  std::mt19937 rng(9);
  const std::string kPieces[] = {"a", "b", "A", " ", "é", "Σ", std::string(1, '\0'), "x", "yz"};
  TrigramIndex index;
  for (int i = 0; i < 2000; ++i) {
    std::string s;
    for (std::size_t n = rng() % (i % 10 == 0 ? 200 : 30); n > 0; --n) s += kPieces[rng() % 9];
    index.insert(s);
  }
  const TrigramIndex loaded = TrigramIndex::from_parts(index.postings(), index.values());
  EXPECT_EQ(loaded.trigram_counts(), index.trigram_counts());
}

TEST(TrigramIndexTest, TallyInRangesEqualsTheWholeTally) {
  // A load tallies large postings by ranges of ids side by side; put together, the ranges give
  // the tally of the whole, for any split, the empty and the single-text ones included.
  std::mt19937 rng(21);
  const std::string kPieces[] = {"ab", "b", "ca", " ", "é", "x", "yz", "abc"};
  for (const int texts : {0, 1, 7, 3000}) {
    TrigramIndex index;
    for (int i = 0; i < texts; ++i) {
      std::string s;
      for (std::size_t n = 1 + rng() % 12; n > 0; --n) s += kPieces[rng() % 8];
      index.insert(s);
    }
    const TrigramPostings& postings = index.postings();
    ASSERT_TRUE(postings_ascending(postings));
    const PostingsTally whole = tally_postings(postings, texts);
    std::vector<const TrigramPostings::value_type*> entries;
    for (const auto& entry : postings) entries.push_back(&entry);
    for (const std::size_t ranges : {1, 2, 3, 8, 64}) {
      SCOPED_TRACE(std::to_string(texts) + " texts, " + std::to_string(ranges) + " ranges");
      PostingsTally parts;
      parts.lists.assign(texts, 0);
      parts.digests.assign(texts, 0);
      for (std::size_t r = 0; r < ranges; ++r)
        tally_postings_part(entries, texts * r / ranges, texts * (r + 1) / ranges, parts);
      EXPECT_EQ(parts.lists, whole.lists);
      EXPECT_EQ(parts.digests, whole.digests);
    }
  }
  TrigramPostings descending;
  descending[pack_trigram(' ', ' ', 'a')] = {0, 2, 1};
  EXPECT_FALSE(postings_ascending(descending));
  EXPECT_FALSE(tally_postings(descending, 3).in_order);
}

TEST(TrigramIndexTest, PostedIdBeyondTheTextsStopsWithInternalError) {
  // Id 7 posted under "  a" with two texts (only damaged bytes give this). The search counts in
  // per-thread counters; stopping half way must leave them clean for the next search.
  TrigramIndex good;
  good.insert("ab");
  good.insert("abc");
  TrigramPostings postings = good.postings();
  postings[pack_trigram(' ', ' ', 'a')] = {0, 1, 7};
  const TrigramIndex broken = TrigramIndex::from_parts(postings, good.values());
  EXPECT_THROW(static_cast<void>(broken.search("ab", 0.0)), InternalError);
  const auto hits = good.search("ab", 0.0);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0], (TrigramHit{0, 1.0}));
  EXPECT_DOUBLE_EQ(hits[1].similarity, reference_jaccard("ab", "abc"));
}

// ----- phonetic index --------------------------------------------------------------------------

TEST(PhoneticIndexTest, WordsMatchByAnySharedCode) {
  PhoneticIndex index;
  index.insert("robert");       // 0
  index.insert("12345");        // 1: no letter, filed under no code
  index.insert("smith smith");  // 2: two words with one code
  index.insert("jon smyth");    // 3
  index.insert("");             // 4
  index.insert("   ");          // 5

  EXPECT_EQ(index.size(), 6u);
  EXPECT_EQ(index.soundex_hits("rupert"), (Ids{0}));
  EXPECT_EQ(index.search("rupert"), (Ids{0}));
  EXPECT_TRUE(index.search("12345").empty());
  EXPECT_EQ(index.primary_codes().at("SM0"), (Ids{2, 2, 3}));
  EXPECT_EQ(index.search("smith"), (Ids{2, 3}));
  // One shared word is enough; ids come back ascending.
  EXPECT_EQ(index.search("john roberts smith"), (Ids{0, 2, 3}));
  for (const auto* map : {&index.primary_codes(), &index.alternate_codes(), &index.soundex_codes()})
    for (const auto& [code, ids] : *map) {
      EXPECT_FALSE(code.empty());
      EXPECT_FALSE(ids.empty());
    }
  EXPECT_TRUE(PhoneticIndex().search("robert").empty());
}

TEST(PhoneticIndexTest, AlternateCodesMatchCrosswise) {
  // Schmidt: primary XMT, alternate SMT; Smith: primary SM0, alternate XMT.
  PhoneticIndex index;
  index.insert("schmidt");
  EXPECT_EQ(index.metaphone_hits("smith"), (Ids{0}));
  EXPECT_EQ(phonetic_words("  a\u00a0b  "), (std::vector<std::string_view>{"a", "b"}));
}

TEST(PhoneticIndexTest, SearchEqualsPlainDefinitionOnRandomTexts) {
  // Plain definition: a stored text is found when a word of it and a word of the query share a
  // Double Metaphone code (crosswise) or a Soundex code. The codes of each text are taken once.
  struct Codes {
    std::vector<std::string> metaphone;
    std::vector<std::string> soundex;
  };
  auto codes_of = [](std::string_view text) {
    Codes out;
    for (std::string_view w : phonetic_words(text)) {
      if (w.empty()) continue;
      const auto m = double_metaphone(w);
      for (const std::string* c : {&m.primary, &m.alternate})
        if (!c->empty()) out.metaphone.push_back(*c);
      if (std::string s = soundex_code(w); !s.empty()) out.soundex.push_back(std::move(s));
    }
    return out;
  };
  auto share = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (const std::string& x : a)
      for (const std::string& y : b)
        if (x == y) return true;
    return false;
  };
  static const char* const kWords[] = {"robert",  "rupert", "smith", "schmidt", "jon",
                                       "john",    "paris",  "perez", "42",      "catherine",
                                       "kathryn", "lee",    "leigh", "müller",  "miller"};
  std::mt19937 rng(5);
  auto text = [&] {
    std::string s;
    // One text in eight is long, so one id repeats many times over in a posting list.
    for (std::size_t n = rng() % 8 == 0 ? rng() % 400 : rng() % 4; n > 0; --n)
      s.append(kWords[rng() % 15]).append(" ");
    return s;
  };
  // Hits that are many for the index size are united through bits, few are gathered and sorted
  // (the large indexes file mostly numbers, which have no code). The same lists in reverse order
  // (decoded bytes need not be ascending, and a search must not skip over what lies between two
  // equal ids) must give the same ids.
  for (const auto& [size, worded] :
       {std::pair<std::size_t, std::size_t>{20, 1}, {2000, 50}, {60000, 3000}}) {
    PhoneticIndex index;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < size; ++i)
      index.insert(texts.emplace_back(i % worded == 0 ? text() : std::to_string(i)));
    std::vector<Codes> codes;
    for (const std::string& t : texts) codes.push_back(codes_of(t));
    auto reversed = [](StringPostings map) {
      for (auto& entry : map) std::reverse(entry.second.begin(), entry.second.end());
      return map;
    };
    const PhoneticIndex shuffled = PhoneticIndex::from_parts(
        reversed(index.primary_codes()), reversed(index.alternate_codes()),
        reversed(index.soundex_codes()), texts);
    for (int q = 0; q < 60; ++q) {
      const std::string query = q % 10 == 0 ? "zzz" : text();
      const Codes asked = codes_of(query);
      Ids metaphone, soundex, either;
      for (std::uint32_t id = 0; id < texts.size(); ++id) {
        const bool m = share(asked.metaphone, codes[id].metaphone);
        const bool s = share(asked.soundex, codes[id].soundex);
        if (m) metaphone.push_back(id);
        if (s) soundex.push_back(id);
        if (m || s) either.push_back(id);
      }
      for (const PhoneticIndex* searched : {&std::as_const(index), &shuffled}) {
        ASSERT_EQ(searched->metaphone_hits(query), metaphone) << query;
        ASSERT_EQ(searched->soundex_hits(query), soundex) << query;
        ASSERT_EQ(searched->search(query), either) << query;
      }
    }
  }
}

// ----- initialism index ------------------------------------------------------------------------

TEST(InitialismIndexTest, KeysAndQueries) {
  InitialismIndex index;
  index.insert("international business machines");  // 0: ib, ibm
  index.insert("ibm");                              // 1: one word, no key
  index.insert("international business");           // 2: ib
  EXPECT_EQ(index.keys().at("ib"), (Ids{0, 2}));
  EXPECT_EQ(index.keys().at("ibm"), (Ids{0}));
  EXPECT_EQ(index.search("ibm"), (Ids{0}));
  EXPECT_EQ(index.search("ib"), (Ids{0, 2}));
  EXPECT_TRUE(index.search("x").empty());
  EXPECT_TRUE(InitialismIndex().search("ibm").empty());
}

// ----- alias index -----------------------------------------------------------------------------

TEST(AliasIndexTest, InsertNormalisesAndSkipsEmptyAliases) {
  AliasIndex index;
  index.insert(0, "NYC");
  index.insert(0, " .-, ");
  index.insert(0, "nyc");
  index.insert(1, "nyc");
  index.insert(1, "Big Apple");
  EXPECT_EQ(index.alias_texts(), (std::vector<std::string>{"nyc", "nyc", "nyc", "big apple"}));
  EXPECT_EQ(index.owner_ids(), (Ids{0, 0, 1, 1}));
  EXPECT_EQ(index.alias_positions().at("nyc"), (Ids{0, 1, 2}));
  EXPECT_EQ(index.bk_tree().size(), 4u);
  EXPECT_EQ(index.trigram_index().values(), index.alias_texts());
  EXPECT_EQ(index.initialism_index().values(), index.alias_texts());

  // Found by several passes, reported once per owner, smaller owner first.
  EXPECT_EQ(index.search("nyc", 2, 0.3), (std::vector<AliasHit>{{"nyc", 0}, {"nyc", 1}}));
  // Sorted by owner, then text; every pass contributes.
  EXPECT_EQ(index.search("ba", 0, 2.0), (std::vector<AliasHit>{{"big apple", 1}}));
  EXPECT_EQ(index.search("nyx", 1, 2.0), (std::vector<AliasHit>{{"nyc", 0}, {"nyc", 1}}));
  EXPECT_TRUE(index.search("nyx", 0, 2.0).empty());
  EXPECT_TRUE(AliasIndex().search("nyc", 5, 0.0).empty());
}

// Owners of many aliases, filed in mixed order with texts repeated: every alias is a hit (any
// text is within 64 edits of the query), each reported once per owner, by owner and then text,
// at the first position that holds it.
TEST(AliasIndexTest, HitsOfAnOwnerAreItsDistinctTextsInOrder) {
  static const char* const kWords[] = {"san pedro", "santa cruz",  "sao paulo", "saint paul",
                                       "san jose",  "sankt peter", "st paul",   "san pablo"};
  std::mt19937 rng(29);
  AliasIndex index;
  std::map<std::pair<std::uint32_t, std::string>, std::uint32_t>
      first;  // (owner, text) -> position
  for (std::uint32_t position = 0; position < 300; ++position) {
    const auto owner = static_cast<std::uint32_t>(rng() % 6);
    const std::string text = kWords[rng() % 8] + std::string(rng() % 3, 'x');
    index.insert(owner, text);
    first.try_emplace({owner, text}, position);
  }
  std::vector<AliasPosition> expected;
  for (const auto& [key, position] : first) expected.push_back({key.first, position});
  const std::vector<AliasPosition> got = index.search_positions("san pedro", 64, 0.0);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].value_id, expected[i].value_id) << i;
    EXPECT_EQ(got[i].position, expected[i].position) << i;
  }
}

TEST(AliasIndexTest, PositionsBeyondTheListsAreSkipped) {
  // Inner indexes longer than the owner list (foreign bytes): their extra positions yield nothing.
  BkTree tree;
  tree.insert("abc");
  tree.insert("abd");
  TrigramIndex trigrams;
  trigrams.insert("abc");
  trigrams.insert("abd");
  const AliasIndex index =
      AliasIndex::from_parts({}, tree, trigrams, InitialismIndex(), {7}, {"abc", "abd"});
  EXPECT_EQ(index.search("abd", 1, 0.1), (std::vector<AliasHit>{{"abc", 7}}));
}

}  // namespace
}  // namespace vk
