/*
 * Tests the byte forms of a mapping pipeline: the bare form, written by resolver_to_bytes and read
 * by decode_pipeline_core, and the versioned MappingPipelineSnapshot that wraps it with names, a
 * value count, priors and alias evidence. Tests build inputs with Encoder and splice them into the
 * empty bare form at fixed offsets to reach a single element. Decoding comes first and load checks
 * (ids, BK-tree links and edges) come after, so decoder errors take precedence. The serial reader
 * detail::read_pipeline_core_serially and the parallel read_pipeline_core must give equal
 * pipelines or equal errors.
 */
#include "core/pipeline/snapshot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "tests/cpp/core/pipeline/snapshot_fixtures.hpp"

namespace vk {
namespace {

using testing::sample_pipeline;
using testing::sample_snapshot;

// Produces the bytes Encoder writes for a u32, as used for snapshot version heads and enum fields.
std::string u32_bytes(std::uint32_t v) {
  std::string s;
  Encoder(s).write_u32(v);
  return s;
}

std::string error_of(const core::Result<MappingPipeline>& r) {
  return r.has_value() ? "<ok>" : r.error().message();
}
std::string error_of(const core::Result<MappingPipelineSnapshot>& r) {
  return r.has_value() ? "<ok>" : r.error().message();
}

// The second argument is the decoded side, whose lookup_tables must be null because decoding never
// fills them.
void expect_same_pipeline(const MappingPipeline& a, const MappingPipeline& b) {
  EXPECT_EQ(a.index, b.index);  // includes the rebuilt trigram set sizes
  EXPECT_EQ(a.exact_match_table, b.exact_match_table);
  EXPECT_EQ(a.config, b.config);
  EXPECT_EQ(b.lookup_tables.get(), nullptr);
}

TEST(SnapshotTest, EmptyPipelineSizes) {
  MappingPipeline empty;
  const std::string bare = resolver_to_bytes(empty);
  // 330 = 148 bytes of empty index and exact-match table, plus 182 bytes of settings with
  // min_raw_score absent.
  EXPECT_EQ(bare.size(), 330u);
  EXPECT_EQ(encoded_pipeline_core_size(empty), 330u);
  auto decoded = decode_pipeline_core(bare);
  ASSERT_TRUE(decoded.has_value()) << error_of(decoded);
  EXPECT_EQ(decoded->value_count(), 0u);

  empty.config.min_raw_score = 0.01;
  // A present min_raw_score adds its 8-byte f64 after the optional tag, so 330 becomes 338.
  EXPECT_EQ(resolver_to_bytes(empty).size(), 338u);

  MappingPipelineSnapshot s;
  const std::string snapshot = MappingPipelineSnapshot::to_bytes(s);
  // 360 = 330 + 30: a 4-byte version, two 1-byte absent name tags, and three 8-byte counts for
  // values, priors and alias evidence.
  EXPECT_EQ(snapshot.size(), 360u);
  auto read = MappingPipelineSnapshot::from_bytes(snapshot);
  ASSERT_TRUE(read.has_value()) << error_of(read);
  EXPECT_EQ(read->pipeline.value_count(), 0u);
  EXPECT_FALSE(read->table || read->column);
}

TEST(SnapshotTest, WriteThenReadGivesEqualElements) {
  const MappingPipelineSnapshot s = sample_snapshot();
  const std::string bytes = MappingPipelineSnapshot::to_bytes(s);
  // Bytes after the last element are not read, so appended text does not cause an error.
  auto read = MappingPipelineSnapshot::from_bytes(bytes + "trailing bytes are ignored");
  ASSERT_TRUE(read.has_value()) << error_of(read);
  EXPECT_EQ(read->version, 2u);
  EXPECT_EQ(read->table, s.table);
  EXPECT_EQ(read->column, s.column);
  EXPECT_EQ(read->persisted_value_count, 7u);
  EXPECT_EQ(read->priors, s.priors);
  EXPECT_EQ(read->alias_evidence, s.alias_evidence);
  expect_same_pipeline(s.pipeline, read->pipeline);
  // Searches answer alike on the decoded pipeline.
  EXPECT_EQ(read->pipeline.index.trigram_index.search("zurich", 0.2),
            s.pipeline.index.trigram_index.search("zurich", 0.2));

  const std::string bare = resolver_to_bytes(s.pipeline);
  // The size function must agree with the writer, byte for byte.
  EXPECT_EQ(bare.size(), encoded_pipeline_core_size(s.pipeline));
  auto pipeline = decode_pipeline_core(bare);
  ASSERT_TRUE(pipeline.has_value()) << error_of(pipeline);
  expect_same_pipeline(s.pipeline, *pipeline);
}

// The bytes follow the content, not the hash maps' iteration order: a table holding the same
// entries in another order (rehashed to a larger capacity) writes the same bytes, and the keys
// come out in byte order. Several thousand keys, with shared sixteen-byte heads, exercise the
// ordering of long maps.
TEST(SnapshotTest, BytesFollowContentNotHashOrder) {
  std::vector<PipelineEntry> entries;
  // A fixed seed makes the 3000 generated entries the same on every run.
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    std::string value = i % 3 == 0 ? "international holdings group " : "";
    value += std::to_string(rng() % 100000) + " " + static_cast<char>('a' + i % 26);
    PipelineEntry entry{value, {}};
    if (i % 5 == 0) entry.aliases.push_back("alias " + value);
    entries.push_back(std::move(entry));
  }
  entries.push_back({"Zürich", {}});
  const MappingPipeline built = build_mapping_pipeline(entries, ResolverConfig{});
  const std::string bytes = resolver_to_bytes(built);

