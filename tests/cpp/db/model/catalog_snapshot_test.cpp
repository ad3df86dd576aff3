#include "db/model/catalog_snapshot.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/base/codec.hpp"
#include "db/model/catalog_json.hpp"
#include "db/model/catalog_runtime.hpp"
#include "tests/cpp/core/pipeline/snapshot_fixtures.hpp"
#include "tests/cpp/db/model/catalog_fixtures.hpp"

namespace vk::db {
namespace {

// A catalog with one resolvable field and its stored resolver.
CatalogState sample_state() {
  CatalogState state;
  state.catalog = testing::example_catalog();
  FieldProfile city = state.catalog.tables[0].fields[0];
  city.table = "places";
  city.name = "city";
  city.eligibility = {true, 0.9, {"entity_value_like"}};
  city.value_counts = {{"Paris", 3}, {"Zürich", 1}};
  state.catalog.tables.push_back({"places", {city}});
  state.resolvers.push_back(vk::testing::sample_snapshot());
  return state;
}

// An envelope put together by hand; `count` overrides the number of entries written.
std::string envelope(std::uint32_t version, std::string_view json,
                     const std::vector<std::string>& entries,
                     std::optional<std::uint64_t> count = std::nullopt) {
  std::string out;
  Encoder e(out);
  e.write_u32(version);
  e.write_string(json);
  e.write_u64(count.value_or(entries.size()));
  for (const std::string& entry : entries) e.write_string(entry);
  return out;
}

std::string decode_error(std::string_view bytes) {
  auto result = decode_catalog_snapshot(bytes);
  return result ? "" : result.error().message();
}

TEST(CatalogSnapshot, LayoutAndRoundTrip) {
  const CatalogState state = sample_state();
  auto bytes = encode_catalog_snapshot(state);
  ASSERT_TRUE(bytes) << bytes.error().message();
  const std::string json = write_catalog_json(state.catalog);
  const std::string resolver = MappingPipelineSnapshot::to_bytes(state.resolvers[0]);
  EXPECT_EQ(*bytes, envelope(1, json, {resolver}));
  EXPECT_EQ(bytes->size(), 20 + json.size() + 8 + resolver.size());

  auto back = decode_catalog_snapshot(*bytes + "extra bytes are ignored");
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(back->catalog, state.catalog);
  EXPECT_EQ(back->snapshot_version, 1u);
  ASSERT_EQ(back->resolvers.size(), 1u);
  // Resolver bytes may list hash-map entries in another order; their content is the same.
  const MappingPipelineSnapshot& r = back->resolvers[0];
  const MappingPipelineSnapshot& original = state.resolvers[0];
  EXPECT_EQ(r.table, original.table);
  EXPECT_EQ(r.column, original.column);
  EXPECT_EQ(r.priors, original.priors);
  EXPECT_EQ(r.alias_evidence, original.alias_evidence);
  EXPECT_EQ(r.pipeline.value_count(), original.pipeline.value_count());
  EXPECT_EQ(MappingPipelineSnapshot::to_bytes(r).size(), resolver.size());

  CatalogState bare;
  bare.catalog = testing::example_catalog();
  EXPECT_EQ(encode_catalog_snapshot(bare).value().size(),
            20 + std::string(testing::kExampleJson).size());
}

TEST(CatalogSnapshot, DamagedBytesGiveTheirErrors) {
  const std::string json = testing::kExampleJson;
  const std::string resolver = MappingPipelineSnapshot::to_bytes(vk::testing::sample_snapshot());
  const std::string valid = envelope(1, json, {resolver});
  std::string long_json;  // N one more than the bytes after the first 12
  Encoder(long_json).write_u32(1);
  Encoder(long_json).write_u64(json.size() + 1);
  long_json += json;
  std::string bad_resolver = resolver;
  bad_resolver[0] = 9;  // its version

  const std::string eof = "serialization error: io error: unexpected end of file";
  const struct {
    std::string bytes;
    std::string error;
  } rows[] = {
      {"", eof},
      {std::string(11, '\0'), eof},
      {envelope(1, json, {}).substr(0, 12 + json.size() + 7), eof},
      {long_json, "serialization error: io error: "},
      {envelope(1, "{\"a\xff\"}", {}),
       "serialization error: string is not valid utf8: invalid utf-8 sequence of 1 bytes from "
       "index 3"},
      {envelope(1, "\"\xe2\x82", {}),
       "serialization error: string is not valid utf8: incomplete utf-8 byte sequence from "
       "index 1"},
      {envelope(1, json, {}, 1), eof},
      {valid.substr(0, valid.size() - 1), eof},
      {envelope(1, json, {"abc"}, ~std::uint64_t{0}), eof},
      {envelope(2, json, {resolver}),
       "schema error: unsupported dataset catalog snapshot version 2"},
      {envelope(7, "", {}), "schema error: unsupported dataset catalog snapshot version 7"},
      // The envelope is read whole before the version counts.
      {envelope(2, json, {resolver}).substr(0, valid.size() - 1), eof},
      {envelope(1, "", {}), "json error: EOF while parsing a value at line 1 column 0"},
      {envelope(1, json + " }", {}),
       "json error: trailing characters at line 1 column " + std::to_string(json.size() + 2)},
      {envelope(1, json, {bad_resolver}),
       "schema error: pipeline error: unsupported mapping pipeline snapshot version 9"},
      {envelope(1, json, {"abc"}),
       "schema error: serialization error: io error: unexpected end of file"},
  };
  for (const auto& row : rows) EXPECT_EQ(decode_error(row.bytes), row.error) << row.error;
}

TEST(CatalogSnapshot, RandomDamageNeverCrashes) {
  auto encoded = encode_catalog_snapshot(sample_state());
  ASSERT_TRUE(encoded);
  const std::string valid = *encoded;
  std::mt19937 rng(2026);
  int decoded = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = valid;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      // Half the edits land in the envelope and the JSON, where most of the checks are.
      const std::size_t span = rng() % 2 ? bytes.size() : std::min<std::size_t>(bytes.size(), 80);
      const std::size_t at = rng() % span;
      switch (rng() % 4) {
        case 0:
          bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
          break;
        case 1:
          bytes[at] = static_cast<char>((rng() % 2) ? rng() % 4 : 0xFF);
          break;
        case 2:
          bytes.resize(at);
          break;
        default:
          bytes.insert(at, std::string(1 + rng() % 8, static_cast<char>(rng())));
          break;
      }
    }
    auto state = decode_catalog_snapshot(bytes);
    if (!state) {
      EXPECT_FALSE(state.error().message().empty());
      continue;
    }
    ++decoded;
    (void)build_catalog_runtime(*state);
    (void)estimate_catalog_memory(*state);
    ASSERT_TRUE(encode_catalog_snapshot(*state));
  }
  EXPECT_GT(decoded, 0);
}

}  // namespace
}  // namespace vk::db
