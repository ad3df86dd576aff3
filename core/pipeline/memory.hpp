// core/pipeline/memory.hpp
//
// Two read-only reports on one pipeline: an estimate of the heap bytes it holds, and the list
// of its distinct canonical values. Neither builds the lookup tables, keeps anything after the
// call, or fails.
//
// The estimate is a fixed formula over container capacities, not a measurement:
//   capacity of a string  the bytes its buffer holds without growing (std::string::capacity(),
//                         so 15 for a text that fits the small-string buffer);
//   capacity of a list    std::vector::capacity();
//   slots of a map        its entries plus the further entries it takes before it must grow:
//                         for an abseil hash map the growth capacity of its table (7/8 of its
//                         slot count); for the BK-tree's child lists, kept as sorted vectors,
//                         their capacity.
// The per-element multipliers and fixed amounts (272, 225, 408, 624, 832 ...) are part of the
// format of the figure and stay as they are. Sums saturate at 2^64 - 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/pipeline/pipeline.hpp"

namespace vk {

// The whole estimate: 272, the CompositeIndex share, the ExactMatchTable share and, only once
// the lookup tables have been built, their share: 832, per map 48 x its slots, per entry the
// key's capacity + 48 x the capacity of its pair list, and each text the pairs refer to once
// (its capacity and its string record), since the tables hold one copy of each (docs/design.md,
// item 11).
std::uint64_t estimate_resolver_memory(const MappingPipeline& pipeline);

// Shares of single indexes, as used by the estimate.
std::uint64_t estimated_heap_bytes(const CompositeIndex& index);
std::uint64_t estimated_heap_bytes(const PhoneticIndex& index);
std::uint64_t estimated_heap_bytes(const AliasIndex& index);

// The distinct canonical values (as the caller gave them, not normal forms; aliases are not
// listed), ascending byte-wise.
std::vector<std::string> list_resolver_values(const MappingPipeline& pipeline);

}  // namespace vk
