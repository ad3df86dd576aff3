// core/similarity/distance_kernels.hpp
//
// Internal building blocks of the string distances: character tables, scratch buffers and the
// distance algorithms as templates over the element type of the two sequences (unsigned char
// for ASCII text read byte by byte, char32_t for Unicode scalar values). distances.cpp wraps
// them for callers (and prepares a query once in LevenshteinQuery, which the BK-tree uses);
// metrics.cpp runs them with a pattern table prepared once per query.
//
// Every kernel gives exactly the textbook result of its measure; tests/cpp/core/similarity compares
// each one with a plain reference on many random inputs.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace vk::detail {

template <class CharT>
using Seq = std::span<const CharT>;

// The bit-parallel forms run when the text they index has at most this many elements.
inline constexpr std::size_t kBitParallelMax = 64;

// A buffer of n uninitialised elements: inline up to N, on the heap beyond.
template <class T, std::size_t N>
class ScratchArray {
 public:
  explicit ScratchArray(std::size_t n) {
    if (n > N) {
      heap_.reset(new T[n]);
      data_ = heap_.get();
    }
  }
  ScratchArray(const ScratchArray&) = delete;
  ScratchArray& operator=(const ScratchArray&) = delete;

  T* data() noexcept { return data_; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }

 private:
  T inline_[N];
  std::unique_ptr<T[]> heap_;
  T* data_ = inline_;
};

// Per-character bit masks of one sequence of at most 64 elements: bit i of get(c) is set when
// element i equals c. ASCII characters index a direct array (1 KiB, the only part cleared on
// construction); the others live in a 128-slot open-addressing table, set up on the first such
// character, which holds the at most 64 distinct ones a sequence can have at half load.
class PatternMatchVector {
 public:
  // Requires s.size() <= kBitParallelMax.
  template <class CharT>
  explicit PatternMatchVector(Seq<CharT> s) noexcept {
    ascii_.fill(0);
    std::uint64_t bit = 1;
    for (const CharT ch : s) {
      const auto c = static_cast<char32_t>(ch);
      if (c < 128) {
        ascii_[c] |= bit;
      } else {
        bits_[slot_for_insert(c)] |= bit;
      }
      bit <<= 1;
    }
  }

  std::uint64_t get(char32_t c) const noexcept {
    if (c < 128) return ascii_[c];
    if (!has_other_) return 0;
    for (std::size_t i = hash(c);; i = (i + 1) & (kSlots - 1)) {
      if (keys_[i] == c) return bits_[i];
      if (keys_[i] == kEmpty) return 0;
    }
  }

 private:
  static constexpr std::size_t kSlots = 128;
  static constexpr char32_t kEmpty = 0xFFFFFFFF;  // never a scalar value

  static std::size_t hash(char32_t c) noexcept {
    return static_cast<std::size_t>((static_cast<std::uint32_t>(c) * 2654435761u) >> 25);
  }

  std::size_t slot_for_insert(char32_t c) noexcept {
    if (!has_other_) {
      keys_.fill(kEmpty);
      has_other_ = true;
    }
    std::size_t i = hash(c);
    while (keys_[i] != kEmpty && keys_[i] != c) i = (i + 1) & (kSlots - 1);
    if (keys_[i] == kEmpty) {
      keys_[i] = c;
      bits_[i] = 0;
    }
    return i;
  }

  std::array<std::uint64_t, 128> ascii_;
  bool has_other_ = false;
  std::array<char32_t, kSlots> keys_;
  std::array<std::uint64_t, kSlots> bits_;
};

// Strips the common prefix and suffix of a and b.
template <class C1, class C2>
void strip_common_affix(Seq<C1>& a, Seq<C2>& b) noexcept {
  std::size_t p = 0;
  const std::size_t n = std::min(a.size(), b.size());
  while (p < n && static_cast<char32_t>(a[p]) == static_cast<char32_t>(b[p])) ++p;
  a = a.subspan(p);
  b = b.subspan(p);
  std::size_t s = 0;
  const std::size_t rest = std::min(a.size(), b.size());
  while (s < rest &&
         static_cast<char32_t>(a[a.size() - 1 - s]) == static_cast<char32_t>(b[b.size() - 1 - s])) {
    ++s;
  }
  a = a.first(a.size() - s);
  b = b.first(b.size() - s);
}

