#include "core/similarity/distances.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/base/utf8.hpp"
#include "core/similarity/distance_kernels.hpp"
#include "tests/cpp/reference/distances.hpp"
#include "tests/cpp/reference/random_text.hpp"

namespace vk {
namespace {

// A text of up to `max_len` characters of one to four bytes of UTF-8.
std::string random_mixed_text(std::mt19937& rng, std::size_t max_len) {
  static const char* const kPieces[] = {"a", "b", "c", "d", " ", "é", "ß", "€", "𝄞", "z"};
  std::string s;
  for (std::size_t n = rng() % (max_len + 1); n > 0; --n) s += kPieces[rng() % 10];
  return s;
}

TEST(Distances, KnownValues) {
  struct Row {
    std::string a, b;
    std::size_t lev, dl, osa, lcs;
  } rows[] = {
      {"", "", 0, 0, 0, 0},
      {"", "abc", 3, 3, 3, 0},
      {"kitten", "sitting", 3, 3, 3, 4},
      {"ab", "ba", 2, 1, 1, 1},
      {"hodlings", "holdings", 2, 1, 1, 7},
      {"ca", "abc", 3, 2, 3, 1},  // the transposed pair may not be edited again
      {"abcdef", "badcfe", 4, 3, 3, 3},
      {"\xC3\xA9", "e", 1, 1, 1, 0},  // one code point, two bytes
      {"\xC3\xA9"
       "e",
       "\xC3\xA9", 1, 1, 1, 1},
      {"\xF0\x9F\x98\x80x", "x\xF0\x9F\x98\x80", 2, 1, 1, 1},
      {"\xFF", "\xFE", 0, 0, 0, 1},  // malformed bytes both read as U+FFFD
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.a + " | " + row.b);
    EXPECT_EQ(levenshtein(row.a, row.b), row.lev);
    EXPECT_EQ(levenshtein(row.b, row.a), row.lev);
    EXPECT_EQ(damerau_levenshtein(row.a, row.b), row.dl);
    EXPECT_EQ(damerau_levenshtein(row.b, row.a), row.dl);
    EXPECT_EQ(optimal_string_alignment(row.a, row.b), row.osa);
    EXPECT_EQ(optimal_string_alignment(row.b, row.a), row.osa);
    EXPECT_EQ(lcs_length(row.a, row.b), row.lcs);
    EXPECT_EQ(levenshtein(decode_utf8(row.a), decode_utf8(row.b)), row.lev);
  }
}

TEST(Distances, SimilaritiesNormaliseByTheLongerLength) {
  EXPECT_EQ(levenshtein_similarity("", ""), 1.0);
  EXPECT_EQ(levenshtein_similarity("", "a"), 0.0);
  EXPECT_EQ(levenshtein_similarity("ab", "ba"), 0.0);
  EXPECT_EQ(damerau_levenshtein_similarity("ab", "ba"), 0.5);
  EXPECT_EQ(damerau_levenshtein_similarity("ca", "abc"), 1.0 - 2.0 / 3.0);
  EXPECT_EQ(levenshtein_similarity("\xC3\xA9"
                                   "e",
                                   "\xC3\xA9"),
            0.5);
  EXPECT_EQ(damerau_levenshtein_similarity(U"ca", U"abc"), 1.0 - 2.0 / 3.0);
}

TEST(Distances, JaroWinklerKnownValues) {
  struct Row {
    std::string a, b;
    double expected;
  } rows[] = {
      {"", "", 1.0},
      {"", "a", 0.0},
      {"a", "", 0.0},
      {"abc", "xyz", 0.0},
      {"martha", "marhta", 0.9611111111111111},
      {"dwayne", "duane", 0.84},
      {"dixon", "dicksonx", 0.8133333333333332},
      {"abc", "ab", 0.8888888888888888 + (1.0 - 0.8888888888888888) * 0.1 * 2},
      // Jaro 0.4 is below the boost threshold: the shared prefix "a" adds nothing.
      {"axxxxxxxxx", "ayyyyyyyyy", 0.4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.a + " | " + row.b);
    EXPECT_NEAR(jaro_winkler(row.a, row.b), row.expected, 1e-15);
  }
  // A common prefix longer than four characters boosts as four.
  const double jaro = (9.0 / 10 + 9.0 / 10 + 1.0) / 3.0;
  EXPECT_EQ(jaro_winkler("abcdefghij", "abcdefghik"), jaro + (1.0 - jaro) * 0.1 * 4.0);
}

// Every fast form against the reference, on both sides of the 64-element tier.
TEST(Distances, MatchReferenceOnRandomTexts) {
  testing::RandomText random(20261214);
  for (const auto& alphabet : testing::alphabets()) {
    for (const std::size_t max_len : {8u, 24u, 70u, 150u}) {
      for (int round = 0; round < 120; ++round) {
        const std::u32string a = random.text(alphabet, max_len);
        const std::u32string b =
            round % 2 == 0 ? random.text(alphabet, max_len) : random.mutate(a, alphabet);
        const std::string a8 = encode_utf8(a);
        const std::string b8 = encode_utf8(b);
        SCOPED_TRACE(a8 + " | " + b8);
        const std::size_t lev = reference::levenshtein(a, b);
        const std::size_t dl = reference::damerau_levenshtein(a, b);
        const std::size_t lcs = reference::lcs_length(a, b);
        const std::size_t osa = reference::optimal_string_alignment(a, b);
        ASSERT_EQ(optimal_string_alignment(a, b), osa);
        ASSERT_EQ(optimal_string_alignment(a8, b8), osa);
        ASSERT_EQ(optimal_string_alignment(b8, a8), osa);
        ASSERT_EQ(levenshtein(a, b), lev);
        ASSERT_EQ(levenshtein(a8, b8), lev);
        ASSERT_EQ(damerau_levenshtein(a, b), dl);
        ASSERT_EQ(damerau_levenshtein(a8, b8), dl);
        ASSERT_EQ(lcs_length(a, b), lcs);
        ASSERT_EQ(lcs_length(a8, b8), lcs);
        ASSERT_EQ(jaro_winkler(a, b), reference::jaro_winkler(a, b));
        ASSERT_EQ(jaro_winkler(a8, b8), reference::jaro_winkler(a, b));
        ASSERT_EQ(jaro_winkler(b8, a8), reference::jaro_winkler(b, a));
      }
    }
  }
}

TEST(Distances, MatchReferenceAtTheTierBoundary) {
  testing::RandomText random(7);
  for (const auto& alphabet : testing::alphabets()) {
    for (const std::size_t len : {63u, 64u, 65u, 128u}) {
      for (int round = 0; round < 20; ++round) {
        std::u32string a = random.text(alphabet, 0);
        while (a.size() < len) a += random.text(alphabet, len - a.size());
        const std::u32string b = random.mutate(a, alphabet);
        const std::u32string c = random.text(alphabet, len + 2);
        for (const auto& other : {b, c}) {
          SCOPED_TRACE(encode_utf8(a) + " | " + encode_utf8(other));
          ASSERT_EQ(levenshtein(a, other), reference::levenshtein(a, other));
          ASSERT_EQ(damerau_levenshtein(a, other), reference::damerau_levenshtein(a, other));
          ASSERT_EQ(optimal_string_alignment(a, other),
                    reference::optimal_string_alignment(a, other));
          ASSERT_EQ(lcs_length(a, other), reference::lcs_length(a, other));
          ASSERT_EQ(jaro_winkler(a, other), reference::jaro_winkler(a, other));
          ASSERT_EQ(jaro_winkler(other, a), reference::jaro_winkler(other, a));
        }
      }
    }
  }
}

// The Damerau-Levenshtein band, given a Levenshtein distance (exact, or any larger bound), at
// every size; the long tier only takes the band when a caller supplies the distance.
TEST(Distances, DamerauBandMatchesReference) {
  testing::RandomText random(31);
  for (const auto& alphabet : testing::alphabets()) {
    for (const std::size_t max_len : {20u, 150u}) {
      for (int round = 0; round < 150; ++round) {
        const std::u32string a = random.text(alphabet, max_len);
        const std::u32string b =
            round % 3 == 0 ? random.text(alphabet, max_len) : random.mutate(a, alphabet);
        SCOPED_TRACE(encode_utf8(a) + " | " + encode_utf8(b));
        const detail::Seq<char32_t> sa(a.data(), a.size());
        const detail::Seq<char32_t> sb(b.data(), b.size());
        const std::size_t lev = reference::levenshtein(a, b);
        const std::size_t dl = reference::damerau_levenshtein(a, b);
        ASSERT_EQ(detail::damerau_levenshtein_distance(sa, sb, lev), dl);
        ASSERT_EQ(detail::damerau_levenshtein_distance(sb, sa, lev + round % 4), dl);
      }
    }
  }
}

// The bit-parallel Damerau-Levenshtein kernel on whole texts (no affixes stripped, as a prepared
// query runs it): every pair of texts over {a, b} of up to 8 characters and over {a, b, c} of up
// to 5, where the transpositions with edits between the swapped characters ("ca" against "abc")
// come in every arrangement.
TEST(Distances, DamerauBitParallelOnEveryShortText) {
  for (const auto& [alphabet, longest] : {std::pair<std::u32string, std::size_t>{U"ab", 8},
                                          std::pair<std::u32string, std::size_t>{U"abc", 5}}) {
    std::vector<std::u32string> texts = {U""};
    for (std::size_t from = 0; texts.back().size() < longest;) {
      const std::size_t to = texts.size();
      for (std::size_t i = from; i < to; ++i)
        for (const char32_t c : alphabet) texts.push_back(texts[i] + c);
      from = to;
    }
    for (const std::u32string& a : texts) {
      if (a.empty()) continue;
      const detail::PatternMatchVector pm(detail::Seq<char32_t>(a.data(), a.size()));
      for (const std::u32string& b : texts) {
        const std::size_t got =
            detail::damerau_bit_parallel(pm, a.size(), detail::Seq<char32_t>(b.data(), b.size()));
        ASSERT_EQ(got, reference::damerau_levenshtein(a, b))
            << encode_utf8(a) << " | " << encode_utf8(b);
      }
    }
  }
}

// The same kernel on longer texts over two and three letters, up to the full 64-bit pattern, where
// transpositions with long gaps between the swapped characters (and carries across many bits)
// are common: random pairs, and pairs a few swaps, insertions and deletions apart.
TEST(Distances, DamerauBitParallelOnLongTextsOfFewLetters) {
  std::mt19937 rng(2029);
  for (int round = 0; round < 4000; ++round) {
    const std::u32string alphabet = round % 2 == 0 ? U"ab" : U"abc";
    auto random_text = [&](std::size_t length) {
      std::u32string s;
      while (s.size() < length) s += alphabet[rng() % alphabet.size()];
      return s;
    };
    const std::u32string a = random_text(9 + rng() % 56);
    std::u32string b = random_text(rng() % 80);
    if (round % 4 < 2) {
      b = a;
      for (int e = 1 + rng() % 6; e > 0 && b.size() > 1; --e) {
        const std::size_t p = rng() % (b.size() - 1);
        switch (rng() % 3) {
          case 0:
            std::swap(b[p], b[p + 1]);
            break;
          case 1:
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(p), alphabet[rng() % alphabet.size()]);
            break;
          default:
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(p));
            break;
        }
      }
    }
    const detail::PatternMatchVector pm(detail::Seq<char32_t>(a.data(), a.size()));
    ASSERT_EQ(detail::damerau_bit_parallel(pm, a.size(), detail::Seq<char32_t>(b.data(), b.size())),
              reference::damerau_levenshtein(a, b))
        << encode_utf8(a) << " | " << encode_utf8(b);
  }
}