  auto copy = decode_pipeline_core(bytes);
  ASSERT_TRUE(copy.has_value()) << error_of(copy);
  // Rehashing changes the table's iteration order but not its content, and the bytes must not
  // change.
  copy->exact_match_table.rehash(8 * copy->exact_match_table.size());
  EXPECT_EQ(resolver_to_bytes(*copy), bytes);

  // The exact-match table is the last map written, right before the 182 bytes of settings.
  std::size_t table_size = 8;
  for (const auto& [key, values] : built.exact_match_table) {
    table_size += 16 + key.size();
    for (const std::string& v : values) table_size += 8 + v.size();
  }
  // Reading begins at the table's count, so the table plus the 182 settings bytes end exactly at
  // the end of the input.
  Decoder in(bytes, bytes.size() - 182 - table_size);
  ASSERT_EQ(*in.read_u64(), built.exact_match_table.size());
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < built.exact_match_table.size(); ++i) {
    keys.push_back(*in.read_string());
    const std::uint64_t count = *in.read_u64();
    for (std::uint64_t v = 0; v < count; ++v) ASSERT_TRUE(in.read_string().has_value());
  }
  // 182 because the default config has no min_raw_score.
  EXPECT_EQ(in.remaining(), 182u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST(SnapshotTest, OlderShapes) {
  MappingPipelineSnapshot s = sample_snapshot();
  const std::string v2 = MappingPipelineSnapshot::to_bytes(s);

  // Version 1: the pipeline is the last element read; whatever follows is ignored.
  s.version = 1;
  // The same snapshot written as version 1 leaves out the priors and the alias evidence.
  const std::string v1 = MappingPipelineSnapshot::to_bytes(s);
  auto read = MappingPipelineSnapshot::from_bytes(v1);
  ASSERT_TRUE(read.has_value()) << error_of(read);
  EXPECT_EQ(read->version, 1u);
  EXPECT_TRUE(read->priors.empty());
  EXPECT_TRUE(read->alias_evidence.empty());
  expect_same_pipeline(s.pipeline, read->pipeline);
  // Written again it stays version 1 and carries two empty lists.
  EXPECT_EQ(MappingPipelineSnapshot::to_bytes(*read).substr(0, 4), u32_bytes(1));

  // Version 2 without alias evidence, cut inside it, or with a damaged count: the priors stay and
  // the alias evidence is empty.
  std::string evidence_start = v2;
  {
    // The snapshot is written without evidence, and its 8-byte empty evidence count is then cut,
    // so the bytes end where v2's evidence count begins.
    MappingPipelineSnapshot no_evidence = sample_snapshot();
    no_evidence.alias_evidence.clear();
    evidence_start = MappingPipelineSnapshot::to_bytes(no_evidence);
    evidence_start.resize(evidence_start.size() - 8);
  }
  std::string damaged = v2;
  // Overwrites a byte of v2's evidence count, so the count no longer matches the entries that
  // follow.
  damaged[evidence_start.size() + 7] = '\x7f';
  // Cutting 5 bytes from v2 ends the input inside the last evidence entry.
  for (const std::string& bytes : {evidence_start, v2.substr(0, v2.size() - 5), damaged}) {
    auto r = MappingPipelineSnapshot::from_bytes(bytes);
    ASSERT_TRUE(r.has_value()) << error_of(r);
    EXPECT_EQ(r->priors, s.priors);
    EXPECT_TRUE(r->alias_evidence.empty());
  }
}

TEST(SnapshotTest, VersionAndLengthErrors) {
  const struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"", "serialization error: io error: unexpected end of file"},
      {std::string("\x02\x00\x00", 3), "serialization error: io error: unexpected end of file"},
      {u32_bytes(3) + std::string(400, '\0'),
       "pipeline error: unsupported mapping pipeline snapshot version 3"},
      {u32_bytes(0), "pipeline error: unsupported mapping pipeline snapshot version 0"},
      {u32_bytes(UINT32_MAX),
       "pipeline error: unsupported mapping pipeline snapshot version 4294967295"},
      {u32_bytes(1), "serialization error: io error: unexpected end of file"},
      // A version-2 snapshot whose pipeline fails reports the error of the second read.
      {u32_bytes(2) + std::string("\x05", 1),
       "serialization error: tag for enum is not valid, found 5"},
  };
  for (const auto& c : cases) {
    // PrintToString shows the raw bytes when a case fails.
    EXPECT_EQ(error_of(MappingPipelineSnapshot::from_bytes(c.bytes)), c.error)
        << ::testing::PrintToString(c.bytes);
  }
}

// ----- damaged bare pipelines ------------------------------------------------------------------

// Offsets in the bare form of a pipeline with no values and no min_raw_score.
constexpr std::size_t kTrigramAt = 8, kPhoneticAt = 24, kInitialismAt = 56, kAliasAt = 72;
// The empty index ends with candidate_mode at 136 and the exact-match count at 140. The settings
// start at 148 with the query's u32, f64 and u64, which puts reserved_mode at 168.
constexpr std::size_t kOwnerIdsAt = 120, kCandidateModeAt = 136, kReservedModeAt = 168;
// Thirteen f64 weights after reserved_mode place calibrated_scoring at 172 + 104 = 276. Five
// calibration f64 values and the explanations bool put the min_raw_score tag at 318, and the
// abstention's three bools and one f64 end the form at 330.
constexpr std::size_t kCalibratedAt = 276, kMinRawScoreAt = 318, kAbstentionAt = 319;

const std::string& empty_bare() {
  // Built once and reused, since every splice starts from this form.
  static const std::string bytes = resolver_to_bytes(MappingPipeline{});
  return bytes;
}

