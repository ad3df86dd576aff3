#include "db/resolve/catalog_rerank.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/normalize/normalize.hpp"
#include "core/scoring/long_texts.hpp"
#include "db/resolve/catalog_ambiguity.hpp"
#include "db/resolve/long_values.hpp"
#include "tests/cpp/reference/catalog_rerank.hpp"
#include "tests/cpp/reference/seeds.hpp"

namespace vk::db {
namespace {

CatalogCandidate candidate(std::string table, std::string field, SemanticType type,
                           std::string value, std::string matched,
                           std::optional<std::string> alias = std::nullopt) {
  CatalogCandidate c;
  c.table = std::move(table);
  c.field = std::move(field);
  c.semantic_type = type;
  c.resolver_candidate.name = std::move(value);
  c.resolver_candidate.matched_alias = std::move(alias);
  c.matched_text = std::move(matched);
  c.ranking_score = 10.0;
  return c;
}

// The candidate's value made long, `more` repeated past LongTexts::kMinBytes, and read as a
// resolve reads it: the facts its field keeps of the pipeline's own copy.
void make_long(CatalogCandidate& c, std::string_view more) {
  std::string& value = c.resolver_candidate.name;
  while (value.size() < LongTexts::kMinBytes) (value += ' ') += more;
  FieldIndexEntry entry;
  entry.pipeline = std::make_shared<const MappingPipeline>(
      build_mapping_pipeline({{value, {}}}, ResolverConfig{}));
  ResolverCandidate r;
  r.long_name = &entry.pipeline->exact_match_table.find(normalize_text(value))->second.front();
  c.long_value = long_value(entry, r);
}

// The ranking score changes of a list after the rerank with a large top_n, in input order.
std::vector<double> penalties(std::vector<CatalogCandidate> list) {
  std::vector<CatalogCandidate> ranked = list;
  for (std::size_t i = 0; i < ranked.size(); ++i) ranked[i].resolver_candidate.raw_score = -1.0 * i;
  rerank_catalog_candidates(ranked, 1000, true);
  std::vector<double> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (const CatalogCandidate& r : ranked) {
      if (r.resolver_candidate.raw_score == -1.0 * i) out.push_back(r.ranking_score - 10.0);
    }
  }
  return out;
}

// A list of candidates and the ranking scores expected of them after the rerank, in input order.
struct ScoresCase {
  const char* name;
  std::vector<CatalogCandidate> list;
  std::vector<double> expected;
};

// Reranks `list` with a large top_n and checks each candidate's ranking score against
// `expected` (in input order; NaN where the score must be NaN).
void expect_ranking_scores(const std::vector<CatalogCandidate>& list,
                           const std::vector<double>& expected) {
  std::vector<CatalogCandidate> ranked = list;
  for (std::size_t i = 0; i < ranked.size(); ++i) ranked[i].resolver_candidate.raw_score = -1.0 * i;
  rerank_catalog_candidates(ranked, 1000, true);
  ASSERT_EQ(ranked.size(), expected.size());
  for (const CatalogCandidate& r : ranked) {
    const double e = expected[static_cast<std::size_t>(-r.resolver_candidate.raw_score)];
    if (std::isnan(e)) {
      EXPECT_TRUE(std::isnan(r.ranking_score)) << r.resolver_candidate.name;
    } else {
      EXPECT_NEAR(r.ranking_score, e, 1e-12) << r.resolver_candidate.name;
    }
  }
}

// `list` reranked (first) and as the plain definition ranks it (second): its penalties applied
// one rule at a time, then sorted and deduplicated alike.
std::pair<std::vector<CatalogCandidate>, std::vector<CatalogCandidate>> reranked_and_plain(
    const std::vector<CatalogCandidate>& list) {
  std::vector<CatalogCandidate> expected = list;
  reference::apply_rerank_penalties(expected);
  rerank_catalog_candidates(expected, 100, false);  // only sorts and dedupes
  std::vector<CatalogCandidate> actual = list;
  rerank_catalog_candidates(actual, 100, true);
  return {std::move(actual), std::move(expected)};
}

constexpr SemanticType kEntity = SemanticType::kEntityName;
constexpr SemanticType kPlace = SemanticType::kLocation;
constexpr SemanticType kCode = SemanticType::kCode;
constexpr SemanticType kCategory = SemanticType::kCategory;

TEST(CatalogRerank, PenaltyRules) {
  // A one-word text naming part of a company's name gives that candidate the partial name
  // match flag; the rules below are held against the others.
  const CatalogCandidate springfield_co =
      candidate("companies", "name", kEntity, "Springfield Holdings", "springfield");
  CatalogCandidate recorded =
      candidate("firms", "name", kEntity, "Sprngfld Inc", "springfield", "Springfield");
  recorded.matched_alias_evidence = {{"Springfield", "metadata", 3, {}, {}}};
  // An alias hit with its alias's record, as the field's resolver keeps it: rule D spares it
  // beside the partial name matches that 'Japan' makes of 'Ainu (Japan)'.
  const auto embedded = [](std::string table, std::string value, std::string alias) {
    CatalogCandidate c =
        candidate(std::move(table), "name", kEntity, std::move(value), "Japan", alias);
    c.matched_alias_evidence = {{std::move(alias), "embedded_alias", 1, {}, {}}};
    return c;
  };
  // A name field's value reached through a code that the sentence wrote in small letters.
  const auto code_in_small_letters = [](std::string table, std::string value, std::string alias) {
    CatalogCandidate c =
        candidate(std::move(table), "name", kEntity, std::move(value), alias, alias);
    c.code_alias_in_small_letters = true;
    return c;
  };
  const std::vector<ScoresCase> cases = {
      {"A: an alias hit beside an exact code hit of the same table",
       {candidate("funds", "symbol", kCode, "ACME ETF", "acme etf"),
        candidate("funds", "manager", kEntity, "Acme Exchange", "Acme ETF", "acme etf")},
       {0.0, -2.5}},
      {"A: not when the alias text fits the field's kind",
       {candidate("funds", "symbol", kCode, "ACME ETF", "acme etf"),
        candidate("funds", "fund", kEntity, "Acme Exchange", "acme etf", "acme etf")},
       {0.0, 0.0}},
      {"B and D: a short place alias beside a longer partial name match",
       {candidate("companies", "name", kEntity, "New York Life", "new york"),
        candidate("cities", "name", kPlace, "New York", "ny", "NY")},
       {0.0, -14.0 + -14.0}},
      {"B: a place alias of three tokens is not short, even beside a longer partial match",
       {candidate("companies", "name", kEntity, "New York Life Insurance Company",
                  "new york life insurance"),
        candidate("cities", "name", kPlace, "New York", "new york city", "New York City")},
       {0.0, -0.45}},
      {"B: not beside a partial match of as many tokens",
       {candidate("companies", "name", kEntity, "Yorkshire Life", "york"),
        candidate("cities", "name", kPlace, "New York", "york", "York")},
       {0.0, -0.45}},
      {"C: a short full-value hit of a place beside a partial name match",
       {springfield_co, candidate("cities", "name", kPlace, "Springfield", "springfield")},
       {0.0, -14.0}},
      {"C: a name field without a role word is spared, one with 'home' is not",
       {springfield_co, candidate("teams", "name", kEntity, "Springfield", "springfield"),
        candidate("games", "home team", kEntity, "Springfield", "springfield")},
       {0.0, 0.0, -14.0}},
      {"C: numeric-like texts, three-token values and Code fields are spared",
       {springfield_co, candidate("cities", "name", kPlace, "Ohio", "ohio"),
        candidate("cities", "name", kPlace, "Springfield Park East", "springfield park east"),
        candidate("cities", "code", kCode, "Springfield", "springfield")},
       {0.0, 0.0, 0.0, 0.0}},
      {"D: an unrecorded alias costs 0.45 with a shared token, 14 without; a recorded one nothing",
       {springfield_co,
        candidate("firms", "name", kEntity, "Springfield Ltd", "springfield", "Springfld"),
        candidate("firms", "name", kEntity, "Acme Ltd", "springfield", "Springfld"), recorded},
       {0.0, -0.45, -14.0, 0.0}},
      {"E: a value a name field also holds, reached through another text",
       {candidate("companies", "name", kEntity, "Acme Corp", "acme corp"),
        candidate("orders", "code", kCode, "Acme Corp", "ac", "AC")},
       {0.0, -0.75}},
      {"E: an alias hit whose text is a name field's own value",
       {candidate("cities", "name", kEntity, "Holland", "Holland"),
        candidate("cities", "country_code", kCode, "NL", "Holland", "holland"),
        candidate("cities", "timezone", kEntity, "Europe/Amsterdam", "Holland", "holland")},
       {0.0, -0.75, -0.75}},
      {"E: not beside a value of a field that is not a name field",
       {candidate("places", "name", kPlace, "Holland", "Holland"),
        candidate("cities", "country_code", kCode, "NL", "Holland", "holland")},
       {0.0, 0.0}},
      {"E: not for an alias hit of a name field itself",
       {candidate("teams", "name", kEntity, "Holland", "Holland"),
        candidate("clubs", "club_name", kEntity, "Oranje", "Holland", "holland")},
       {0.0, 0.0}},
      {"E: not for a hit without an alias; the text is the name field's value, not the query",
       {candidate("cities", "name", kEntity, "Holland", "Holland"),
        candidate("regions", "code", kCode, "NL-HO", "Holland"),
        candidate("cities", "name", kEntity, "Hollandale", "Holland"),
        candidate("states", "abbr", kCode, "MI", "Hollandale", "hollandale")},
       {0.0, 0.0, 0.0, -0.75}},
      {"E: a name field's alias hit cut from its own value, against another field's value",
       {candidate("countries", "name", kEntity, "Japan", "Japan"),
        embedded("languages", "Ainu (Japan)", "japan"),
        embedded("languages", "Sign Language (Japan)", "JAPAN")},
       {0.0, -0.75, -0.75}},
      {"E: a name field's alias hit on a code written in small letters, against another field's "
       "value",
       {candidate("currencies", "name", kEntity, "Yen", "yen"),
        code_in_small_letters("airports", "Estevan Airport", "yen")},
       {0.0, -0.75}},
      {"E: not when the alias is not whole words of the value",
       {candidate("countries", "name", kEntity, "Japan", "Japan"),
        embedded("languages", "Old Japanese", "japan")},
       {0.0, 0.0}},
      {"E: not against a value of the alias hit's own field",
       {candidate("languages", "name", kEntity, "Japan", "Japan"),
        embedded("languages", "Ainu (Japan)", "japan")},
       {0.0, 0.0}},
      {"no penalty for a candidate alone",
       {candidate("cities", "name", kPlace, "Paris", "p", "P")},
       {0.0}},
  };
  for (const ScoresCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> actual = penalties(c.list);
    ASSERT_EQ(actual.size(), c.expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], c.expected[i], 1e-12);
  }
}

