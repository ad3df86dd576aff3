// core/base/sort_distinct.hpp
//
// sort_distinct: sorts a container and drops its repeats, leaving each item once, ascending.
#pragma once

#include <algorithm>

namespace vk {

template <class Items>
void sort_distinct(Items& items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

}  // namespace vk
