// core/scoring/abbreviations.hpp
//
// Shortened words before a number in a sentence ('bldg 2', 'apt 4b', 'dept 4b'): which longer
// word of a value a short word stands for (docs/design.md, item 32), and a set of a sentence's
// words searched for those that stand for one word of a value.
//
// Words are compared byte for byte; the vowels are the ASCII letters a, e, i, o and u.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "absl/functional/function_ref.h"

namespace vk {

// Whether `shorter` is written as an abbreviation of `word`. It has fewer letters and the same
// first one, and either drops the others that are mostly vowels: the rest are letters of the word
// in order with no vowel but a last 'e' ('bldg' of 'building', 'blk' of 'block', 'ste' of 'suite',
// 'apt' of 'apartment'); or keeps the word's first three letters or more and then one or more of
// its consonants in order ('dept' of 'department', 'govt', 'intl', 'flor' of 'floor', 'levl'
// of 'level'). A real short word of another head is not read as one: 'set' is no 'street' nor
// 'section', 'bin' no 'building', 'sit' and 'site' no 'suite', 'hose' no 'house'. But the second
// reading takes a real word that is the whole head of a longer one ('unit' of 'united' and of
// 'university', 'hall' of 'hallway', 'port' of 'portugal').
bool abbreviates(std::string_view shorter, std::string_view word);

// Words, each with a number of the caller's (a group), searched for the words that abbreviate a
// given one. A trie of the words is walked along the given word: down its letters while they
// agree, and then only down letters that stand later in it, so a search costs the words it can
// reach, not the set; tests/cpp compares it with `abbreviates` over every pair.
class AbbreviationIndex {
 public:
  // Adds `word` (not empty) with `value`; a word added twice keeps its first value.
  void add(std::string_view word, std::size_t value);
  bool empty() const noexcept { return nodes_.size() <= 1; }

  // Calls visit(value) for each word of the set that abbreviates `word`, at most twice for one.
  void for_each_abbreviation(std::string_view word,
                             absl::FunctionRef<void(std::size_t)> visit) const;

 private:
  static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
  struct Node {
    std::uint32_t first_child = kNone;
    std::uint32_t next_sibling = kNone;
    std::size_t value = 0;
    char letter = 0;
    bool ends_word = false;
  };

  // The words below `node` whose letters after it are consonants of word[from...] in order,
  // but for a last 'e' where `last_e` allows it, and that are shorter than word (depth: the
  // letters down to node).
  void consonants_below(std::uint32_t node, std::size_t depth, std::string_view word,
                        std::size_t from, bool last_e,
                        absl::FunctionRef<void(std::size_t)> visit) const;

  std::vector<Node> nodes_ = std::vector<Node>(1);  // the root, with no letter
};

}  // namespace vk
