#include "core/scoring/abstention.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/utf8.hpp"
#include "core/normalize/function_words.hpp"
#include "core/normalize/initialism.hpp"
#include "core/scoring/conflicts.hpp"
#include "core/unicode/unicode.hpp"
#include "tests/cpp/reference/evidence.hpp"
#include "tests/cpp/reference/seeds.hpp"

namespace vk {
namespace {

MetricVector with(double exact, double initialism) {
  MetricVector m;
  m.exact = exact;
  m.initialism = initialism;
  return m;
}

TEST(HasMeaningfulEvidence, Rules) {
  const AbstentionConfig on;
  AbstentionConfig off = on;
  off.enabled = false;
  AbstentionConfig lenient = on;
  lenient.reject_numeric_mismatch = false;
  AbstentionConfig no_evidence = on;
  no_evidence.require_meaningful_token_evidence = false;
  const double nan = std::numeric_limits<double>::quiet_NaN();

  struct Case {
    const char* query;
    const char* compared;
    MetricVector metrics;
    bool alias;
    const AbstentionConfig& config;
    bool accept;
  };
  const Case cases[] = {
      {"acme 12", "acme 34", with(0, 0), false, off, true},      // rule 1
      {"acme 12", "acme 34", with(1.0, 0), false, on, true},     // rule 2
      {"acme 12", "acme 34", with(nan, nan), false, on, false},  // NaN fails rules 2 and 5
      {"tier 2", "tier 2", with(0, 0), false, on, true},         // rule 3 beats conflicts
      {"acme 12", "acme 34", with(0, 0), false, on, false},      // rule 6
      {"acme 12", "acme 34", with(0, 0), false, lenient, true},  // rule 7: 'acme' shared
      {"acme 12", "acme 13", with(0, 1.0), false, on, true},     // rule 5 before rule 6
      {"ibm", "international business machines", with(0, 1.0), false, on, true},
      {"i b m", "international business machines", with(0, 1.0), false, on, true},
      {"ibm 2024", "international business machines", with(0, 1.0), false, on, true},
      {"ibm aaaa", "international business machines", with(0, 1.0), false, on, true},
      {"group", "global research operations", with(0, 1.0), false, on, false},  // generic
      {"x", "xenon", with(0, 1.0), false, on, false},              // too short for rule 5
      {"abcdefghijklm", "a b c", with(0, 1.0), false, on, false},  // 13 bytes
      {"ib m", "ibm", with(0, 1.0), false, on, false},             // mixed lengths
      {"ibm", "international business machines", with(0, 0.99), false, on, false},
      {"ibm", "international business machines", with(0, 0.0), false, no_evidence, true},
      // Rule 4 needs a matched alias; without one the same texts fall to rule 6.
      {"acme 12", "acme 34", with(0, 0), true, on, true},
      {"smith john", "john smith", with(0, 0), false, on, true},
      {"corporation", "corp", with(0, 0), false, on, false},         // generic tokens only
      {"aaaa zzzz", "aaaa zzzz inc", with(0, 0), false, on, false},  // fillers only
      {"tier 2 suites", "tier 3 suites", with(0, 0), false, on, false},
      {"unit 12b", "unit 12", with(0, 0), false, on, false},  // designator conflict
      {"unit 12b", "unit 12", with(0, 0), false, lenient, true},
      // A number with letters written in the other spelling is a shared token, as it is in the
      // same one ('12c' and '12c'); the letter alone shares none.
      {"12 c", "12c", with(0, 0), false, on, true},
      {"the 12 c", "12 c", with(0, 0), false, on, true},
      {"blk 18c", "block 18 c", with(0, 0), false, on, true},
      {"box 18c", "block 18 c", with(0, 0), false, on, false},
      {"12 c", "12d", with(0, 0), false, on, false},
      {"12 c", "12c", with(0, 0), false, lenient, false},  // read with the designator tests
      {"12 c", "12c", with(0, 0), true, on, false},        // a matched alias shares none
      // A whole query's number with its letter apart is no qualifier number, as it is none joined.
      {"level 9 b", "level 9b", with(0, 0), false, on, true},
      {"level 9 b", "level 9c", with(0, 0), false, on, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.query) + " / " + c.compared);
    EXPECT_EQ(has_meaningful_evidence(c.query, c.compared, c.metrics, c.alias, c.config), c.accept);
  }
}

TEST(SharesMeaningfulToken, TokenRules) {
  struct Case {
    const char* a;
    const char* b;
    double threshold;
    bool shared;
  };
  const Case cases[] = {
      {"acme", "the acme", 0.8, true},
      {"corporation", "corp", 0.8, false},
      {"aaaa", "aaaa", 0.8, false},
      {"intl", "international", 0.0, false},  // 'international' is generic
      {"acmecorp", "acme", 0.8, true},        // 4-byte prefix
      {"acm", "acme", 0.8, false},            // prefix of 3 bytes; similarity 0.75
      {"smth", "smith", 0.8, true},
      {"smth", "smith", 0.81, false},
      {"abcd", "abdc", 0.75, true},  // transposition counts one edit
      {"abc", "abd", 0.0, false},    // both at most 3 bytes: equality only
      {"abc", "abc", 0.8, true},
      {"12 34", "12 34", 0.0, false},  // digits only
      {"", "acme", 0.0, false},
      {"m\xC3\xBCller", "muller", 0.83, true},  // characters, not bytes: 1 - 1/6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(shares_meaningful_token(c.a, c.b, c.threshold), c.shared);
  }
}

TEST(AbstentionWords, Tables) {
  EXPECT_TRUE(is_generic_token("international"));
  EXPECT_TRUE(is_generic_token("a"));
  EXPECT_FALSE(is_generic_token("Inc"));
  // Every word of the table, and every word one byte away from one (cut, lengthened, changed),
  // as a search of the whole table answers.
  std::vector<std::string> probes = {"", " ", "internationals", "x"};
  for (const std::string_view word : kGenericTokens) {
    probes.emplace_back(word);
    probes.emplace_back(word.substr(0, word.size() - 1));
    probes.push_back(std::string(word) + "s");
    probes.push_back("s" + std::string(word));
    for (std::size_t i = 0; i < word.size(); ++i) {
      std::string changed(word);
      changed[i] = changed[i] == 'a' ? 'e' : 'a';
      probes.push_back(changed);
    }
  }
  for (const std::string& probe : probes) {
    const bool listed =
        std::find(kGenericTokens.begin(), kGenericTokens.end(), probe) != kGenericTokens.end();
    EXPECT_EQ(is_generic_token(probe), listed) << "'" << probe << "'";
  }
  EXPECT_TRUE(is_filler_token("AAAA"));
  EXPECT_FALSE(is_filler_token("aaa"));
  EXPECT_FALSE(is_filler_token("1111"));
  EXPECT_FALSE(is_filler_token("aaab"));
  EXPECT_EQ(meaningful_tokens("the acme 12 aaaa 3d corp acme"),
            (std::vector<std::string_view>{"acme", "3d", "acme"}));
  EXPECT_EQ(digit_runs("a12b003 \xD9\xA3 7"), (std::vector<std::string>{"12", "003", "7"}));
}

TEST(NumberDesignators, FusedAndSplit) {
  using D = NumberDesignator;
  struct Case {
    const char* text;
    std::vector<D> expected;
  };
  const Case cases[] = {
      {"route 66 a", {D{"route", "66", "a"}}},
      {"12b", {D{"", "12", "b"}}},
      {"unit007ab", {D{"unit", "7", "ab"}}},
      {"000x", {D{"", "0", "x"}}},
      {"007", {}},
      {"the 66 a", {}},
      {"a1b2", {}},
      {"12-b", {}},
      {"route 66 abcde", {}},  // suffix token longer than four letters
      {"big old red barn 5 b", {D{"oldredbarn", "5", "b"}}},  // at most three tokens
      {"x2y of main 05 st 9z", {D{"x", "2", "y"}, D{"", "9", "z"}, D{"main", "5", "st"}}},
      // A common word after the number makes no designator; a single letter always does, and
      // so do other short words.
      {"iphone 15 in stock", {}},
      {"route 66 to chicago", {}},
      {"invoices for acme 12 last year", {}},
      {"suite 12 a", {D{"suite", "12", "a"}}},
      {"apartment 4 i", {D{"apartment", "4", "i"}}},
      {"pixel 8 pro", {D{"pixel", "8", "pro"}}},
      {"we sold 20 cars", {D{"wesold", "20", "cars"}}},
      {"orders 1234 and 5678 from italy", {}},
      {"revenue 1m in france", {D{"", "1", "m"}}},  // fused: not a number and a word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_designators(c.text), c.expected);
  }
}

// The heads of a query designator's prefix: the runs of its words that end at the number,
// nearest first, the whole prefix left out; and read so, a number with its letters apart that no
// word leads is a designator too.
TEST(NumberDesignators, HeadsOfAPrefix) {
  using D = NumberDesignator;
  std::vector<std::vector<std::string>> heads;
  EXPECT_EQ(number_designators("where is seat 18 e and unit4b", DesignatorReading::kQuery, heads),
            (std::vector<D>{D{"unit", "4", "b"}, D{"whereisseat", "18", "e"}}));
  EXPECT_EQ(heads, (std::vector<std::vector<std::string>>{{}, {"seat", "isseat"}}));

  EXPECT_EQ(number_designators("who lives in 4 b or the 12 c", DesignatorReading::kQuery, heads),
            (std::vector<D>{D{"", "4", "b"}, D{"", "12", "c"}}));
  EXPECT_EQ(heads, (std::vector<std::vector<std::string>>{{}, {}}));
  EXPECT_EQ(number_designators("who lives in 4 b or the 12 c"), std::vector<D>{});
  EXPECT_EQ(number_designators("the 66 a day", DesignatorReading::kQuery, heads),
            std::vector<D>{});  // the article before a word
  EXPECT_EQ(number_designators("bldg 2 apt 7c", DesignatorReading::kSentenceSpan, heads),
            (std::vector<D>{D{"", "7", "c"}, D{"", "2", ""}}));
  EXPECT_EQ(heads, (std::vector<std::vector<std::string>>{{}, {}}));
}

// The numbers with letters a text writes, joined or apart, whatever leads them.
TEST(NumberDesignators, LetteredNumbers) {
  using L = LetteredNumber;
  const struct {
    const char* text;
    std::vector<L> expected;
  } cases[] = {
      {"12 c", {L{"12", "c", ""}}},
      {"where is 07 c and blk 18c", {L{"18", "c", "blk"}, L{"7", "c", "is"}}},
      {"unit4b", {L{"4", "b", "unit"}}},
      {"route 66 a day", {}},  // the article before a word
      {"suite 12 abc", {}},    // letters or none
      {"gate 22 is shut", {}},
      {"12", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<L> found = lettered_numbers(c.text);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.expected);
  }
}

// In a span of a sentence, a word that leads a number of its own is not the letters of the
// number before it, which stands alone; every other word after a number reads as in a query.
TEST(NumberDesignators, SpanOfASentence) {
  using D = NumberDesignator;
  struct Case {
    const char* text;
    std::vector<D> query;
    std::vector<D> span;
  };
  const Case cases[] = {
      {"building 2 apt 7c",
       {D{"", "7", "c"}, D{"building", "2", "apt"}},
       {D{"", "7", "c"}, D{"", "2", ""}}},
      {"bldg 2 unit 4 b",
       {D{"bldg", "2", "unit"}, D{"unit", "4", "b"}},
       {D{"", "2", ""}, D{"unit", "4", "b"}}},
      {"unit 4 abc", {D{"unit", "4", "abc"}}, {D{"unit", "4", "abc"}}},
      {"2 unit 4 b", {D{"unit", "4", "b"}}, {D{"unit", "4", "b"}}},        // no word leads 2
      {"route 66 a 7", {D{"route", "66", "a"}}, {D{"route", "66", "a"}}},  // one letter
      {"unit 4 in 7c", {D{"", "7", "c"}}, {D{"", "7", "c"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_designators(c.text), c.query);
    EXPECT_EQ(number_designators(c.text, DesignatorReading::kSentenceSpan), c.span);
  }
}

// A sentence's designators read by the words that lead their numbers: up to three letter words,
// nearest first, stopping at a function word or another token; grouped by the word that leads
// the number, a plural with its singular, and those led by no word in every group.
TEST(NumberDesignators, ReadByTheWordsThatLeadTheNumber) {
  using D = NumberDesignator;
  using S = SentenceDesignator;
  constexpr std::size_t kEvery = S::kEveryGroup;
  const auto led = [](std::vector<D> readings, std::size_t group,
                      std::optional<std::string> singular = std::nullopt) {
    return S{std::move(readings), std::move(singular), group, {}, false, {}, {}};
  };
  // A part without letters in a run of parts, and the parts that follow it.
  const auto in_run = [](std::vector<D> readings, std::size_t group,
                         std::vector<std::size_t> followers = {}) {
    return S{std::move(readings), std::nullopt, group, {}, true, std::move(followers), {}};
  };
  // A part without letters where the words after its number may be its letters.
  const auto or_letters = [](std::vector<D> readings, std::size_t group,
                             std::vector<std::string> letters) {
    return S{std::move(readings), std::nullopt, group, {}, false, {}, std::move(letters)};
  };
  struct Case {
    const char* text;
    std::vector<S> expected;
  };
  const Case cases[] = {
      {"where is unit 4 b", {led({D{"unit", "4", "b"}}, 0)}},
      {"show me suite 012 b please", {led({D{"suite", "12", "b"}}, 0)}},
      {"visit unit 4 b", {led({D{"unit", "4", "b"}, D{"visitunit", "4", "b"}}, 0)}},
      {"a big old red barn 5 b",
       {led({D{"barn", "5", "b"}, D{"redbarn", "5", "b"}, D{"oldredbarn", "5", "b"}}, 0)}},
      {"x2 unit 5 b", {led({D{"unit", "5", "b"}}, 0)}},
      {"unit007ab", {led({D{"unit", "7", "ab"}}, 0)}},
      // A joined one is led as the split one is, its own letters first.
      {"where is unit 4b", {led({D{"unit", "4", "b"}}, 0)}},
      {"visit unit 4b", {led({D{"unit", "4", "b"}, D{"visitunit", "4", "b"}}, 0)}},
      {"visit unit4b", {led({D{"unit", "4", "b"}, D{"visitunit", "4", "b"}}, 0)}},
      {"a big old red barn5b",
       {led({D{"barn", "5", "b"}, D{"redbarn", "5", "b"}, D{"oldredbarn", "5", "b"}}, 0)}},
      {"12b", {led({D{"", "12", "b"}}, kEvery)}},  // led by nothing, its letters still designate
      {"the 12b", {led({D{"", "12", "b"}}, kEvery)}},
      {"unit 4 b and unit 7 c", {led({D{"unit", "4", "b"}}, 0), led({D{"unit", "7", "c"}}, 0)}},
      // Groups by word: a plural with its singular; one led by no word stands in every group.
      {"building 2 unit 4 b",
       {in_run({D{"building", "2", ""}}, 0, {1}), led({D{"unit", "4", "b"}}, 1)}},
      // A number and letters led by no word that continue a list after a part are that part's
      // word's, however the part before wrote its letters ('booth 8 c, 11b' reads so).
      {"units 4b and 7c",
       {led({D{"units", "4", "b"}}, 0, "unit"), led({D{"units", "7", "c"}}, 0, "unit")}},
      {"booth 8 c 11b", {led({D{"booth", "11", "b"}}, 0), led({D{"booth", "8", "c"}}, 0)}},
      {"stall 8b or 3a or 5 d",
       {led({D{"stall", "3", "a"}}, 0), led({D{"stall", "5", "d"}}, 0),
        led({D{"stall", "8", "b"}}, 0)}},
      {"visit unit 4b or 7c",
       {led({D{"unit", "4", "b"}, D{"visitunit", "4", "b"}}, 0),
        led({D{"unit", "7", "c"}, D{"visitunit", "7", "c"}}, 0)}},
      {"gate 7 and 4c", {led({D{"gate", "4", "c"}}, 0), led({D{"gate", "7", ""}}, 0)}},
      {"buildings 2 and 3",
       {led({D{"buildings", "2", ""}}, 0, "building"),
        led({D{"buildings", "3", ""}}, 0, "building")}},
      // Not after another word, nor a number that a word after numbers counts.
      {"unit 4b in 7c", {led({D{"", "7", "c"}}, kEvery), led({D{"unit", "4", "b"}}, 0)}},
      {"unit 4b and 7 more", {led({D{"unit", "4", "b"}}, 0)}},
      {"unit 4 b and units 7 c",
       {led({D{"unit", "4", "b"}}, 0), led({D{"units", "7", "c"}}, 0, "unit")}},
      {"properties 4b or boxes 5c",
       {led({D{"boxes", "5", "c"}}, 0, "box"), led({D{"properties", "4", "b"}}, 1, "property")}},
      // A word in -es also names itself less its 's', whose singular may read otherwise.
      {"house 4 b and houses 7 c",
       {led({D{"house", "4", "b"}}, 0), led({D{"houses", "7", "c"}}, 0, "hous")}},
      {"houses 7 c or hous 2 a or house 4 b",
       {led({D{"hous", "2", "a"}}, 0), led({D{"house", "4", "b"}}, 0),
        led({D{"houses", "7", "c"}}, 0, "hous")}},
      {"boxes 5 c or boxe 2 a or box 4 b",
       {led({D{"box", "4", "b"}}, 0), led({D{"boxe", "2", "a"}}, 0),
        led({D{"boxes", "5", "c"}}, 0, "box")}},
      {"room 101a and 101b", {led({D{"room", "101", "a"}}, 0), led({D{"room", "101", "b"}}, 0)}},
      {"room 101 a and 101 b", {led({D{"room", "101", "a"}}, 0), led({D{"room", "101", "b"}}, 0)}},
      // Led by no word, one letter after the number designates in both spellings.
      {"room 101a in 101 b", {led({D{"", "101", "b"}}, kEvery), led({D{"room", "101", "a"}}, 0)}},
      {"the 66 a", {led({D{"", "66", "a"}}, kEvery)}},
      {"4 b", {led({D{"", "4", "b"}}, kEvery)}},
      // Nothing leads the number and a longer word follows it, or a common word follows it.
      {"show 100 rows", {}},
      {"the 66 in", {}},
      // A number led by a word and no letters: a part without letters, after which a common
      // word, a longer word or nothing may stand. Alone, its group judges nothing and comes last.
      {"iphone 15 in stock", {led({D{"iphone", "15", ""}}, 0)}},
      {"apartment 4b and apartment 4",
       {led({D{"apartment", "4", ""}}, 0), led({D{"apartment", "4", "b"}}, 0)}},
      {"floor 3 or unit 4b", {led({D{"floor", "3", ""}}, 1), led({D{"unit", "4", "b"}}, 0)}},
      // A word that leads a number of its own is that part's word: the number before it is a
      // part without letters in a run of parts, which the next part follows.
      {"building 2 apt 7c",
       {led({D{"apt", "7", "c"}}, 0), in_run({D{"building", "2", ""}}, 1, {0})}},
      {"fl 2 rm 101 a", {in_run({D{"fl", "2", ""}}, 0, {1}), led({D{"rm", "101", "a"}}, 1)}},
      {"building 2 apt 7",
       {in_run({D{"apt", "7", ""}}, 0), in_run({D{"building", "2", ""}}, 1, {0})}},
      {"building 2 apartment 7c",
       {led({D{"apartment", "7", "c"}}, 0), in_run({D{"building", "2", ""}}, 1, {0})}},
      // A word of three or four letters, or 'a' before another word, is the number's letters
      // or none; a frequent word ('free') is none.
      {"is unit 4 abc",
       {or_letters({D{"unit", "4", ""}}, 0, {"abc"}), led({D{"unit", "4", "abc"}}, 0)}},
      {"is unit 4 free", {led({D{"unit", "4", ""}}, 0)}},
      {"route 66 a day",
       {or_letters({D{"route", "66", ""}}, 0, {"a"}), led({D{"route", "66", "a"}}, 0)}},
      {"unit 4 abc or unit 4 def",
       {or_letters({D{"unit", "4", ""}}, 0, {"abc", "def"}), led({D{"unit", "4", "abc"}}, 0),
        led({D{"unit", "4", "def"}}, 0)}},
      {"unit 4 abc or unit 4", {led({D{"unit", "4", ""}}, 0), led({D{"unit", "4", "abc"}}, 0)}},
      {"route 66 a and b", {led({D{"route", "66", "a"}}, 0)}},
      {"unit 4 ab", {led({D{"unit", "4", "ab"}}, 0)}},
      // Distinct and sorted.
      {"unit 4 b or suite 2 a or unit 4 b",
       {led({D{"suite", "2", "a"}}, 0), led({D{"unit", "4", "b"}}, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<S> read = sentence_designators(c.text);
    for (S& d : read) d.places.clear();  // read below
    EXPECT_EQ(read, c.expected);
  }
}

// The common words after a number, looked up by hash, are the function words and the words after
// numbers of two letters or more, and nothing else: every word of the lists, each a letter longer
// or shorter, and every word of up to two letters.
TEST(NumberDesignators, CommonWordsAfterNumbersAreThoseOfTheLists) {
  const auto plain = [](std::string_view w) {
    return w.size() >= 2 && (is_function_word(w) || is_one_of(w, kWordsAfterNumbers));
  };
  std::vector<std::string> words;
  const auto add = [&](const auto& list) {
    for (const std::string_view w : list) {
      words.emplace_back(w);
      words.push_back(std::string(w) + "s");
      words.emplace_back(w.substr(0, w.size() - 1));
    }
  };
  add(kSpanStopWords);
  add(kCodeContextStopWords);
  add(kPronounsAndAuxiliaries);
  add(kWordsAfterNumbers);
  for (char a = 'a'; a <= 'z'; ++a) {
    words.emplace_back(1, a);
    for (char b = 'a'; b <= 'z'; ++b) words.push_back(std::string{a, b});
  }
  for (const std::string& w : words) {
    SCOPED_TRACE(w);
    EXPECT_EQ(is_common_word_after_number(w), plain(w));
  }
}

// Where each designator stands, by token: the word that leads its number and its number, and a
// letter after a split number that stands alone; every place of one written several times.
TEST(NumberDesignators, Places) {
  using P = SentenceDesignator::Place;
  constexpr std::size_t kNo = SentenceDesignator::kNoLetter;
  struct Case {
    const char* text;
    std::vector<std::vector<P>> expected;  // per designator, in their order
  };
  const Case cases[] = {
      {"where is unit 4 b", {{P{2, 3, 4}}}},
      {"where is unit 4b", {{P{2, 3, kNo}}}},
      {"visit unit4b", {{P{1, 1, kNo}}}},
      {"12b", {{P{0, 0, kNo}}}},
      {"and 7 c", {{P{1, 1, 2}}}},
      // 'suv' may be what the number counts, or no letters of it.
      {"top 10 suv rentals", {{P{0, 1, kNo}}, {P{0, 1, kNo}}}},
      {"route 66 a day", {{P{0, 1, kNo}}, {P{0, 1, 2}}}},
      {"unit 4b or unit 4 b and unit 4b", {{P{0, 1, kNo}, P{3, 4, 5}, P{7, 8, kNo}}}},
      {"building 2 unit 4 b", {{P{0, 1, kNo}}, {P{2, 3, 4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<SentenceDesignator> read = sentence_designators(c.text);
    ASSERT_EQ(read.size(), c.expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].places, c.expected[i]);
  }
}

// The designators no word leads: a joined or split number and letters at the start of a text or
// after a token that is not a word.
TEST(NumberDesignators, UnledDesignators) {
  using D = NumberDesignator;
  struct Case {
    const char* text;
    std::vector<D> expected;
  };
  const Case cases[] = {
      {"4b", {D{"", "4", "b"}}},
      {"3d printer", {D{"", "3", "d"}}},
      {"4th street", {D{"", "4", "th"}}},
      {"04 b", {D{"", "4", "b"}}},
      {"block 5 4b", {D{"", "4", "b"}}},
      {"2 b or not 2 b", {D{"", "2", "b"}}},
      {"suite 4b", {}},
      {"unit 4 b", {}},
      {"unit4b", {}},
      {"12 last year", {}},
      {"iphone 15 pro", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(unled_designators(c.text), c.expected);
  }
}

TEST(NumberDesignators, NoneBeforeACommonWord) {
  const auto designates = [](std::string_view word) {
    return !number_designators("route 66 " + std::string(word)).empty();
  };
  for (std::string_view word : kSpanStopWords)
    EXPECT_EQ(designates(word), word.size() == 1) << word;
  for (std::string_view word : kCodeContextStopWords)
    EXPECT_EQ(designates(word), word.size() == 1) << word;
  for (std::string_view word : kPronounsAndAuxiliaries)
    EXPECT_EQ(designates(word), word.size() == 1) << word;
  for (std::string_view word : kWordsAfterNumbers) EXPECT_FALSE(designates(word)) << word;
  for (std::string_view word : {"a", "b", "i", "pro", "plus", "max", "mini", "bis", "cars"})
    EXPECT_TRUE(designates(word)) << word;
}

TEST(MentionsNonexistent, WordsAndPhrases) {
  struct Case {
    const char* text;
    bool mentions;
  };
  const Case cases[] = {
      {"a not real place", true},  {"not really", false}, {"ghost town", true},
      {"non existent", true},      {"nonexistent", true}, {"there is no such thing", true},
      {"it does not exist", true}, {"does not", false},   {"", false},
      {"not a real one", true},    {"faked", false},
  };
  for (const Case& c : cases) EXPECT_EQ(mentions_nonexistent(c.text), c.mentions) << c.text;
}

TEST(NextLetterToken, SkipsOtherTokens) {
  const std::vector<std::string_view> tokens = {"12", "ab", "a1", "cd", "\xC3\xA9"};
  std::size_t pos = 0;
  EXPECT_EQ(next_letter_token(tokens, pos), "ab");
  EXPECT_EQ(next_letter_token(tokens, pos), "cd");
  EXPECT_EQ(next_letter_token(tokens, pos), std::nullopt);
  EXPECT_EQ(pos, tokens.size());
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

// The prepared query and the compared text read once (EvidenceText) against the plain test of
// tests/cpp/reference, on random texts built from words that reach every rule: digits,
// qualifiers, designators (led by words, by plurals and by none), generic and filler words, near
// spellings, abbreviations and real short words of one another, non-ASCII letters and a letter word
// longer than the ends an EvidenceText keeps of the joined letter words; thresholds include 0, 1
// and NaN. Every fourth round one compared text is long (hundreds to over a thousand words), as a
// long value is.
void answers_as_the_plain_test(unsigned seed) {
  static const std::string kLongWord(70, 'q');
  // clang-format off
  static const char* const kWords[] = {
      "acme", "acmecorp", "acne", "smith", "smth", "smithe", "tier", "2", "02", "3", "tiers",
      "unit", "12b", "12", "b", "route", "66", "a", "route66a", "corp", "inc", "group", "aaaa",
      "zzzz", "ibm", "i", "m", "fake", "not", "real", "zürich", "zurich", "zürih", "ab12cd",
      "007", "iii", "grade", "5", "stage", "international", "intl", "the", "of", "x1", "routes",
      "smiht", "qq", "in", "last", "where", "is", "visit", "no", "norway", "units", "4b", "4",
      "c", "boxes", "box", "uint", "unti", "bldg", "building", "suite", "unit4b", "hall",
      "halle", "ab", "houses", "house", "hous", "set", "street", "ste", "site", "rm", "room",
      "rom", kLongWord.c_str()};
  // clang-format on
  std::mt19937 rng(seed);
  const auto text = [&](int words) {
    std::string s;
    for (int n = words; n >= 0; --n) {
      if (!s.empty()) s += ' ';
      s += kWords[rng() % std::size(kWords)];
    }
    return s;
  };
  // A run of one to three words of a text.
  const auto window = [&](const std::string& of) {
    const std::vector<std::string_view> words = unicode::whitespace_tokens(of);
    const std::size_t from = rng() % words.size();
    const std::size_t count = std::min<std::size_t>(1 + rng() % 3, words.size() - from);
    std::string s;
    for (std::size_t i = from; i < from + count; ++i)
      s += (s.empty() ? "" : " ") + std::string(words[i]);
    return s;
  };
  const double kThresholds[] = {0.8, 0.0, 1.0, 0.5, 0.75, std::nan("")};
  for (int round = 0; round < 4000; ++round) {
    const std::string query = text(rng() % 6);
    const EvidenceQuery prepared(query);
    const ConflictQuery conflicts(query);
    const SentenceParts sentence(sentence_designators(query));
    for (int c = 0; c < 8; ++c) {
      // Compared texts of a few tokens, around the count from which an EvidenceText searches
      // its tokens instead of reading them one by one, and long ones.
      const int words = c == 1 && round % 4 == 0 ? 200 + rng() % 1200
                        : c == 2                 ? 6 + rng() % 8
                                                 : rng() % 6;
      const std::string compared = c == 0 ? query : text(words);
      MetricVector metrics;
      metrics.exact = rng() % 8 == 0 ? 1.0 : 0.0;
      metrics.initialism = rng() % 3 == 0 ? 1.0 : (rng() % 5 == 0 ? std::nan("") : 0.0);
      AbstentionConfig config;
      config.enabled = rng() % 10 != 0;
      config.require_meaningful_token_evidence = rng() % 4 != 0;
      config.reject_numeric_mismatch = rng() % 4 != 0;
      config.min_fuzzy_token_similarity = kThresholds[rng() % std::size(kThresholds)];
      const double t = config.min_fuzzy_token_similarity;
      const bool alias = rng() % 3 == 0;
      SCOPED_TRACE("query '" + query + "' compared '" + compared.substr(0, 200) + "'");
      ASSERT_EQ(has_meaningful_evidence(prepared, compared, metrics, alias, config),
                reference::has_meaningful_evidence(query, compared, metrics, alias, config));
      ASSERT_EQ(has_meaningful_evidence(query, compared, metrics, alias, config),
                reference::has_meaningful_evidence(query, compared, metrics, alias, config));
      // Without the metrics: `exact` is the texts' equality, `initialism` from the initials.
      const EvidenceText read(compared, EvidenceParts::kAll);
      MetricVector own;
      own.exact = query == compared ? 1.0 : 0.0;
      own.initialism = initialism_metric(query, compared) ? 1.0 : 0.0;
      ASSERT_EQ(has_meaningful_evidence(prepared, read, alias, config),
                reference::has_meaningful_evidence(query, compared, own, alias, config));
      ASSERT_EQ(shares_meaningful_token(prepared, read, t),
                reference::shares_meaningful_token(query, compared, t));
      ASSERT_EQ(shares_meaningful_token(query, compared, t),
                reference::shares_meaningful_token(query, compared, t));
      ASSERT_EQ(qualifier_pair_conflict(conflicts, read),
                reference::qualifier_pair_conflict(query, compared));
      ASSERT_EQ(meaningful_token_conflict(conflicts, read),
                reference::meaningful_token_conflict(query, compared));
      // The query as a sentence, the compared text as a value found for one of its spans: the
      // query itself, a run of its words, or a few random words.
      const std::string span = rng() % 3 == 0   ? query
                               : rng() % 2 == 0 ? window(query)
                                                : text(rng() % 3);
      const std::vector<DesignatorOn> under = sentence.under_span(
          reference::span_starts(query, span), unicode::whitespace_tokens(span).size());
      ASSERT_EQ(span_designator_conflict(sentence, under, read),
                reference::span_designator_conflict(query, span, compared))
          << "span '" << span << "'";
    }
  }
}

TEST(EvidenceQueryTest, AnswersAsThePlainTest) {
  vk::testing::for_each_seed(20261215, answers_as_the_plain_test);
}

// Numbered parts only, so that the words before the numbers decide: sentences of one to three
// parts and values of none to two, their words drawn from words that abbreviate, misspell,
// pluralise or merely resemble one another ('set', 'ste', 'site', 'street', 'suite'; 'houses',
// 'hous', 'house'; 'rm', 'rom', 'room'; 'apartmnt', 'partment', 'apartment'; 'dept',
// 'department'), against the plain test, for every span of the sentence.
void numbered_parts_answer_as_the_plain_test(unsigned seed) {
  static const char* const kPartWords[] = {
      "set",        "ste",      "site",     "sit",      "street",   "suite", "suites",
      "houses",     "hous",     "house",    "rm",       "rom",      "room",  "rooms",
      "bldg",       "bin",      "building", "boxes",    "box",      "boxe",  "niches",
      "niche",      "uint",     "unit",     "units",    "art",      "apt",   "apartmnt",
      "apartment",  "aprtment", "partment", "termnal",  "terminal", "sute",  "dept",
      "department", "flor",     "floor",    "mint",     "ministry", "hall",  "hallway",
      "united",     "univ",     "port",     "portugal", "depart",   "stat",  "station",
      "level",      "levl",     "ofice",    "office",   "buildng"};
  static const char* const kNumbers[] = {"2", "4", "12"};
  static const char* const kLetters[] = {"a", "b"};
  static const char* const kJoiners[] = {" and ", " or ", ", ", " to "};
  std::mt19937 rng(seed);
  const auto pick = [&](const auto& from) { return std::string(from[rng() % std::size(from)]); };
  const auto part = [&] {
    std::string p = pick(kPartWords);
    if (rng() % 5 == 0) return p;  // a word alone
    p += ' ' + pick(kNumbers);
    if (rng() % 4 != 0) p += (rng() % 2 == 0 ? "" : " ") + pick(kLetters);
    return p;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string sentence = rng() % 2 == 0 ? "" : "where is ";
    for (int k = 1 + rng() % 3, first = 1; k > 0; --k, first = 0)
      sentence += (first ? "" : pick(kJoiners)) + part();
    const SentenceParts parts(sentence_designators(sentence));
    const std::vector<std::string_view> words = unicode::whitespace_tokens(sentence);
    for (int c = 0; c < 6; ++c) {
      std::string value;
      for (int k = rng() % 3; k > 0; --k) value += (value.empty() ? "" : " ") + part();
      const EvidenceText read(value, EvidenceParts::kAll);
      for (std::size_t from = 0; from < words.size(); ++from) {
        for (std::size_t length = 1; length <= 3 && from + length <= words.size(); ++length) {
          std::string span;
          for (std::size_t i = from; i < from + length; ++i)
            span += (span.empty() ? "" : " ") + std::string(words[i]);
          const std::vector<DesignatorOn> under =
              parts.under_span(reference::span_starts(sentence, span), length);
          ASSERT_EQ(span_designator_conflict(parts, under, read),
                    reference::span_designator_conflict(sentence, span, value))
              << "sentence '" << sentence << "', span '" << span << "', value '" << value << "'";
        }
      }
    }
  }
}

TEST(EvidenceQueryTest, NumberedPartsAnswerAsThePlainTest) {
  vk::testing::for_each_seed(20261216, numbered_parts_answer_as_the_plain_test);
}

// The designator test of `value` (read) for `spans` spans of the sentence, the value itself the
// first and then runs of one to three of its words drawn from `rng`, against the plain test.
void spans_answer_as_the_plain_test(const std::string& sentence, const SentenceParts& parts,
                                    const std::vector<std::string_view>& words,
                                    const std::string& value, const EvidenceText& read,
                                    std::mt19937& rng, int spans) {
  for (int t = 0; t < spans; ++t) {
    const std::size_t from = rng() % words.size();
    const std::size_t length = std::min<std::size_t>(1 + rng() % 3, words.size() - from);
    std::string span;
    for (std::size_t i = from; i < from + length; ++i)
      span += (span.empty() ? "" : " ") + std::string(words[i]);
    if (t == 0) span = value;
    const std::vector<DesignatorOn> under = parts.under_span(
        reference::span_starts(sentence, span), unicode::whitespace_tokens(span).size());
    ASSERT_EQ(span_designator_conflict(parts, under, read),
              reference::span_designator_conflict(sentence, span, value))
        << "sentence '" << sentence << "', span '" << span << "', value '" << value << "'";
  }
}

// Sentences of many numbered parts that share a few numbers and letters: parts of a few words and
// of words of their own, led by other words or by none, some groups writing one number with
// several letters and some writing one part after many different words (so that a group's
// readings are looked up rather than read one by one). Values are parts of those words, of others
// or of none, alone or after other words. Against the plain test, over spans of one to three
// words and a few others.
void many_parts_sharing_numbers_answer_as_the_plain_test(unsigned seed) {
  static const char* const kWords[] = {
      "unit",     "units",     "uint", "suite", "ste",  "building", "bldg", "buildng",
      "apartmnt", "apartment", "dept", "see",   "call", "united",   "flor", "floor"};
  static const char* const kLetters[] = {"a", "b", "c"};
  std::mt19937 rng(seed);
  const auto pick = [&](const auto& from) { return std::string(from[rng() % std::size(from)]); };
  const auto invented = [&] {
    std::string w;
    for (int n = 3 + rng() % 4; n > 0; --n) w += static_cast<char>('a' + rng() % 26);
    return w;
  };
  const auto number = [&] {
    const unsigned n = rng() % 8;
    return std::string(n < 2 ? "2" : n < 3 ? "7" : "4");
  };
  // In a third of the sentences, one number is written with many letters ('4c', '4fa', '4 e',
  // ...), so that a group's letters and those led by no word are many and a value's own are
  // looked up among them.
  bool many_letters = false;
  const auto letters = [&](const std::string& n) {
    std::string x = pick(kLetters);
    if (many_letters) {
      x = std::string(1, static_cast<char>('a' + rng() % 6));
      if (rng() % 2 == 0) x += static_cast<char>('a' + rng() % 6);
    }
    return rng() % 3 == 0 ? n + " " + x : n + x;
  };
  for (int round = 0; round < 600; ++round) {
    many_letters = rng() % 3 == 0;
    // A few words of this sentence's own, each written before many parts.
    std::vector<std::string> own = {invented(), invented(), invented()};
    const std::string repeated = rng() % 2 == 0 ? "unit" : pick(kWords);
    std::vector<std::string> before_repeated;
    // A third of the sentences are only the one word after others, of one number and two
    // letters, so that its groups hold many readings and nothing else decides.
    const bool only_repeated = rng() % 3 == 0;
    const unsigned mostly_repeated = rng() % 2 == 0 ? 8 : 1;
    std::string sentence;
    for (int k = 8 + rng() % 24; k > 0; --k) {
      if (!sentence.empty()) sentence += rng() % 3 == 0 ? " and " : rng() % 2 == 0 ? ", " : " ";
      if (only_repeated) {
        before_repeated.push_back(rng() % 2 == 0 ? invented() : pick(kWords));
        sentence += before_repeated.back() + " " + repeated + " 4" + (rng() % 2 == 0 ? " " : "") +
                    (rng() % 2 == 0 ? "b" : "c");
        continue;
      }
      switch (rng() % (4 + mostly_repeated)) {
        case 0:  // led by no word
          sentence += letters(number());
          break;
        case 2:
          sentence += own[rng() % own.size()] + " " + letters(number());
          break;
        case 3:
          sentence += (rng() % 2 == 0 ? pick(kWords) : invented()) + " " + letters(number());
          break;
        default:  // one word after words of every kind
          before_repeated.push_back(rng() % 2 == 0 ? invented() : pick(kWords));
          sentence += before_repeated.back() + " " + repeated + " " + letters(number());
          break;
      }
    }
    const SentenceParts parts(sentence_designators(sentence));
    const std::vector<std::string_view> words = unicode::whitespace_tokens(sentence);
    for (int c = 0; c < 8; ++c) {
      std::string value;
      // A word written before the repeated one, or with it: the value holds the repeated word's
      // group (or not) by its plural, its letters start with the two, or it has them joined.
      const std::string other =
          before_repeated.empty() ? invented() : before_repeated[rng() % before_repeated.size()];
      switch (rng() % 7) {
        case 4:
          value = other + " " + repeated + "s " + letters(number());
          break;
        case 5:
          value = other + repeated + (rng() % 2 == 0 ? " " : "") + number() + pick(kLetters);
          break;
        case 6:
          value = "block " + other + " " + repeated + "s " + letters(number());
          break;
        case 0:
          value = letters(number());
          for (int more = rng() % 3; more > 0; --more) value += " " + letters(number());
          break;
        case 1:
          value = own[rng() % own.size()] + " " + letters(number());
          break;
        case 2:
          value = pick(kWords) + " " + pick(kWords) + " " + letters(number());
          break;
        default:
          value =
              pick(kWords) + " " + letters(number()) + " " + pick(kWords) + " " + letters(number());
          break;
      }
      if (rng() % 4 == 0) value = invented() + " " + value;
      const EvidenceText read(value, EvidenceParts::kAll);
      ASSERT_NO_FATAL_FAILURE(
          spans_answer_as_the_plain_test(sentence, parts, words, value, read, rng, 6));
    }
  }
}

TEST(EvidenceQueryTest, ManyPartsSharingNumbersAnswerAsThePlainTest) {
  vk::testing::for_each_seed(20261217, many_parts_sharing_numbers_answer_as_the_plain_test);
}

// Sentences made about a value of two parts led by no word ('2a 4c'): most groups write one of
// its parts and another part of their own (so that the value matches them through either of its
// numbers), some write a third number alone, some parts are led by no word ('and 7b', '2b 4a'),
// over numbers and letters few enough that many groups write each; a group's word is one of few
// or of many. The value in either order and spelling, with words before its parts, or other
// parts. Against the plain test, over the value as a span and a few others.
void parts_of_two_numbers_answer_as_the_plain_test(unsigned seed) {
  static const char* const kNumbers[] = {"2", "4", "7"};
  static const char* const kLetters[] = {"a", "b", "c"};
  static const char* const kOtherWords[] = {"unit", "pavilion", "see"};
  std::mt19937 rng(seed);
  const auto pick = [&](const auto& from) { return std::string(from[rng() % std::size(from)]); };
  const auto invented = [&] {
    std::string w;
    for (int n = 3 + rng() % 3; n > 0; --n) w += static_cast<char>('a' + rng() % 26);
    return w;
  };
  const auto spelt = [&](const std::string& number, const std::string& letters) {
    return number + (rng() % 4 == 0 ? " " : "") + letters;
  };
  const auto any_part = [&] { return spelt(pick(kNumbers), pick(kLetters)); };
  for (int round = 0; round < 300; ++round) {
    // The value's two parts, and the third number.
    std::vector<std::string> numbers(std::begin(kNumbers), std::end(kNumbers));
    std::shuffle(numbers.begin(), numbers.end(), rng);
    const std::string first_letters = pick(kLetters);
    const std::string second_letters = pick(kLetters);
    const auto first = [&] { return spelt(numbers[0], first_letters); };
    const auto second = [&] { return spelt(numbers[1], second_letters); };
    std::vector<std::string> own;
    for (int k = rng() % 2 == 0 ? 4 : 20; k > 0; --k) own.push_back(invented());
    const auto word = [&] { return own[rng() % own.size()]; };
    std::string sentence;
    for (int k = 4 + rng() % 16; k > 0; --k) {
      if (!sentence.empty()) sentence += ' ';
      const std::string w = word();
      const unsigned kind = rng() % 20;
      if (kind < 8) {
        sentence += w + " " + first() + " " + w + " " + any_part();
      } else if (kind < 13) {
        sentence += w + " " + any_part() + " " + w + " " + second();
      } else if (kind < 16) {
        sentence += w + " " + spelt(numbers[2], pick(kLetters));
      } else if (kind < 18) {
        sentence += w + " " + any_part();
      } else {
        sentence += (rng() % 2 == 0 ? "and " : w + " " + any_part() + " ") + any_part();
      }
    }
    const SentenceParts parts(sentence_designators(sentence));
    const std::vector<std::string_view> words = unicode::whitespace_tokens(sentence);
    for (int c = 0; c < 6; ++c) {
      std::string value;
      switch (rng() % 5) {
        case 0:
        case 1:
          value = first() + " " + second();
          break;
        case 2:
          value = second() + " " + pick(kOtherWords) + " " + first();
          break;
        case 3:
          value = (rng() % 2 == 0 ? word() : pick(kOtherWords)) + " " + first() + " " +
                  pick(kOtherWords) + " " + second();
          break;
        default:
          value = rng() % 2 == 0 ? first() : any_part() + " " + any_part();
          break;
      }
      const EvidenceText read(value, EvidenceParts::kAll);
      ASSERT_NO_FATAL_FAILURE(
          spans_answer_as_the_plain_test(sentence, parts, words, value, read, rng, 4));
    }
  }
}

TEST(EvidenceQueryTest, PartsOfTwoNumbersAnswerAsThePlainTest) {
  vk::testing::for_each_seed(20261219, parts_of_two_numbers_answer_as_the_plain_test);
}

// Sentences of parts in runs ('block 6 flat 12a'), in lists that go on without their word ('unit
// 4b and 7c', 'stall 8b or 3a', 'buildings 2 and 3'), reversed ('flat 12a in block 6') and alone
// without letters, under words, their plurals, misspellings and abbreviations; values of one to
// three parts of those words, in either order, some numbers repeated or led by no word, some
// words before no number. Against the plain test, over the value as a span and a few others.
void runs_and_lists_of_parts_answer_as_the_plain_test(unsigned seed) {
  static const char* const kWords[] = {
      "block", "blk",  "blocks", "flat", "flt",  "tower", "twr",       "sector",   "sect",
      "sectr", "unit", "units",  "uint", "dock", "dk",    "apartment", "apt",      "building",
      "bldg",  "seat", "stall",  "stl",  "zone", "zn",    "partition", "partiton", "booth"};
  static const char* const kNumbers[] = {"2", "4", "7", "12"};
  static const char* const kLetters[] = {"a", "b", "c"};
  std::mt19937 rng(seed);
  const auto pick = [&](const auto& from) { return std::string(from[rng() % std::size(from)]); };
  // A number with letters joined, split or none.
  const auto number = [&] {
    std::string n = pick(kNumbers);
    switch (rng() % 4) {
      case 0:
        return n;
      case 1:
        return n + " " + pick(kLetters);
      default:
        return n + pick(kLetters);
    }
  };
  for (int round = 0; round < 1500; ++round) {
    std::string sentence = rng() % 3 == 0 ? "where is " : "";
    for (int k = 1 + rng() % 4, first = 1; k > 0; --k, first = 0) {
      if (!first) {
        const unsigned joiner = rng() % 8;
        sentence += joiner < 2 ? " and " : joiner < 3 ? " or " : joiner < 5 ? " in " : " ";
      }
      // A list goes on without its word now and then.
      sentence += (first || rng() % 4 != 0) ? pick(kWords) + " " + number() : number();
    }
    const SentenceParts parts(sentence_designators(sentence));
    const std::vector<std::string_view> words = unicode::whitespace_tokens(sentence);
    for (int c = 0; c < 6; ++c) {
      std::string value;
      for (int k = 1 + rng() % 3; k > 0; --k) {
        if (!value.empty()) value += ' ';
        const unsigned kind = rng() % 8;
        if (kind == 0) {
          value += number();  // led by no word
        } else if (kind == 1) {
          value += pick(kWords) + " " + pick(kWords) + " " + number();  // a word before the word
        } else {
          value += pick(kWords) + " " + number();
        }
      }
      const EvidenceText read(value, EvidenceParts::kAll);
      ASSERT_NO_FATAL_FAILURE(
          spans_answer_as_the_plain_test(sentence, parts, words, value, read, rng, 6));
    }
  }
}

TEST(EvidenceQueryTest, RunsAndListsOfPartsAnswerAsThePlainTest) {
  vk::testing::for_each_seed(20261222, runs_and_lists_of_parts_answer_as_the_plain_test);
}

// A compared text of many distinct tokens (over a thousand words from a small alphabet, a few
// with accented letters), which an EvidenceText searches by halves of the query token when one
// edit is all the threshold allows and by counts otherwise: query tokens one edit (insertion,
// deletion, substitution, transposition) from one of its tokens, two edits, or unrelated.
void many_distinct_tokens_answer_as_the_plain_test(unsigned seed) {
  std::mt19937 rng(seed);
  static const char* const kLetters[] = {"a", "b", "c", "d", "e", "f", "g", "\xC3\xA9"};
  const auto word = [&](std::size_t min_chars) {
    std::string w;
    for (std::size_t n = min_chars + rng() % 6; n > 0; --n) w += kLetters[rng() % 8];
    return w;
  };
  const auto edit = [&](std::u32string w) {
    const std::size_t p = rng() % w.size();
    switch (rng() % 4) {
      case 0:
        w.insert(w.begin() + p, U'a' + rng() % 7);
        break;
      case 1:
        if (w.size() > 1) w.erase(w.begin() + p);
        break;
      case 2:
        w[p] = U'a' + rng() % 7;
        break;
      default:
        if (p + 1 < w.size()) std::swap(w[p], w[p + 1]);
        break;
    }
    return w;
  };
  const double kThresholds[] = {0.8, 0.75, 0.9, 0.6, 0.85};
  for (int round = 0; round < 30; ++round) {
    std::vector<std::string> words;
    std::string compared;
    for (int n = 0; n < 1200; ++n) {
      words.push_back(word(2));
      compared += words.back() + " ";
    }
    const EvidenceText read(compared, EvidenceParts::kAll);
    for (int q = 0; q < 60; ++q) {
      std::u32string token = decode_utf8(words[rng() % words.size()]);
      for (int edits = q % 3; edits > 0; --edits) token = edit(token);
      const std::string query = q % 10 == 9 ? word(4) : encode_utf8(token);
      const double t = kThresholds[(round + q) % std::size(kThresholds)];
      SCOPED_TRACE("query '" + query + "' threshold " + std::to_string(t));
      ASSERT_EQ(shares_meaningful_token(EvidenceQuery(query), read, t),
                reference::shares_meaningful_token(query, compared, t));
    }
  }
}

TEST(EvidenceQueryTest, ManyDistinctTokensAnswerAsThePlainTest) {
  vk::testing::for_each_seed(20261218, many_distinct_tokens_answer_as_the_plain_test);
}

}  // namespace
}  // namespace vk
