// core/base/stable_sort.hpp
//
// stable_merge_sort: the project's one stable sort for orders that are not strict weak orders
// (score orders that break ties on NaN). std::sort and std::stable_sort have undefined
// behaviour for such comparators; this bottom-up merge sort only ever compares elements inside
// the range, never reads out of bounds, and always terminates. On a strict weak order it gives
// exactly std::stable_sort's result; otherwise the result is deterministic, if arbitrary.
//
// less(a, b) is true when a must come before b. O(n log n) comparisons, n moves of scratch.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace vk {

template <class T, class Less>
void stable_merge_sort(std::vector<T>& items, Less less) {
  const std::size_t n = items.size();
  if (n < 2) return;
  // Short runs by insertion sort: stable because an element moves left only past elements
  // that compare strictly greater.
  constexpr std::size_t kRun = 16;
  for (std::size_t lo = 0; lo < n; lo += kRun) {
    const std::size_t hi = std::min(n, lo + kRun);
    for (std::size_t i = lo + 1; i < hi; ++i) {
      std::size_t j = i;
      while (j > lo && less(items[i], items[j - 1])) --j;
      if (j != i) std::rotate(items.begin() + j, items.begin() + i, items.begin() + i + 1);
    }
  }
  if (n <= kRun) return;
  std::vector<T> scratch;
  scratch.reserve(n);
  for (std::size_t width = kRun; width < n; width *= 2) {
    scratch.clear();
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(n, lo + width);
      const std::size_t hi = std::min(n, lo + 2 * width);
      std::size_t a = lo, b = mid;
      // Take from the right run only when it is strictly before the left one: stable.
      while (a < mid && b < hi) {
        if (less(items[b], items[a])) {
          scratch.push_back(std::move(items[b++]));
        } else {
          scratch.push_back(std::move(items[a++]));
        }
      }
      while (a < mid) scratch.push_back(std::move(items[a++]));
      while (b < hi) scratch.push_back(std::move(items[b++]));
    }
    std::move(scratch.begin(), scratch.end(), items.begin());
  }
}

}  // namespace vk
