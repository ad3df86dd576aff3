// Random texts for comparing fast paths with their references: fixed seeds, small alphabets
// (so that texts share characters and transpositions happen), lengths on both sides of the
// 64-element tier.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "core/base/utf8.hpp"

namespace vk::testing {

// Alphabets: ASCII letters; Latin-1 and other BMP letters mixed with ASCII; astral ones.
inline const std::vector<std::u32string>& alphabets() {
  static const std::vector<std::u32string> kAlphabets = {
      U"ab",
      U"abcd",
      U"abcdefghijklmnopqrstuvwxyz ",
      U"ab\u00e9\u00fc",
      U"a\u0436\u0431\u4e2d\u00e9 ",
      U"x\U0001F600\U00010348\u0436",
  };
  return kAlphabets;
}

class RandomText {
 public:
  explicit RandomText(unsigned seed) : rng_(seed) {}

  std::u32string text(const std::u32string& alphabet, std::size_t max_len) {
    std::uniform_int_distribution<std::size_t> len(0, max_len);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::u32string s(len(rng_), U' ');
    for (auto& c : s) c = alphabet[pick(rng_)];
    return s;
  }

  // A copy of s with a few random edits (so that pairs are close as well as far apart).
  std::u32string mutate(std::u32string s, const std::u32string& alphabet) {
    std::uniform_int_distribution<int> edits(0, 4);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int e = edits(rng_); e > 0; --e) {
      std::uniform_int_distribution<std::size_t> pos(0, s.size());
      const std::size_t p = pos(rng_);
      switch (rng_() % 4) {
        case 0:
          s.insert(s.begin() + p, alphabet[pick(rng_)]);
          break;
        case 1:
          if (p < s.size()) s.erase(s.begin() + p);
          break;
        case 2:
          if (p < s.size()) s[p] = alphabet[pick(rng_)];
          break;
        default:
          if (p + 1 < s.size()) std::swap(s[p], s[p + 1]);
          break;
      }
    }
    return s;
  }

  std::mt19937& engine() { return rng_; }

 private:
  std::mt19937 rng_;
};

}  // namespace vk::testing
