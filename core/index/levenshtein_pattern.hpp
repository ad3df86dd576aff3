// core/index/levenshtein_pattern.hpp
//
// LevenshteinPattern: the Levenshtein distance (unit costs, no transpositions) between one fixed
// pattern and many texts, over Unicode scalar values. The pattern is decoded and turned into
// per-character match bit vectors once; each text is then read once, decoded on the fly, in
// Myers' block-based bit-vector algorithm (Myers 1999, global form as in Hyyrö 2003): 64 pattern
// characters per machine word, one pass over the blocks per text character, O(ceil(m/64) * n)
// words of work and no allocation per text. Results equal the textbook dynamic programme
// (compared in tests/cpp/index).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace vk::detail {

class LevenshteinPattern {
 public:
  explicit LevenshteinPattern(std::string_view pattern);

  // Distance from the pattern to `text` (UTF-8; malformed bytes count as U+FFFD each).
  std::uint32_t distance(std::string_view text) const { return distance(text, UINT64_MAX); }

  // min(distance, cutoff + 1): exact whenever the distance is at most `cutoff`. Stops as soon as
  // the distance is sure to exceed the cutoff (the running score less the bytes still unread,
  // which bound the characters still unread).
  std::uint32_t distance(std::string_view text, std::uint64_t cutoff) const;

  std::size_t length() const noexcept { return length_; }

 private:
  // Match vector of `c` for block `block`; zero for characters absent from the pattern.
  std::uint64_t match(char32_t c, std::size_t block) const noexcept;

  std::size_t length_ = 0;  // pattern length in scalar values
  std::size_t blocks_ = 0;  // ceil(length_ / 64)
  // ASCII match vectors, blocks_ words per character.
  std::vector<std::uint64_t> ascii_;
  // Other characters of the pattern, sorted, with the offset of their blocks_ words in other_bits_.
  std::vector<std::pair<char32_t, std::uint32_t>> other_;
  std::vector<std::uint64_t> other_bits_;
  // Working vectors of the multi-block case, reused across texts.
  mutable std::vector<std::uint64_t> pv_, mv_;
};

}  // namespace vk::detail
