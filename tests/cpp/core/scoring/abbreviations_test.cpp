#include "core/scoring/abbreviations.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/cpp/reference/evidence.hpp"
#include "tests/cpp/reference/seeds.hpp"

namespace vk {
namespace {

TEST(Abbreviations, ShortWordsOfALongerOne) {
  struct Case {
    const char* shorter;
    const char* word;
    bool abbreviates;
  };
  const Case cases[] = {
      // Vowels dropped after the first letter, but for a last 'e'.
      {"bldg", "building", true},
      {"apt", "apartment", true},
      {"ste", "suite", true},
      {"hwy", "highway", true},
      {"art", "apartment", true},  // the cost: a vowel may start it
      {"set", "street", false},
      {"bin", "building", false},
      {"site", "suite", false},
      // The first three letters or more, then consonants in order.
      {"dept", "department", true},
      {"flor", "floor", true},
      {"univ", "university", true},
      {"unit", "united", true},  // a whole head, less its last letter
      {"unit", "university", true},
      {"hose", "house", false},
      {"sec", "sector", false},
      // Never the word itself, a longer word, or another first letter.
      {"unit", "unit", false},
      {"units", "unit", false},
      {"pt", "apartment", false},
      {"", "unit", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shorter) + " / " + c.word);
    EXPECT_EQ(abbreviates(c.shorter, c.word), c.abbreviates);
    EXPECT_EQ(reference::abbreviates(c.shorter, c.word), c.abbreviates);
  }
}

// The index finds exactly the words of its set that abbreviate the word searched for, as the
// test of each pair says: words of a small alphabet, so that many share heads and letters.
void index_finds_what_each_pair_says(unsigned seed) {
  std::mt19937 rng(seed);
  static const char kLetters[] = "abdeilnrstuy";
  const auto word = [&](std::size_t most) {
    std::string w;
    for (std::size_t n = 1 + rng() % most; n > 0; --n) w += kLetters[rng() % (sizeof kLetters - 1)];
    return w;
  };
  std::size_t found_in_all = 0;
  // 40 rounds, and on until the searches found 8,000 words.
  vk::testing::draw_until(
      40, 400,
      [&] {
        std::vector<std::string> words;
        AbbreviationIndex index;
        for (int i = 0; i < 300; ++i) {
          words.push_back(word(6));
          index.add(words.back(), words.size() - 1);
        }
        for (int q = 0; q < 200; ++q) {
          // A word of the set with letters put in, or another word.
          std::string searched = q % 2 == 0 ? words[rng() % words.size()] : word(10);
          for (int more = rng() % 4; more > 0; --more)
            searched.insert(1 + rng() % searched.size(), 1,
                            kLetters[rng() % (sizeof kLetters - 1)]);
          std::set<std::size_t> expected;
          for (std::size_t i = 0; i < words.size(); ++i) {
            // A word added twice keeps its first value.
            const bool first = std::find(words.begin(), words.end(), words[i]) - words.begin() ==
                               static_cast<std::ptrdiff_t>(i);
            if (first && abbreviates(words[i], searched)) expected.insert(i);
          }
          std::set<std::size_t> found;
          index.for_each_abbreviation(searched, [&](std::size_t v) { found.insert(v); });
          ASSERT_EQ(found, expected) << "searched '" << searched << "'";
          found_in_all += found.size();
          ASSERT_EQ(reference::abbreviates(words[q % words.size()], searched),
                    abbreviates(words[q % words.size()], searched));
        }
      },
      [&] { return found_in_all > 8000u; });
  EXPECT_GT(found_in_all, 8000u);  // the searches find many words, by both readings
}

TEST(Abbreviations, IndexFindsWhatEachPairSays) {
  vk::testing::for_each_seed(20261216, index_finds_what_each_pair_says);
}

}  // namespace
}  // namespace vk
