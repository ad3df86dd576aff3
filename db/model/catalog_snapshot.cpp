/*
 * Writes and reads the catalog snapshot envelope. Encoding serialises every resolver and the JSON
 * first, then writes them through one Encoder. Decoding keeps entries as views of the input and
 * parses resolvers only after the version and JSON are accepted.
 */
#include "db/model/catalog_snapshot.hpp"

#include <algorithm>

#include "core/base/codec.hpp"
#include "db/model/catalog_json.hpp"

namespace vk::db {

Result<std::string> encode_catalog_snapshot(const CatalogState& state) {
  std::vector<std::string> resolvers;
  resolvers.reserve(state.resolvers.size());
  for (const MappingPipelineSnapshot& snapshot : state.resolvers)
    resolvers.push_back(MappingPipelineSnapshot::to_bytes(snapshot));

  std::string json;
  json.reserve(128);
  write_catalog_json(state.catalog, json);

  // Fixed part is 4 + 8 + 8 = 20 bytes; e.g. a 100-byte JSON and resolvers of 50 and 70 bytes give
  // 20 + 100 + 58 + 78 = 256.
  std::uint64_t total = 20 + json.size();
  for (const std::string& r : resolvers) total += 8 + r.size();
  std::string out;
  out.reserve(total);
  Encoder e(out);
  e.write_u32(state.snapshot_version);
  e.write_string(json);
  e.write_u64(resolvers.size());
  for (const std::string& r : resolvers) e.write_string(r);
  return out;
}

Result<CatalogState> decode_catalog_snapshot(std::string_view bytes) {
  // Phase 1: the envelope.
  if (bytes.size() < 12) return DbError::serialization(Decoder::end_of_data().text);
  Decoder in(bytes);
  const std::uint32_t version = in.read_u32().value();
  auto json = in.read_string();
  if (!json) return DbError::serialization(std::move(json).error().text);
  const auto count = in.read_u64();
  if (!count) return DbError::serialization(count.error().text);
  std::vector<std::string_view> entries;
  // Caps the reservation at remaining / 8, since each entry needs an 8-byte length.
  entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*count, in.remaining() / 8)));
  for (std::uint64_t i = 0; i < *count; ++i) {
    // Each entry takes at least 8 bytes, so this loop ends with the input whatever M says.
    const auto length = in.read_u64();
    if (!length) return DbError::serialization(length.error().text);
    // Checking the length first keeps the value() on read_raw from being reached without the
    // bytes.
    if (*length > in.remaining()) return DbError::serialization(Decoder::end_of_data().text);
    entries.push_back(in.read_raw(static_cast<std::size_t>(*length)).value());
  }

  // Phase 2: the version.
  if (version != kCatalogSnapshotVersion)
    return DbError::schema("unsupported dataset catalog snapshot version " +
                           std::to_string(version));

  // Phase 3: the catalog.
  auto catalog = read_catalog_json(*json);
  if (!catalog) return DbError::json(std::move(catalog).error().text);

  // Phase 4: the resolvers.
  CatalogState state;
  state.catalog = std::move(catalog).value();
  for (const std::string_view entry : entries) {
    auto snapshot = MappingPipelineSnapshot::from_bytes(entry);
    if (!snapshot) return DbError::from_core(snapshot.error());
    state.resolvers.push_back(std::move(snapshot).value());
  }
  // Equals the version read, since phase 2 rejected any other.
  state.snapshot_version = kCatalogSnapshotVersion;
  return state;
}

}  // namespace vk::db
