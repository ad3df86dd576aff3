/*
 * Tests initialism handling: text is split into lowercased alphanumeric words, then stored texts
 * and queries become initials and keys. Stored keys are the sorted prefixes of the initials, two
 * characters and longer, capped at kMaxStoredInitialismKeyLength. A query matches with grade 2
 * when it is byte-identical to the text, and with grade 1 when its single initialism is a stored
 * key. The metric is true when any query key is a stored key. A randomized test checks the fast
 * implementations against reference definitions built from token and key lists.
 */
#include "core/normalize/initialism.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/base/utf8.hpp"

namespace vk {
namespace {

using Strings = std::vector<std::string>;

// Punctuation inside a word is dropped without splitting ("AT&T" gives "att"), and only Unicode
// white space separates words.
TEST(InitialismWords, KeepLowercasedAlphanumericsAndSplitAtWhiteSpace) {
  const struct {
    const char* text;
    Strings words;
  } rows[] = {
      {"Coca-Cola", {"cocacola"}},
      {"AT&T", {"att"}},
      {"S.A.", {"sa"}},
      {"&", {}},
      {"", {}},
      {"  a\t\tb  ", {"a", "b"}},
      {"R2 D2", {"r2", "d2"}},
      // No-break space, next line, ideographic space.
      {"x\u00a0y\xC2\x85z\u3000w", {"x", "y", "z", "w"}},
      // Full lowercase: U+0130 gives "i" U+0307; U+03A3 alone in its word-piece gives sigma.
      {"\u0130stanbul \u03a3\u039f\u03a3", {"i\u0307stanbul", "\u03c3\u03bf\u03c3"}},
      // Letter number U+216B and other number U+00BD are kept; the dash U+2014 is dropped.
      {"\u216b\u2014\u00bd", {"\u217b\u00bd"}},
      // Malformed UTF-8 is neither a letter nor a separator.
      {"a\xFF\x80z", {"az"}},
  };
  // Each row runs independently, with its text traced on failure.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(initialism_words(row.text), row.words);
  }
}

// The first character, not byte, of each non-empty token is taken, so "été" contributes the two
// bytes of "é".
TEST(Initials, FirstCharacterOfEachNonEmptyToken) {
  EXPECT_EQ(initials(Strings{"new", "", "york"}), "ny");
  EXPECT_EQ(initials(Strings{"\u00e9t\u00e9", "x"}), "\u00e9x");
  EXPECT_EQ(initials(Strings{}), "");
}

// Stored tokens drop articles at the front and legal words at the end, and keys are the initials'
// prefixes from two characters: "bank of new york mellon" has initials "bonym", giving "bo" to
// "bonym". Query tokens also lose "and" between short tokens, so "AT and T" gives "at", "t" and
// the initialism "att". A single-character or thirteen-character query has no initialism.
TEST(InitialismKeys, ForStoredAndQueryTexts) {
  const struct {
    const char* text;
    Strings tokens;
    Strings keys;
    Strings query_tokens;
    std::optional<std::string> query;
    Strings query_keys;
  } rows[] = {
      {"International Business Machines Corp.",
       {"international", "business", "machines"},
       {"ib", "ibm"},
       {"international", "business", "machines"},
       std::nullopt,
       {"ibm"}},
      {"New York", {"new", "york"}, {"ny"}, {"new", "york"}, std::nullopt, {"newyork", "ny"}},
      {"Bank of New York Mellon",
       {"bank", "of", "new", "york", "mellon"},
       {"bo", "bon", "bony", "bonym"},
       {"bank", "of", "new", "york", "mellon"},
       std::nullopt,
       {"bonym"}},
      {"The Coca-Cola Company", {"cocacola"}, {}, {"cocacola"}, "cocacola", {"cocacola"}},
      {"A The An Foo Inc Ltd", {"foo"}, {}, {"foo"}, "foo", {"foo"}},
      // Legal words only at the end, articles only at the front.
      {"foo inc bar",
       {"foo", "inc", "bar"},
       {"fi", "fib"},
       {"foo", "inc", "bar"},
       std::nullopt,
       {"fib", "fooincbar"}},
      {"foo the", {"foo", "the"}, {"ft"}, {"foo", "the"}, std::nullopt, {"foothe", "ft"}},
      // "and" dropped from queries of short tokens only.
      {"AT and T", {"at", "and", "t"}, {"aa", "aat"}, {"at", "t"}, "att", {"at", "att"}},
      {"r and d inc", {"r", "and", "d"}, {"ra", "rad"}, {"r", "d"}, "rd", {"rd"}},
      {"x and y", {"x", "and", "y"}, {"xa", "xay"}, {"x", "y"}, "xy", {"xy"}},
      {"b and", {"b", "and"}, {"ba"}, {"b", "and"}, "band", {"ba", "band"}},
      {"and and", {"and", "and"}, {"aa"}, {"and", "and"}, std::nullopt, {"aa", "andand"}},
      {"and", {"and"}, {}, {"and"}, "and", {"and"}},
      {"Coca Cola and Co",
       {"coca", "cola", "and"},
       {"cc", "cca"},
       {"coca", "cola", "and"},
       std::nullopt,
       {"cca", "cocacolaand"}},
      {"i b m", {"i", "b", "m"}, {"ib", "ibm"}, {"i", "b", "m"}, "ibm", {"ibm"}},
      {"a b c d", {"b", "c", "d"}, {"bc", "bcd"}, {"b", "c", "d"}, "bcd", {"bcd"}},
      {"IBM", {"ibm"}, {}, {"ibm"}, "ibm", {"ibm"}},
      // Everything removed.
      {"the", {}, {}, {}, std::nullopt, {}},
      {"Inc", {}, {}, {}, std::nullopt, {}},
      {"the inc", {}, {}, {}, std::nullopt, {}},
      {"x", {"x"}, {}, {"x"}, std::nullopt, {}},
      // 12 characters at most.
      {"abcdefghijkl", {"abcdefghijkl"}, {}, {"abcdefghijkl"}, "abcdefghijkl", {"abcdefghijkl"}},
      {"abcdefghijklm", {"abcdefghijklm"}, {}, {"abcdefghijklm"}, std::nullopt, {}},
      // Characters for query_initialism, bytes for query_initialism_keys.
      {"\u00e9", {"\u00e9"}, {}, {"\u00e9"}, std::nullopt, {"\u00e9"}},
      {"\u00e9\u00e9", {"\u00e9\u00e9"}, {}, {"\u00e9\u00e9"}, "\u00e9\u00e9", {"\u00e9\u00e9"}},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
       {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},
       {},
       {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
       {}},
  };
  // All five functions run on the same text, so each row fixes how stored and query forms of one
  // text relate.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(initialism_tokens(row.text), row.tokens);
    EXPECT_EQ(initialism_keys(row.text), row.keys);
    EXPECT_EQ(query_initialism_tokens(row.text), row.query_tokens);
    EXPECT_EQ(query_initialism(row.text), row.query);
    EXPECT_EQ(query_initialism_keys(row.text), row.query_keys);
  }
}

