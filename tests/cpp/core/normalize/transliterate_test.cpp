/*
 * Checks romanisation of Cyrillic and Greek text into lowercase Latin spellings. The table rows
 * are checked, and worked examples give the list of variant spellings. Another test sweeps every
 * listed letter form of both tables and checks that nearby code points outside them leave the text
 * unromanised.
 */
#include "core/normalize/transliterate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/utf8.hpp"

namespace vk {
namespace {

using List = std::vector<std::string>;

// A row maps several letter forms, here seven, to one Latin spelling.
TEST(Transliterate, Tables) {
  EXPECT_EQ(kCyrillicLatinTable[30].latin, "shch");
  EXPECT_EQ(kGreekLatinTable[8].letters.size(), 7u);
}

// Surrounding whitespace is trimmed, and Latin text in parentheses is left out. Each non-Latin
// segment gives its own variants, in text order. Text with no Cyrillic or Greek letter gives an
// empty list.
TEST(Transliterate, Examples) {
  const std::pair<std::string, List> cases[] = {
      {"\u041C\u043E\u0441\u043A\u0432\u0430", {"moskva"}},
      {"\u0410\u043B\u0435\u043A\u0441\u0430\u043D\u0434\u0440", {"aleksandr", "alexandr"}},
      {"\u041A\u0441\u0435\u043D\u0438\u044F", {"kseniya", "xeniya"}},
      {"\u041C\u0438\u0445\u0430\u0438\u043B", {"mihail", "mikhail"}},
      {"\u041F\u0451\u0442\u0440", {"petr", "pyotr"}},
      {"\u0429\u0443\u043A\u0430", {"shchuka"}},
      {"\u041E\u0431\u044A\u0435\u043A\u0442", {"obekt"}},
      {"\u041A\u0438\u0457\u0432", {"kiyiv"}},
      {"\u0391\u03B8\u03AE\u03BD\u03B1", {"athina"}},
      {"\u03A0\u03B5\u03B9\u03C1\u03B1\u03B9\u03BF\u03CD\u03C2", {"peiraious", "peiraioys"}},
      {"\u041C\u043E\u0441\u043A\u0432\u0430 (Moscow)", {"moskva"}},
      {"Tokyo", {}},
      {"\u0422\u0412", {}},
      {"\u0422\u0412 1", {"tv 1"}},
      {"\u0410 \u0411", {}},
      {"\u0401", {}},
      {"\u042A", {}},
      {"\u041F\u0435\u0308\u0442\u0440", {"petr"}},  // decomposed: the mark is dropped later
      {"\u041Asenia", {"ksenia", "xenia"}},
      {"\u041ASenia", {"ksenia"}},
      {"\u0408\u0430\u0458\u0430", {"\u0458a\u0458a"}},  // Ј and ј pass unchanged
      {"\u0391\u03B8\u03AE\u03BD\u03B1 (\u041C\u043E\u0441\u043A\u0432\u0430)",
       {"athina", "moskva"}},
      {"  \u0421\u043E\u0444\u0438\u044F\t", {"sofiya"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& [text, variants] : cases)
    EXPECT_EQ(transliterate_to_latin(text), variants) << text;
}

// Every listed form of every letter is found, whatever its block, and written as its row says.
TEST(Transliterate, EveryTableLetterIsRomanised) {
  // Both tables are walked through a pointer to their first row, and the row count is picked by
  // comparing that pointer.
  for (const auto* table : {&kCyrillicLatinTable[0], &kGreekLatinTable[0]}) {
    const std::size_t rows =
        table == &kCyrillicLatinTable[0] ? kCyrillicLatinTable.size() : kGreekLatinTable.size();
    for (std::size_t r = 0; r < rows; ++r) {
      for (char32_t letter : table[r].letters) {
        // Latin neighbours on both sides test the letter inside a word and require the surrounding
        // ASCII to pass through unchanged.
        std::string text = "ab";
        append_utf8(text, letter);
        text += "cd";
        const List variants = transliterate_to_latin(text);
        const std::string expected = "ab" + std::string(table[r].latin) + "cd";
        // A letter may yield several variants, so the row's spelling need only be one of them.
        EXPECT_TRUE(std::find(variants.begin(), variants.end(), expected) != variants.end())
            << text;
      }
    }
  }
  // Neighbours of the tables pass unchanged and count as neither script.
  for (char32_t other : {U'\u0387', U'\u03CF', U'\u0400', U'\u0402', U'\u0492', U'\u0385'}) {
    std::string text = "ab";
    append_utf8(text, other);
    // An empty list shows the code point was read as neither script; the cast prints the code
    // point as a number.
    EXPECT_TRUE(transliterate_to_latin(text).empty()) << static_cast<unsigned>(other);
  }
}

}  // namespace
}  // namespace vk