template <class C1, class C2>
std::size_t common_prefix(Seq<C1> a, Seq<C2> b) noexcept {
  std::size_t p = 0;
  const std::size_t n = std::min(a.size(), b.size());
  while (p < n && static_cast<char32_t>(a[p]) == static_cast<char32_t>(b[p])) ++p;
  return p;
}

// ---------------------------------------------------------------------------------------------
// Levenshtein

// Per-character bit masks of a sequence of any length, in blocks of 64 elements: bit i of
// get(b, c) is set when element 64 * b + i equals c. ASCII characters index a direct array of
// blocks() words each. The others live in one open-addressing table keyed by (block,
// character), holding only the characters that occur in each block, at most half full: memory
// stays linear in the length of the sequence however many distinct characters it has (a table
// with a row per distinct character and block would grow with their product).
class BlockPatternMatchVector {
 public:
  template <class CharT>
  explicit BlockPatternMatchVector(Seq<CharT> s) : blocks_((s.size() + 63) / 64) {
    ascii_.assign(128 * blocks_, 0);
    std::size_t others = 0;
    for (const CharT ch : s) others += static_cast<char32_t>(ch) >= 128;
    if (others != 0) {
      const std::size_t slots = std::bit_ceil(std::max<std::size_t>(2 * others, 16));
      shift_ = 64 - std::countr_zero(slots);
      keys_.assign(slots, kEmpty);
      bits_.assign(slots, 0);
    }
    for (std::size_t pos = 0; pos < s.size(); ++pos) {
      const auto c = static_cast<char32_t>(s[pos]);
      const std::uint64_t bit = std::uint64_t{1} << (pos % 64);
      if (c < 128) {
        ascii_[c * blocks_ + pos / 64] |= bit;
      } else {
        bits_[slot_for_insert(key_of(pos / 64, c))] |= bit;
      }
    }
  }

  std::size_t blocks() const noexcept { return blocks_; }

  std::uint64_t get(std::size_t block, char32_t c) const noexcept {
    if (c < 128) return ascii_[c * blocks_ + block];
    if (keys_.empty()) return 0;
    const std::uint64_t key = key_of(block, c);
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = hash(key);; i = (i + 1) & mask) {
      if (keys_[i] == key) return bits_[i];
      if (keys_[i] == kEmpty) return 0;
    }
  }

 private:
  // A scalar value fits in 21 bits, so no key equals kEmpty.
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

  static std::uint64_t key_of(std::size_t block, char32_t c) noexcept {
    return (static_cast<std::uint64_t>(block) << 21) | c;
  }
  std::size_t hash(std::uint64_t key) const noexcept {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> shift_);
  }
  std::size_t slot_for_insert(std::uint64_t key) noexcept {
    const std::size_t mask = keys_.size() - 1;
    std::size_t i = hash(key);
    while (keys_[i] != kEmpty && keys_[i] != key) i = (i + 1) & mask;
    keys_[i] = key;
    return i;
  }

  std::size_t blocks_;
  std::vector<std::uint64_t> ascii_;
  int shift_ = 64;
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint64_t> bits_;
};

// The cutoff of the Levenshtein kernels: they return min(distance, cutoff + 1), exact whenever
// the distance is at most the cutoff, and stop as soon as it is sure to exceed it (the running
// score less the elements still unread, each of which lowers it by at most 1).
inline constexpr std::uint64_t kNoCutoff = UINT64_MAX;

inline std::uint64_t capped_distance(std::uint64_t cutoff) noexcept {
  return cutoff == kNoCutoff ? cutoff : cutoff + 1;
}

