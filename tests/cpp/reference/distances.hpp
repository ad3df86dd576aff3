// Plain textbook versions of the string distances, written for clarity only. The fast forms in
// core/similarity are compared with these on many inputs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vk::reference {

// Full (n+1) x (m+1) Wagner-Fischer matrix.
inline std::size_t levenshtein(std::u32string_view a, std::u32string_view b) {
  // Row i and column j hold the distance between the first i characters of a and the first j of b,
  // so the answer sits in the last cell.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The three terms are deletion, insertion and substitution; a match adds 0 to the diagonal.
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    }
  }
  return d[a.size()][b.size()];
}

// Lowrance and Wagner (1975): the full (n+2) x (m+2) matrix with the last row in which each
// character of a was seen.
inline std::size_t damerau_levenshtein(std::u32string_view a, std::u32string_view b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // n + m is larger than any real distance, so the border cells filled with it can never be the
  // minimum.
  const std::size_t inf = n + m;
  std::vector<std::vector<std::size_t>> d(n + 2, std::vector<std::size_t>(m + 2, 0));
  // The matrix is shifted by one so that a transposition lookup at row or column 0 reads this
  // border instead of a real prefix.
  d[0][0] = inf;
  for (std::size_t i = 0; i <= n; ++i) {
    d[i + 1][0] = inf;
    d[i + 1][1] = i;
  }
  for (std::size_t j = 0; j <= m; ++j) {
    d[0][j + 1] = inf;
    d[1][j + 1] = j;
  }
  std::map<char32_t, std::size_t> last_row;
  for (std::size_t i = 1; i <= n; ++i) {
    std::size_t last_col = 0;
    for (std::size_t j = 1; j <= m; ++j) {
      const auto it = last_row.find(b[j - 1]);
      // k is the last row of a holding b[j-1], or 0 when a has not seen that character yet.
      const std::size_t k = it == last_row.end() ? 0 : it->second;
      // l is the last column in this row where b matched a[i-1], taken before this cell updates
      // it.
      const std::size_t l = last_col;
      std::size_t cost = 1;
      if (a[i - 1] == b[j - 1]) {
        cost = 0;
        last_col = j;
      }
      // The fourth term is a transposition across a gap: delete the i-k-1 characters between, swap
      // for 1, and insert the j-l-1 characters between.
      d[i + 1][j + 1] = std::min({d[i][j] + cost, d[i + 1][j] + 1, d[i][j + 1] + 1,
                                  d[k][l] + (i - k - 1) + 1 + (j - l - 1)});
    }
    // This is updated after the row, so lookups inside the row only see earlier rows.
    last_row[a[i - 1]] = i;
  }
  return d[n + 1][m + 1];
}

// The full matrix of the Levenshtein recurrence with Damerau's transposition case: d[i][j] may
// also come from d[i-2][j-2] + 1 when the last two characters of each side are swapped.
inline std::size_t optimal_string_alignment(std::u32string_view a, std::u32string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Only a swap of two adjacent characters counts, and no edit may touch them again, unlike
      // the Damerau form above.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

inline std::size_t lcs_length(std::u32string_view a, std::u32string_view b) {
  // Row 0 and column 0 stay 0, since an empty prefix shares nothing.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = a[i - 1] == b[j - 1] ? d[i - 1][j - 1] + 1 : std::max(d[i - 1][j], d[i][j - 1]);
    }
  }
  return d[a.size()][b.size()];
}

inline double jaro_winkler(std::u32string_view a, std::u32string_view b) {
  if (a.empty() && b.empty()) return 1.0;
  if (a.empty() || b.empty()) return 0.0;
  // The match window is half the longer length minus one; for lengths 4 and 6 it is 2.
  const long half = static_cast<long>(std::max(a.size(), b.size())) / 2 - 1;
  // Two one-character strings give -1 here, which is clamped to 0 so only equal positions match.
  const long w = std::max(half, 0L);
  std::vector<bool> a_matched(a.size()), b_matched(b.size());
  std::size_t m = 0;
  for (long i = 0; i < static_cast<long>(a.size()); ++i) {
    for (long j = std::max(0L, i - w); j <= std::min<long>(i + w, b.size() - 1); ++j) {
      if (!b_matched[j] && a[i] == b[j]) {
        a_matched[i] = b_matched[j] = true;
        ++m;
        break;
      }
    }
  }
  if (m == 0) return 0.0;
  std::u32string ma, mb;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a_matched[i]) ma += a[i];
  for (std::size_t j = 0; j < b.size(); ++j)
    if (b_matched[j]) mb += b[j];
  std::size_t mismatched = 0;
  for (std::size_t k = 0; k < m; ++k) mismatched += ma[k] != mb[k];
  const double md = static_cast<double>(m);
  // Integer division halves the out-of-order count, so 3 mismatches give t = 1.
  const double t = static_cast<double>(mismatched / 2);
  const double jaro = (md / a.size() + md / b.size() + (md - t) / md) / 3.0;
  // Only a Jaro score above 0.7 gets the prefix bonus.
  if (!(jaro > 0.7)) return jaro;
  std::size_t p = 0;
  while (p < 4 && p < a.size() && p < b.size() && a[p] == b[p]) ++p;
  // With jaro 0.9 and a shared prefix of 3, the result is 0.9 + 0.1 * 0.1 * 3 = 0.93.
  return jaro + (1.0 - jaro) * 0.1 * static_cast<double>(p);
}

}  // namespace vk::reference