// The initials "éabcdefghijklmn" have 15 characters, giving keys of lengths 2 to 15, 14 keys in
// all. The first key "éa" is 3 bytes, and the longest key passes the 12-character query limit.
TEST(InitialismKeys, HaveNoUpperLengthAndCountCharacters) {
  const Strings keys = initialism_keys("\u00e9t\u00e9 a b c d e f g h i j k l m n");
  ASSERT_EQ(keys.size(), 14u);
  EXPECT_EQ(keys.front(), "\u00e9a");
  EXPECT_EQ(keys.back(), "\u00e9abcdefghijklmn");
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

// With 200,000 initials, keys of lengths 2 to kMaxStoredInitialismKeyLength give
// kMaxStoredInitialismKeyLength − 1 keys. A three-letter query still falls within the cap and
// matches.
TEST(InitialismKeys, StopAtTheLongestStoredKey) {
  // 200,000 one-letter words: without the bound this asks for about 20 GB of keys.
  std::string text;
  // Each "x " adds one word and so one initial.
  for (int i = 0; i < 200000; ++i) text += "x ";
  const Strings keys = initialism_keys(text);
  ASSERT_EQ(keys.size(), kMaxStoredInitialismKeyLength - 1);
  EXPECT_EQ(keys.back(), std::string(kMaxStoredInitialismKeyLength, 'x'));
  EXPECT_EQ(initialism_match_grade("xxx", text), 1);
}

// A query can share a key without matching its grade: "new york" against "new york city" has the
// query key "ny" but no initialism, so the metric is true and the grade 0. "ibm" against "ibm"
// reaches grade 2 only through byte equality, because a one-word text has no keys.
TEST(InitialismMatch, GradesAndMetric) {
  const struct {
    const char* query;
    const char* text;
    int grade;
    bool metric;
  } rows[] = {
      {"ibm", "international business machines", 1, true},
      {"ib", "international business machines", 1, true},
      {"i b m", "international business machines corp", 1, true},
      {"ibm", "ibm", 2, false},  // a one-word text has no key
      {"IBM", "ibm", 0, false},  // byte equality is case-sensitive
      {"ny", "new york", 1, true},
      {"newyork", "new york", 0, false},
      {"new york", "new york city", 0, true},  // shared key ny
      {"nyc", "new york city", 1, true},
      {"usa", "united states of america", 0, false},  // "of" stays a word
      {"usoa", "united states of america", 1, true},
      {"", "", 2, false},
      // A one-character key (two bytes) matches no stored key.
      {"\u00e9", "\u00e9t\u00e9 x", 0, false},
      {"\u00e9x", "\u00e9t\u00e9 x", 1, true},
  };
  // The grade and the metric are checked on the same pair, since they can disagree.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.query) + " / " + row.text);
    EXPECT_EQ(initialism_match_grade(row.query, row.text), row.grade);
    EXPECT_EQ(initialism_metric(row.query, row.text), row.metric);
  }
}