// Hyyrö (2003), "A bit-vector algorithm for computing Levenshtein and Damerau edit distances":
// one column of the DP matrix as vertical delta bit vectors, O(|s2|) word operations. `pm`
// indexes s1, which has m elements, 1 <= m <= 64.
template <class C2>
std::size_t levenshtein_hyyro2003(const PatternMatchVector& pm, std::size_t m, Seq<C2> s2,
                                  std::uint64_t cutoff = kNoCutoff) noexcept {
  std::uint64_t vp = m == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << m) - 1;
  std::uint64_t vn = 0;
  const std::uint64_t last = std::uint64_t{1} << (m - 1);
  std::uint64_t dist = m;
  const std::uint64_t capped = capped_distance(cutoff);
  // The lengths alone bound the distance from below.
  if (dist > cutoff && dist - cutoff > s2.size()) return static_cast<std::size_t>(capped);
  if (s2.size() > dist && s2.size() - dist > cutoff) return static_cast<std::size_t>(capped);
  for (std::size_t j = 0; j < s2.size(); ++j) {
    const std::uint64_t x = pm.get(static_cast<char32_t>(s2[j])) | vn;
    const std::uint64_t d0 = (((x & vp) + vp) ^ vp) | x;
    std::uint64_t hp = vn | ~(d0 | vp);
    std::uint64_t hn = vp & d0;
    dist += (hp & last) != 0;
    dist -= (hn & last) != 0;
    hp = (hp << 1) | 1;
    hn <<= 1;
    vp = hn | ~(d0 | hp);
    vn = hp & d0;
    if (dist > cutoff && dist - cutoff > s2.size() - 1 - j) [[unlikely]]
      return static_cast<std::size_t>(capped);
  }
  return static_cast<std::size_t>(std::min(dist, capped));
}

// The same method over blocks of 64 pattern elements (Myers 1999, in Hyyrö's global form): the
// horizontal delta leaving each block's last row enters the next block, O(ceil(m/64) * |s2|)
// word operations. `pm` indexes s1 of m >= 1 elements; `scratch` holds 2 * pm.blocks() words.
template <class C2>
std::size_t levenshtein_myers1999(const BlockPatternMatchVector& pm, std::size_t m, Seq<C2> s2,
                                  std::uint64_t* scratch,
                                  std::uint64_t cutoff = kNoCutoff) noexcept {
  const std::size_t blocks = pm.blocks();
  std::uint64_t* const pvs = scratch;
  std::uint64_t* const mvs = scratch + blocks;
  std::fill(pvs, pvs + blocks, ~std::uint64_t{0});
  std::fill(mvs, mvs + blocks, 0);
  constexpr std::uint64_t kHigh = std::uint64_t{1} << 63;
  const std::uint64_t last = std::uint64_t{1} << ((m - 1) % 64);
  std::uint64_t dist = m;
  const std::uint64_t capped = capped_distance(cutoff);
  // The lengths alone bound the distance from below.
  if (dist > cutoff && dist - cutoff > s2.size()) return static_cast<std::size_t>(capped);
  if (s2.size() > dist && s2.size() - dist > cutoff) return static_cast<std::size_t>(capped);
  for (std::size_t j = 0; j < s2.size(); ++j) {
    const auto c = static_cast<char32_t>(s2[j]);
    int hin = 1;  // horizontal delta entering the block from above
    for (std::size_t b = 0; b < blocks; ++b) {
      std::uint64_t eq = pm.get(b, c);
      const std::uint64_t pv = pvs[b], mv = mvs[b];
      const std::uint64_t hin_neg = hin < 0 ? 1 : 0;
      const std::uint64_t xv = eq | mv;
      eq |= hin_neg;
      const std::uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
      std::uint64_t ph = mv | ~(xh | pv);
      std::uint64_t mh = pv & xh;
      const std::uint64_t out_bit = b + 1 == blocks ? last : kHigh;
      const int hout = ((ph & out_bit) ? 1 : 0) - ((mh & out_bit) ? 1 : 0);
      ph <<= 1;
      mh <<= 1;
      mh |= hin_neg;
      ph |= hin > 0 ? 1 : 0;
      pvs[b] = mh | ~(xv | ph);
      mvs[b] = ph & xv;
      hin = hout;
    }
    dist = static_cast<std::uint64_t>(static_cast<std::int64_t>(dist) + hin);
    if (dist > cutoff && dist - cutoff > s2.size() - 1 - j) [[unlikely]]
      return static_cast<std::size_t>(capped);
  }
  return static_cast<std::size_t>(std::min(dist, capped));
}

