/*
 * Computes the Levenshtein distance from one fixed pattern to many texts with a bit-vector method.
 * The constructor decodes the pattern once into per-character match words, 64 pattern positions
 * per word. distance then reads each text once, keeping one word per block for each of the two
 * column deltas. It keeps a running score for the last pattern position and stops early once the
 * cutoff is surely exceeded.
 */
#include "core/index/levenshtein_pattern.hpp"

#include <algorithm>

#include "core/base/utf8.hpp"

namespace vk::detail {
namespace {

// Next scalar value of `s` at `i`, with an inline ASCII step.
inline char32_t next_char(std::string_view s, std::size_t& i) noexcept {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  return decode_utf8_at(s, i);
}

}  // namespace

LevenshteinPattern::LevenshteinPattern(std::string_view pattern) {
  std::vector<char32_t> chars;
  chars.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size();) chars.push_back(next_char(pattern, i));
  length_ = chars.size();
  // Example: a pattern of 70 characters needs 2 blocks, the second holding positions 64 to 69.
  blocks_ = (length_ + 63) / 64;
  // One row of blocks_ words per ASCII code: the word of character c for block b is at c * blocks_
  // + b.
  ascii_.assign(128 * blocks_, 0);

  std::vector<char32_t> others;
  for (char32_t c : chars)
    if (c >= 128) others.push_back(c);
  // Sorted and without duplicates, so that match can binary-search them; the k-th character owns
  // blocks_ words starting at k * blocks_.
  std::sort(others.begin(), others.end());
  others.erase(std::unique(others.begin(), others.end()), others.end());
  other_.reserve(others.size());
  for (std::size_t k = 0; k < others.size(); ++k)
    other_.emplace_back(others[k], static_cast<std::uint32_t>(k * blocks_));
  other_bits_.assign(others.size() * blocks_, 0);

  for (std::size_t pos = 0; pos < length_; ++pos) {
    const char32_t c = chars[pos];
    const std::uint64_t bit = std::uint64_t{1} << (pos % 64);
    const std::size_t block = pos / 64;
    if (c < 128) {
      ascii_[c * blocks_ + block] |= bit;
    } else {
      // Always found, since every non-ASCII character of the pattern was added to `others` above.
      auto it = std::lower_bound(other_.begin(), other_.end(), c,
                                 [](const auto& e, char32_t v) { return e.first < v; });
      other_bits_[it->second + block] |= bit;
    }
  }
  if (blocks_ > 1) {
    pv_.resize(blocks_);
    mv_.resize(blocks_);
  }
}

std::uint64_t LevenshteinPattern::match(char32_t c, std::size_t block) const noexcept {
  if (c < 128) return ascii_[c * blocks_ + block];
  auto it = std::lower_bound(other_.begin(), other_.end(), c,
                             [](const auto& e, char32_t v) { return e.first < v; });
  if (it == other_.end() || it->first != c) return 0;
  return other_bits_[it->second + block];
}

std::uint32_t LevenshteinPattern::distance(std::string_view text, std::uint64_t cutoff) const {
  // Returned only when the distance is known to exceed the cutoff, so below it fits 32 bits.
  const std::uint64_t capped = cutoff == UINT64_MAX ? cutoff : cutoff + 1;
  // An empty pattern is as far from a text as the text has characters, all insertions.
  if (length_ == 0)
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(utf8_length(text), capped));

  // Bit of the final pattern position within its block; for 70 characters, bit 5 of block 1.
  const std::uint64_t last = std::uint64_t{1} << ((length_ - 1) % 64);
  // Distance from the whole pattern to the empty text prefix.
  std::uint64_t score = length_;
  // Each unread byte holds at most one character, and each character lowers the score by at
  // most 1: the distance is at least score - (bytes unread).
  auto beyond = [&](std::size_t read) {
    // Example: cutoff 1, score 5, 2 bytes unread: 5 - 1 = 4 > 2, so the distance is at least 3 and
    // the loop stops.
    return score > cutoff && score - cutoff > text.size() - read;
  };
  if (beyond(0)) return static_cast<std::uint32_t>(capped);

  if (blocks_ == 1) {
    // One block; the top row grows by one per text character (horizontal input +1).
    std::uint64_t pv = ~std::uint64_t{0}, mv = 0;
    for (std::size_t i = 0; i < text.size();) {
      const std::uint64_t eq = match(next_char(text, i), 0);
      const std::uint64_t xv = eq | mv;
      const std::uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
      std::uint64_t ph = mv | ~(xh | pv);
      std::uint64_t mh = pv & xh;
      // The horizontal delta at the last position is the change of the distance for the text read
      // so far.
      if (ph & last) ++score;
      if (mh & last) --score;
      // The shifted-in 1 is the top row's +1 per text character.
      ph = (ph << 1) | 1;
      mh <<= 1;
      pv = mh | ~(xv | ph);
      mv = ph & xv;
      if (beyond(i)) return static_cast<std::uint32_t>(capped);
    }
    return static_cast<std::uint32_t>(std::min(score, capped));
  }

  std::fill(pv_.begin(), pv_.end(), ~std::uint64_t{0});
  std::fill(mv_.begin(), mv_.end(), 0);
  constexpr std::uint64_t kHigh = std::uint64_t{1} << 63;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = next_char(text, i);
    // The first block always receives the top row's +1; later blocks receive the delta leaving the
    // block before.
    int hin = 1;  // horizontal delta entering the block from above
    for (std::size_t b = 0; b < blocks_; ++b) {
      std::uint64_t eq = match(c, b);
      const std::uint64_t pv = pv_[b], mv = mv_[b];
      const std::uint64_t hin_neg = hin < 0 ? 1 : 0;
      const std::uint64_t xv = eq | mv;
      // A negative carry in acts like a match at the block's lowest position.
      eq |= hin_neg;
      const std::uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
      std::uint64_t ph = mv | ~(xh | pv);
      std::uint64_t mh = pv & xh;
      // Inner blocks pass on the delta at bit 63; the last block reports the delta at the final
      // pattern position.
      const std::uint64_t out_bit = b + 1 == blocks_ ? last : kHigh;
      const int hout = ((ph & out_bit) ? 1 : 0) - ((mh & out_bit) ? 1 : 0);
      ph <<= 1;
      mh <<= 1;
      mh |= hin_neg;
      ph |= hin > 0 ? 1 : 0;
      pv_[b] = mh | ~(xv | ph);
      mv_[b] = ph & xv;
      hin = hout;
    }
    // After the last block, hin is the change of the final cell, the running distance.
    score = static_cast<std::uint64_t>(static_cast<std::int64_t>(score) + hin);
    if (beyond(i)) return static_cast<std::uint32_t>(capped);
  }
  return static_cast<std::uint32_t>(std::min(score, capped));
}

}  // namespace vk::detail