// A hit through the initials of its alias, scored as the resolver scores that reading: the
// text against itself.
CatalogCandidate initials_hit(std::string table, std::string field, SemanticType type,
                              std::string value, std::string matched, std::string alias,
                              double ranking) {
  CatalogCandidate c = candidate(std::move(table), std::move(field), type, std::move(value),
                                 std::move(matched), std::move(alias));
  c.resolver_candidate.features = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  c.ranking_score = ranking;
  return c;
}

TEST(CatalogRerank, PartialHitsRankBelowWholeHits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  CatalogCandidate sudan = candidate("countries", "name", kEntity, "Sudan", "SD", "sd");
  sudan.ranking_score = 17.9;
  CatalogCandidate iso = candidate("countries", "iso", kCode, "SD", "SD");
  iso.ranking_score = 17.1;
  const CatalogCandidate sdr =
      initials_hit("currencies", "name", kEntity, "SDR (Special Drawing Right)", "SD",
                   "special drawing right", 18.94);
  CatalogCandidate key_hit =
      initials_hit("funds", "name", kEntity, "Acme Fund 2", "acme fund ii", "acme fund 2", 18.0);
  CatalogCandidate word_hit =
      initials_hit("regions", "name", kEntity, "Nei Mongol", "CN", "cn nm", 18.0);
  CatalogCandidate alias_outcome =
      initials_hit("currencies", "name", kEntity, "SDR", "SD", "special drawing right", 18.94);
  alias_outcome.resolver_candidate.features.exact = 0.0;
  const std::vector<ScoresCase> cases = {
      {"below the lowest whole hit of the text, by value or by alias",
       {sudan, iso, sdr},
       {17.9, 17.1, 16.1}},
      {"one already below stays where it is",
       {sudan,
        initials_hit("currencies", "name", kEntity, "SDR", "sd", "special drawing right", 12.0)},
       {17.9, 12.0}},
      {"a score that is not a number is placed as well; a whole hit's NaN places nothing",
       {sudan,
        [&] {
          CatalogCandidate c = iso;
          c.ranking_score = nan;
          return c;
        }(),
        initials_hit("currencies", "name", kEntity, "SDR", "SD", "special drawing right", nan)},
       {17.9, nan, 16.9}},
      {"without a whole hit of its text, initials keep their rank",
       {sdr, candidate("countries", "name", kEntity, "Sudan", "Sudan")},
       {18.94, 10.0}},
      {"not a hit through a key, on a word of the alias, or with the alias's own metrics",
       {candidate("funds", "name", kEntity, "Acme Fund II", "acme fund ii"), key_hit,
        candidate("countries", "name", kEntity, "China", "CN", "cn"), word_hit, sudan,
        alias_outcome},
       {10.0, 18.0, 10.0, 18.0, 17.9, 18.94}},
  };
  for (const ScoresCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_ranking_scores(c.list, c.expected);
  }

  EXPECT_TRUE(is_partial_hit(sdr));
  EXPECT_FALSE(is_whole_hit(sdr));
  EXPECT_TRUE(is_whole_hit(sudan));
  EXPECT_TRUE(is_whole_hit(iso));
  EXPECT_FALSE(is_partial_hit(key_hit));
  EXPECT_FALSE(is_partial_hit(word_hit));
  EXPECT_FALSE(is_partial_hit(alias_outcome));
  EXPECT_FALSE(is_whole_hit(candidate("t", "f", kCode, "--", "..")));  // empty normal forms
}