// Long texts over a large alphabet (thousands of CJK characters beside ASCII and accented
// letters), so most characters are distinct and spread over many 64-character blocks: the
// block masks keep only what occurs in each block, with the reference's distances.
TEST(Distances, LongTextsWithManyDistinctCharacters) {
  std::mt19937 rng(20261215);
  const auto draw = [&] {
    const unsigned kind = rng() % 8;
    if (kind < 5) return static_cast<char32_t>(0x4E00 + rng() % 4000);
    if (kind < 7) return static_cast<char32_t>('a' + rng() % 26);
    return static_cast<char32_t>(0xC0 + rng() % 64);
  };
  for (int round = 0; round < 24; ++round) {
    std::u32string a;
    for (std::size_t n = 65 + rng() % 1400; n > 0; --n) a += draw();
    std::u32string b = a;
    if (round % 2 == 0) {
      b.clear();
      for (std::size_t n = 65 + rng() % 1400; n > 0; --n) b += draw();
    } else {
      for (int edits = rng() % 40; edits > 0; --edits) b[rng() % b.size()] = draw();
      b.erase(rng() % b.size(), rng() % 30);
    }
    const std::size_t d = reference::levenshtein(a, b);
    ASSERT_EQ(levenshtein(a, b), d) << round;
    ASSERT_EQ(levenshtein(b, a), d) << round;
    ASSERT_EQ(LevenshteinQuery(encode_utf8(a)).distance(encode_utf8(b)), d) << round;
    ASSERT_EQ(LevenshteinQuery(encode_utf8(a)).distance(encode_utf8(b), d), d) << round;
  }
}