// The empty form with bytes [from, to) replaced.
std::string splice(std::size_t from, std::size_t to, const std::string& with) {
  // The replacement can be longer or shorter than [from, to), so later elements shift.
  return empty_bare().substr(0, from) + with + empty_bare().substr(to);
}
std::string with_byte(std::size_t at, unsigned char b) {
  return splice(at, at + 1, std::string(1, static_cast<char>(b)));
}

// Encodes a little structure with the codec.
template <class F>
std::string enc(F f) {
  std::string s;
  Encoder e(s);
  f(e);
  return s;
}

// One BK-tree node: text, value id and children (edge, index).
void node(Encoder& e, std::string_view text, std::uint32_t value_id,
          std::initializer_list<std::pair<std::uint32_t, std::uint64_t>> children) {
  // A node is its text, its u32 value id, a u64 child count, and a u32 edge plus a u64 node index
  // for each child.
  e.write_string(text);
  e.write_u32(value_id);
  e.write_u64(children.size());
  for (auto [edge, index] : children) {
    e.write_u32(edge);
    e.write_u64(index);
  }
}

// A string element with the given raw bytes.
std::string raw_string(std::string_view bytes) {
  // The length and bytes are written directly, so that invalid UTF-8 can sit where a string is
  // expected.
  return enc([&](Encoder& e) {
    e.write_u64(bytes.size());
    e.write_raw(bytes);
  });
}