// Rule H: a value of one numbered part goes below the lowest value the sentence writes whole of
// which it is a part (the same word and number, and letters or, where the whole value's part has
// none, any), whatever its own evidence; other values, and a whole value's NaN, place nothing.
// The first of a value's copies is written whole where one of them is.
TEST(CatalogRerank, SinglePartsRankBelowTheValueWrittenWhole) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto scored = [](std::string value, double score, bool whole = false) {
    CatalogCandidate c = candidate("records", "place", kCategory, std::move(value), "x");
    c.ranking_score = score;
    c.written_whole = whole;
    return c;
  };
  const std::vector<ScoresCase> cases = {
      {"both parts of the whole value",
       {scored("Block 6 Flat 12A", 5.0, true), scored("Block 6", 18.0), scored("Flat 12A", 18.0),
        scored("Flat 12B", 18.0), scored("Block 5", 18.0), scored("Block 5 Flat 12A", 4.0)},
       {5.0, 4.0, 4.0, 18.0, 18.0, 4.0}},
      {"below the lowest of two; one already below stays",
       {scored("Building 2 Unit 4B", 9.0, true), scored("Building 3 Unit 4B", 8.0, true),
        scored("Unit 4B", 18.0), scored("Unit 4 B", 6.0)},
       {9.0, 8.0, 7.0, 6.0}},
      {"any letters of a part written without",
       {scored("Sector 1 Suite 31", 7.0, true), scored("Suite 31B", 8.0), scored("Suite 31", nan),
        scored("Sector 2", 8.0), scored("Suite 3", 8.0)},
       {7.0, 6.0, 6.0, 8.0, 8.0}},
      {"not without a value written whole, nor below a NaN",
       {scored("Block 6 Flat 12A", 5.0), scored("Block 6", 18.0),
        scored("Block 7 Flat 12A", nan, true), scored("Block 7", 18.0)},
       {5.0, 18.0, nan, 18.0}},
  };
  for (const ScoresCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_ranking_scores(c.list, c.expected);
  }
  // A copy written whole after the first of its value: the kept one is written whole, and puts
  // the single part below it.
  std::vector<CatalogCandidate> list = {scored("Block 6 Flat 12A", 5.0),
                                        scored("Block 6 Flat 12A", 4.0, true)};
  rerank_catalog_candidates(list, 10, false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list.front().written_whole);
  list.push_back(scored("Block 6", 18.0));
  rerank_catalog_candidates(list, 10, true);
  EXPECT_EQ(list.front().resolver_candidate.name, "Block 6 Flat 12A");
  EXPECT_DOUBLE_EQ(list.back().ranking_score, 4.0);
}