// The prepared query against the reference, with and without a cutoff, on texts mixing one- to
// four-byte characters: queries of up to 200 characters cover one, two and several blocks.
TEST(LevenshteinQueryTest, MatchesReferenceAcrossBlockSizes) {
  std::mt19937 rng(7);
  auto random_text = [&](std::size_t max_len) { return random_mixed_text(rng, max_len); };
  for (int round = 0; round < 3000; ++round) {
    const std::size_t max_len = round % 3 == 0 ? 200 : (round % 3 == 1 ? 70 : 12);
    const std::string a = random_text(max_len), b = random_text(max_len);
    const LevenshteinQuery query(a);
    const std::size_t d = reference::levenshtein(decode_utf8(a), decode_utf8(b));
    ASSERT_EQ(query.distance(b), d) << "query '" << a << "' text '" << b << "'";
    // Reusing one query for several texts must not carry state over.
    ASSERT_EQ(query.distance(a), 0u);
    for (std::uint64_t cutoff : {0u, 1u, 2u, 5u, 40u}) {
      ASSERT_EQ(query.distance(b, cutoff), std::min<std::uint64_t>(d, cutoff + 1))
          << "query '" << a << "' text '" << b << "' cutoff " << cutoff;
    }
  }
  const struct {
    const char* a;
    const char* b;
    std::size_t d;
  } cases[] = {{"café", "cafe", 1}, {"straße", "strasse", 2}, {"", "", 0},
               {"", "é€", 2},       {"abc", "", 3},           {"kitten", "sitting", 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(LevenshteinQuery(c.a).distance(c.b), c.d) << c.a << " / " << c.b;
    EXPECT_EQ(LevenshteinQuery(c.b).distance(c.a), c.d) << c.b << " / " << c.a;
  }
}

// The prepared Damerau-Levenshtein query against the reference, on texts mixing one- to
// four-byte characters: queries of up to 64 characters take the bit-parallel form, longer ones
// the plain distance.
TEST(DamerauQueryTest, MatchesReference) {
  std::mt19937 rng(11);
  auto random_text = [&](std::size_t max_len) { return random_mixed_text(rng, max_len); };
  for (int round = 0; round < 3000; ++round) {
    const std::size_t max_len = round % 3 == 0 ? 100 : (round % 3 == 1 ? 66 : 12);
    const std::string a = random_text(max_len);
    std::string b = random_text(max_len);
    if (round % 2 == 0 && !a.empty()) {  // a near spelling: a few edits of the query
      std::u32string near = decode_utf8(a);
      for (int e = 1 + rng() % 3; e > 0 && near.size() > 1; --e) {
        const std::size_t p = rng() % (near.size() - 1);
        if (rng() % 2 == 0)
          std::swap(near[p], near[p + 1]);
        else
          near.insert(near.begin() + p, U'x');
      }
      b = encode_utf8(near);
    }
    const DamerauQuery query(a);
    const std::size_t d = reference::damerau_levenshtein(decode_utf8(a), decode_utf8(b));
    ASSERT_EQ(query.distance(b), d) << "query '" << a << "' text '" << b << "'";
    ASSERT_EQ(query.similarity(b), damerau_levenshtein_similarity(a, b))
        << "query '" << a << "' text '" << b << "'";
    ASSERT_EQ(query.distance(a), 0u);
  }
  EXPECT_EQ(DamerauQuery("").similarity(""), 1.0);
  EXPECT_EQ(DamerauQuery("").distance("é€"), 2u);
  EXPECT_EQ(DamerauQuery("ca").distance("abc"), 2u);
  EXPECT_EQ(DamerauQuery("abc").similarity("ca"), 1.0 - 2.0 / 3.0);
}

// Compares a test of two words with its plain definition on every pair of texts of up to four
// characters over a few letters of one, two and four bytes; returns how many pairs of two
// different texts it holds for.
template <class Fast, class Plain>
int differing_pairs_held_as_plain(Fast fast, Plain plain) {
  static const char* const kPieces[] = {"a", "b", "\xC3\xA9", "\xF0\x9D\x84\x9E"};
  std::vector<std::string> texts = {""};
  for (std::size_t from = 0; from < texts.size(); ++from) {
    if (utf8_length(texts[from]) == 4) continue;
    for (const char* p : kPieces) texts.push_back(texts[from] + p);
  }
  int held = 0;
  for (const std::string& x : texts) {
    for (const std::string& y : texts) {
      const bool expected = plain(decode_utf8(x), decode_utf8(y));
      if (fast(x, y) != expected) {
        ADD_FAILURE() << "'" << x << "' / '" << y << "': expected " << expected;
        return -1;
      }
      held += x != y && expected;
    }
  }
  return held;
}

// A swap of two neighbours: equal, or equal after one swap.
TEST(Distances, OneSwapApartOnEveryShortText) {
  const auto plain = [](const std::u32string& a, const std::u32string& b) {
    if (a == b) return true;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
      std::u32string swapped = a;
      std::swap(swapped[i], swapped[i + 1]);
      if (swapped == b) return true;
    }
    return false;
  };
  const auto fast = [](const std::string& x, const std::string& y) { return one_swap_apart(x, y); };
  EXPECT_GT(differing_pairs_held_as_plain(fast, plain), 300);
  EXPECT_TRUE(one_swap_apart("uint", "unit"));
  EXPECT_FALSE(one_swap_apart("knit", "unit"));
  EXPECT_FALSE(one_swap_apart("units", "unit"));
}

// One character of the second left out after its first gives the first.
TEST(Distances, OneLetterShortOnEveryShortText) {
  const auto plain = [](const std::u32string& x, const std::u32string& word) {
    for (std::size_t i = 1; i < word.size(); ++i) {
      std::u32string left = word;
      left.erase(i, 1);
      if (left == x) return true;
    }
    return false;
  };
  const auto fast = [](const std::string& x, const std::string& y) {
    return one_letter_short(x, y);
  };
  EXPECT_GT(differing_pairs_held_as_plain(fast, plain), 300);
  EXPECT_TRUE(one_letter_short("apartmnt", "apartment"));
  EXPECT_FALSE(one_letter_short("partment", "apartment"));
  EXPECT_FALSE(one_letter_short("unit", "unit"));
}

}  // namespace
}  // namespace vk
