// core/pipeline/snapshot.hpp
//
// Resolver snapshots: the bytes in which one resolver is stored and read back, in the codec of
// core/base/codec.hpp (little-endian, no header beyond the version, no padding or checksum).
//
// Snapshot (MappingPipelineSnapshot), in stored order:
//   u32 version (1 or 2) | opt string table | opt string column | u64 persisted_value_count |
//   pipeline | list<Prior> priors | list<AliasEvidence> alias_evidence
// Version 1 files end after the pipeline; version 2 files may end after the priors. Bytes after
// the last element read are ignored.
//
// Pipeline (also the whole of the bare form, which has no version):
//   CompositeIndex:
//     BkTree            list<BkNode>; BkNode = string text | u32 value_id |
//                       map<u32 edge, u64 node index> children
//     TrigramIndex      map<3 raw bytes, list<u32>> postings | list<string> values
//     PhoneticIndex     map<string, list<u32>> primary, alternate, soundex | list<string> values
//     InitialismIndex   map<string, list<u32>> keys | list<string> values
//     AliasIndex        map<string, list<u32>> alias_positions | BkTree | TrigramIndex |
//                       InitialismIndex | list<u32> owner_ids | list<string> alias_texts
//     u32 candidate_mode (< 3)
//   ExactMatchTable     map<string, list<string>>
//   settings (182 bytes, 190 with a min_raw_score):
//     u32 max_edit_distance | f64 min_trigram_similarity | u64 max_candidates |
//     u32 reserved_mode (< 3) | 13 x f64 weights | bool calibrated_scoring |
//     5 x f64 calibration | bool default_include_explanations | opt f64 min_raw_score |
//     bool, bool, bool, f64 abstention
// Prior: string value | f64 score | opt i32 valid_from_year | opt i32 valid_to_year.
// AliasEvidence: string value | string alias | string source_field | u64 count |
//   opt i32 valid_from_year | opt i32 valid_to_year.
// Not stored: the lookup tables and the trigram set sizes (rebuilt on load).
//
// Writing: map entries go out in byte order of their keys (a trigram's three bytes), so equal
// resolvers give equal bytes in every process; one writer gives both the exact size (counted
// first) and the bytes, which are allocated once.
//
// Reading outside bytes: every failure is a serialization error carrying the codec's text; an
// unsupported version is the pipeline error "unsupported mapping pipeline snapshot version {v}".
// A version-2 snapshot that fails to read whole is read again without its alias evidence (files
// written before alias evidence existed), and the second read's error is the one reported.
// Beyond the codec's checks (docs/design.md, item 1), every decoded id, position and child index is
// checked against the list it points into, a BK-tree child must point to a later node (so no
// search can loop), and its edge must be the distance between its text and its parent's (a
// search prunes whole subtrees by the edges, so a wrong one could hide a hit); a failure there is a
// serialization error "invalid value: ...", reported only when the bytes otherwise decode in full
// (bytes that do not decode keep the codec's error). Map entries repeating a key keep the later
// entry. Lists and maps reserve at most 1 MiB of storage ahead of their elements.
//
// The trigram, phonetic and initialism indexes each store the value texts, and the alias index
// stores its texts three times. A reader decodes a stored text list once: a later list whose
// bytes equal an earlier one's is not decoded again, and the indexes share the decoded list
// (core/index/text_list.hpp); a list that differs in any byte is decoded as its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/codec.hpp"
#include "core/base/core_error.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/pipeline/priors.hpp"

namespace vk {

// The members of a snapshot around a pipeline and lists owned elsewhere (a Resolver, a catalog
// field index entry), written exactly as a MappingPipelineSnapshot holding the same values.
struct MappingPipelineSnapshotRef {
  std::uint32_t version = 2;
  const std::optional<std::string>& table;
  const std::optional<std::string>& column;
  std::uint64_t persisted_value_count = 0;
  const MappingPipeline& pipeline;
  const std::vector<Prior>& priors;
  const std::vector<AliasEvidence>& alias_evidence;

  std::string to_bytes() const;
};

struct MappingPipelineSnapshot {
  std::uint32_t version = 2;
  std::optional<std::string> table;
  std::optional<std::string> column;
  std::uint64_t persisted_value_count = 0;
  MappingPipeline pipeline;
  std::vector<Prior> priors;
  std::vector<AliasEvidence> alias_evidence;

  // The record's own version, then every other element, whatever the version. Writing into
  // memory cannot fail.
  static std::string to_bytes(const MappingPipelineSnapshot& snapshot);
  static core::Result<MappingPipelineSnapshot> from_bytes(std::string_view bytes);
};

// The bare pipeline form. Writing cannot fail.
std::string resolver_to_bytes(const MappingPipeline& pipeline);
core::Result<MappingPipeline> decode_pipeline_core(std::string_view bytes);

// Appends the pipeline; and the number of bytes that appends (counted by the same writer).
void encode_pipeline_core(const MappingPipeline& pipeline, Encoder& out);
std::uint64_t encoded_pipeline_core_size(const MappingPipeline& pipeline);

// Reads a pipeline at the decoder's position (both readers use it), checked as described above.
// A long pipeline is decoded element by element on several threads (joined before the call
// returns), long elements in pieces; on any failure there the serial reader reads it again, so
// errors are the serial reader's. Either reader also settles what searches derive from the
// indexes (the BK-trees' search layouts and length scans, whether the trigram postings are
// exact), the parallel one beside its decoding and checks, so that the first query after a load
// does not pay for them.
CodecResult<MappingPipeline> read_pipeline_core(Decoder& in);

namespace detail {
// The serial reader alone, for comparing the two roads.
CodecResult<MappingPipeline> read_pipeline_core_serially(Decoder& in);
}  // namespace detail

}  // namespace vk
