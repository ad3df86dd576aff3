#include "db/aliases/paired_mining.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "db/aliases/column_pairing.hpp"
#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

using Aliases = std::vector<GeneratedAlias>;
using Rows = std::vector<ValueAliasCount>;
using Texts = std::vector<std::string>;

FieldProfile field(std::string name, SemanticType type, std::vector<std::string> values = {}) {
  FieldProfile f = testing::field_named(std::move(name), type);
  f.value_counts = testing::values_of(values);
  return f;
}

TEST(SplitAliasList, Pieces) {
  struct Row {
    std::string_view text;
    Texts pieces;
  } rows[] = {
      {"  Alpha; Beta |Gamma  ", {"Alpha", "Beta", "Gamma"}},
      {"Alpha, Beta", {"Alpha, Beta"}},
      {"Alpha\tBeta/Gamma", {"Alpha\tBeta/Gamma"}},
      {";;", {";;"}},
      {" ; | ", {"; |"}},
      {"  \n ", {}},
      {"", {}},
      {"Acme Ltd; ACME LTD; acme ltd.", {"Acme Ltd"}},
      {"Alpha\r\nBeta\r\nGamma\r\n", {"Alpha", "Beta", "Gamma"}},
      // The first piece without a normal form is kept, later ones are dropped.
      {"--; Alpha; ..", {"--", "Alpha"}},
  };
  for (const Row& row : rows) EXPECT_EQ(split_alias_list(row.text), row.pieces) << row.text;
}

TEST(MinePairedAliases, StatusLabels) {
  const FieldProfile codes = field("status_code", SemanticType::kCode, {"C", "O"});
  const Rows rows = {{"C", "Closed", 12}};
  EXPECT_EQ(mine_paired_aliases(codes, field("status_label", SemanticType::kCategory), rows),
            (Aliases{{"C", "complete", 12},
                     {"C", "completed", 12},
                     {"C", "done", 12},
                     {"C", "finished", 12},
                     {"C", "resolved", 12}}));
  // Not a status column: no derivations.
  EXPECT_EQ(mine_paired_aliases(codes, field("priority_type", SemanticType::kCategory), rows),
            Aliases{});
  // A synonym that is itself a code of the field reaches no code.
  const FieldProfile with_done = field("status_code", SemanticType::kCode, {"C", "done"});
  EXPECT_EQ(mine_paired_aliases(with_done, field("status", SemanticType::kCategory), rows).size(),
            4u);
}

TEST(MinePairedAliases, PlaceLabels) {
  const FieldProfile codes = field("country_code", SemanticType::kCode, {"US", "DE"});
  const FieldProfile names = field("country_name", SemanticType::kLocation);
  // Both labels lead to one exonym group: each text once, with 5 + 2; the group's own "US" is
  // the code itself and dropped.
  const Aliases us =
      mine_paired_aliases(codes, names, Rows{{"US", "United States", 5}, {"US", "USA", 2}});
  ASSERT_FALSE(us.empty());
  for (const GeneratedAlias& a : us) {
    EXPECT_EQ(a.value, "US") << a.alias;
    EXPECT_NE(a.alias, "US");
  }
  const auto find = [&](std::string_view alias) {
    for (const GeneratedAlias& a : us) {
      if (a.alias == alias) return a.count;
    }
    return std::uint64_t{0};
  };
  EXPECT_EQ(find("United States of America"), 7u);
  EXPECT_EQ(find("American"), 0u);  // demonyms come lower-case
  EXPECT_EQ(find("american"), 7u);

  // Two codes whose labels derive the same text: it reaches neither.
  const Aliases twice = mine_paired_aliases(
      codes, names, Rows{{"US", "United States", 1}, {"DE", "United States", 1}});
  EXPECT_EQ(twice, Aliases{});

  // Codes are told apart by normal forms: the first row's text is kept.
  const Aliases de =
      mine_paired_aliases(codes, names, Rows{{"DE", "Germany", 1}, {"de", "Germany", 1}});
  ASSERT_FALSE(de.empty());
  for (const GeneratedAlias& a : de) EXPECT_EQ(a.value, "DE");
  EXPECT_EQ(de.front().count, 2u);
}

TEST(MinePairedAliases, OrganisationLabelsAndListedTexts) {
  const FieldProfile codes = field("ticker", SemanticType::kCode, {"ACME", "GLBX"});
  const FieldProfile names = field("company_name", SemanticType::kEntityName);
  // Two pieces of one row yield one key: the row's count is added per candidate.
  EXPECT_EQ(
      mine_paired_aliases(codes, names, Rows{{"ACME", "Acme Widgets Inc | Acme Widgets GmbH", 3}}),
      (Aliases{{"ACME", "Acme Widgets", 6}, {"ACME", "Widgets", 6}}));
  // Mined counts keep a 0.
  EXPECT_EQ(mine_paired_aliases(codes, names, Rows{{"GLBX", "Globex Holdings", 0}}),
            (Aliases{{"GLBX", "Globex", 0}}));
}