// Rule K: in a whole text, a value with a part the text does not write goes below the lowest value
// without one, whatever the fuzzy passes gave it for the words around the designator ('where is
// seat 21i').
TEST(CatalogRerank, ValuesLeavingAPartRankBelowTheOthers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto scored = [](std::string value, double score, bool leaves = false) {
    CatalogCandidate c = candidate("records", "place", kCategory, std::move(value), "x");
    c.ranking_score = score;
    c.leaves_a_part = leaves;
    return c;
  };
  const std::vector<ScoresCase> cases = {
      {"below the lowest of those without; one already below stays",
       {scored("Row C Seat 21I", 6.8, true), scored("Seat 21I", 6.3), scored("21I", 6.0),
        scored("Row A Seat 21I", 4.0, true)},
       {5.0, 6.3, 6.0, 4.0}},
      {"none leaves a part, or all do: nothing moves",
       {scored("Seat 21I", 6.3), scored("21I", 7.0)},
       {6.3, 7.0}},
      {"all leave one",
       {scored("Row C Seat 21I", 6.8, true), scored("Suite 21I", 7.0, true)},
       {6.8, 7.0}},
      {"not below a NaN; a NaN that leaves one goes below",
       {scored("Seat 21I", nan), scored("Row C Seat 21I", 6.8, true), scored("21I", 3.0),
        scored("Suite 21I", nan, true)},
       {nan, 2.0, 3.0, 2.0}},
  };
  for (const ScoresCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_ranking_scores(c.list, c.expected);
  }
}

