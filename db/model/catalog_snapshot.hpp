// db/model/catalog_snapshot.hpp
//
// Catalog snapshots: the bytes in which a DatasetCatalog keeps its CatalogState (to_bytes,
// save, load). A small envelope around two payloads with formats of their own. All integers
// little-endian; no magic, padding or checksum:
//
//   offset   size   field
//   0        4      u32 version (1)
//   4        8      u64 N, byte length of the catalog JSON
//   12       N      the catalog JSON (catalog_json.hpp), UTF-8
//   12+N     8      u64 M, number of stored resolvers
//   20+N     ...    M entries: u64 length L, then L bytes of one resolver snapshot
//                   (core/pipeline/snapshot.hpp), in the order of `resolvers`
//
// A written snapshot is exactly 20 + N + sum(8 + L) bytes; bytes after the last entry are
// ignored on reading. Nothing in the envelope depends on hash-map order.
//
// Reading outside bytes runs four phases, each only after the one before succeeded:
//   1. envelope (serialization error): fewer than 12 bytes, or too few for M or for an entry's
//      length or bytes: "io error: unexpected end of file"; N beyond the bytes after the first
//      12: "io error: "; JSON that is not UTF-8: "string is not valid utf8: ..." (the offset is
//      within the JSON);
//   2. version other than 1 (schema error): "unsupported dataset catalog snapshot version {v}";
//   3. the JSON (json error): the JSON reader's text with its position;
//   4. the resolvers (schema error): the resolver reader's CoreError display text.
// Stored counts and lengths are never taken as sizes to reserve: entries are held as views of
// the input, so only entries whose bytes are present cost anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/pipeline/snapshot.hpp"
#include "db/base/db_error.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

struct CatalogState {
  CatalogModel catalog;
  // One per resolvable field, tables in order and fields in order; each names its table and
  // column.
  std::vector<MappingPipelineSnapshot> resolvers;
  std::uint32_t snapshot_version = 1;
};

inline constexpr std::uint32_t kCatalogSnapshotVersion = 1;

Result<std::string> encode_catalog_snapshot(const CatalogState& state);
Result<CatalogState> decode_catalog_snapshot(std::string_view bytes);

}  // namespace vk::db