template <class C1, class C2>
std::size_t levenshtein_distance(Seq<C1> a, Seq<C2> b) {
  strip_common_affix(a, b);
  if (a.size() > b.size()) return levenshtein_distance(b, a);
  if (a.empty()) return b.size();
  if (a.size() <= kBitParallelMax) {
    const PatternMatchVector pm(a);
    return levenshtein_hyyro2003(pm, a.size(), b);
  }
  const BlockPatternMatchVector pm(a);
  ScratchArray<std::uint64_t, 16> scratch(2 * pm.blocks());
  return levenshtein_myers1999(pm, a.size(), b, scratch.data());
}

// ---------------------------------------------------------------------------------------------
// Optimal string alignment (restricted Damerau-Levenshtein)

// Hyyrö (2003), the same paper's transposition extension of the kernel above: a cell may also
// come from two rows and two columns back when the two characters there are swapped, which the
// vector TR marks (a match of the current character one row up that did not start a diagonal
// of zero cost, meeting a match of the previous character). No edit may touch a transposed
// pair again. `pm` indexes s1, which has m elements, 1 <= m <= 64.
template <class C2>
std::size_t osa_hyyro2003(const PatternMatchVector& pm, std::size_t m, Seq<C2> s2) noexcept {
  std::uint64_t vp = m == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << m) - 1;
  std::uint64_t vn = 0;
  std::uint64_t d0 = 0;
  std::uint64_t previous = 0;  // the masks of the previous character of s2
  const std::uint64_t last = std::uint64_t{1} << (m - 1);
  std::size_t dist = m;
  for (const C2 ch : s2) {
    const std::uint64_t eq = pm.get(static_cast<char32_t>(ch));
    const std::uint64_t tr = ((~d0 & eq) << 1) & previous;
    d0 = (((eq & vp) + vp) ^ vp) | eq | vn | tr;
    std::uint64_t hp = vn | ~(d0 | vp);
    std::uint64_t hn = vp & d0;
    dist += (hp & last) != 0;
    dist -= (hn & last) != 0;
    hp = (hp << 1) | 1;
    hn <<= 1;
    vp = hn | ~(d0 | hp);
    vn = hp & d0;
    previous = eq;
  }
  return dist;
}

// The textbook recurrence over three rows of s1's length plus one (Wagner-Fischer with the
// transposition case of Damerau), for sequences beyond the bit-parallel tier.
template <class C1, class C2>
std::size_t osa_dp(Seq<C1> s1, Seq<C2> s2) {
  const std::size_t n = s1.size();
  std::vector<std::size_t> rows(3 * (n + 1));
  std::size_t* before = rows.data();    // row j - 2
  std::size_t* above = before + n + 1;  // row j - 1
  std::size_t* row = above + n + 1;     // row j
  for (std::size_t i = 0; i <= n; ++i) above[i] = i;
  for (std::size_t j = 1; j <= s2.size(); ++j) {
    const auto cj = static_cast<char32_t>(s2[j - 1]);
    row[0] = j;
    for (std::size_t i = 1; i <= n; ++i) {
      const auto ci = static_cast<char32_t>(s1[i - 1]);
      std::size_t best =
          std::min({above[i - 1] + (ci == cj ? 0 : 1), above[i] + 1, row[i - 1] + 1});
      if (i > 1 && j > 1 && ci == static_cast<char32_t>(s2[j - 2]) &&
          static_cast<char32_t>(s1[i - 2]) == cj) {
        best = std::min(best, before[i - 2] + 1);
      }
      row[i] = best;
    }
    std::swap(before, above);
    std::swap(above, row);
  }
  return above[n];
}

template <class C1, class C2>
std::size_t osa_distance(Seq<C1> a, Seq<C2> b) {
  strip_common_affix(a, b);
  if (a.size() > b.size()) return osa_distance(b, a);
  if (a.empty()) return b.size();
  if (a.size() <= kBitParallelMax) {
    const PatternMatchVector pm(a);
    return osa_hyyro2003(pm, a.size(), b);
  }
  return osa_dp(a, b);
}

// ---------------------------------------------------------------------------------------------
// Longest common subsequence