// Rule H against its plain definition: lists of values of one to three numbered parts of a few
// words, numbers and letters (joined, split or none), some written whole, some repeated, some
// long or with a score that is not a number.
void single_parts_equal_plain_definition(unsigned seed) {
  std::mt19937 rng(seed);
  const auto below = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  const std::vector<std::string> words = {"Block", "Flat", "Blocks", "Unit", "flat"};
  const std::vector<std::string> numbers = {"6", "06", "12", "7"};
  const std::vector<std::string> letters = {"", "A", " A", "B"};
  // The parts of a round, most of them drawn again.
  std::vector<std::string> drawn;
  const auto part = [&] {
    if (!drawn.empty() && below(3) != 0) return drawn[below(drawn.size())];
    drawn.push_back(words[below(words.size())] + " " + numbers[below(numbers.size())] +
                    letters[below(letters.size())]);
    return drawn.back();
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  int lowered = 0;
  // 3,000 rounds, and on until the rule has fired often enough to be compared.
  vk::testing::draw_until(
      3000, 30000,
      [&] {
        std::vector<CatalogCandidate> list;
        drawn.clear();
        for (std::size_t i = 1 + below(6); i > 0; --i) {
          std::string value = part();
          for (std::size_t more = below(3); more > 0; --more) value += " " + part();
          if (!list.empty() && below(6) == 0)
            value = list[below(list.size())].resolver_candidate.name;
          CatalogCandidate c = candidate("records", "place", kCategory, value, "x");
          c.written_whole = below(3) == 0;
          // A quarter more for a value written whole, so that a value placed below one shows.
          c.ranking_score =
              below(8) == 0 ? nan : static_cast<double>(below(12)) + 0.25 * c.written_whole;
          if (below(8) == 0) make_long(c, part());
          list.push_back(std::move(c));
        }
        const auto [actual, expected] = reranked_and_plain(list);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
          const double a = actual[i].ranking_score;
          const double e = expected[i].ranking_score;
          EXPECT_TRUE(a == e || (std::isnan(a) && std::isnan(e))) << a << " " << e;
          EXPECT_EQ(actual[i].resolver_candidate.name, expected[i].resolver_candidate.name);
          EXPECT_EQ(actual[i].written_whole, expected[i].written_whole);
          lowered += !actual[i].written_whole && !std::isnan(a) && a != std::floor(a);
        }
      },
      [&] { return lowered > 150; });
}

