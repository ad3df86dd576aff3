// A lone letter in a whole query: one that repeats the designator before it ('unit 4b b') is read
// out of the query, one after a part's word ('row a' of 'seat 4a row a') is that part's letter,
// and the uncovered-word test, decided over the call's candidates, never drops a value while it
// keeps one that covers less of the query.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/normalize/normalize.hpp"
#include "db/resolve/candidate_conflicts.hpp"
#include "db/resolve/catalog_response.hpp"
#include "db/resolve/repeated_letters.hpp"
#include "tests/cpp/db/resolve/catalog_fixture.hpp"
#include "tests/cpp/reference/catalog_candidate.hpp"
#include "tests/cpp/reference/seeds.hpp"

namespace vk::db {
namespace {

using T = SemanticType;

TEST(RepeatedLetters, WorkedCases) {
  const struct {
    const char* query;
    std::optional<const char*> read;  // none: read as written
  } cases[] = {
      {"unit 4b b", "unit 4b"},
      {"niches 4b and b", "niches 4b"},
      {"suite 4b or b", "suite 4b"},
      {"UNIT 4B, B", "UNIT 4B,"},
      {"unit 4b & b", "unit 4b"},
      {"unit 4 b b", "unit 4 b"},
      {"unit 4b b b and b", "unit 4b"},
      {"unit 4b and b please", "unit 4b please"},
      {"unit-4b b", "unit-4b"},
      {"4b b", "4b"},
      {"seat 4a and a", "seat 4a"},
      // Another letter, a second connector, a word or a number between, a letter that leads a
      // number, an article before a word, a letter inside a token: as written.
      {"suite 4b or c", std::nullopt},
      {"unit 4b and or b", std::nullopt},
      {"unit 4b row b", std::nullopt},
      {"unit 4 and b", std::nullopt},
      {"unit 4b b 12", std::nullopt},
      {"gate 4a and a cafe", std::nullopt},
      {"unit 4b/b", std::nullopt},
      {"unit 4ab b", std::nullopt},
      {"seat 12c row c", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const std::optional<std::string> expected =
        c.read ? std::optional<std::string>(*c.read) : std::nullopt;
    EXPECT_EQ(without_repeated_letters(c.query), expected);
    EXPECT_EQ(reference::without_repeated_letters(c.query), expected);
  }
}

void repeated_letters_equal_plain_definition(unsigned seed) {
  constexpr auto kWords = std::to_array<std::string_view>(
      {"unit",    "4b",  "4B,", "b",    "B",   "b,",  "and", "or",  "&",
       "-",       "4",   "a",   "i",    "4a",  "4i",  "c",   "12c", "12",
       "unit-4b", "4-b", "row", "cafe", "the", "4ab", "x",   "(b)", "4b/b"});
  std::mt19937 rng(seed);
  int read_out = 0;
  // 20,000 rounds, and on until 1,000 queries were read without a letter.
  vk::testing::draw_until(
      20000, 200000,
      [&] {
        std::string query;
        for (std::size_t n = rng() % 8; n > 0; --n) {
          query += rng() % 5 == 0 ? "  " : " ";
          query += kWords[rng() % kWords.size()];
        }
        const std::optional<std::string> expected = reference::without_repeated_letters(query);
        ASSERT_EQ(without_repeated_letters(query), expected) << "'" << query << "'";
        read_out += expected.has_value();
      },
      [&] { return read_out > 1000; });
}

TEST(RepeatedLetters, EqualPlainDefinition) {
  vk::testing::for_each_seed(66, repeated_letters_equal_plain_definition);
}

// The production road: the context prepared once, each candidate's cover, the rule over all.
std::vector<bool> drops(std::string_view text, const std::vector<reference::CallCandidate>& call) {
  const ConflictContext context(text);
  const ConflictText matched(text, context);
  std::vector<TextCover> covers;
  for (const reference::CallCandidate& c : call) {
    const ConflictField field(context, c.type, c.field);
    std::optional<std::string> alias;
    if (c.alias) alias = normalize_text(*c.alias);
    covers.push_back(text_cover(matched, field, normalize_text(c.value),
                                alias ? std::optional<std::string_view>(*alias) : std::nullopt));
  }
  return uncovered_drops(covers, context);
}

TEST(UncoveredDrops, WorkedCases) {
  const struct {
    const char* text;
    std::vector<const char*> values;
    std::vector<bool> dropped;
  } cases[] = {
      // 'Unit 4B' covers 'unit' and not 'blue'; beside values that cover nothing, it stays.
      {"unit 4b blue", {"Unit 4B", "Suite 4B", "Niche 4B"}, {false, false, false}},
      // Alone with values that cover all, it goes, as before.
      {"unit 4b blue", {"Unit 4B", "Blue Unit 4B"}, {true, false}},
      // Beside a value that covers all and one that covers none, both others go.
      {"seat 12c row c",
       {"Seat 12C", "Row C Seat 12C", "Row D Seat 12C", "Box 12C"},
       {true, false, true, true}},
      // 'row' leads a part in 'Row B Seat 4A', so 'a' is its letter, though it is a word too.
      {"seat 4a row a", {"Seat 4A", "Row A Seat 4A", "Row B Seat 4A"}, {true, false, true}},
      {"seat 4i row i", {"Seat 4I", "Row I Seat 4I", "Row B Seat 4I"}, {true, false, true}},
      {"world war i", {"World War I", "World War II"}, {false, true}},
      // What a text writes after one part's word are alternatives.
      {"model 3 or model s", {"Model 3", "Model S", "Model X"}, {false, false, true}},
      // No value writes 'ate' before a letter: 'a' is the article it was. Where one does, the
      // column reads 'ate' as a part's word; no value writing it with 'a', 'Ate Pie' covers that
      // letter by not holding the word, and 'Ate B', which holds it, covers some.
      {"we ate a pie", {"Ate Pie", "Pie Shop"}, {false, true}},
      {"we ate a pie", {"Ate Pie", "Ate B"}, {false, true}},
      // So with a designator: no value writes 'row e', and 'Seat 12C' covers all of the text.
      {"seat 12c row e", {"Seat 12C", "Row C Seat 12C"}, {false, true}},
      // A word that only abbreviates a value's word explains nothing: 'Platform 9B', found by its
      // designator, covers none, and stays beside 'Stairs', which covers some.
      {"the pltfm 9b stairs", {"Platform 9B", "Stairs"}, {false, false}},
      {"pie a", {"Pie A", "Pie Shop"}, {false, true}},
      // Values that cover nothing keep each other.
      {"niches 4b and b", {"4B", "4C"}, {false, false}},
      // Without a designator, a value that covers none is kept for its spelling, and one that
      // covers some is dropped beside it; a code that covers none stays beside a value that
      // covers all ('US' beside 'New York'), while one that covers some goes.
      {"flights to la pas", {"The Pas", "La Paz"}, {true, false}},
      {"New York, US", {"New York", "US", "York"}, {false, false, true}},
      // Beside a value that covers all, one that covers none stays only where the text writes it
      // out by words that no such value holds: 'US' does, 'El Paso' does not. Where none covers
      // some, nothing goes.
      {"el peso mexicano", {"Mexican Peso", "El Paso", "Peso Pluma"}, {false, true, true}},
      {"el peso mexicano", {"Mexican Peso", "El Paso"}, {false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<reference::CallCandidate> call;
    for (const char* v : c.values) call.push_back({v, std::nullopt, T::kCategory, "place"});
    EXPECT_EQ(drops(c.text, call), c.dropped);
    EXPECT_EQ(reference::uncovered_drops(c.text, call), c.dropped);
  }
}

// Random whole texts of part words, letters, designators and other words, and calls of a few
// fields' candidates drawn from the same words and from values of parts: the prepared road gives
// the plain definition's answer, and, where the text writes a designator, no candidate is dropped
// while one that covers less of the text (a strict part of the words it covers) is kept.
void expect_calls_equal_plain_definition(unsigned seed) {
  constexpr auto kWords = std::to_array<std::string_view>(
      {"unit",  "units", "suite", "seat", "row",  "a",     "b",      "c",    "i",   "4a",
       "4b",    "12c",   "4",     "12",   "and",  "or",    "we",     "ate",  "pie", "plan",
       "war",   "ii",    "blue",  "gate", "type", "class", "niches", "7",    "x",   "the",
       "place", "cafe",  "Row",   "B",    "4 b",  "apt",   "new",    "york", "us"});
  // clang-format off
  constexpr auto kValues = std::to_array<std::string_view>(
      {"Row A Seat 4A", "Row B Seat 4A", "Seat 4A", "Unit 4B", "Suite 4B", "Plan B", "Plan C",
       "Pie A", "World War I", "World War II", "Gate 4A Cafe", "4B", "A", "Type A",
       "Row C Seat 12C", "Unit 4 B", "Blue Unit 4B", "The", "Apartment 4B", "New York", "US"});
  // clang-format on
  constexpr auto kFields =
      std::to_array<std::string_view>({"place", "row", "seat", "type", "name", "unit"});
  std::mt19937 rng(seed);
  const auto text = [&](std::size_t most) {
    std::string out;
    for (std::size_t n = rng() % (most + 1); n > 0; --n) {
      if (!out.empty()) out += ' ';
      out += kWords[rng() % kWords.size()];
    }
    return out;
  };
  int dropped = 0;
  int kept_beside_none = 0;  // calls where a value covering some stays beside one covering none
  int none_dropped = 0;      // values covering none dropped beside one covering all
  int read_letters = 0;
  // 6,000 rounds, and on until every branch of the rule was met often enough to be compared.
  const auto met = [&] {
    return dropped > 120 && kept_beside_none > 100 && none_dropped > 25 && read_letters > 100;
  };
  vk::testing::draw_until(
      6000, 60000,
      [&] {
        const std::string query = text(6);
        std::vector<reference::CallCandidate> call;
        for (std::size_t n = 1 + rng() % 6; n > 0; --n) {
          reference::CallCandidate& c = call.emplace_back();
          c.value = rng() % 2 ? std::string(kValues[rng() % kValues.size()]) : text(4);
          if (rng() % 5 == 0) c.alias = text(2);
          c.type = static_cast<T>(rng() % 10);
          c.field = kFields[rng() % kFields.size()];
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + ", text '" + query + "'");
        const std::vector<bool> expected = reference::uncovered_drops(query, call);
        ASSERT_EQ(drops(query, call), expected);
        if (number_designators(normalize_text(query)).empty()) return;
        const reference::CallCovers covers = reference::call_covers(query, call);
        const auto strict_part = [](const std::vector<std::string>& x,
                                    const std::vector<std::string>& y) {
          return x.size() < y.size() && std::all_of(x.begin(), x.end(), [&](const std::string& w) {
                   return std::find(y.begin(), y.end(), w) != y.end();
                 });
        };
        bool some_kept_beside_none = false;
        for (std::size_t d = 0; d < call.size(); ++d) {
          read_letters += std::any_of(covers.required[d].begin(), covers.required[d].end(),
                                      [](const std::string& w) { return w.starts_with("p:"); });
          const bool none = !covers.explains[d] && !covers.writes_a_part[d];
          if (!expected[d]) {
            const bool some =
                !none &&
                std::any_of(covers.required[d].begin(), covers.required[d].end(),
                            [&](const std::string& w) {
                              return std::find(covers.covered[d].begin(), covers.covered[d].end(),
                                               w) == covers.covered[d].end();
                            });
            some_kept_beside_none = some_kept_beside_none || some;
            continue;
          }
          ++dropped;
          none_dropped += none;
          for (std::size_t k = 0; k < call.size(); ++k) {
            if (expected[k]) continue;
            ASSERT_FALSE(strict_part(covers.covered[k], covers.covered[d]))
                << "'" << call[d].value << "' dropped, '" << call[k].value << "' kept";
          }
        }
        kept_beside_none += some_kept_beside_none;
      },
      met);
  // Every branch of the rule is met.
  EXPECT_GT(dropped, 120);
  EXPECT_GT(kept_beside_none, 100);
  EXPECT_GT(none_dropped, 25);
  EXPECT_GT(read_letters, 100);
}

TEST(UncoveredDrops, EqualPlainDefinitionAndDropNoneCoveringMore) {
  for (const unsigned seed : {1u, 2u, 3u})
    vk::testing::for_each_seed(seed, expect_calls_equal_plain_definition);
}

// The table of the lone-letter queries: each answers with its value first, and a repeated letter
// answers as the query without it.
TEST(ResolveCatalogText, LoneLettersInAQuery) {
  using testing::catalog_of;
  const std::vector<std::string> units = {"Unit 4B", "Unit 4C", "Suite 4B", "Niche 4B",
                                          "Property 4B"};
  const std::vector<std::string> codes = {"4B", "4C", "5B", "6A"};
  const struct {
    std::vector<std::string> values;
    T type;
    const char* text;
    const char* first;
    std::optional<const char*> as;     // answers as this text
    std::optional<const char*> never;  // is never an answer
  } rows[] = {
      {units, T::kCategory, "unit 4b b", "Unit 4B", "unit 4b", std::nullopt},
      {units, T::kCategory, "properties 4b and b", "Property 4B", "properties 4b", std::nullopt},
      {units, T::kCategory, "suite 4b or b", "Suite 4B", "suite 4b", std::nullopt},
      {{"Floor 3B", "Unit 3B", "Floor 3C"},
       T::kCategory,
       "floor 3b b",
       "Floor 3B",
       "floor 3b",
       std::nullopt},
      {{"Building 2 Apartment 7B", "Building 3 Apartment 7B", "Building 2 Apartment 7C",
        "Building 3 Apartment 7C"},
       T::kCategory,
       "building 2 apartment 7b b",
       "Building 2 Apartment 7B",
       "building 2 apartment 7b",
       "Building 3 Apartment 7B"},
      {{"Seat 12C", "Row C Seat 12C", "Row D Seat 12C", "Seat 12D"},
       T::kCategory,
       "seat 12c row c",
       "Row C Seat 12C",
       std::nullopt,
       "Row D Seat 12C"},
      {{"Seat 4A", "Row A Seat 4A", "Row B Seat 4A", "Seat 4B"},
       T::kCategory,
       "seat 4a row a",
       "Row A Seat 4A",
       std::nullopt,
       "Row B Seat 4A"},
      {{"Seat 4I", "Row I Seat 4I", "Row B Seat 4I", "Seat 4B"},
       T::kCategory,
       "seat 4i row i",
       "Row I Seat 4I",
       std::nullopt,
       "Row B Seat 4I"},
      {codes, T::kCode, "niches 4b and b", "4B", "niches 4b", std::nullopt},
  };
  const auto values_of = [](const CatalogResponse& r) {
    std::vector<std::string> out;
    for (const CatalogResponseCandidate& c : r.candidates)
      out.push_back(c.candidate.resolver_candidate.name);
    return out;
  };
  const auto scores_of = [](const CatalogResponse& r) {
    std::vector<double> out;
    for (const CatalogResponseCandidate& c : r.candidates) out.push_back(c.candidate.ranking_score);
    return out;
  };
  CatalogResolveOptions options;
  options.top_n = 6;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const WrappedCatalog catalog = catalog_of({{"records", "place", row.type, row.values}});
    const auto answer =
        resolve_catalog_text(catalog, row.text, options, CatalogResolveEngine::kWholeText);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->query, row.text);
    const std::vector<std::string> found = values_of(*answer);
    EXPECT_EQ(found.empty() ? "(nothing)" : found.front(), row.first);
    if (row.never) {
      EXPECT_EQ(std::count(found.begin(), found.end(), *row.never), 0);
    }
    if (row.as) {
      const auto plain =
          resolve_catalog_text(catalog, *row.as, options, CatalogResolveEngine::kWholeText);
      ASSERT_TRUE(plain.has_value());
      EXPECT_EQ(found, values_of(*plain));
      EXPECT_EQ(scores_of(*answer), scores_of(*plain));
    }
  }
}

}  // namespace
}  // namespace vk::db