// Hyyrö (2004) / Allison-Dix: the LCS row as a bit vector whose zero bits mark where the
// row value rises. `pm` indexes a sequence of m elements, 1 <= m <= 64. The length never
// exceeds m, so the walk stops once it reaches m: a short pattern found early in a long text
// costs only that stretch of the text.
template <class C2>
std::size_t lcs_hyyro2004(const PatternMatchVector& pm, std::size_t m, Seq<C2> s2) noexcept {
  constexpr std::size_t kStride = 64;  // elements between two looks at the length
  std::uint64_t s = ~std::uint64_t{0};
  for (std::size_t start = 0; start < s2.size(); start += kStride) {
    const std::size_t end = std::min(s2.size(), start + kStride);
    for (std::size_t j = start; j < end; ++j) {
      const std::uint64_t u = s & pm.get(static_cast<char32_t>(s2[j]));
      s = (s + u) | (s - u);
    }
    if (static_cast<std::size_t>(std::popcount(~s)) == m) break;
  }
  return static_cast<std::size_t>(std::popcount(~s));
}

// The standard programme over a row of the shorter length plus one, 64-bit counters.
template <class C1, class C2>
std::size_t lcs_dp(Seq<C1> s1, Seq<C2> s2) {
  ScratchArray<std::uint64_t, 128> row(s1.size() + 1);
  for (std::size_t i = 0; i <= s1.size(); ++i) row[i] = 0;
  for (const C2 ch : s2) {
    const auto cj = static_cast<char32_t>(ch);
    std::uint64_t diag = 0;
    for (std::size_t i = 1; i <= s1.size(); ++i) {
      const std::uint64_t up = row[i];
      row[i] = static_cast<char32_t>(s1[i - 1]) == cj ? diag + 1 : std::max(up, row[i - 1]);
      diag = up;
    }
  }
  return static_cast<std::size_t>(row[s1.size()]);
}

template <class C1, class C2>
std::size_t lcs_length(Seq<C1> a, Seq<C2> b) {
  const std::size_t before = a.size();
  strip_common_affix(a, b);
  const std::size_t affix = before - a.size();
  if (a.size() > b.size()) return affix + lcs_length(b, a);
  if (a.empty()) return affix;
  if (a.size() <= kBitParallelMax) {
    const PatternMatchVector pm(a);
    return affix + lcs_hyyro2004(pm, a.size(), b);
  }
  return affix + lcs_dp(a, b);
}

// ---------------------------------------------------------------------------------------------
// Damerau-Levenshtein (unrestricted)