TEST(SnapshotTest, StoredLayout) {
  // A pipeline of one value written element by element, every map with a single entry so that
  // the bytes are fixed. It decodes into the members named here and writes back byte for byte.
  auto ids = [](Encoder& e, std::uint32_t id) {
    e.write_u64(1);
    e.write_u32(id);
  };
  auto one_entry_map = [&](Encoder& e, std::string_view key) {
    e.write_u64(1);
    e.write_string(key);
    ids(e, 0);
  };
  auto strings = [](Encoder& e, std::string_view s) {
    e.write_u64(1);
    e.write_string(s);
  };
  const std::string index_bytes = enc([&](Encoder& e) {
    e.write_u64(1);  // BkTree
    node(e, "ab", 0, {});
    e.write_u64(1);  // TrigramIndex
    // A trigram key is stored as three raw bytes.
    e.write_raw("  a");
    ids(e, 0);
    strings(e, "ab");
    one_entry_map(e, "P");  // PhoneticIndex: primary, alternate, soundex, values
    one_entry_map(e, "Q");
    one_entry_map(e, "A100");
    strings(e, "ab");
    one_entry_map(e, "ab");  // InitialismIndex
    strings(e, "ab");
    one_entry_map(e, "x");  // AliasIndex: positions, BK-tree, trigrams, initialisms, owners, texts
    e.write_u64(1);
    node(e, "x", 0, {});
    e.write_u64(1);
    e.write_raw(" x ");
    ids(e, 0);
    strings(e, "x");
    one_entry_map(e, "xy");
    strings(e, "x");
    ids(e, 0);
    strings(e, "x");
    // 2 decodes as kEditDistanceGated.
    e.write_u32(2);  // candidate_mode
    e.write_u64(1);  // ExactMatchTable
    e.write_string("ab");
    strings(e, "AB");
  });
  const std::string settings = enc([](Encoder& e) {
    // Settings in stored order: the query (7, 0.125, 9), reserved_mode 1, weights 1–13,
    // calibrated_scoring, calibration 21–25, explanations, the min_raw_score tag and value, then
    // the abstention's three bools and its f64.
    e.write_u32(7);
    e.write_f64(0.125);
    e.write_u64(9);
    e.write_u32(1);
    for (int w = 1; w <= 13; ++w) e.write_f64(w);
    e.write_bool(true);
    for (int k = 21; k <= 25; ++k) e.write_f64(k);
    e.write_bool(true);
    e.write_u8(1);
    e.write_f64(0.5);
    e.write_bool(false);
    e.write_bool(true);
    e.write_bool(false);
    e.write_f64(0.25);
  });
  // 4+8+8+4 + 104 + 1 + 40 + 1 + 1+8 + 3 + 8 = 190, which is 182 plus 8 for the present
  // min_raw_score.
  ASSERT_EQ(settings.size(), 190u);

  auto p = decode_pipeline_core(index_bytes + settings);
  ASSERT_TRUE(p.has_value()) << error_of(p);
  EXPECT_EQ(resolver_to_bytes(*p), index_bytes + settings);
  const CompositeIndex& index = p->index;
  EXPECT_EQ(index.bk_tree.nodes()[0].text, "ab");
  EXPECT_EQ(index.trigram_index.postings().count(pack_trigram(' ', ' ', 'a')), 1u);
  EXPECT_EQ(index.phonetic_index.primary_codes().count("P"), 1u);
  EXPECT_EQ(index.phonetic_index.alternate_codes().count("Q"), 1u);
  EXPECT_EQ(index.phonetic_index.soundex_codes().count("A100"), 1u);
  EXPECT_EQ(index.initialism_index.keys().count("ab"), 1u);
  EXPECT_EQ(index.alias_index.alias_positions().count("x"), 1u);
  EXPECT_EQ(index.alias_index.initialism_index().keys().count("xy"), 1u);
  EXPECT_EQ(index.candidate_mode, CandidateMode::kEditDistanceGated);
  EXPECT_EQ(p->exact_match_table.at("ab"), std::vector<std::string>{"AB"});

  ResolverConfig expected;
  expected.query = QueryConfig{7, 0.125, 9};
  expected.reserved_mode = 1;
  expected.weights = MappingWeights{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  expected.calibrated_scoring = true;
  expected.calibration = ScoreCalibration{21, 22, 23, 24, 25};
  expected.default_include_explanations = true;
  expected.min_raw_score = 0.5;
  expected.abstention = AbstentionConfig{false, true, false, 0.25};
  EXPECT_EQ(p->config, expected);

  // The snapshot elements around the pipeline.
  const std::string snapshot = enc([&](Encoder& e) {
    // Version 2, table tag 1 with "t", and column tag 0 for an absent column.
    e.write_u32(2);
    e.write_u8(1);
    e.write_string("t");
    e.write_u8(0);
    // The stored count is 5 while the pipeline holds one value, and the reader keeps the stored
    // figure as given.
    e.write_u64(5);
    e.write_raw(index_bytes + settings);
    e.write_u64(1);  // priors
    e.write_string("P");
    e.write_f64(0.5);
    // Each prior year is a tag followed by an i32 when present: a start year of -1990 and no end
    // year.
    e.write_u8(1);
    e.write_i32(-1990);
    e.write_u8(0);
    e.write_u64(1);  // alias evidence
    e.write_string("v");
    e.write_string("a");
    e.write_string("s");
    e.write_u64(3);
    e.write_u8(0);
    e.write_u8(1);
    e.write_i32(2020);
  });
  auto s = MappingPipelineSnapshot::from_bytes(snapshot);
  ASSERT_TRUE(s.has_value()) << error_of(s);
  EXPECT_EQ(MappingPipelineSnapshot::to_bytes(*s), snapshot);
  EXPECT_EQ(s->table, "t");
  EXPECT_EQ(s->column, std::nullopt);
  EXPECT_EQ(s->persisted_value_count, 5u);
  EXPECT_EQ(s->priors, (std::vector<Prior>{{"P", 0.5, -1990, std::nullopt}}));
  EXPECT_EQ(s->alias_evidence,
            (std::vector<AliasEvidence>{{"v", "a", "s", 3, std::nullopt, 2020}}));
}

TEST(SnapshotTest, DamagedBytesGiveTheirErrors) {
  // A node count of 1 spliced over the empty tree's 0, so the next bytes are read as that node's
  // text.
  const std::string one_node = enc([](Encoder& e) { e.write_u64(1); });
  const struct {
    const char* name;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"empty input", "", "io error: unexpected end of file"},
      {"cut inside the settings", empty_bare().substr(0, 325), "io error: unexpected end of file"},
      {"cut inside a trigram",
       splice(kTrigramAt, kTrigramAt + 8, enc([](Encoder& e) {
                // The trigram count is 1 but only two of the three trigram bytes follow, and the
                // input is cut right after them.
                e.write_u64(1);
                e.write_raw("ab");
              }))
           .substr(0, kTrigramAt + 10),
       "io error: unexpected end of file"},
      {"string longer than the input",
       splice(0, 8, one_node + enc([](Encoder& e) { e.write_u64(10000); })), "io error: "},
      {"stray continuation byte", splice(0, 8, one_node + raw_string("ab\x80")),
       "string is not valid utf8: invalid utf-8 sequence of 1 bytes from index 2"},
      {"bad second byte after E0", splice(0, 8, one_node + raw_string("x\xe0\x80\x80")),
       "string is not valid utf8: invalid utf-8 sequence of 1 bytes from index 1"},
      {"bad third byte", splice(0, 8, one_node + raw_string("\xe2\x82x")),
       "string is not valid utf8: invalid utf-8 sequence of 2 bytes from index 0"},
      {"bad fourth byte", splice(0, 8, one_node + raw_string("ok\xf0\x9f\x98!")),
       "string is not valid utf8: invalid utf-8 sequence of 3 bytes from index 2"},
      {"string ends inside a character", splice(0, 8, one_node + raw_string("abc\xe2\x82")),
       "string is not valid utf8: incomplete utf-8 byte sequence from index 3"},
      {"bool 2", with_byte(kCalibratedAt, 2),
       "invalid u8 while decoding bool, expected 0 or 1, found 2"},
      {"bool 255 in the abstention", with_byte(kAbstentionAt + 2, 255),
       "invalid u8 while decoding bool, expected 0 or 1, found 255"},
      {"optional tag 7", with_byte(kMinRawScoreAt, 7), "tag for enum is not valid, found 7"},
      {"candidate mode 5", splice(kCandidateModeAt, kCandidateModeAt + 4, u32_bytes(5)),
       "invalid value: integer `5`, expected variant index 0 <= i < 3"},
      {"reserved mode 3", splice(kReservedModeAt, kReservedModeAt + 4, u32_bytes(3)),
       "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {"list count 2^60 and a few bytes",
       splice(kTrigramAt + 8, kTrigramAt + 16,
              enc([](Encoder& e) { e.write_u64(std::uint64_t{1} << 60); }))
           .substr(0, kTrigramAt + 19),
       "io error: unexpected end of file"},
      {"id list count 2^60", splice(kInitialismAt, kInitialismAt + 8, enc([](Encoder& e) {
                                      // One initialism key whose id list claims 2^60 ids, with
                                      // nothing after it, so reading stops at end of file.
                                      e.write_u64(1);
                                      e.write_string("ab");
                                      e.write_u64(std::uint64_t{1} << 60);
                                    })),
       "io error: unexpected end of file"},
      // Links and ids checked at load.
      {"child links to itself", splice(0, 8, enc([](Encoder& e) {
                                         e.write_u64(1);
                                         // A child index must be greater than its parent's and
                                         // below the node count, so a self-link is refused.
                                         node(e, "a", 0, {{0, 0}});
                                       })),
       "invalid value: child index `0` of BK-tree node 0, expected a later node below 1"},
      {"child links back", splice(0, 8, enc([](Encoder& e) {
                                    e.write_u64(2);
                                    node(e, "a", 0, {{1, 1}});
                                    node(e, "b", 1, {{1, 0}});
                                  })),
       "invalid value: child index `0` of BK-tree node 1, expected a later node below 2"},
      {"child past the end", splice(0, 8, enc([](Encoder& e) {
                                      e.write_u64(2);
                                      node(e, "a", 0, {{1, std::uint64_t{1} << 32}});
                                      node(e, "b", 1, {});
                                    })),
       "invalid value: child index `4294967296` of BK-tree node 0, expected a later node below 2"},
      {"edge that is not the distance", splice(0, 8, enc([](Encoder& e) {
                                                 // "paris" to "pari" is distance 1 and matches its
                                                 // edge, but "paris" to "parisien" is 3, not 4.
                                                 e.write_u64(3);
                                                 node(e, "paris", 0, {{1, 1}, {4, 2}});
                                                 node(e, "pari", 1, {});
                                                 node(e, "parisien", 2, {});
                                               })),
       "invalid value: edge `4` from BK-tree node 0 to node 2, expected the distance of their "
       "texts, 3"},
      {"value id past the end", splice(0, 8, enc([](Encoder& e) {
                                         e.write_u64(1);
                                         node(e, "a", 1, {});
                                       })),
       "invalid value: value id `1` of BK-tree node 0, expected an id below 1"},
      {"trigram posting id", splice(kTrigramAt, kTrigramAt + 16, enc([](Encoder& e) {
                                      e.write_u64(1);
                                      e.write_raw("  a");
                                      e.write_u64(1);
                                      e.write_u32(1);
                                      e.write_u64(1);
                                      e.write_string("a");
                                    })),
       "invalid value: id `1` in the trigram postings, expected an id below 1"},
      {"phonetic posting id", splice(kPhoneticAt + 16, kPhoneticAt + 24, enc([](Encoder& e) {
                                       // Replaces the third phonetic map, the soundex codes, at 24
                                       // + 16. The value list is empty, so even id 0 is out of
                                       // range.
                                       e.write_u64(1);
                                       e.write_string("A000");
                                       e.write_u64(1);
                                       e.write_u32(0);
                                     })),
       "invalid value: id `0` in the soundex code postings, expected an id below 0"},
      {"initialism posting id", splice(kInitialismAt, kInitialismAt + 8, enc([](Encoder& e) {
                                         e.write_u64(1);
                                         e.write_string("ab");
                                         e.write_u64(1);
                                         e.write_u32(9);
                                       })),
       "invalid value: id `9` in the initialism postings, expected an id below 0"},
      {"alias position", splice(kAliasAt, kAliasAt + 8, enc([](Encoder& e) {
                                  e.write_u64(1);
                                  e.write_string("x");
                                  e.write_u64(1);
                                  e.write_u32(0);
                                })),
       "invalid value: id `0` in the alias positions, expected an id below 0"},
      {"owner id", splice(kOwnerIdsAt, kOwnerIdsAt + 8, enc([](Encoder& e) {
                            // One owner id with no alias texts means position 0 has no owner value
                            // to point to.
                            e.write_u64(1);
                            e.write_u32(0);
                          })),
       "invalid value: owner id `0` at alias position 0, expected a value id below 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(decode_pipeline_core(c.bytes)), "serialization error: " + c.error) << c.name;
    // The snapshot reader reports the same error for the same pipeline bytes.
    if (!c.bytes.empty()) {
      // A version-1 head (u32 1, two absent name tags, a zero value count) ends with the pipeline,
      // so the pipeline's error is the snapshot's only error.
      const std::string snapshot =
          u32_bytes(1) + std::string("\0\0", 2) + std::string(8, '\0') + c.bytes;
      EXPECT_EQ(error_of(MappingPipelineSnapshot::from_bytes(snapshot)),
                "serialization error: " + c.error)
          << c.name;
    }
  }
}

TEST(SnapshotTest, DecoderErrorsComeBeforeLoadChecks) {
  // Bytes that do not decode report the decoder's own error, even when an element read before
  // the failure holds an id or child index that the load checks reject.
  const std::string bad_child = enc([](Encoder& e) {
    // Child index 5 would fail the load check, but the 20 bytes that follow end mid-element, so
    // the end-of-file error wins.
    e.write_u64(1);
    node(e, "a", 0, {{1, 5}});
  });
  const std::string owner_zero = enc([](Encoder& e) {
    e.write_u64(1);
    e.write_u32(0);
  });
  // Swaps the empty owner list for one holding id 0, which the load check refuses since there are
  // no values.
  auto bad_owner = [&](const std::string& bare) {
    return bare.substr(0, kOwnerIdsAt) + owner_zero + bare.substr(kOwnerIdsAt + 8);
  };
  const struct {
    const char* name;
    std::string bytes;
    std::string error;
  } bare_cases[] = {
      {"bad child, then cut", bad_child + empty_bare().substr(8, 20),
       "io error: unexpected end of file"},
      {"bad owner, then bool 2", bad_owner(with_byte(kCalibratedAt, 2)),
       "invalid u8 while decoding bool, expected 0 or 1, found 2"},
  };
  for (const auto& c : bare_cases)
    EXPECT_EQ(error_of(decode_pipeline_core(c.bytes)), "serialization error: " + c.error) << c.name;

  // A version-2 snapshot cut before its priors fails both reads at the priors.
  const std::string head = u32_bytes(2) + std::string("\0\0", 2) + std::string(8, '\0');
  EXPECT_EQ(error_of(MappingPipelineSnapshot::from_bytes(head + bad_owner(empty_bare()))),
            "serialization error: io error: unexpected end of file");
  // Decoded in full, the same bytes fail the load check.
  EXPECT_EQ(error_of(MappingPipelineSnapshot::from_bytes(head + bad_owner(empty_bare()) +
                                                         std::string(16, '\0'))),
            "serialization error: invalid value: owner id `0` at alias position 0, expected a "
            "value id below 0");
}

TEST(SnapshotTest, RepeatedMapKeysKeepTheLaterEntry) {
  // The initialism map lists "ab" twice, and the value list "a b", "a b c" makes ids 0 and 1
  // valid.
  const std::string bytes = splice(kInitialismAt, kInitialismAt + 16, enc([](Encoder& e) {
                                     e.write_u64(2);
                                     e.write_string("ab");
                                     e.write_u64(1);
                                     e.write_u32(0);
                                     e.write_string("ab");
                                     e.write_u64(2);
                                     e.write_u32(1);
                                     e.write_u32(0);
                                     e.write_u64(2);
                                     e.write_string("a b");
                                     e.write_string("a b c");
                                   }));
  auto p = decode_pipeline_core(bytes);
  ASSERT_TRUE(p.has_value()) << error_of(p);
  EXPECT_EQ(p->index.initialism_index.keys().at("ab"), (IdList{1, 0}));

  // BK-tree children: the later link under an edge replaces the earlier one, which is then not
  // checked; children end up sorted by edge.
  const std::string tree = splice(0, 8, enc([](Encoder& e) {
                                    e.write_u64(3);
                                    // Edge 2 to node 0, a self-link, is replaced by edge 2 to node
                                    // 2, and edge 1 to node 2 by edge 1 to node 1. Both survivors
                                    // match the distances: "ab" to "b" is 1 and "ab" to "abcd" is
                                    // 2.
                                    node(e, "ab", 0, {{2, 0}, {1, 2}, {2, 2}, {1, 1}});
                                    node(e, "b", 1, {});
                                    node(e, "abcd", 2, {});
                                  }));
  auto q = decode_pipeline_core(tree);
  ASSERT_TRUE(q.has_value()) << error_of(q);
  EXPECT_EQ(q->index.bk_tree.nodes()[0].children, (std::vector<BkChild>{{1, 1}, {2, 2}}));
}

// ----- reading on several threads --------------------------------------------------------------

// A pipeline long enough for the reader to decode its elements side by side.
MappingPipeline long_pipeline() {
  std::mt19937 rng(20261216);
  const char* const words[] = {"north", "river", "stone", "delta", "zürich", "ōsaka", "acme",
                               "tier",  "unit",  "route", "inc",   "gmbh",   "12b",   "0042"};
  std::vector<PipelineEntry> entries;
  for (int i = 0; i < 4000; ++i) {
    PipelineEntry e;
    // 4000 entries of three random words and their index, so every value text is distinct. Every
    // third entry also gets an alias.
    for (int w = 0; w < 3; ++w) e.value += std::string(words[rng() % 14]) + " ";
    e.value += std::to_string(i);
    if (i % 3 == 0) e.aliases.push_back(std::string(words[rng() % 14]) + " " + std::to_string(i));
    entries.push_back(std::move(e));
  }
  return build_mapping_pipeline(entries, ResolverConfig{});
}

// The stored bytes of the pipeline's list of value texts.
void write_value_list(std::string& out, const MappingPipeline& p) {
  Encoder e(out);
  e.write_u64(p.value_count());
  for (const std::string& text : p.index.trigram_index.values()) e.write_string(text);
}

std::string read_error(CodecResult<MappingPipeline> r) {
  return r.has_value() ? "<ok>" : r.error().text;
}

TEST(SnapshotTest, ParallelReadEqualsTheSerialOne) {
  const MappingPipeline built = long_pipeline();
  const std::string bytes = resolver_to_bytes(built);
  // Over 1 MiB, so the parallel reader has enough to split.
  ASSERT_GT(bytes.size(), std::size_t{1} << 20);
  Decoder serial_in(bytes);
  auto serial = detail::read_pipeline_core_serially(serial_in);
  ASSERT_TRUE(serial.has_value()) << serial.error().text;
  auto read = decode_pipeline_core(bytes);
  ASSERT_TRUE(read.has_value()) << error_of(read);
  expect_same_pipeline(built, *read);
  expect_same_pipeline(*serial, *read);
  EXPECT_TRUE(read->index.values_paired.paired);
  EXPECT_TRUE(read->index.trigram_index.postings_exact());

  // Damaged copies: the same error, or the same pipeline, either way. Every other damage lands
  // in the phonetic index's copy of the value texts, which then differs from the other lists.
  std::string value_list;
  write_value_list(value_list, built);
  const std::size_t first_list = bytes.find(value_list);
  // Searching again from just after the first match finds the next copy of the value list.
  const std::size_t second_list = bytes.find(value_list, first_list + 1);
  ASSERT_NE(second_list, std::string::npos);
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    std::string damaged = bytes;
    // Odd rounds damage the second copy of the list and even rounds damage anywhere. Rounds
    // divisible by 4 cut the input, and the others flip one bit.
    const std::size_t at =
        round % 2 ? second_list + rng() % value_list.size() : rng() % damaged.size();
    if (round % 4 == 0)
      damaged.resize(at);
    else
      damaged[at] = static_cast<char>(damaged[at] ^ (1 << (rng() % 8)));
    Decoder one(damaged), other(damaged);
    auto parallel = read_pipeline_core(one);
    auto alone = detail::read_pipeline_core_serially(other);
    // If only one reader succeeds, read_error gives "<ok>" against a message, so the assertion
    // below still catches the mismatch.
    if (parallel.has_value() && alone.has_value()) {
      expect_same_pipeline(*alone, *parallel);
      continue;
    }
    ASSERT_EQ(read_error(std::move(parallel)), read_error(std::move(alone))) << "at " << at;
  }
}