TEST(CatalogRerank, SinglePartsEqualPlainDefinition) {
  vk::testing::for_each_seed(20261221, single_parts_equal_plain_definition);
}

// Rule E places an alias hit whose text is a name field's value below the lowest such value,
// whatever its evidence added; the scores are those of 'Japan' in a catalog of countries,
// languages and cities.
TEST(CatalogRerank, AliasHitsGoBelowTheNameFieldValueTheyName) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto scored = [](CatalogCandidate c, double ranking) {
    c.ranking_score = ranking;
    return c;
  };
  const CatalogCandidate country =
      scored(candidate("countries", "name", kEntity, "Japan", "Japan"), 17.18);
  // With their aliases' records, as the fields' resolvers keep them (rule D spares them).
  const auto recorded = [](CatalogCandidate c, double ranking) {
    c.matched_alias_evidence = {{*c.resolver_candidate.matched_alias, "embedded_alias", 1, {}, {}}};
    c.ranking_score = ranking;
    return c;
  };
  const CatalogCandidate ainu =
      recorded(candidate("languages", "name", kEntity, "Ainu (Japan)", "Japan", "japan"), 18.068);
  const CatalogCandidate code =
      recorded(candidate("cities", "country_code", kCode, "JP", "Japan", "japan"), 17.304);
  const std::vector<ScoresCase> cases = {
      {"the penalty is not enough: placed 0.25 below; one the penalty put below stays there",
       {country, ainu, code},
       {17.18, 16.93, 16.554}},
      {"below the lowest of the values it names",
       {country, ainu, scored(candidate("states", "name", kEntity, "Japan", "Japan"), 16.0)},
       {17.18, 15.75, 16.0}},
      {"a value whose score is not a number places nothing",
       {scored(candidate("states", "name", kEntity, "Japan", "Japan"), nan), ainu},
       {nan, 17.318}},
      {"an alias hit whose score is not a number is placed",
       {country, scored(code, nan)},
       {17.18, 16.93}},
      {"an alias of a name field that is not part of its value keeps its rank",
       {country,
        scored(candidate("languages", "name", kEntity, "Nihongo", "Japan", "japan"), 18.0)},
       {17.18, 18.0}},
  };
  for (const ScoresCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_ranking_scores(c.list, c.expected);
  }
  EXPECT_TRUE(is_alias_of_named_value(ainu, country));
  EXPECT_FALSE(is_alias_of_named_value(
      ainu, candidate("languages", "name", kEntity, "Japan", "Japan")));  // its own field
}