// The true distance bit-parallel: Hyyrö's transposition form above (2003), with the
// transpositions of Lowrance and Wagner (1975) that have edits between the swapped characters.
// `pm` indexes s1 (the rows), which has m elements, 1 <= m <= 64; s2 gives the columns. O(|s2|)
// word operations.
//
// With D[i][j] the distance of the first i elements of s1 and the first j of s2, Lowrance and
// Wagner's transposition swaps s1[k] and s1[i] into s2[j] and s2[l] (s1[k] = s2[j],
// s1[i] = s2[l]), deleting the elements of s1 between them and inserting those of s2:
// D[k-1][l-1] + (i-k-1) + 1 + (j-l-1). When both gaps are non-empty, substituting the two
// characters and editing one gap into the other costs no more, so only k = i - 1 (adjacent in
// s1) or l = j - 1 (adjacent in s2) matter. Neighbouring cells differ by at most 1, so either
// form costs at least D[i-2][j-2] + 1, which it reaches exactly when the cells it skips rise by
// one at each step:
//   k = i - 1: row i - 2 rises at every column from l to j - 2 (horizontal +1 deltas);
//   l = j - 1: column j - 2 rises at every row from k to i - 2 (vertical +1 deltas).
// Since D[i][j] - D[i-1][j-1] is 0 or 1, a transposition matters only when
// D[i-1][j-1] = D[i-2][j-2] + 1, and it then makes D[i][j] = D[i-1][j-1]: a bit of D0, as in
// the restricted form (where both gaps are empty). Two more vectors carry the gapped cases:
//   A (per column): bit of row i set when some column l <= j with s2[l] = s1[i] has row i - 2
//     rising at every column from l to j; A_j = HP_j(row i - 2) & (PM_j | A_{j-1}).
//   E (per column, from VP two columns back and the current character's mask): bit of row r
//     set when some row k <= r with s1[k] = s2[j] has that column rising at every row from k to
//     r; the carry of an addition runs along the rising runs, as in the kernel's own D0.
// Such a transposition cell never has VP set one column back, so its D0 bit needs no carry.
// Row 0 rises at every column (bit `2` of the shifted HP); no row lies above it.
template <class C2>
std::size_t damerau_bit_parallel(const PatternMatchVector& pm, std::size_t m, Seq<C2> s2) noexcept {
  const std::uint64_t all = m == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << m) - 1;
  std::uint64_t vp = all;
  std::uint64_t vn = 0;
  std::uint64_t d0 = 0;
  std::uint64_t previous = 0;       // the masks of the previous character of s2
  std::uint64_t vp_before = all;    // VP two columns back (column 0 rises at every row)
  std::uint64_t rising = 0;         // A one column back
  std::uint64_t rising_before = 0;  // A two columns back
  const std::uint64_t last = std::uint64_t{1} << (m - 1);
  std::size_t dist = m;
  for (const C2 ch : s2) {
    const std::uint64_t eq = pm.get(static_cast<char32_t>(ch));
    const std::uint64_t from = eq & vp_before;
    const std::uint64_t down = (((from + vp_before) ^ vp_before) | from) & vp_before;  // E
    const std::uint64_t adjacent_in_s1 = (eq << 1) & (previous | rising_before);
    const std::uint64_t adjacent_in_s2 = previous & ((eq << 1) | (down << 2));
    const std::uint64_t tr = (adjacent_in_s1 | adjacent_in_s2) & (~d0 << 1);
    d0 = (((eq & vp) + vp) ^ vp) | eq | vn | tr;
    std::uint64_t hp = vn | ~(d0 | vp);
    std::uint64_t hn = vp & d0;
    dist += (hp & last) != 0;
    dist -= (hn & last) != 0;
    rising_before = rising;
    rising = ((hp << 2) | 2) & (eq | rising);
    hp = (hp << 1) | 1;
    hn <<= 1;
    vp_before = vp;
    vp = hn | ~(d0 | hp);
    vn = hp & d0;
    previous = eq;
  }
  return dist;
}