// The readers decode a list of texts once and share it among the indexes whose stored lists
// have the same bytes; a list that differs is read as its own, and the load checks still see
// each index's own list.
TEST(SnapshotTest, EqualTextListsAreDecodedOnceAndShared) {
  const auto read_both = [](const std::string& bytes) {
    Decoder serial_in(bytes), parallel_in(bytes);
    std::array<CodecResult<MappingPipeline>, 2> reads = {
        detail::read_pipeline_core_serially(serial_in), read_pipeline_core(parallel_in)};
    return reads;
  };
  MappingPipeline built = long_pipeline();
  // Lists built separately share nothing, so any sharing after the read comes from the readers.
  ASSERT_FALSE(
      built.index.trigram_index.value_list().shares_with(built.index.phonetic_index.value_list()));
  for (auto& read : read_both(resolver_to_bytes(built))) {
    ASSERT_TRUE(read.has_value()) << read.error().text;
    const CompositeIndex& index = read->index;
    const TextList& values = index.trigram_index.value_list();
    EXPECT_TRUE(values.shares_with(index.phonetic_index.value_list()));
    EXPECT_TRUE(values.shares_with(index.initialism_index.value_list()));
    const TextList& aliases = index.alias_index.alias_text_list();
    EXPECT_TRUE(aliases.shares_with(index.alias_index.trigram_index().value_list()));
    EXPECT_TRUE(aliases.shares_with(index.alias_index.initialism_index().value_list()));
    EXPECT_FALSE(aliases.shares_with(values));
    expect_same_pipeline(built, *read);

    // A text added to one index of a loaded pipeline stays out of the others.
    MappingPipeline changed = *std::move(read);
    // After the insert, the shared trigram and initialism lists must still hold the built values.
    const std::uint32_t id = changed.index.phonetic_index.insert("one more text");
    EXPECT_EQ(changed.index.phonetic_index.values()[id], "one more text");
    EXPECT_EQ(changed.index.trigram_index.values(), built.index.trigram_index.values());
    EXPECT_EQ(changed.index.initialism_index.values(), built.index.initialism_index.values());
  }

  // One text of the phonetic list differs: that list is the phonetic index's own.
  const PhoneticIndex& phonetic = built.index.phonetic_index;
  std::vector<std::string> altered = phonetic.values();
  // Index 3983 lies within the 4000 values, so only the content differs, not the length.
  altered[4000 - 17] = "another text";
  built.index.phonetic_index = PhoneticIndex::from_parts(
      phonetic.primary_codes(), phonetic.alternate_codes(), phonetic.soundex_codes(), altered);
  for (auto& read : read_both(resolver_to_bytes(built))) {
    ASSERT_TRUE(read.has_value()) << read.error().text;
    const CompositeIndex& index = read->index;
    EXPECT_EQ(index.phonetic_index.values(), altered);
    EXPECT_FALSE(index.trigram_index.value_list().shares_with(index.phonetic_index.value_list()));
    EXPECT_TRUE(index.trigram_index.value_list().shares_with(index.initialism_index.value_list()));
    expect_same_pipeline(built, *read);
  }

  // A shorter phonetic list leaves posted ids beyond it, whatever the other lists hold. Of the
  // many ids beyond it, the greatest is named, whatever order the decoded map iterates in.
  altered.resize(10);
  // Primary codes are also passed as the soundex codes. The expected error names the primary
  // postings with the greatest id, whose value must not vary between runs.
  built.index.phonetic_index = PhoneticIndex::from_parts(
      phonetic.primary_codes(), phonetic.alternate_codes(), phonetic.primary_codes(), altered);
  std::uint32_t greatest = 0;
  for (const auto& [code, ids] : phonetic.primary_codes())
    for (std::uint32_t id : ids) greatest = std::max(greatest, id);
  const std::string expected = "invalid value: id `" + std::to_string(greatest) +
                               "` in the primary code postings, expected an id below 10";
  const std::string bytes = resolver_to_bytes(built);
  // Read three times, so a name that depended on decode order or thread timing would show up.
  for (int round = 0; round < 3; ++round) {
    auto reads = read_both(bytes);
    EXPECT_EQ(read_error(std::move(reads[0])), expected);
    EXPECT_EQ(read_error(std::move(reads[1])), expected);
  }
}