// A table with the headers Name, Country_Code and Also_Known_As pairs and mines exactly as the
// same table with lower-case headers (docs/design.md, item 10).
TEST(MinePairedAliases, CapitalisedHeadersPairAndMineAsLowerCase) {
  const auto table = [](bool capitalised) {
    const auto name = [&](const char* upper, const char* lower) {
      return std::string(capitalised ? upper : lower);
    };
    std::vector<FieldProfile> fields{
        field(name("Name", "name"), SemanticType::kLocation),
        field(name("Country_Code", "country_code"), SemanticType::kCode, {"DE", "FR"}),
        field(name("Also_Known_As", "also_known_as"), SemanticType::kLocation),
    };
    fields[0].stats.location_like_ratio = 1.0;  // place names, though the column says "name"
    return fields;
  };
  const Rows rows = {{"DE", "Germany", 3}, {"FR", "France; La France", 2}};
  const CatalogBuildConfig config;
  const auto outcome = [&](const std::vector<FieldProfile>& fields) {
    std::vector<std::pair<bool, Aliases>> out;
    for (const FieldProfile& code : fields) {
      for (const FieldProfile& other : fields) {
        if (&code == &other) continue;
        const bool paired = pair_alias_columns(code, other, config);
        out.emplace_back(paired, paired ? mine_paired_aliases(code, other, rows) : Aliases{});
      }
    }
    return out;
  };
  const auto lower = outcome(table(false));
  EXPECT_EQ(outcome(table(true)), lower);
  // Country_Code pairs with Name only (Also_Known_As is an alias column), and mines exonyms.
  std::size_t paired = 0;
  for (const auto& [is_paired, aliases] : lower) {
    paired += is_paired;
    if (is_paired) {
      EXPECT_FALSE(aliases.empty());
    }
  }
  EXPECT_EQ(paired, 1u);
}

TEST(MinePairedAliases, FieldsThatGiveNothing) {
  const Rows rows = {{"DE", "Germany", 1}};
  const FieldProfile names = field("country_name", SemanticType::kLocation);
  EXPECT_EQ(
      mine_paired_aliases(field("country_code", SemanticType::kIdentifier, {"DE"}), names, rows),
      Aliases{});
  EXPECT_EQ(mine_paired_aliases(field("country_code", SemanticType::kCode, {"DE"}),
                                field("notes", SemanticType::kLongText), rows),
            Aliases{});
  EXPECT_EQ(mine_paired_aliases(field("country_code", SemanticType::kCode, {"DE"}), names,
                                Rows{{"..", "Germany", 1}}),
            Aliases{});
}

// A text a pair sample gives to several values (told apart by normal form) is the alias of none
// of them; one that stands for one value keeps it, in the order of the three routes.
TEST(PairSampleAliases, SharedTextsAreNobodysAlias) {
  const FieldProfile cities = field("name", SemanticType::kEntityName,
                                    {"Springfield", "Salem", "Munich", "Paris", "SALEM"});
  const FieldProfile countries = field("country_code", SemanticType::kCode);
  EXPECT_EQ(pair_sample_aliases(cities, countries, false,
                                Rows{{"Springfield", "US", 3},
                                     {"Munich", "DE", 1},
                                     {"Salem", "us", 2},
                                     {"Paris", "FR;EU", 4},
                                     {"SALEM", "MA", 1},
                                     {"Salem", "MA", 2}}),
            (Aliases{{"Munich", "DE", 1},
                     {"Paris", "FR", 4},
                     {"Paris", "EU", 4},
                     {"SALEM", "MA", 1},
                     {"Salem", "MA", 2}}));

  // One-to-one pairs keep every alias; a repeated row of one value shares nothing.
  const FieldProfile names = field("name", SemanticType::kLocation, {"Germany", "France"});
  const Rows iso3 = {{"Germany", "DEU", 2}, {"France", "FRA", 1}, {"Germany", "DEU", 1}};
  EXPECT_EQ(pair_sample_aliases(names, field("iso3", SemanticType::kCode), false, iso3),
            (Aliases{{"Germany", "DEU", 2}, {"France", "FRA", 1}, {"Germany", "DEU", 1}}));
}

TEST(PairSampleAliases, RoutesMeetInOneRule) {
  // The label of AW is a listed text of AW and an organisation form of ACME's label: two values.
  const FieldProfile tickers = field("ticker", SemanticType::kCode, {"ACME", "AW"});
  const FieldProfile names = field("company_name", SemanticType::kEntityName);
  const Rows rows = {{"ACME", "Acme Widgets Inc", 1}, {"AW", "Acme Widgets", 1}};
  const Aliases mined = mine_paired_aliases(tickers, names, rows);
  ASSERT_NE(std::find(mined.begin(), mined.end(), GeneratedAlias{"ACME", "Acme Widgets", 1}),
            mined.end());
  for (const GeneratedAlias& a : pair_sample_aliases(tickers, names, false, rows)) {
    EXPECT_NE(a.alias, "Acme Widgets") << a.value;
  }

  // A contact column lends only its domain forms, never its raw texts.
  const FieldProfile companies = field("company_name", SemanticType::kEntityName, {"Globex Corp"});
  const Aliases domains =
      pair_sample_aliases(companies, field("website", SemanticType::kIdentifier), true,
                          Rows{{"Globex Corp", "https://globex.com", 1}});
  EXPECT_EQ(domains, (Aliases{{"Globex Corp", "globex", 1}, {"Globex Corp", "globex.com", 1}}));
}

}  // namespace
}  // namespace vk::db