// Zhao and Sahni (2019), "String correction using the Damerau-Levenshtein distance": the
// Lowrance-Wagner recurrence in linear space. A transposition only needs to be tried when the
// two matched characters are adjacent in one of the sequences; FR keeps, per column, the value
// two columns back at the row of the last match in that column, and T the value of the row
// before the previous one at the last matching column of the current row. s2 indexes columns.
//
// The last row in which the character of column j appeared in s1 is kept per column (K[j]):
// it changes only in the columns that match the current row's character, and those columns do
// not read it in that row, so no table over the alphabet is needed.
//
// Band: given an upper bound d of the distance (d >= ||s1| - |s2||), only the cells with
// |i - j| <= d are computed. Every cell of an optimal path, and the source cell of each of its
// transpositions, has a value of at least |i - j| and at most the distance, so it lies in the
// band; cells outside it read as infinite (never as stale values of other rows). Matches
// outside the band are not recorded, so a transposition may be tried with an earlier
// occurrence of a character, which still prices a real edit sequence. The result is exact.
//
// I is a signed type that holds 3 * max(|s1|, |s2|) + 3.
template <class I, class C1, class C2>
std::size_t damerau_zhao2019(Seq<C1> s1, Seq<C2> s2, std::size_t bound) {
  const I len1 = static_cast<I>(s1.size());
  const I len2 = static_cast<I>(s2.size());
  const I inf = std::max(len1, len2) + 1;
  const I band = static_cast<I>(std::min<std::size_t>(bound, static_cast<std::size_t>(inf)));

  // Per column: FR and the last row in which the column's character was seen. One array
  // keeps the inner loop within the registers.
  struct Column {
    I fr;
    I last_row;
  };
  const std::size_t width = s2.size() + 2;
  ScratchArray<I, kBitParallelMax + 2> r1_arr(width), r_arr(width);
  ScratchArray<Column, kBitParallelMax + 2> column_arr(width);
  std::fill(column_arr.data(), column_arr.data() + width, Column{inf, I{-1}});
  std::fill(r1_arr.data(), r1_arr.data() + width, inf);
  r_arr[0] = inf;
  for (std::size_t k = 1; k < width; ++k) r_arr[k] = static_cast<I>(k - 1);

  I* r = r_arr.data() + 1;    // row i (being written); index -1 is always infinite
  I* r1 = r1_arr.data() + 1;  // row i - 1
  Column* column = column_arr.data() + 1;
  const C2* s2_at = s2.data() - 1;  // s2_at[j] is the character of column j
  for (I i = 1; i <= len1; ++i) {
    std::swap(r, r1);
    const I lo = std::max<I>(1, i - band);
    const I hi = std::min<I>(len2, i + band);
    const auto ci = static_cast<char32_t>(s1[i - 1]);
    I last_col = -1;
    I last_i2l1 = r[lo - 1];  // row i - 2, column j - 1
    r[lo - 1] = lo == 1 ? i : inf;
    I left =
        r[lo - 1];  // kept in a register: reading it back from r[j - 1] would wait on the store
    I t = inf;
    for (I j = lo; j <= hi; ++j) {
      const bool match = ci == static_cast<char32_t>(s2_at[j]);
      Column& col = column[j];
      const I k = col.last_row;
      // Written without branches: which case applies is data-dependent and unpredictable. When
      // both transposition tests hold, both give the value of row i - 2, column j - 2, plus 1.
      const I across_rows = j - last_col == 1 ? static_cast<I>(col.fr + (i - k)) : inf;
      const I across_cols = i - k == 1 ? static_cast<I>(t + (j - last_col)) : inf;
      const I transposition = match ? inf : std::min(across_rows, across_cols);
      const I best = std::min({static_cast<I>(r1[j - 1] + !match), static_cast<I>(left + 1),
                               static_cast<I>(r1[j] + 1), transposition});
      if (match) {
        last_col = j;
        col.last_row = i;
        col.fr = r1[j - 2];
        t = last_i2l1;
      }
      last_i2l1 = r[j];
      r[j] = best;
      left = best;
    }
    // The next row reads one cell past this band and the row after it two.
    if (hi + 1 <= len2) r[hi + 1] = inf;
    if (hi + 2 <= len2) r[hi + 2] = inf;
  }
  return static_cast<std::size_t>(r[len2]);
}

// `levenshtein`, when given, is the Levenshtein distance of a and b, which bounds the result.
// After the common affixes are stripped, a shorter side of at most 64 elements takes the
// bit-parallel form; a longer one the band of Zhao and Sahni, narrowed by `levenshtein` when
// given.
inline constexpr std::size_t kUnknownDistance = static_cast<std::size_t>(-1);

template <class C1, class C2>
std::size_t damerau_levenshtein_distance(Seq<C1> a, Seq<C2> b,
                                         std::size_t levenshtein = kUnknownDistance) {
  strip_common_affix(a, b);
  if (a.size() < b.size()) return damerau_levenshtein_distance(b, a, levenshtein);
  if (b.empty()) return a.size();
  // The distance never exceeds Levenshtein's and is at least the difference of the lengths
  // (different texts are at least 1 apart): where the two bounds meet, nothing is left to
  // compute. Common for a short text against a long one that holds it as a subsequence.
  if (levenshtein <= 1 || levenshtein == a.size() - b.size()) return levenshtein;
  if (b.size() <= kBitParallelMax) {
    const PatternMatchVector pm(b);
    return damerau_bit_parallel(pm, b.size(), a);
  }
  if (a.size() < (std::size_t{1} << 29)) return damerau_zhao2019<std::int32_t>(a, b, levenshtein);
  return damerau_zhao2019<std::int64_t>(a, b, levenshtein);
}

// ---------------------------------------------------------------------------------------------
// Jaro-Winkler

struct JaroCounts {
  std::size_t matches = 0;
  std::size_t transpositions = 0;  // mismatched matched pairs, halved
};