// Both readers settle at load what searches derive from the indexes: whether the trigram
// postings list each text under exactly its trigrams (the count filter relies on it), the
// BK-tree layouts and the length scans. Postings that disagree with their texts load without error;
// the answer given at load must be the one the check gives on first need, for the value index and
// the alias index alike.
TEST(SnapshotTest, PostingsCheckedAtLoadAgreeWithTheCheckOnFirstNeed) {
  const MappingPipeline built = long_pipeline();
  using Change = void (*)(TrigramPostings&, std::vector<std::string>&);
  const struct {
    const char* name;
    Change change;
    bool exact;
  } cases[] = {
      {"as built", [](TrigramPostings&, std::vector<std::string>&) {}, true},
      {"a text not in lower case",
       [](TrigramPostings&, std::vector<std::string>& texts) { texts[3][0] = 'N'; }, false},
      {"an id filed under a trigram its text lacks",
       [](TrigramPostings& postings, std::vector<std::string>&) {
         // "###" is a trigram no lower-cased value text contains, so id 5 is filed under a trigram
         // its text lacks.
         postings[pack_trigram('#', '#', '#')].push_back(5);
       },
       false},
      {"an id left out of one of its lists",
       [](TrigramPostings& postings, std::vector<std::string>&) {
         IdList& ids = postings.at(pack_trigram(' ', ' ', 'n'));
         ids.erase(ids.begin());
       },
       false},
      {"an id listed twice",
       [](TrigramPostings& postings, std::vector<std::string>&) {
         IdList& ids = postings.at(pack_trigram(' ', ' ', 'n'));
         ids.insert(ids.begin(), ids.front());
       },
       false},
      {"two ids swapped between lists of the same lengths",
       [](TrigramPostings& postings, std::vector<std::string>&) {
         // Every text's list count stays; the digests tell the trigrams apart.
         const auto pick = [&](char c) -> IdList& {
           return postings.at(pack_trigram(' ', ' ', c));
         };
         IdList& a = pick('n');
         IdList& b = pick('r');
         const auto only_in = [](const IdList& x, const IdList& y) {
           for (std::uint32_t id : x)
             if (std::find(y.begin(), y.end(), id) == y.end()) return id;
           // Falls back to 0 when every id of x is also in y.
           return std::uint32_t{0};
         };
         const std::uint32_t from_a = only_in(a, b), from_b = only_in(b, a);
         std::replace(a.begin(), a.end(), from_a, from_b);
         std::replace(b.begin(), b.end(), from_b, from_a);
         std::sort(a.begin(), a.end());
         std::sort(b.begin(), b.end());
       },
       false},
  };
  for (const auto& c : cases) {
    for (const bool alias_index : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (alias_index ? " (alias index)" : " (value index)"));
      MappingPipeline changed = built;
      const TrigramIndex& before =
          alias_index ? built.index.alias_index.trigram_index() : built.index.trigram_index;
      TrigramPostings postings = before.postings();
      std::vector<std::string> texts = before.values();
      c.change(postings, texts);
      TrigramIndex trigrams = TrigramIndex::from_parts(std::move(postings), texts);
      // The in-memory answer must match the case's expectation, and each loaded copy must then
      // give the same answer.
      const bool exact = trigrams.postings_exact();
      EXPECT_EQ(exact, c.exact);
      if (alias_index) {
        const AliasIndex& a = built.index.alias_index;
        changed.index.alias_index =
            AliasIndex::from_parts(a.alias_positions(), a.bk_tree(), std::move(trigrams),
                                   a.initialism_index(), a.owner_ids(), a.alias_text_list());
      } else {
        changed.index.trigram_index = std::move(trigrams);
      }
      const std::string bytes = resolver_to_bytes(changed);
      Decoder serial_in(bytes), parallel_in(bytes);
      for (auto read :
           {detail::read_pipeline_core_serially(serial_in), read_pipeline_core(parallel_in)}) {
        ASSERT_TRUE(read.has_value()) << read.error().text;
        const TrigramIndex& loaded =
            alias_index ? read->index.alias_index.trigram_index() : read->index.trigram_index;
        EXPECT_EQ(loaded.postings_exact(), exact);
        // These checks confirm that the BK-tree state and the length-sorted pairings are set
        // during load, not on first search.
        EXPECT_TRUE(read->index.bk_tree.sealed());
        EXPECT_TRUE(read->index.bk_tree.reports_every_node());
        EXPECT_NE(read->index.values_paired.by_length.get(), nullptr);
        EXPECT_NE(read->index.alias_index.texts_paired().by_length.get(), nullptr);
      }
    }
  }
}

