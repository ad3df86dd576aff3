#include "core/pipeline/candidates.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <set>

#include "core/base/utf8.hpp"
#include "core/normalize/initialism.hpp"
#include "core/normalize/normalize.hpp"
#include "core/similarity/distances.hpp"

namespace vk {
namespace {

MappingPipeline pipeline_of(std::vector<PipelineEntry> entries) {
  return build_mapping_pipeline(entries, ResolverConfig{});
}

std::vector<std::uint32_t> ids_of(const std::vector<FuzzyCandidate>& candidates) {
  std::vector<std::uint32_t> ids;
  for (const FuzzyCandidate& c : candidates) ids.push_back(c.value_id);
  return ids;
}

QueryConfig config(std::uint32_t max_edit_distance, double min_trigram_similarity,
                   std::uint64_t max_candidates = 100) {
  return {max_edit_distance, min_trigram_similarity, max_candidates};
}

// Whether a text has fewer than three characters (such texts are never trigram hits of the
// fuzzy passes).
bool short_text(const std::string& text) {
  return decode_utf8(text).size() < 3;
}

// The alias search by its definition: the union of the four searches of its parts, each on its
// own (the BK-tree walked, without the count filter), short aliases left out of the trigram hits.
std::vector<AliasHit> reference_alias_search(const AliasIndex& index, const std::string& query,
                                             std::uint32_t max_distance, double min_similarity) {
  std::set<std::uint32_t> positions;
  if (const auto it = index.alias_positions().find(query); it != index.alias_positions().end())
    positions.insert(it->second.begin(), it->second.end());
  for (const BkHit& h : index.bk_tree().search(query, max_distance)) positions.insert(h.value_id);
  for (const TrigramHit& h : index.trigram_index().search(query, min_similarity))
    if (!short_text(index.alias_texts()[h.id])) positions.insert(h.id);
  for (const std::uint32_t id : index.initialism_index().search(query)) positions.insert(id);
  std::set<std::pair<std::uint32_t, std::string>> pairs;
  for (const std::uint32_t p : positions)
    pairs.emplace(index.owner_ids()[p], index.alias_texts()[p]);
  std::vector<AliasHit> hits;
  for (const auto& [owner, text] : pairs) hits.push_back(AliasHit{text, owner});
  return hits;
}

// Candidate generation step by step, with ordered containers and a plain comparison sort.
std::vector<FuzzyCandidate> reference_candidates(const CompositeIndex& index,
                                                 const std::string& query, const QueryConfig& c) {
  std::map<std::uint32_t, std::uint32_t> e;
  for (const BkHit& h : index.bk_tree.search(query, c.max_edit_distance))
    e[h.value_id] = h.distance;
  std::map<std::uint32_t, double> t;
  for (const TrigramHit& h : index.trigram_index.search(query, c.min_trigram_similarity))
    if (!short_text(index.trigram_index.values()[h.id])) t[h.id] = h.similarity;
  const std::vector<std::uint32_t> pv = index.phonetic_index.search(query);
  const std::vector<std::uint32_t> iv = index.initialism_index.search(query);
  const std::set<std::uint32_t> p(pv.begin(), pv.end()), i(iv.begin(), iv.end());
  std::map<std::uint32_t, std::pair<std::string, double>> best;
  const std::vector<AliasHit> alias_hits = reference_alias_search(
      index.alias_index, query, c.max_edit_distance, c.min_trigram_similarity);
  EXPECT_EQ(index.alias_index.search(query, c.max_edit_distance, c.min_trigram_similarity),
            alias_hits);
  for (const AliasHit& h : alias_hits) {
    const double s = damerau_levenshtein_similarity(query, h.alias);
    const auto it = best.find(h.value_id);
    if (it == best.end()) {
      best[h.value_id] = {h.alias, s};
      continue;
    }
    const int g = initialism_match_grade(query, h.alias);
    const int g_best = initialism_match_grade(query, it->second.first);
    if (g > g_best || (g == g_best && s > it->second.second)) it->second = {h.alias, s};
  }

  std::set<std::uint32_t> all;
  for (const auto& [id, d] : e) all.insert(id);
  for (const auto& [id, s] : t) all.insert(id);
  all.insert(p.begin(), p.end());
  all.insert(i.begin(), i.end());
  for (const auto& [id, b] : best) all.insert(id);

  std::vector<FuzzyCandidate> out;
  for (const std::uint32_t id : all) {
    const bool in_e = e.contains(id), in_t = t.contains(id), in_p = p.contains(id),
               in_i = i.contains(id), in_a = best.contains(id);
    bool keep = in_a;
    switch (index.candidate_mode) {
      case CandidateMode::kUnion:
        keep = true;
        break;
      case CandidateMode::kIntersection:
        keep = keep || (in_e && in_t && in_p && in_i);
        break;
      case CandidateMode::kEditDistanceGated:
        keep = keep || (in_e && (in_t || in_p || in_i));
        break;
    }
    if (!keep || id >= index.bk_tree.size()) continue;
    FuzzyCandidate r{
        index.bk_tree.nodes()[id].text, std::nullopt, id, in_e, in_t, in_p, in_i, in_a};
    if (in_a) r.matched_alias = best[id].first;
    out.push_back(r);
  }
  const auto before = [&](const FuzzyCandidate& a, const FuzzyCandidate& b) {
    const auto key = [&](const FuzzyCandidate& x) {
      return std::make_tuple(
          x.text != query, x.matched_alias != query, !x.alias_hit,
          -(x.alias_hit ? best[x.value_id].second : 0.0), -(x.trigram_hit ? t[x.value_id] : 0.0),
          x.edit_distance_hit ? std::uint64_t{e[x.value_id]} : std::uint64_t{1} << 40,
          -(x.edit_distance_hit + x.trigram_hit + x.phonetic_hit + x.initialism_hit + x.alias_hit),
          x.value_id);
    };
    return key(a) < key(b);
  };
  std::stable_sort(out.begin(), out.end(), before);
  // Each group, the alias hits and the rest, keeps its first max_candidates.
  std::vector<FuzzyCandidate> kept;
  std::uint64_t aliases = 0;
  std::uint64_t others = 0;
  for (const FuzzyCandidate& x : out)
    if (++(x.alias_hit ? aliases : others) <= c.max_candidates) kept.push_back(x);
  return kept;
}

TEST(GenerateCandidatesTest, EmptyIndexGivesNothing) {
  const CompositeIndex index;
  for (const char* query : {"", "paris", "ibm"})
    EXPECT_TRUE(generate_candidates(index, query, config(4, 0.0)).empty()) << query;
}

TEST(GenerateCandidatesTest, OrderOfEvidence) {
  const MappingPipeline pipeline = pipeline_of({{"Lyon", {}},
                                                {"Parisa", {}},
                                                {"Paname", {"Pariss"}},
                                                {"Lutece", {"Paris"}},
                                                {"PARIS", {}},
                                                {"Paris", {}}});
  const std::vector<FuzzyCandidate> got =
      generate_candidates(pipeline.index, "paris", config(2, 0.3));
  // The exact text first (two values with one normal form: lower id first), then the alias
  // equal to the query, then any other alias hit, then the rest; Lyon is no candidate.
  EXPECT_EQ(ids_of(got), (std::vector<std::uint32_t>{4, 5, 3, 2, 1}));
  EXPECT_EQ(got[0].text, "paris");
  EXPECT_EQ(got[2].matched_alias, "paris");
  EXPECT_EQ(got[3].matched_alias, "pariss");
  EXPECT_FALSE(got[4].matched_alias.has_value());
  EXPECT_TRUE(got[4].edit_distance_hit && got[4].trigram_hit && !got[4].alias_hit);
}

TEST(GenerateCandidatesTest, CutComesAfterTheFullSortInEachGroup) {
  const MappingPipeline pipeline = pipeline_of({{"Parisa", {}},
                                                {"Paname", {"Pariss"}},
                                                {"Lutece", {"Paris"}},
                                                {"Paris", {}},
                                                {"Parix", {}}});
  const auto all = generate_candidates(pipeline.index, "paris", config(2, 0.3));
  ASSERT_EQ(ids_of(all), (std::vector<std::uint32_t>{3, 2, 1, 0, 4}));
  // Alias hits (2, 1) and the rest (3, 0, 4) are cut apart, each to its best, in one order.
  EXPECT_EQ(ids_of(generate_candidates(pipeline.index, "paris", config(2, 0.3, 1))),
            (std::vector<std::uint32_t>{3, 2}));
  EXPECT_EQ(ids_of(generate_candidates(pipeline.index, "paris", config(2, 0.3, 2))),
            (std::vector<std::uint32_t>{3, 2, 1, 0}));
  EXPECT_TRUE(generate_candidates(pipeline.index, "paris", config(2, 0.3, 0)).empty());
  EXPECT_EQ(generate_candidates(pipeline.index, "paris",
                                config(2, 0.3, std::numeric_limits<std::uint64_t>::max())),
            all);
}

TEST(GenerateCandidatesTest, AliasHitsDoNotCrowdOutAValueOneEditAway) {
  // Twelve values whose aliases come close to the query, and the value one edit from it.
  std::vector<PipelineEntry> entries;
  for (int i = 0; i < 12; ++i)
    entries.push_back({"Firm " + std::to_string(i), {"davis analytic " + std::to_string(i)}});
  entries.push_back({"Davis Analytics Ltd", {}});
  const MappingPipeline pipeline = pipeline_of(entries);
  const auto got = generate_candidates(pipeline.index, "deavis analytics ltd", config(3, 0.15, 5));
  // Five alias hits (the cut of their own group) come first, then the value's edit-distance hit.
  ASSERT_EQ(got.size(), 6u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(got[i].alias_hit) << i;
  EXPECT_EQ(got[5].text, "davis analytics ltd");
  EXPECT_TRUE(got[5].edit_distance_hit && !got[5].alias_hit);
  // A group of more values than the cut is still cut to its best.
  std::vector<PipelineEntry> values;
  for (int i = 0; i < 12; ++i) values.push_back({"Davis Analytics " + std::to_string(i), {}});
  EXPECT_EQ(
      generate_candidates(pipeline_of(values).index, "davis analytics", config(3, 0.15, 5)).size(),
      5u);
}

TEST(GenerateCandidatesTest, ShortTextsAreNoTrigramHits) {
  // 'ma' and 'me' share only padded trigrams with marseile (similarity 2/12, above 0.15); 'mar'
  // shares a whole one. Short texts stay findable through their exact text and by edit distance.
  const MappingPipeline pipeline = pipeline_of(
      {{"Marbella", {"ma"}}, {"Metz", {"me", "mar"}}, {"MA", {}}, {"Mars", {}}, {"É", {"É"}}});
  const auto alias_texts = [](const std::vector<AliasHit>& hits) {
    std::vector<std::string> texts;
    for (const AliasHit& h : hits) texts.push_back(h.alias);
    return texts;
  };
  const AliasIndex& aliases = pipeline.index.alias_index;
  EXPECT_EQ(alias_texts(aliases.search("marseile", 0, 0.15)), std::vector<std::string>{"mar"});
  EXPECT_EQ(alias_texts(aliases.search("ma", 0, 0.15)),
            (std::vector<std::string>{"ma", "mar"}));  // exact; mar through its trigrams
  EXPECT_EQ(alias_texts(aliases.search("mae", 1, 0.15)),
            (std::vector<std::string>{"ma", "mar", "me"}));  // within one edit
  EXPECT_EQ(alias_texts(aliases.search("éa", 0, 0.1)), std::vector<std::string>{});
  const auto values = generate_candidates(pipeline.index, "marseile", config(0, 0.15));
  EXPECT_EQ(ids_of(values), (std::vector<std::uint32_t>{1, 3, 0}));  // mar, then mars, marbella
  // The value ma is found one edit away, not by its trigrams; mars by its trigrams.
  const auto mab = generate_candidates(pipeline.index, "mab", config(1, 0.15));
  ASSERT_EQ(ids_of(mab), (std::vector<std::uint32_t>{0, 1, 3, 2}));
  EXPECT_TRUE(mab[2].trigram_hit);
  EXPECT_TRUE(mab[3].edit_distance_hit && !mab[3].trigram_hit);
}

TEST(GenerateCandidatesTest, CandidateModes) {
  // rupert reaches robert only through Soundex (R163) at bound 1 and floor 0.9.
  MappingPipeline pipeline = pipeline_of({{"Robert", {}}});
  MappingPipeline with_alias = pipeline_of({{"Robert", {"Rupert"}}});
  const struct {
    CandidateMode mode;
    std::uint32_t max_edit_distance;
    bool found, found_with_alias;
  } cases[] = {
      {CandidateMode::kUnion, 1, true, true},
      {CandidateMode::kIntersection, 1, false, true},
      {CandidateMode::kIntersection, 2, false, true},
      {CandidateMode::kEditDistanceGated, 1, false, true},
      {CandidateMode::kEditDistanceGated, 2, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.max_edit_distance);
    pipeline.index.candidate_mode = c.mode;
    with_alias.index.candidate_mode = c.mode;
    EXPECT_EQ(
        generate_candidates(pipeline.index, "rupert", config(c.max_edit_distance, 0.9)).size(),
        c.found ? 1u : 0u);
    EXPECT_EQ(
        generate_candidates(with_alias.index, "rupert", config(c.max_edit_distance, 0.9)).size(),
        c.found_with_alias ? 1u : 0u);
  }
}

TEST(GenerateCandidatesTest, BestAliasPrefersInitialismGradeThenSimilarity) {
  const struct {
    std::vector<std::string> aliases;
    std::string best;
  } cases[] = {
      // Grade 1 (ibm is an initialism key of the alias) beats a closer alias of grade 0.
      {{"ibx", "international business machines"}, "international business machines"},
      {{"ibmx", "ibn"}, "ibmx"},  // equal grades: 0.75 beats 2/3
      {{"iba", "ibmx"}, "ibmx"},
      {{"iba", "ibc"}, "iba"},  // a tie keeps the first in alias-search order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.best);
    const MappingPipeline pipeline = pipeline_of({{"Zzz", c.aliases}});
    const auto got = generate_candidates(pipeline.index, "ibm", config(2, 0.3));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].matched_alias, c.best);
  }
}

TEST(GenerateCandidatesTest, IdsWithoutAValueNodeGiveNoRecord) {
  MappingPipeline pipeline = pipeline_of({{"Paris", {}}, {"Lyon", {}}});
  // Only a pipeline from inconsistent snapshot bytes has index entries beyond the BkTree.
  pipeline.index.trigram_index.insert("paris");
  pipeline.index.phonetic_index.insert("paris");
  EXPECT_EQ(ids_of(generate_candidates(pipeline.index, "paris", config(2, 0.3))),
            std::vector<std::uint32_t>{0});
}

TEST(GenerateCandidatesTest, MatchesTheStepByStepDefinition) {
  const std::vector<std::string> syllables = {"par",  "is", "lon", "don", "ber",  "lin", "ma",
                                              "drid", "ro", "me",  "new", "york", "san", "to",
                                              "i",    "b",  "m",   "and", "co",   "12"};
  std::mt19937 rng(7);
  const auto word = [&] {
    std::string w;
    for (int s = 1 + static_cast<int>(rng() % 3); s > 0; --s)
      w += syllables[rng() % syllables.size()];
    return w;
  };
  const auto phrase = [&] {
    std::string p = word();
    for (int w = static_cast<int>(rng() % 3); w > 0; --w) p += " " + word();
    return p;
  };
  std::vector<PipelineEntry> entries;
  for (int v = 0; v < 300; ++v) {
    PipelineEntry e{phrase(), {}};
    for (int a = static_cast<int>(rng() % 3); a > 0; --a) e.aliases.push_back(phrase());
    entries.push_back(std::move(e));
  }
  MappingPipeline pipeline = pipeline_of(entries);
  // The same index with its BK-tree refilled and not sealed: the search walks the nodes and
  // candidate generation compares the phonetic-only texts with the query itself.
  ASSERT_TRUE(pipeline.index.bk_tree.reports_every_node());
  CompositeIndex unsealed = pipeline.index;
  unsealed.bk_tree = BkTree();
  for (const BkNode& node : pipeline.index.bk_tree.nodes()) unsealed.bk_tree.insert(node.text);
  ASSERT_EQ(unsealed.bk_tree, pipeline.index.bk_tree);
  ASSERT_FALSE(unsealed.bk_tree.reports_every_node());

  std::size_t nonempty = 0;
  for (int q = 0; q < 400; ++q) {
    std::string query = rng() % 2 ? entries[rng() % entries.size()].value : phrase();
    if (rng() % 2) query.erase(rng() % query.size(), 1);  // a typo
    query = normalize_text(query);
    const QueryConfig c = config(static_cast<std::uint32_t>(rng() % 4), (rng() % 4) * 0.2,
                                 std::vector<std::uint64_t>{0, 1, 5, 100}[rng() % 4]);
    pipeline.index.candidate_mode = static_cast<CandidateMode>(rng() % 3);
    SCOPED_TRACE(query);
    const auto got = generate_candidates(pipeline.index, query, c);
    ASSERT_EQ(got, reference_candidates(pipeline.index, query, c));
    unsealed.candidate_mode = pipeline.index.candidate_mode;
    ASSERT_EQ(generate_candidates(unsealed, query, c), got);
    nonempty += !got.empty();
  }
  EXPECT_GT(nonempty, 100u);
}

}  // namespace
}  // namespace vk