TEST(CatalogRerank, OrderDedupeAndCut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<CatalogCandidate> list;
  const auto add = [&](std::string table, std::string value, double ranking, double raw,
                       double confidence = 0.5) {
    CatalogCandidate c = candidate(std::move(table), "name", kCategory, value, value);
    c.ranking_score = ranking;
    c.resolver_candidate.raw_score = raw;
    c.resolver_candidate.confidence = confidence;
    list.push_back(std::move(c));
  };
  add("t", "nan ranking, best raw", nan, 9.0);
  add("t", "b", 5.0, 1.0);
  add("t", "a", 5.0, 1.0);
  add("ta", "a", 5.0, 1.0);
  add("t", "c", 5.0, 2.0);
  add("t", "c", 5.0, 2.0, 0.4);  // repeat of a key, ordered after its twin: dropped
  add("t", "C", 5.0, 2.0);       // another key
  add("t", "d", 6.0, 0.0);
  add("t", "c", 4.0, 2.0);  // repeat of a key: dropped

  std::vector<CatalogCandidate> all = list;
  rerank_catalog_candidates(all, std::numeric_limits<std::uint64_t>::max(), false);
  std::vector<std::string> order;
  for (const CatalogCandidate& c : all) order.push_back(c.table + "." + c.resolver_candidate.name);
  EXPECT_EQ(order, (std::vector<std::string>{"t.nan ranking, best raw", "t.d", "t.C", "t.c", "t.a",
                                             "t.b", "ta.a"}));
  EXPECT_EQ(all[3].resolver_candidate.confidence, 0.5);  // the better-ordered repeat stays
  EXPECT_TRUE(std::isnan(all[0].ranking_score));         // not reranked: scores unchanged

  std::vector<CatalogCandidate> cut = list;
  rerank_catalog_candidates(cut, 2, false);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[1].resolver_candidate.name, "d");

  std::vector<CatalogCandidate> empty;
  rerank_catalog_candidates(empty, 5, true);
  EXPECT_TRUE(empty.empty());
}

// Candidates equal in every sort key keep their input order, so of repeated keys the first
// handed in stays.
TEST(CatalogRerank, FullTiesKeepInputOrder) {
  std::vector<CatalogCandidate> list = {candidate("t", "f", kPlace, "Paris", "paris"),
                                        candidate("t", "f", kPlace, "Paris", "paris city")};
  rerank_catalog_candidates(list, 5, false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].matched_text, "paris");
}