// ----- random damage ---------------------------------------------------------------------------

// Exercises every search of a decoded pipeline; none may crash, hang or read out of bounds.
void exercise(const MappingPipeline& p) {
  // Search results are discarded; only the absence of crashes or out-of-bounds reads is under
  // test.
  const CompositeIndex& index = p.index;
  for (const char* query : {"paris", "nyc", "zurich", "ibm", ""}) {
    (void)index.bk_tree.search(query, 2);
    (void)index.trigram_index.search(query, 0.0);
    (void)index.phonetic_index.search(query);
    (void)index.initialism_index.search(query);
    (void)index.alias_index.search(query, 2, 0.2);
  }
  (void)resolver_to_bytes(p);
}

TEST(SnapshotTest, RandomDamageNeverCrashes) {
  const std::string valid = MappingPipelineSnapshot::to_bytes(sample_snapshot());
  const std::string bare = resolver_to_bytes(sample_pipeline());
  std::mt19937 rng(2024);
  int decoded = 0;
  for (int round = 0; round < 20000; ++round) {
    // Even rounds start from the bare form and odd rounds from the snapshot.
    std::string bytes = round % 2 ? valid : bare;
    const int edits = 1 + static_cast<int>(rng() % 4);
    // An edit that empties the input stops the loop, since rng() % 0 would be undefined.
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const std::size_t at = rng() % bytes.size();
      switch (rng() % 4) {
        case 0:  // flip bits
          bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
          break;
        case 1:  // overwrite with a small or extreme value
          // Either a small value (0–3), which is valid as a tag or bool, or 0xFF.
          bytes[at] = static_cast<char>((rng() % 2) ? rng() % 4 : 0xFF);
          break;
        case 2:  // cut
          bytes.resize(at);
          break;
        default:  // insert
          // Inserts 1 to 8 copies of one random byte.
          bytes.insert(at, std::string(1 + rng() % 8, static_cast<char>(rng())));
          break;
      }
    }
    // Both readers see every damaged input, whichever form it started from.
    if (auto s = MappingPipelineSnapshot::from_bytes(bytes)) {
      ++decoded;
      exercise(s->pipeline);
    }
    if (auto p = decode_pipeline_core(bytes)) {
      ++decoded;
      exercise(*p);
    }
  }
  // Some damage lands in places that still decode (texts, floats), so both paths are exercised.
  EXPECT_GT(decoded, 0);
}

}  // namespace
}  // namespace vk
