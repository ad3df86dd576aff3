// core/pipeline/snapshot_internal.hpp
//
// What the two readers of resolver snapshots share: the serial reader's reading and checking of
// single elements (snapshot_reader.cpp), which the parallel reader runs on its pieces, and the
// parallel reader's entry (snapshot_parallel_reader.cpp). Used by those two files only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/codec.hpp"
#include "core/pipeline/pipeline.hpp"

namespace vk::snapshot_internal {

constexpr std::uint32_t kThreeValued = 3;

CodecError invalid(std::string what);

// The load checks of ids, positions and child indices. A failed check is noted and reading goes
// on, so that bytes which do not decode report the decoder's own error (the first element that
// fails to decode); the first noted failure counts only once everything has decoded.
class LoadChecks {
 public:
  void note(CodecResult<void> check) {
    if (!check && !first_) first_ = std::move(check).error();
  }
  CodecResult<void> result() && {
    if (first_) return std::move(*first_);
    return {};
  }

 private:
  std::optional<CodecError> first_;
};

// A list of u32: fixed width, so the whole run is checked against the input at once.
CodecResult<IdList> read_ids(Decoder& in);
CodecResult<StringPostings> read_string_postings(Decoder& in);
CodecResult<TrigramPostings> read_trigram_postings(Decoder& in);

// Checks every id of `map` against `limit`. The greatest id is the one reported: the first one
// met would depend on the map's iteration order, which differs between two decodes of the same
// bytes (per-table hash salt), so two reads could name different ids.
template <class Postings>
CodecResult<void> check_ids(const Postings& map, std::uint64_t limit, const char* what) {
  std::uint32_t greatest = 0;
  bool any = false;
  for (const auto& [key, ids] : map) {
    for (std::uint32_t id : ids) greatest = std::max(greatest, id);
    any = any || !ids.empty();
  }
  if (!any || greatest < limit) return {};
  return invalid("id `" + std::to_string(greatest) + "` in the " + what +
                 ", expected an id below " + std::to_string(limit));
}

// Reads nodes [first, last) of a tree of `n` nodes into their places in `nodes`; the links that
// remain must point to later nodes below n.
CodecResult<void> read_bk_nodes(Decoder& in, std::size_t first, std::size_t last, std::uint64_t n,
                                std::vector<BkNode>& nodes, LoadChecks& checks);

// The checks of a whole decoded tree on nodes [begin, end): value ids below the node count,
// edges equal to the distances of the texts.
void check_bk_nodes(const std::vector<BkNode>& nodes, std::size_t begin, std::size_t end,
                    LoadChecks& checks);

constexpr const char* kTrigramPostings = "trigram postings";
constexpr const char* kInitialismPostings = "initialism postings";
constexpr const char* kAliasPositionNames = "alias positions";

struct PhoneticCodes {
  StringPostings primary, alternate, soundex;
};

CodecResult<PhoneticCodes> read_phonetic_codes(Decoder& in);
CodecResult<void> check_phonetic_ids(const PhoneticCodes& codes, std::uint64_t limit);

// One entry of the exact-match table.
CodecResult<void> read_exact_entry(Decoder& in, std::string& key, std::vector<std::string>& values);

CodecResult<ResolverConfig> read_settings(Decoder& in);
CodecResult<void> check_owner_ids(const IdList& owners, std::uint64_t value_count);

// The length scan of the edit-distance search, made now (from `scan` when given) rather than by
// the first short query.
void settle_length_scan(const TextPairing& pairing, const BkTree& tree,
                        std::optional<LengthScan> scan = std::nullopt);

// Pipelines shorter than this are read serially: starting threads would cost more.
constexpr std::size_t kParallelBytes = std::size_t{1} << 18;

// The pipeline at in's position, its elements decoded side by side; nothing when anything fails
// (the caller then reads serially). On success in stands after the pipeline.
std::optional<MappingPipeline> read_pipeline_in_parallel(Decoder& in);

}  // namespace vk::snapshot_internal
