// core/index/postings.hpp
//
// Posting lists shared by the text indexes: a key mapped to a flat list of 32-bit ids (value ids
// or alias positions), in the order they were filed. Hash maps with absl's per-process seeds;
// nothing may depend on their iteration order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"

namespace vk {

using IdList = std::vector<std::uint32_t>;
using StringPostings = absl::flat_hash_map<std::string, IdList>;

}  // namespace vk
