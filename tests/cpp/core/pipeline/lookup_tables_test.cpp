#include "core/pipeline/lookup_tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <thread>

#include "core/base/core_error.hpp"
#include "core/base/hash_table.hpp"
#include "tests/cpp/reference/lookup_tables.hpp"

namespace vk {

// A filed list against the pairs a test expects, in order.
bool operator==(const LookupList& filed, const std::vector<LookupPair>& expected) {
  return std::equal(filed.begin(), filed.end(), expected.begin(), expected.end());
}

namespace {

// Pairs hold views; the expected ones view texts kept here for the whole test run.
std::string_view kept(std::string text) {
  static std::deque<std::string> texts;
  return texts.emplace_back(std::move(text));
}
LookupPair own(std::string normal_form) {
  return {kept(std::move(normal_form)), std::nullopt};
}
LookupPair via(std::string normal_form, std::string alias) {
  return {kept(std::move(normal_form)), kept(std::move(alias))};
}

MappingPipeline pipeline_of(std::vector<PipelineEntry> entries) {
  return build_mapping_pipeline(entries, ResolverConfig{});
}

const LookupList* list(const LookupMap& map, absl::string_view key) {
  return map.find(key);
}

bool all_empty(const LookupTables& tables) {
  for (const LookupMap* map : tables.maps())
    if (!map->empty()) return false;
  return true;
}

// Values built from a small vocabulary, so that years, codes, word orders and variants are
// shared by many values and their lists outgrow the short-list scan; qualifiers, legal forms,
// apostrophes, ampersands, parentheses, doing-business-as phrases, leading zeros and
// non-ASCII words give every map entries. With `damaged`, the pipeline is one that only
// outside bytes could give: table entries missing (their values' aliases are skipped), owner
// ids past the values, and a key that is not its value's normal form.
void expect_plain_tables(int values, bool damaged) {
  const std::vector<std::string> words = {
      "acme", "o'brien", "r&d",    "saint-denis", "holdings",   "inc",   "gmbh",     "s.a.",
      "2024", "00042",   "0042",   "ab-1234",     "tier",       "ii",    "two",      "(abh)",
      "dba",  "москва",  "αθήνα",  "the",         "new",        "york",  "x12y",     "company",
      "ltd",  "O’Neill", "Zürich", "ŌSAKA",       "&",          "No. 7", "unit 12b", "d/b/a",
      "Ltd.", "co.",     "São",    "ÆRØ",         "route 66",   "iii",   "0000",     "B&Q",
      "A/S",  "S.p.A.",  "aka",    "formerly",    "trading as", "tier2", "pty ltd",  "(Σπάρτη)"};
  std::mt19937 rng(20240601 + values);
  std::vector<PipelineEntry> entries;
  for (int i = 0; i < values; ++i) {
    PipelineEntry e;
    const int length = 1 + static_cast<int>(rng() % 4);
    for (int w = 0; w < length; ++w) e.value += (w ? " " : "") + words[rng() % words.size()];
    if (rng() % 3 == 0) e.value += " " + std::to_string(rng() % 7 + 2020);
    for (int a = static_cast<int>(rng() % 3); a > 0; --a)
      e.aliases.push_back(words[rng() % words.size()] + " " + words[rng() % words.size()]);
    entries.push_back(std::move(e));
  }
  MappingPipeline pipeline = pipeline_of(entries);
  if (damaged) {
    std::vector<std::string> dropped;
    for (const auto& entry : pipeline.exact_match_table)
      if (dropped.size() * 7 < pipeline.exact_match_table.size()) dropped.push_back(entry.first);
    for (const std::string& key : dropped) pipeline.exact_match_table.erase(key);
    pipeline.exact_match_table["not a normal form"] = {"O'Brien & Sons (OBS) Ltd.", "Αθήνα"};
    const AliasIndex& a = pipeline.index.alias_index;
    std::vector<std::uint32_t> owners = a.owner_ids();
    for (std::size_t i = 0; i < owners.size(); i += 5) owners[i] = 0xFFFFFFF0u - i;
    owners.resize(owners.size() - owners.size() / 10);  // the last positions have no owner
    pipeline.index.alias_index =
        AliasIndex::from_parts(a.alias_positions(), a.bk_tree(), a.trigram_index(),
                               a.initialism_index(), std::move(owners), a.alias_text_list());
  }
  const LookupTables built = build_lookup_tables(pipeline.index, pipeline.exact_match_table);
  const LookupTables expected = reference::plain_lookup_tables(pipeline);

  std::size_t longest = 0;
  for (const LookupMap* map : built.maps())
    for (const auto& [key, pairs] : *map) longest = std::max(longest, pairs.size());
  ASSERT_GT(longest, 32u) << "the fixture must reach the long-list path";

  const auto b = built.maps();
  const auto e = expected.maps();
  for (std::size_t m = 0; m < LookupTables::kMapCount; ++m) {
    ASSERT_FALSE(e[m]->empty()) << "map " << m << ": the fixture must fill every map";
    ASSERT_EQ(b[m]->size(), e[m]->size()) << "map " << m;
    for (const auto& [key, pairs] : *e[m]) {
      const LookupList* got = list(*b[m], key);
      ASSERT_NE(got, nullptr) << "map " << m << " key " << key;
      EXPECT_EQ(*got, pairs) << "map " << m << " key " << key;
    }
  }
  // Every text is held once: a normal form, and an alias equal to one, is the ExactMatchTable's
  // key; any other alias is the one copy in the tables' store.
  const auto view = [](std::string_view s) { return absl::string_view(s.data(), s.size()); };
  HashSet<absl::string_view> held;
  for (const auto& [normal_form, values] : pipeline.exact_match_table)
    held.insert(view(normal_form));
  built.texts.for_each([&](const std::string& text) {
    EXPECT_TRUE(held.insert(view(text)).second) << "held twice: " << text;
  });
  const auto held_copy = [&](std::string_view text) {
    const auto it = held.find(view(text));
    return it == held.end() ? nullptr : it->data();
  };
  for (const LookupMap* map : built.maps()) {
    for (const auto& [key, pairs] : *map) {
      for (const LookupPair& p : pairs) {
        ASSERT_EQ(held_copy(p.normal_form), p.normal_form.data());
        ASSERT_TRUE(pipeline.exact_match_table.contains(view(p.normal_form)));
        if (p.alias) {
          ASSERT_EQ(held_copy(*p.alias), p.alias->data());
        }
      }
    }
  }
}

TEST(LookupTablesTest, ListHoldsItsPairsInOrderWithAVectorsCapacity) {
  // The first pair is held in place and later ones on the heap; the pairs read back in filing
  // order, and the capacity the memory estimate counts is that of a vector filed the same way.
  LookupList list;
  std::vector<LookupPair> expected;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.capacity(), 0u);
  for (int i = 0; i < 40; ++i) {
    const LookupPair pair = i % 3 == 0 ? own("n" + std::to_string(i))
                                       : via("n" + std::to_string(i), "a" + std::to_string(i));
    list.push_back(pair);
    expected.push_back(pair);
    ASSERT_EQ(list, expected) << i;
    ASSERT_EQ(list.capacity(), expected.capacity()) << i;
  }
  LookupList copy = list;
  EXPECT_EQ(copy, list);
  const LookupList moved = std::move(copy);
  EXPECT_EQ(moved, list);
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a list moved from is empty
  copy = moved;
  EXPECT_EQ(copy, list);
}

TEST(LookupTablesTest, MatchesThePlainDefinitionOnSharedKeys) {
  // Also in list order: the keys of a large resolver are made on several threads, a batch at a
  // time, but filed in the order one thread would file them. The largest size spans batches of
  // values and of aliases.
  for (const int values : {600, 9000, 40000}) {
    for (const bool damaged : {false, true}) {
      SCOPED_TRACE(std::to_string(values) + (damaged ? " damaged" : ""));
      expect_plain_tables(values, damaged);
    }
  }
}

TEST(LookupTablesTest, VariantEqualToANormalFormFiledInALaterBatch) {
  // Every "firm N ltd" has the legal-form variant "firm N limited", which is also a value, and
  // the other way round: in a table this large, the two normal forms often fall in different
  // batches of the build, in either order, and each pair must refer to the held copy.
  std::vector<PipelineEntry> entries;
  for (int i = 0; i < 20000; ++i) {
    entries.push_back({"Firm " + std::to_string(i) + " Limited", {}});
    entries.push_back({"Firm " + std::to_string(i) + " Ltd", {}});
  }
  const MappingPipeline pipeline = pipeline_of(std::move(entries));
  const LookupTables built = build_lookup_tables(pipeline.index, pipeline.exact_match_table);
  const LookupTables expected = reference::plain_lookup_tables(pipeline);
  ASSERT_EQ(built.legal_form_variant_map.size(), expected.legal_form_variant_map.size());
  for (const auto& [key, pairs] : expected.legal_form_variant_map) {
    const LookupList* got = list(built.legal_form_variant_map, key);
    ASSERT_NE(got, nullptr) << key;
    ASSERT_EQ(*got, pairs) << key;
  }
}

TEST(LookupTablesTest, ShardsEndWithTheRoomTheyWouldGrowToByThemselves) {
  // Each value brings distinct codes, so the shards of the code maps are given room ahead after
  // the first batch; every shard of every map must still end with the capacity that inserting
  // its keys one by one gives, so the memory held and estimated is the same.
  std::vector<PipelineEntry> entries;
  for (int i = 0; i < 40000; ++i)
    entries.push_back({"Item " + std::to_string(100000 + i) + (i % 2 ? " North" : " Harbor"), {}});
  const MappingPipeline pipeline = pipeline_of(std::move(entries));
  const LookupTables built = build_lookup_tables(pipeline.index, pipeline.exact_match_table);
  ASSERT_EQ(built.code_token_map.size(), 40000u);
  for (const LookupMap* map : built.maps()) {
    for (const LookupMap::Shard& shard : map->shards()) {
      HashMap<std::size_t, int> grown;
      for (std::size_t i = 0; i < shard.size(); ++i) grown[i] = 0;
      ASSERT_EQ(shard.capacity(), grown.capacity()) << shard.size() << " keys";
    }
  }
}

TEST(LookupTablesTest, EmptyExactMatchTableGivesEmptyTablesWhateverTheAliases) {
  MappingPipeline pipeline = pipeline_of({{"Acme 12345", {"acme co 12345", "AC 2024"}}});
  pipeline.exact_match_table.clear();
  EXPECT_TRUE(all_empty(build_lookup_tables(pipeline.index, pipeline.exact_match_table)));
  EXPECT_TRUE(all_empty(build_lookup_tables(CompositeIndex{}, ExactMatchTable{})));
}

TEST(LookupTablesTest, ValuesSharingANormalFormFileTheirKeysOnce) {
  const MappingPipeline pipeline = pipeline_of({{"R&D Labs 2024", {}}, {"R & D Labs 2024", {}}});
  const LookupTables tables = lookup_tables(pipeline);
  const std::string n = "r d labs 2024";
  EXPECT_EQ(*list(tables.code_token_map, "2024"), std::vector<LookupPair>{own(n)});
  EXPECT_EQ(*list(tables.ampersand_variant_map, "r and d labs 2024"),
            std::vector<LookupPair>{via(n, "r and d labs 2024")});
}

TEST(LookupTablesTest, AliasEqualToItsNormalFormKeepsBothPairs) {
  const MappingPipeline pipeline = pipeline_of({{"Acme 12345", {"ACME 12345", "acme-12345"}}});
  const LookupTables tables = lookup_tables(pipeline);
  EXPECT_EQ(*list(tables.code_token_map, "12345"),
            (std::vector<LookupPair>{own("acme 12345"), via("acme 12345", "acme 12345")}));
  EXPECT_EQ(*list(tables.alphanumeric_code_map, "acme12345"),
            (std::vector<LookupPair>{own("acme 12345"), via("acme 12345", "acme 12345")}));
}

TEST(LookupTablesTest, ZeroStrippedTokensOfAllDigitCodeTokensOnly) {
  const MappingPipeline pipeline = pipeline_of({{"Part 00042 0000 ab12cd", {}}});
  const LookupTables tables = lookup_tables(pipeline);
  const std::string n = "part 00042 0000 ab12cd";
  EXPECT_EQ(*list(tables.code_token_map, "00042"), std::vector<LookupPair>{own(n)});
  EXPECT_EQ(*list(tables.code_token_map, "ab12cd"), std::vector<LookupPair>{own(n)});
  EXPECT_EQ(tables.zero_stripped_token_map.size(), 2u);
  EXPECT_EQ(*list(tables.zero_stripped_token_map, "42"), std::vector<LookupPair>{own(n)});
  EXPECT_EQ(*list(tables.zero_stripped_token_map, "0"), std::vector<LookupPair>{own(n)});
}

TEST(LookupTablesTest, AliasesNeverReachTheVariantMaps) {
  const MappingPipeline pipeline =
      pipeline_of({{"Plain", {"O'Brien & Sons Inc", "Alpha (ABH)", "Acme dba Quick Mart"}}});
  const LookupTables tables = lookup_tables(pipeline);
  const auto maps = tables.maps();
  for (std::size_t m = 2; m <= 8; ++m) EXPECT_TRUE(maps[m]->empty()) << "map " << m;
  EXPECT_NE(list(tables.word_order_map, "abh alpha"), nullptr);
}

TEST(LookupTablesTest, InconsistentAliasPositionsAreSkipped) {
  MappingPipeline pipeline = pipeline_of({{"Alpha", {}}, {"Beta", {}}});
  InitialismIndex initialisms;
  TrigramIndex trigrams;
  BkTree tree;
  for (const char* text : {"x 12345", "y 12345", "z 12345"}) {
    initialisms.insert(text);
    trigrams.insert(text);
    tree.insert(text);
  }
  // Owner 7 has no value node; owner 1's normal form is missing from the table; the third
  // position has no owner id at all.
  StringPostings positions;
  positions["x 12345"] = {0};
  positions["y 12345"] = {1};
  positions["z 12345"] = {2};
  pipeline.index.alias_index =
      AliasIndex::from_parts(std::move(positions), std::move(tree), std::move(trigrams),
                             std::move(initialisms), {7, 1}, {"x 12345", "y 12345", "z 12345"});
  pipeline.exact_match_table.erase("beta");
  const LookupTables tables = build_lookup_tables(pipeline.index, pipeline.exact_match_table);
  EXPECT_TRUE(tables.code_token_map.empty());
}

TEST(LookupTablesCellTest, BuiltOnceOnFirstNeedMovedAlongAndBuiltAgainByACopy) {
  const MappingPipeline pipeline = pipeline_of({{"Acme 12345", {}}});
  const MappingPipeline early_copy = pipeline;
  EXPECT_EQ(pipeline.lookup_tables.get(), nullptr);

  std::vector<const LookupTables*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] { seen[t] = &lookup_tables(pipeline); });
  for (std::thread& t : threads) t.join();
  for (const LookupTables* s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_EQ(pipeline.lookup_tables.get(), seen[0]);
  EXPECT_EQ(&lookup_tables(pipeline), seen[0]);

  // The pairs refer to the pipeline's own table keys: a copy builds its own tables, and a move
  // takes them along.
  const auto form_of = [](const MappingPipeline& p) {
    return list(lookup_tables(p).code_token_map, "12345")->begin()->normal_form.data();
  };
  EXPECT_EQ(form_of(pipeline), pipeline.exact_match_table.begin()->first.data());
  MappingPipeline late_copy = pipeline;
  EXPECT_EQ(late_copy.lookup_tables.get(), nullptr);
  EXPECT_EQ(early_copy.lookup_tables.get(), nullptr);
  EXPECT_EQ(lookup_tables(early_copy), *seen[0]);
  EXPECT_EQ(lookup_tables(late_copy), *seen[0]);
  EXPECT_EQ(form_of(late_copy), late_copy.exact_match_table.begin()->first.data());
  const LookupTables* built = late_copy.lookup_tables.get();
  const MappingPipeline moved = std::move(late_copy);
  EXPECT_EQ(moved.lookup_tables.get(), built);
  EXPECT_EQ(form_of(moved), moved.exact_match_table.begin()->first.data());
}

TEST(LookupTablesCellTest, AbandonedBuildLeavesTheCellEmpty) {
  const MappingPipeline pipeline = pipeline_of({{"Acme 12345", {}}});
  EXPECT_THROW(pipeline.lookup_tables.get_or_build(
                   []() -> LookupTables { throw InternalError("abandoned"); }),
               InternalError);
  EXPECT_EQ(pipeline.lookup_tables.get(), nullptr);
  EXPECT_NE(list(lookup_tables(pipeline).code_token_map, "12345"), nullptr);
}

}  // namespace
}  // namespace vk
