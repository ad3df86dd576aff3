#include "core/normalize/frequent_words.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/normalize/normalize.hpp"

namespace vk {
namespace {

constexpr std::array<std::string_view, 6> kLanguages = {"en", "fr", "de", "es", "it", "pt"};
constexpr std::size_t kWordsPerLanguage = 2000;

// The words of one source list, after its header line. Fails the test when the file cannot be
// read or its header is not the one the generator writes.
std::vector<std::string> source_words(std::string_view lang) {
  const std::string path = std::string(VELKORIN_WORDFREQ_DIR) + "/" + std::string(lang) + ".txt";
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "# wordfreq 3.1.1: wordfreq.top_n_list('" + std::string(lang) + "', 2000)");
  std::vector<std::string> words;
  while (std::getline(in, line)) words.push_back(line);
  return words;
}

bool is_table_form(std::string_view form) {
  return form.size() >= 2 && form.size() <= 4 &&
         std::all_of(form.begin(), form.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The table is exactly the set of normal forms, as normalize_text gives them, of the listed
// words that are one token of two to four ASCII letters: this checks the generator's own
// normalisation against the C++ one, word by word.
TEST(FrequentWords, TableIsTheShortNormalFormsOfTheSourceLists) {
  std::set<std::string> expected;
  for (std::string_view lang : kLanguages) {
    const std::vector<std::string> words = source_words(lang);
    EXPECT_EQ(words.size(), kWordsPerLanguage) << lang;
    for (const std::string& word : words) {
      const std::string form = normalize_text(word);
      EXPECT_EQ(is_frequent_word(form), is_table_form(form))
          << lang << ": '" << word << "' -> '" << form << "'";
      if (is_table_form(form)) expected.insert(form);
    }
  }
  const auto& table = detail::kFrequentWords;
  // Strictly increasing: no word is at most the one before it.
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end(), std::less_equal<>()))
      << "not distinct and in byte order";
  EXPECT_EQ(std::set<std::string>(table.begin(), table.end()), expected);
}

TEST(FrequentWords, Lookup) {
  struct Row {
    std::string_view word;
    bool frequent;
  } rows[] = {
      // Required of the table.
      {"fly", true},
      {"son", true},
      {"pay", true},
      {"far", true},
      {"je", true},
      {"wir", true},
      {"vol", true},
      {"oder", true},
      {"oh", true},
      // Normal forms of listed words with accents and a special letter: für, où, œil.
      {"fur", true},
      {"ou", true},
      {"oeil", true},
      // Only normal forms are found.
      {"Fly", false},
      {"f\xC3\xBCr", false},
      {" fly", false},
      {"fly ", false},
      // Too short or too long (though "a" and "about" are frequent), and no word at all.
      {"", false},
      {"a", false},
      {"t", false},
      {"withs", false},
      {"about", false},
      {"zzzz", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.word));
    EXPECT_EQ(is_frequent_word(row.word), row.frequent);
  }
  // A view into a longer text is compared by its own bytes.
  constexpr std::string_view text = "flyer";
  EXPECT_TRUE(is_frequent_word(text.substr(0, 3)));
  EXPECT_FALSE(is_frequent_word(text.substr(0, 5)));
}

}  // namespace
}  // namespace vk