TEST(CatalogRerank, Predicates) {
  struct Latin {
    const char* value;
    bool latin;
  };
  for (const Latin& c :
       std::vector<Latin>{{"Acme 42 \xC3\x97 x", true},
                          {"Caf\xC3\xA9", true},
                          {"\xC5\x98\x65ka", true},
                          {"\xE1\xBA\xA0n", true},
                          {"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", false},
                          {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", false},
                          {"\xE6\x9D\xB1\xE4\xBA\xAC", false},
                          {"x\xC2\xAA", false},
                          {"x\xC2\xB5", false},
                          {"x\xC2\xBA", false}}) {
    EXPECT_EQ(is_latin_script_value(c.value), c.latin) << c.value;
  }

  EXPECT_TRUE(names_related(kEntity, "teams", "name"));
  EXPECT_TRUE(names_related(kEntity, "orders", "order_ref"));  // a content word of the table
  EXPECT_FALSE(names_related(kEntity, "games", "home team"));  // a role word
  EXPECT_FALSE(names_related(kPlace, "cities", "name"));
  EXPECT_FALSE(names_related(kEntity, "orders", "reference"));
  EXPECT_TRUE(has_context_role_word("Home_Team"));
  EXPECT_FALSE(has_context_role_word("homes"));

  EXPECT_TRUE(value_matches_kind("Old Trafford Stadium", "venue_name"));
  EXPECT_FALSE(value_matches_kind("Old Trafford Stadium", "name"));
  EXPECT_TRUE(value_matches_kind("the customer name", "Cust_Nm"));  // the field as a phrase
  EXPECT_TRUE(values_match_kind("acme etf", "funds", "symbol"));    // the table's kind
  EXPECT_FALSE(value_matches_kind("acme etf", "symbol"));
  EXPECT_TRUE(values_match_kind("list of funds", "Funds", "x"));  // the table as a phrase

  EXPECT_EQ(shared_token_count("the acme", "Acme Acme Corp"), 2u);
  EXPECT_EQ(shared_token_count("springfield", "Spring Field"), 1u);  // prefix, both >= 4 bytes
  EXPECT_EQ(shared_token_count("new", "Newark"), 0u);                // "new" is too short
  EXPECT_EQ(shared_token_count("the", "the acme"), 0u);
}

void penalties_equal_plain_definition(unsigned seed) {
  std::mt19937 rng(seed);
  const auto below = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"companies", "name"}, {"teams", "team_name"}, {"games", "home team"},
      {"funds", "symbol"},   {"cities", "city"},     {"stadiums", "venue"},
      {"orders", "code"},    {"products", "type"},   {"customers", "customer"}};
  const std::vector<SemanticType> types = {kEntity, kEntity, kPlace, kCode, kCategory};
  const std::vector<std::string> words = {
      "Acme", "acme", "ETF",         "fund",        "New",
      "York", "ny",   "Springfield", "Spring",      "Field",
      "club", "fc",   "stadium",     "Caf\xC3\xA9", "\xCE\x91\xCE\xB8",
      "42",   "home", "city",        "the"};
  const std::vector<std::pair<std::string, std::string>> initials = {{"ny", "new york"},
                                                                     {"NY", "New York City"},
                                                                     {"sf", "spring field"},
                                                                     {"ny", "ny"},
                                                                     {"ny", "ny nm"}};
  const auto text = [&](std::size_t max_words) {
    std::string out;
    for (std::size_t n = 1 + below(max_words); n > 0; --n) {
      if (!out.empty()) out += ' ';
      out += words[below(words.size())];
    }
    return out;
  };
  int changed = 0;
  // 3,000 rounds, and on until the rules have fired often enough to be compared.
  vk::testing::draw_until(
      3000, 30000,
      [&] {
        std::vector<CatalogCandidate> list;
        for (std::size_t i = 1 + below(6); i > 0; --i) {
          const auto& [table, field] = fields[below(fields.size())];
          std::string value = text(3);
          std::string matched = below(2) ? value.substr(0, value.find(' ')) : text(2);
          std::optional<std::string> alias;
          if (below(2)) alias = below(2) ? matched : text(2);
          CatalogCandidate c =
              candidate(table, field, types[below(types.size())], value, matched, alias);
          if (alias && below(3) == 0) c.matched_alias_evidence = {{*alias, "metadata", 2, {}, {}}};
          // A long value, whose facts the rules read in place of its text.
          if (below(4) == 0) make_long(c, text(2));
          c.ranking_score = static_cast<double>(below(5));
          if (below(4) == 0) {
            // The text read as the initials of an alias, or a whole hit of such a text.
            const auto& [text, expansion] = initials[below(initials.size())];
            c = below(2) ? initials_hit(table, field, c.semantic_type, value, text, expansion,
                                        c.ranking_score)
                         : candidate(table, field, c.semantic_type, text, below(2) ? "Ny" : text);
            c.ranking_score = static_cast<double>(below(5));
          }
          list.push_back(std::move(c));
        }
        const auto [actual, expected] = reranked_and_plain(list);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
          EXPECT_EQ(actual[i].ranking_score, expected[i].ranking_score);
          EXPECT_EQ(actual[i].matched_text, expected[i].matched_text);
          EXPECT_EQ(actual[i].resolver_candidate.name, expected[i].resolver_candidate.name);
        }
        // The ambiguity group reads long values' facts too.
        std::vector<CatalogCandidate> plain = actual;
        for (CatalogCandidate& c : plain) c.long_value.reset();
        const CatalogAmbiguity group = group_catalog_ambiguity(actual);
        EXPECT_EQ(group.in_group, group_catalog_ambiguity(plain).in_group);
        for (std::size_t i = 0; i < actual.size(); ++i) {
          // Scores start as whole numbers from 0 to 4; every rule makes them fractional or
          // negative.
          const double score = actual[i].ranking_score;
          changed += score < 0.0 || score != std::floor(score);
        }
      },
      [&] { return changed > 500; });
}

TEST(CatalogRerank, PenaltiesEqualPlainDefinition) {
  vk::testing::for_each_seed(20261216, penalties_equal_plain_definition);
}

}  // namespace
}  // namespace vk::db
