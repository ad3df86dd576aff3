/*
 * Checks every similarity metric against hand-picked values and against the reference
 * implementations, for plain texts, for a prepared query and for a prepared candidate.
 * MetricInputs and local generators supply word-built and random texts, including long candidates
 * paired with short queries. expect_same compares whole MetricVectors position by position, so the
 * fast paths must equal the reference exactly, not approximately. Preparing and moving a query
 * must not change any score.
 */
#include "core/similarity/metrics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/base/utf8.hpp"
#include "core/similarity/distances.hpp"
#include "tests/cpp/reference/distances.hpp"
#include "tests/cpp/reference/metrics.hpp"
#include "tests/cpp/reference/random_text.hpp"

namespace vk {
namespace {

// Uses exact equality on doubles, so any change in rounding or order of arithmetic in a fast path
// fails here. The metric's name from kMetricNames labels each mismatch.
void expect_same(const MetricVector& got, const MetricVector& want) {
  const auto g = got.values();
  const auto w = want.values();
  for (std::size_t i = 0; i < kMetricCount; ++i) EXPECT_EQ(g[i], w[i]) << kMetricNames[i];
}

// Each row checks only the metrics it lists, and a metric not listed for a row is not checked for
// that row. When both texts are empty, several metrics are 1, while token_overlap, phonetic,
// soundex and initialism are 0.
TEST(Metrics, EdgeCases) {
  struct Row {
    std::string query, candidate;
    // Each name must appear in kMetricNames, or the ASSERT_NE below stops the test.
    std::vector<std::pair<std::string_view, double>> expected;  // by metric name
  } rows[] = {
      {"",
       "",
       {{"exact", 1},
        {"levenshtein", 1},
        {"jaro_winkler", 1},
        {"token_overlap", 0},
        {"trigram", 1},
        {"phonetic", 0},
        {"soundex", 0},
        {"initialism", 0},
        {"damerau_levenshtein", 1},
        {"lcs_ratio", 1},
        {"ngram_cosine", 1},
        {"prefix_suffix", 1}}},
      {"acme corp",
       "acme corp",
       {{"exact", 1},
        {"levenshtein", 1},
        {"jaro_winkler", 1},
        {"token_overlap", 1},
        {"trigram", 1},
        {"phonetic", 1},
        {"soundex", 1},
        {"damerau_levenshtein", 1},
        {"lcs_ratio", 1},
        {"prefix_suffix", 1}}},
      {"  ", "  ", {{"exact", 1}, {"token_overlap", 0}, {"phonetic", 0}, {"soundex", 0}}},
      {"12", "12", {{"soundex", 0}, {"phonetic", 1}, {"trigram", 1}, {"ngram_cosine", 1}}},
      {"acme corp", "acme inc", {{"token_overlap", 0.5}}},
      {"corp acme", "inc acme", {{"token_overlap", 0.7}}},
      {"ab", "ab", {{"trigram", 1}, {"ngram_cosine", 1}}},
      {"ab", "ac", {{"trigram", 0}, {"ngram_cosine", 0}}},
      {"abcd", "abcd", {{"ngram_cosine", 0.9999999999999998}}},
      {"route 66", "highway 66", {{"phonetic", 1}, {"soundex", 0}}},
      {"abc", "abd", {{"prefix_suffix", 2.0 / 6}}},
      {"abc", "xbc", {{"prefix_suffix", 2.0 / 6}}},
      {"aaa", "aa", {{"prefix_suffix", 2.0 / 6}}},
      {"ab", "ba", {{"lcs_ratio", 0.5}, {"levenshtein", 0}, {"damerau_levenshtein", 0.5}}},
      {"ca", "abc", {{"damerau_levenshtein", 1.0 - 2.0 / 3.0}}},
      {"\xC3\xA9", "e", {{"levenshtein", 0}, {"prefix_suffix", 0}}},
      {"\xC3\xA9"
       "e",
       "\xC3\xA9",
       {{"levenshtein", 0.5}}},
      {"ibm", "international business machines", {{"initialism", 1}}},
      {"international business machines", "ibm", {{"initialism", 0}}},
      {"smith", "smyth", {{"phonetic", 1}, {"soundex", 1}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.query + " | " + row.candidate);
    const auto values = compute_metrics(row.query, row.candidate).values();
    for (const auto& [name, expected] : row.expected) {
      // A name's position in kMetricNames is also its index into values(), which is how a name
      // selects a score.
      const auto at = std::find(kMetricNames.begin(), kMetricNames.end(), name);
      ASSERT_NE(at, kMetricNames.end()) << name;
      EXPECT_EQ(values[at - kMetricNames.begin()], expected) << name;
    }
  }
}

// When exactly one side is empty, every metric scores 0 in both argument orders. This differs from
// the both-empty row above, where several metrics score 1.
TEST(Metrics, OneEmptyTextScoresZeroEverywhere) {
  for (const std::string text : {"a", "acme corp", "\xC3\xA9t\xC3\xA9"}) {
    SCOPED_TRACE(text);
    for (const double value : compute_metrics(text, "").values()) EXPECT_EQ(value, 0.0);
    for (const double value : compute_metrics("", text).values()) EXPECT_EQ(value, 0.0);
  }
}

// Texts built from words (so that tokens, codes and initialisms meet) and from random
// characters (so that trigram windows and distances meet), on both sides of the 64 tier.
class MetricInputs {
 public:
  // A fixed seed makes the same sequence of pairs on every run, so a failure reproduces.
  explicit MetricInputs(unsigned seed) : random_(seed) {}

  // Joins 0 to 6 words, since n is the engine's value modulo 7, and returns an empty string when n
  // is 0. A separator goes before every word after the first, and before the first word one time
  // in eight.
  std::string words() {
    static const char* const kWords[] = {
        "new",
        "york",
        "city",
        "acme",
        "corp",
        "inc",
        "ibm",
        "the",
        "and",
        "of",
        "a",
        "international",
        "business",
        "machines",
        "smith",
        "smyth",
        "schmidt",
        "caf\xC3\xA9",
        "m\xC3\xBCller",
        "stra\xC3\x9F\x65",
        "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
        "66",
        "route",
        "i",
        "b",
        "m",
        "x",
    };
    // A single space fills three of the six slots, so it is drawn half the time. Tab and the
    // three-byte UTF-8 space are drawn less often.
    static const char* const kSpaces[] = {" ", " ", " ", "  ", "\t", "\xE3\x80\x80"};
    std::string out;
    const std::size_t n = random_.engine()() % 7;
    for (std::size_t k = 0; k < n; ++k) {
      if (k > 0 || random_.engine()() % 8 == 0) out += kSpaces[random_.engine()() % 6];
      out += kWords[random_.engine()() % std::size(kWords)];
    }
    return out;
  }

  // Every third round, starting at round 0, pairs two word texts. Other rounds pick an alphabet by
  // round and pass 20 on even rounds or 90 on odd rounds to random_.text. Rounds with round % 3 ==
  // 1 mutate a into b, and the rest draw b independently. For example, round 4 mutates a text
  // built with the argument 20.
  std::pair<std::string, std::string> pair(int round) {
    if (round % 3 == 0) return {words(), words()};
    const auto& alphabets = testing::alphabets();
    const auto& alphabet = alphabets[round % alphabets.size()];
    const std::u32string a = random_.text(alphabet, round % 2 == 0 ? 20 : 90);
    const std::u32string b = round % 3 == 1 ? random_.mutate(a, alphabet)
                                            : random_.text(alphabet, round % 2 == 0 ? 20 : 90);
    return {encode_utf8(a), encode_utf8(b)};
  }

 private:
  testing::RandomText random_;
};

// Runs 3000 rounds. Each round compares the plain, prepared-query and fully prepared paths, and
// each standalone metric function, against the matching field of one reference vector.
TEST(Metrics, PreparedAndPlainMatchTheDefinitions) {
  MetricInputs inputs(1214);
  for (int round = 0; round < 3000; ++round) {
    const auto [a, b] = inputs.pair(round);
    SCOPED_TRACE(a + " | " + b);
    const MetricVector want = reference::metrics(a, b);
    const PreparedQuery prepared(a);
    expect_same(compute_metrics(prepared, b), want);
    expect_same(compute_metrics(prepared, PreparedCandidate(b)), want);
    expect_same(compute_metrics(a, b), want);
    EXPECT_EQ(token_overlap(a, b), want.token_overlap);
    EXPECT_EQ(trigram_similarity(a, b), want.trigram);
    EXPECT_EQ(phonetic_similarity(a, b), want.phonetic);
    EXPECT_EQ(soundex_similarity(a, b), want.soundex);
    EXPECT_EQ(lcs_ratio(a, b), want.lcs_ratio);
    EXPECT_EQ(ngram_cosine(a, b), want.ngram_cosine);
    EXPECT_EQ(prefix_suffix_similarity(a, b), want.prefix_suffix);
    // Stops at the first failing round, so that a single fault does not flood the log.
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(Metrics, OnePreparedQueryScoresManyCandidates) {
  MetricInputs inputs(99);
  std::vector<std::string> candidates;
  // Keeps only the second text of each generated pair as a candidate.
  for (int k = 0; k < 200; ++k) candidates.push_back(inputs.pair(k).second);
  for (const std::string query :
       {"new york", "ab", "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 city"}) {
    PreparedQuery prepared(query);
    PreparedQuery moved = std::move(prepared);  // short texts live in the object itself
    for (const auto& candidate : candidates) {
      SCOPED_TRACE(query + " | " + candidate);
      expect_same(compute_metrics(moved, candidate), reference::metrics(query, candidate));
    }
  }
}

// Short queries against long candidates, the shape of a long value scored for a short query:
// a query that is a subsequence of the candidate (where the distances follow from the lengths
// and the walks stop early) or that is not (a character the candidate lacks, or a word that
// does not fit); candidates with more distinct trigrams than a short text's tables hold; a few
// long queries against long candidates. Everything against the reference, with the candidate
// read as it comes and prepared once (as a resolver keeps its long texts).
TEST(Metrics, ShortQueriesAgainstLongCandidates) {
  // The fixed seed makes the lengths and characters of every round repeat across runs.
  std::mt19937 rng(20261216);
  static const std::u32string kAlphabets[] = {U"abcdefghijklmnopqrstuvwxyz ", U"ab ",
                                              U"a\u00e9\u0436\u4e2d\U0001F600 x"};
  // Builds n characters, each drawn uniformly from the alphabet.
  const auto draw = [&](const std::u32string& alphabet, std::size_t n) {
    std::u32string s;
    for (; n > 0; --n) s += alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 120; ++round) {
    const std::u32string& alphabet = kAlphabets[round % std::size(kAlphabets)];
    // Candidates are 300 to 3299 code points long before the additions below.
    std::u32string candidate = draw(alphabet, 300 + rng() % 3000);
    // Rounds ending in 9 give a long query of 300 to 699 code points. All other rounds give a
    // query of 1 to 70 code points.
    std::u32string query =
        round % 10 == 9 ? draw(alphabet, 300 + rng() % 400) : draw(alphabet, 1 + rng() % 70);
    if (round % 4 == 1) query += U'Q';                  // a character the candidate lacks
    if (round % 4 == 2) candidate = query + candidate;  // the query leads the candidate
    if (round % 6 == 5) {  // over a thousand tokens, most of them repeats
      // Each word is one or two letters from "ab", so at most six distinct tokens occur.
      for (int words = 1200; words > 0; --words) candidate += draw(U"ab", 1 + rng() % 2) + U' ';
    }
    const std::string q = encode_utf8(query);
    const std::string c = encode_utf8(candidate);
    SCOPED_TRACE(q + " | " + c.substr(0, 80));
    const MetricVector want = reference::metrics(q, c);
    expect_same(compute_metrics(PreparedQuery(q), c), want);
    expect_same(compute_metrics(PreparedQuery(q), PreparedCandidate(c)), want);
    // Swapping the arguments covers a long query against a short candidate.
    expect_same(compute_metrics(c, q), reference::metrics(c, q));
    expect_same(compute_metrics(PreparedQuery(c), PreparedCandidate(q)), reference::metrics(c, q));
    // The fast functions take UTF-8, while the reference takes the decoded code points.
    ASSERT_EQ(lcs_length(q, c), reference::lcs_length(query, candidate));
    ASSERT_EQ(damerau_levenshtein(q, c), reference::damerau_levenshtein(query, candidate));
    if (::testing::Test::HasFailure()) break;
  }
}

// Trigrams are windows of three code points. "ab" has no window, and "aaaa" has two windows that
// are the same trigram. The five code points é é é é x give the windows ééé, ééé and ééx, so they
// count 2 and 1 rather than counting bytes.
TEST(Metrics, CharacterTrigrams) {
  EXPECT_TRUE(char_trigram_set("ab").empty());
  EXPECT_EQ(char_trigram_set("aaaa").size(), 1u);
  const auto counts = char_trigram_counts("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x");
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts.at(CharTrigram{U'\u00e9', U'\u00e9', U'\u00e9'}), 2.0);
  EXPECT_EQ(counts.at(CharTrigram{U'\u00e9', U'\u00e9', U'x'}), 1.0);
}

}  // namespace
}  // namespace vk