inline std::size_t jaro_window(std::size_t len_a, std::size_t len_b) noexcept {
  const std::size_t half = std::max(len_a, len_b) / 2;
  return half == 0 ? 0 : half - 1;
}

// Greedy matching with the bit masks of b (1 to 64 elements): each element of a, in order,
// takes the lowest unmatched equal element of b inside its window.
template <class C1, class C2>
JaroCounts jaro_counts_bits(Seq<C1> a, const PatternMatchVector& pm_b, Seq<C2> b) noexcept {
  const std::size_t w = jaro_window(a.size(), b.size());
  const std::size_t nb = b.size();
  std::uint64_t b_matched = 0;
  std::array<char32_t, kBitParallelMax> a_chars;
  std::size_t m = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::size_t lo = i > w ? i - w : 0;
    if (lo >= nb) break;
    const std::size_t hi = std::min(i + w, nb - 1);
    const std::uint64_t upto = hi == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << hi) - 1;
    const std::uint64_t window = upto & ~((std::uint64_t{1} << lo) - 1);
    const auto c = static_cast<char32_t>(a[i]);
    const std::uint64_t cand = pm_b.get(c) & ~b_matched & window;
    if (cand != 0) {
      b_matched |= cand & (~cand + 1);
      a_chars[m++] = c;
    }
  }
  std::size_t mismatched = 0;
  std::size_t k = 0;
  while (b_matched != 0) {
    const int j = std::countr_zero(b_matched);
    mismatched += static_cast<char32_t>(b[j]) != a_chars[k++];
    b_matched &= b_matched - 1;
  }
  return {m, mismatched / 2};
}

template <class C1, class C2>
JaroCounts jaro_counts_plain(Seq<C1> a, Seq<C2> b) {
  const std::size_t w = jaro_window(a.size(), b.size());
  const std::size_t nb = b.size();
  ScratchArray<std::uint8_t, 256> b_matched(nb);
  std::fill(b_matched.data(), b_matched.data() + nb, std::uint8_t{0});
  ScratchArray<char32_t, 256> a_chars(std::min(a.size(), nb));
  std::size_t m = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::size_t lo = i > w ? i - w : 0;
    if (lo >= nb) break;
    const std::size_t hi = std::min(i + w, nb - 1);
    const auto c = static_cast<char32_t>(a[i]);
    for (std::size_t j = lo; j <= hi; ++j) {
      if (!b_matched[j] && static_cast<char32_t>(b[j]) == c) {
        b_matched[j] = 1;
        a_chars[m++] = c;
        break;
      }
    }
  }
  std::size_t mismatched = 0;
  std::size_t k = 0;
  for (std::size_t j = 0; j < nb && k < m; ++j) {
    if (b_matched[j]) mismatched += static_cast<char32_t>(b[j]) != a_chars[k++];
  }
  return {m, mismatched / 2};
}

// Jaro similarity from the counts, then the Winkler boost (scale 0.1, prefix at most 4) when
// it exceeds 0.7. Both sequences are non-empty.
template <class C1, class C2>
double jaro_winkler_from_counts(JaroCounts counts, Seq<C1> a, Seq<C2> b) noexcept {
  if (counts.matches == 0) return 0.0;
  const double m = static_cast<double>(counts.matches);
  const double t = static_cast<double>(counts.transpositions);
  const double jaro =
      (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) + (m - t) / m) / 3.0;
  if (!(jaro > 0.7)) return jaro;
  const std::size_t p = common_prefix(a.first(std::min<std::size_t>(a.size(), 4)), b);
  return jaro + (1.0 - jaro) * 0.1 * static_cast<double>(p);
}

template <class C1, class C2>
double jaro_winkler_similarity(Seq<C1> a, Seq<C2> b) {
  if (a.empty() && b.empty()) return 1.0;
  if (a.empty() || b.empty()) return 0.0;
  if (b.size() <= kBitParallelMax) {
    const PatternMatchVector pm(b);
    return jaro_winkler_from_counts(jaro_counts_bits(a, pm, b), a, b);
  }
  return jaro_winkler_from_counts(jaro_counts_plain(a, b), a, b);
}

}  // namespace vk::detail
