// core/normalize/frequent_words.hpp
//
// The frequent short words of English, French, German, Spanish, Italian and Portuguese: the
// normal forms (normalize_text with all steps, so "für" is "fur", "où" is "ou", "œil" is "oeil")
// of two to four ASCII letters a-z among each language's 2,000 most frequent words: English
// 569, French 419, German 448, Spanish 361, Italian 367 and Portuguese 413 of them, 1,867
// distinct words in all ("an", "fly", "je", "oder", "vol", "wir").
//
// Source: the word lists of wordfreq 3.1.1, wordfreq.top_n_list(lang, 2000), kept in
// third_party/wordfreq/3.1.1/ with their licence (CC BY-SA 4.0, which this table carries too).
// tools/gen_frequent_words.py turns them into frequent_words_table.cpp (data only; tools/test.sh
// fails when the committed file differs from what the lists give), and
// tests/cpp/core/normalize/frequent_words_test.cpp checks the table against normalize_text of
// every listed word. docs/design.md ("Build and dependencies") says why this source.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vk {

// Whether `normal_word` is one of the table's words, compared byte for byte: a normal form is
// expected, so "Fly", "für" and " fly" are not (their normal forms "fly" and "fur" are). Looked
// up by hash (a word of another length is answered by its size alone): the first such call
// builds a set of views over the table, 4,095 slots of 16 bytes and their control bytes, about
// 68 KiB, kept until exit. Should that allocation fail, the process ends (std::terminate), as
// with names_nothing_alone's set.
bool is_frequent_word(std::string_view normal_word) noexcept;

namespace detail {

inline constexpr std::size_t kFrequentWordCount = 1867;
inline constexpr std::size_t kShortestFrequentWord = 2;
inline constexpr std::size_t kLongestFrequentWord = 4;

// The words, distinct, in byte order (frequent_words_table.cpp, generated).
extern const std::array<std::string_view, kFrequentWordCount> kFrequentWords;

}  // namespace detail
}  // namespace vk