// The overload that takes prepared keys compares them with stored keys, which end on character
// boundaries and have at least two characters.
TEST(InitialismMatch, PreparedKeysMustEndOnCharacterBoundary) {
  // initials of the text: U+00E9 U+00E9 (bytes C3 A9 C3 A9)
  const std::string text = "\u00e9t\u00e9 \u00e9t\u00e9";
  // "éé" is exactly the text's two-character initials.
  EXPECT_TRUE(initialism_metric(Strings{"\u00e9\u00e9"}, text));
  // "é\xC3" is a byte prefix of "éé" but ends inside a character, so it is no key.
  EXPECT_FALSE(initialism_metric(Strings{"\u00e9\xC3"}, text));
  // A single character is shorter than any stored key.
  EXPECT_FALSE(initialism_metric(Strings{"\u00e9"}, text));
  EXPECT_FALSE(initialism_metric(Strings{}, text));
}

// initialism_keys, initialism_match_grade and initialism_metric work on the initials without
// building token and key lists; compare them with the definitions spelt out on lists.
Strings reference_keys(std::string_view text) {
  // The list-based definition: every prefix of two to all characters, encoded and sorted, with no
  // length cap; random texts have at most five words, so the cap is never reached.
  const std::string i = initials(initialism_tokens(text));
  // Slicing decoded code points keeps every prefix on a character boundary.
  const std::u32string chars = decode_utf8(i);
  Strings keys;
  for (std::size_t n = 2; n <= chars.size(); ++n) keys.push_back(encode_utf8(chars.substr(0, n)));
  // Sorting matches the sorted order initialism_keys returns.
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Compares the direct implementations with the reference definitions on random texts and queries.
TEST(InitialismMatch, AgreesWithListDefinitions) {
  const char* const vocabulary[] = {"a",
                                    "an",
                                    "the",
                                    "and",
                                    "inc",
                                    "corp",
                                    "gmbh",
                                    "sa",
                                    "co",
                                    "x",
                                    "y",
                                    "ab",
                                    "abc",
                                    "new",
                                    "york",
                                    "of",
                                    "ibm",
                                    "i",
                                    "b",
                                    "m",
                                    "ny",
                                    "nyc",
                                    "Coca-Cola",
                                    "AT&T",
                                    "&",
                                    "-",
                                    "\u00e9",
                                    "\u00e9t\u00e9",
                                    "\u03a3",
                                    "R2",
                                    "\u0130",
                                    "The",
                                    "INC",
                                    "Incorporated",
                                    "incorporatedly",
                                    "42nd",
                                    "o'neil",
                                    "L.L.C.",
                                    "corporations"};
  // Non-ASCII separators test that word splitting uses Unicode white space, not only ASCII.
  const char* const separators[] = {" ", "  ", "\t", "\u00a0", "\u3000"};
  // A fixed seed makes any failing text reproducible.
  std::mt19937 rng(1234);
  auto pick = [&](auto& list) { return std::string(list[rng() % std::size(list)]); };
  auto random_text = [&] {
    std::string t;
    // Zero to five words; an empty text has no initials and so no keys.
    const int n = static_cast<int>(rng() % 6);
    for (int k = 0; k < n; ++k) {
      // One text in four starts with a separator, to cover leading white space.
      if (k > 0 || rng() % 4 == 0) t += pick(separators);
      t += pick(vocabulary);
    }
    return t;
  };
  // Counts for each grade 0, 1 and 2.
  int outcomes[3] = {0, 0, 0};  // grade counts, so both branches are known to be reached
  int shared_count = 0;
  // Each round compares the list definitions with initialism_keys, text_initials,
  // initialism_metric and initialism_match_grade.
  for (int round = 0; round < 20000; ++round) {
    const std::string text = random_text();
    std::string query;
    // A quarter of queries are the text itself (grade 2 path), a quarter are its initials (grade 1
    // path) and half are unrelated random texts.
    switch (rng() % 4) {
      case 0:
        query = text;
        break;
      case 1: {
        // A prefix of the text's initials, run together or spaced, maybe with "and".
        const std::u32string letters = decode_utf8(initials(initialism_tokens(text)));
        // n runs from 1 to the number of initials, and empty initials give an empty query.
        const std::size_t n = letters.empty() ? 0 : 1 + rng() % letters.size();
        const bool spaced = rng() % 2 == 0;
        for (std::size_t k = 0; k < n; ++k) {
          // An occasional " and " between spaced letters exercises dropping "and" from queries of
          // short tokens.
          if (k > 0 && spaced) query += rng() % 4 == 0 ? " and " : " ";
          append_utf8(query, letters[k]);
        }
        break;
      }
      default:
        query = random_text();
    }
    SCOPED_TRACE(query + " / " + text);
    // Reference keys are computed once per round and used for the key, metric and grade checks.
    const Strings keys = reference_keys(text);
    ASSERT_EQ(initialism_keys(text), keys);
    // text_initials must give the same initials as the token-list route.
    ASSERT_EQ(text_initials(text), initials(initialism_tokens(text)));

    const Strings query_keys = query_initialism_keys(query);
    // The reference metric is true when any query key is also a stored key.
    const bool shared = std::any_of(query_keys.begin(), query_keys.end(), [&](const auto& k) {
      return std::find(keys.begin(), keys.end(), k) != keys.end();
    });
    ASSERT_EQ(initialism_metric(query, text), shared);
    shared_count += shared;

    const std::optional<std::string> q = query_initialism(query);
    // The reference grade gives 2 for byte-identical text, 1 when the query initialism is a stored
    // key, otherwise 0.
    const int grade = query == text                                                ? 2
                      : q && std::find(keys.begin(), keys.end(), *q) != keys.end() ? 1
                                                                                   : 0;
    ASSERT_EQ(initialism_match_grade(query, text), grade);
    ++outcomes[grade];
  }
  // These lower bounds prove that grades 1 and 2 and shared keys were actually reached, not only
  // the common no-match case.
  EXPECT_GT(outcomes[1], 500);
  EXPECT_GT(outcomes[2], 500);
  EXPECT_GT(shared_count, 500);
}

}  // namespace
}  // namespace vk
