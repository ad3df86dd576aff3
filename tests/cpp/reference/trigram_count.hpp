// The counting step of a trigram search as plainly as it can be written: every posting list of
// the query's trigrams read in full into an ordered map from id to the number of lists that hold
// it. The fast counting pass of TrigramIndex is compared with this on many inputs.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "core/index/trigram_index.hpp"

namespace vk::reference {

inline std::map<std::uint32_t, std::uint32_t> shared_trigram_counts(const TrigramIndex& index,
                                                                    std::string_view query) {
  std::map<std::uint32_t, std::uint32_t> counts;
  for (const Trigram t : trigram_set(query)) {
    const auto it = index.postings().find(t);
    if (it == index.postings().end()) continue;
    for (const std::uint32_t id : it->second) ++counts[id];
  }
  return counts;
}

}  // namespace vk::reference
