#include "db/profile/text_util.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/word_list.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"

namespace vk::db {
namespace {

// Up to `max_pieces - 1` pieces drawn from `pieces`, joined.
std::string random_text(std::mt19937& rng, const std::vector<std::string>& pieces,
                        std::size_t max_pieces) {
  std::string text;
  for (std::size_t n = rng() % max_pieces; n > 0; --n) text += pieces[rng() % pieces.size()];
  return text;
}

// The filtered set answers as the plain scan of its list: every word, its neighbours by one
// byte and by length, words of 31 bytes and more (which share one length bit), and random texts
// over the bytes the words begin with.
TEST(WordSet, AnswersAsTheList) {
  constexpr auto kWords = std::to_array<std::string_view>({
      "a",
      "an",
      "and",
      "bank",
      "b",
      "llc",
      "gmbh",
      "s a",
      "\xc3\xa9t\xc3\xa9",
      "abcdefghijklmnopqrstuvwxyz01234",
      "abcdefghijklmnopqrstuvwxyz0123456789",
  });
  constexpr profile_text::WordSet kSet(kWords);
  std::vector<std::string> probes = {"", " ", "ab", "banks", "ban", "bank ", "Bank", "\xc3\xa9"};
  for (std::string_view word : kWords) {
    const std::string w(word);
    probes.insert(probes.end(), {w, w + "x", w.substr(0, w.size() - 1), "x" + w});
    std::string changed = w;
    changed.back() = static_cast<char>(changed.back() + 1);
    probes.push_back(changed);
  }
  std::mt19937 rng(3);
  const std::string bytes = "abls\xc3 ";
  for (int i = 0; i < 5000; ++i) {
    std::string t(rng() % 40, ' ');
    for (char& c : t) c = bytes[rng() % bytes.size()];
    probes.push_back(t);
  }
  for (const std::string& probe : probes) {
    EXPECT_EQ(kSet.contains(probe), is_one_of(probe, kWords)) << probe;
  }
  constexpr auto kWithEmpty = std::to_array<std::string_view>({"", "x"});
  EXPECT_TRUE(profile_text::WordSet(kWithEmpty).contains(""));
}

// The lower-cased word stands in for normalize_text only where the two agree.
TEST(NormalFormOfWord, EqualsNormalizeText) {
  const std::vector<std::string> alphabet = {"a",
                                             "Z",
                                             "q",
                                             "7",
                                             "0",
                                             "-",
                                             ".",
                                             "'",
                                             " ",
                                             "\t",
                                             "\xc3\x89",
                                             "\xc3\x9f",
                                             "\xef\xbc\xa1",
                                             "\xe2\x85\xab"};
  std::mt19937 rng(5);
  for (int round = 0; round < 20000; ++round) {
    const std::string word = random_text(rng, alphabet, 10);
    EXPECT_EQ(profile_text::normal_form_of_word(word), normalize_text(word)) << word;
  }
}

// The token walk gives the tokens of the plain split, on texts mixing ASCII and Unicode white
// space, letters of several byte lengths, and bytes that are not valid UTF-8.
TEST(ForEachWhitespaceToken, EqualsWhitespaceTokens) {
  const std::vector<std::string> alphabet = {"a",
                                             "Z",
                                             " ",
                                             "\t",
                                             "\n",
                                             "\xc2\xa0",
                                             "\xe2\x80\x83",
                                             "\xe3\x80\x80",
                                             "\xc3\xa9",
                                             "\xf0\x9f\x98\x80",
                                             "\xc2",
                                             "\x80",
                                             "\xff"};
  std::mt19937 rng(7);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = random_text(rng, alphabet, 12);
    std::vector<std::string_view> tokens;
    profile_text::for_each_whitespace_token(text, [&](std::string_view t) { tokens.push_back(t); });
    EXPECT_EQ(tokens, unicode::whitespace_tokens(text)) << round;
  }
}

}  // namespace
}  // namespace vk::db
