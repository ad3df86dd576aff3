// core/index/postings.hpp
//
// Posting lists shared by the text indexes: a key mapped to a flat list of 32-bit ids (value ids
// or alias positions), in the order they were filed. Hash maps with absl's per-process seeds;
// nothing may depend on their iteration order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "absl/strings/string_view.h"
#include "core/base/hash_table.hpp"

namespace vk {

using IdList = std::vector<std::uint32_t>;
using StringPostings = HashMap<std::string, IdList>;

// Trims every list of a filled map to its size (lists grow by doubling while filed).
template <class Map>
void shrink_lists(Map& map) {
  for (auto& entry : map) entry.second.shrink_to_fit();
}

// Heterogeneous lookup key for maps keyed by std::string. The system's abseil may keep its own
// string_view type, which std::string_view does not convert to implicitly.
inline absl::string_view lookup_key(std::string_view s) noexcept {
  return {s.data(), s.size()};
}

}  // namespace vk
