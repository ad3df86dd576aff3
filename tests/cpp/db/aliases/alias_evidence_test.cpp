/*
 * Tests how the alias evidence builder of vk::db turns a field profile and its values into sorted
 * evidence records. Covered are direct inserts into an EvidenceMap, recorded aliases joined to
 * values by normal form, embedded aliases, location tables, and chain generators. The gates that
 * decide which chain slots run are tested too. The record helper fills a FieldProfile's
 * value_aliases the way catalog building would, and of_source and find pick records out of the
 * builder's list by exact text. The tests pin how counts add up and saturate, which text survives
 * when entries share a normal form, and the order of the output by alias, source and year range.
 */
#include "db/aliases/alias_evidence.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <span>

#include "core/normalize/name_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "db/aliases/domain_aliases.hpp"
#include "db/aliases/generator_chain.hpp"
#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {

// gtest calls this overload to print AliasEvidence in failure messages. A year range is printed
// only when at least one end is set, with "-" for the absent end.
void PrintTo(const AliasEvidence& e, std::ostream* os) {
  *os << "{\"" << e.value << "\", \"" << e.alias << "\", \"" << e.source_field << "\", " << e.count;
  if (e.valid_from_year || e.valid_to_year) {
    *os << ", " << (e.valid_from_year ? std::to_string(*e.valid_from_year) : "-") << ".."
        << (e.valid_to_year ? std::to_string(*e.valid_to_year) : "-");
  }
  *os << "}";
}

namespace {

using Evidence = std::vector<AliasEvidence>;
// Shorthand for an absent valid_from_year or valid_to_year in expected records and inserts.
constexpr auto kNoYear = std::nullopt;
// Largest count, used to show that adding to it saturates instead of wrapping to a small number.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Adds an alias under the entry whose value text is exactly value, or starts a new entry. "lyon"
// and "Lyon" are therefore separate entries here; joining them by normal form is left to the
// builder.
void record(FieldProfile& f, std::string value, std::string alias, std::string source,
            std::uint64_t count, std::optional<std::int32_t> from = std::nullopt,
            std::optional<std::int32_t> to = std::nullopt) {
  for (FieldValueAliases& entry : f.value_aliases) {
    if (entry.value == value) {
      entry.aliases.push_back({std::move(alias), std::move(source), count, from, to});
      return;
    }
  }
  f.value_aliases.push_back(
      {std::move(value), {{std::move(alias), std::move(source), count, from, to}}});
}

// Keeps the builder's order, so an expected list compared with the result must be in sorted order
// too.
Evidence of_source(const Evidence& all, std::string_view source) {
  Evidence out;
  for (const AliasEvidence& e : all) {
    if (e.source_field == source) out.push_back(e);
  }
  return out;
}

// Returns the first record with exactly this alias text and source, or nullptr. A differently
// cased alias is not found.
const AliasEvidence* find(const Evidence& all, std::string_view alias, std::string_view source) {
  for (const AliasEvidence& e : all) {
    if (e.alias == alias && e.source_field == source) return &e;
  }
  return nullptr;
}

// A record the evidence must hold: its alias under its source, with the value text given.
struct Wanted {
  const char* value;
  const char* alias;
  const char* source;
};

// ASSERT_NE ends the calling test at the first missing record, so later wanted rows are not
// reported. Each found record must belong to the given value and carry count 1.
void expect_records(const Evidence& all, std::span<const Wanted> wanted) {
  for (const Wanted& want : wanted) {
    const AliasEvidence* e = find(all, want.alias, want.source);
    ASSERT_NE(e, nullptr) << want.alias << " / " << want.source;
    EXPECT_EQ(e->value, want.value) << want.alias;
    EXPECT_EQ(e->count, 1u) << want.alias;
  }
}

TEST(InsertAliasEvidence, KeysAndCounts) {
  EvidenceMap map;
  // Value and alias are both keyed by their normal forms. This insert and the next share one key,
  // so their counts add as 2 + 3 = 5, and the first texts are kept trimmed as "St. Louis" and "The
  // Lou".
  insert_alias_evidence(map, "St. Louis", "  The Lou  ", "metadata", 2, kNoYear, kNoYear);
  insert_alias_evidence(map, "ST LOUIS", "the lou", "metadata", 3, kNoYear, kNoYear);    // merged
  // An alias whose normal form equals the value's is dropped, as is a one-character alias and a
  // value with no normal form.
  insert_alias_evidence(map, "St. Louis", "ST LOUIS", "metadata", 1, kNoYear, kNoYear);  // itself
  insert_alias_evidence(map, "St. Louis", "L.", "metadata", 1, kNoYear, kNoYear);  // 1 character
  insert_alias_evidence(map, "...", "The Lou", "metadata", 1, kNoYear, kNoYear);   // no value
  // The year range is part of the key, so this starts a record apart from the yearless "The Lou".
  // Adding 1 next to kMax leaves the count at kMax.
  insert_alias_evidence(map, "St. Louis", "The Lou", "metadata", kMax, 1990, kNoYear);
  insert_alias_evidence(map, "St. Louis", "The Lou", "metadata", 1, 1990, kNoYear);  // saturates
  // A count of 0 still makes a record; only the text rules above drop one.
  insert_alias_evidence(map, "St. Louis", "Mound City", "metadata", 0, kNoYear, kNoYear);
  // Three keys remain: Mound City, The Lou without years, and The Lou from 1990.
  EXPECT_EQ(map.size(), 3u);
  // Sorted by alias and then by year range: "Mound City" before "The Lou", and the yearless record
  // before the one from 1990.
  EXPECT_EQ(map.take_sorted(), (Evidence{
                                   {"St. Louis", "Mound City", "metadata", 0, kNoYear, kNoYear},
                                   {"St. Louis", "The Lou", "metadata", 5, kNoYear, kNoYear},
                                   {"St. Louis", "The Lou", "metadata", kMax, 1990, kNoYear},
                               }));
}

TEST(BuildGeneratedAliasMap, NothingToBuildFrom) {
  // A field that is not resolvable yields no evidence, even with a recorded alias whose value is
  // in the list.
  FieldProfile f = testing::field_named("city", SemanticType::kLocation, /*resolvable=*/false);
  record(f, "Paris", "City of Light", "metadata", 1);
  const auto values = testing::values_of({"Paris"});
  EXPECT_EQ(build_generated_alias_map(f, values), Evidence{});
  f.eligibility.resolvable = true;
  // A resolvable field still yields nothing with no values, or with values that have no normal
  // form.
  EXPECT_EQ(build_generated_alias_map(f, {}), Evidence{});
  EXPECT_EQ(build_generated_alias_map(f, testing::values_of({"--", " "})), Evidence{});
}

TEST(BuildGeneratedAliasMap, RecordedAliases) {
  FieldProfile f = testing::field_named("tag", SemanticType::kUnknown);
  // value_counts holds "Gone", but only the values passed to the builder count, and "Gone" is not
  // among them, so its recorded alias is dropped.
  f.value_counts = testing::values_of({"Gone"});
  record(f, "Gone", "Departed", "metadata", 4);  // not in the value list: dropped
  record(f, "lyon", "  Lugdunum ", "metadata", 2);
  record(f, "lyon", "LUGDUNUM", "metadata", 3);  // one key: summed, first text kept
  record(f, "lyon", "Lugdunum", "metadata", 1, 1, 400);
  record(f, "lyon", "Lyon!", "metadata", 1);  // its own value
  record(f, "lyon", "L", "metadata", 1);      // one character
  record(f, "lyon", "Lion", "old_name", 0);   // count 0 kept
  record(f, "lyon", "Lugdunum", "embedded_alias", 1);
  // The aliases were recorded under "lyon", but the output names the value "Lyon" because the join
  // is by normal form. Counts come from the records (2 + 3 = 5), not from the value's 7.
  const std::vector<ValueCount> values = {{"Lyon", 7}};
  // Order is by alias (Lion before Lugdunum), then by source (embedded_alias before metadata),
  // then by years with the yearless metadata record first.
  EXPECT_EQ(build_generated_alias_map(f, values),
            (Evidence{
                {"Lyon", "Lion", "old_name", 0, kNoYear, kNoYear},
                {"Lyon", "Lugdunum", "embedded_alias", 1, kNoYear, kNoYear},
                {"Lyon", "Lugdunum", "metadata", 5, kNoYear, kNoYear},
                {"Lyon", "Lugdunum", "metadata", 1, 1, 400},
            }));
}

TEST(BuildGeneratedAliasMap, ValueIndexAndEmbeddedAliases) {
  // The last entry of a normal form wins, text and count; both entries bring that count.
  FieldProfile f = testing::field_named("company", SemanticType::kCategory);
  record(f, "acme holdings (ah)", "Acme Holdings", "embedded_alias", 10);
  // Both values share one normal form. The last entry wins, so the text is "ACME HOLDINGS (AH)"
  // with count 3, and each of the two entries adds that 3. The recorded alias thus reaches 10 + 3
  // + 3 = 16.
  const std::vector<ValueCount> values = {{"Acme Holdings (AH)", 10}, {"ACME HOLDINGS (AH)", 3}};
  const Evidence all = build_generated_alias_map(f, values);
  const AliasEvidence* recorded = find(all, "Acme Holdings", "embedded_alias");
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(recorded->value, "ACME HOLDINGS (AH)");
  EXPECT_EQ(recorded->count, 10u + 3u + 3u);
  for (const AliasEvidence& e : of_source(all, "embedded_alias")) {
    EXPECT_EQ(e.value, "ACME HOLDINGS (AH)") << e.alias;
    // Every embedded alias is found once per entry, and each entry brings 3, so each record has at
    // least 6 and the later value's text.
    EXPECT_GE(e.count, 6u) << e.alias;
  }
  // A value of count 0 brings 1.
  const Evidence zero =
      build_generated_alias_map(f, std::vector<ValueCount>{{"Beta Group (BG)", 0}});
  ASSERT_FALSE(zero.empty());
  for (const AliasEvidence& e : zero) EXPECT_EQ(e.count, 1u) << e.alias;
}

// The embedded aliases skip name_variants only for values that cannot have any: compared with
// it on random values over the words that make up doing-business-as phrases (in several
// spellings and cases, split by odd white space), parentheses and plain name words.
TEST(EmbeddedAliases, EqualNameVariants) {
  // Building blocks for random values: doing-business-as markers in several spellings, single
  // letters that can form such markers, parentheses, and plain name words including a non-ASCII
  // letter.
  const std::vector<std::string> pieces = {
      "Acme",    "Holdings", "Quick",    "Mart",   "Inc.",  "the",   "d",        "b",
      "a",       "f",        "k",        "D.B.A.", "d/b/a", "DBA",   "aka",      "A.K.A.",
      "fka",     "doing",    "business", "as",     "also",  "known", "formerly", "Previously",
      "trading", "(",        ")",        "(AH)",   "&",     "St.",   "\u00e9",   "1st"};
  const std::vector<std::string> gaps = {" ", "  ", "\t", "\u00a0", "\u2003", "-", ", "};
  // The fixed seed makes the same 20000 values on every run, so a failure reproduces.
  std::mt19937 rng(41);
  for (int round = 0; round < 20000; ++round) {
    std::string value;
    // Each value has 1 to 7 pieces, joined by gaps drawn from ordinary and non-ASCII spaces, a
    // tab, a hyphen and a comma.
    for (std::size_t n = 1 + rng() % 7; n > 0; --n) {
      if (!value.empty()) value += gaps[rng() % gaps.size()];
      value += pieces[rng() % pieces.size()];
    }
    // embedded_aliases receives the value together with its normal form and must return exactly
    // what name_variants returns for the value alone.
    EXPECT_EQ(embedded_aliases(value, normalize_text(value)), name_variants(value)) << value;
  }
}

TEST(BuildGeneratedAliasMap, ChainItemsNeverAdd) {
  FieldProfile f = testing::field_named("company", SemanticType::kEntityName);
  f.eligibility.reasons = {"entity_value_like"};
  // The recorded chain-kind alias keeps its count of 7. The chain also produces "Acme Widgets" for
  // this value, but that does not raise the count, and "Widgets" is added with count 1.
  record(f, "Acme Widgets, Inc.", "Acme Widgets", "generated_organization_alias", 7);
  const Evidence all = build_generated_alias_map(f, testing::values_of({"Acme Widgets, Inc."}));
  EXPECT_EQ(
      of_source(all, "generated_organization_alias"),
      (Evidence{
          {"Acme Widgets, Inc.", "Acme Widgets", "generated_organization_alias", 7, kNoYear,
           kNoYear},
          {"Acme Widgets, Inc.", "Widgets", "generated_organization_alias", 1, kNoYear, kNoYear},
      }));
}

TEST(BuildGeneratedAliasMap, OrderOfSources) {
  FieldProfile f = testing::field_named("tag", SemanticType::kUnknown);
  // One alias recorded under three sources gives three records, because the source is part of the
  // key.
  for (const char* source : {"metadata", "generated_delimiter_alias", "embedded_alias"}) {
    record(f, "Oak", "Quercus", source, 1);
  }
  // These two year ranges and the yearless record above are three distinct keys.
  record(f, "Oak", "Quercus", "metadata", 1, 2000, kNoYear);
  record(f, "Oak", "Quercus", "metadata", 1, kNoYear, 1999);
  record(f, "Oak", "Acorn tree", "metadata", 1);
  std::vector<std::pair<std::string, std::optional<std::int32_t>>> order;
  for (const AliasEvidence& e : build_generated_alias_map(f, testing::values_of({"Oak"}))) {
    // Only one year is carried per record: the start year if set, otherwise the end year.
    order.emplace_back(e.alias + "/" + e.source_field,
                       e.valid_from_year ? e.valid_from_year : e.valid_to_year);
  }
  // Sorted by alias, then by source name, then by year range, with the yearless record first.
  EXPECT_EQ(order, (decltype(order){
                       {"Acorn tree/metadata", kNoYear},
                       {"Quercus/embedded_alias", kNoYear},
                       {"Quercus/generated_delimiter_alias", kNoYear},
                       {"Quercus/metadata", kNoYear},
                       {"Quercus/metadata", 1999},  // (absent, 1999) before (2000, absent)
                       {"Quercus/metadata", 2000},
                   }));
}

TEST(BuildGeneratedAliasMap, LocationTables) {
  // A column of states gains region names; a column of countries gains none (docs/design.md,
  // item 8), but keeps its exonyms.
  const std::vector<ValueCount> values = {{"CA", 5}, {"Germany", 2}, {"Georgia", 1}};
  const Evidence states =
      build_generated_alias_map(testing::field_named("state", SemanticType::kLocation), values);
  // In a state column "CA" gains "California", carrying the value's own count of 5.
  const AliasEvidence* california = find(states, "California", "location_abbreviation");
  ASSERT_NE(california, nullptr);
  EXPECT_EQ(california->value, "CA");
  EXPECT_EQ(california->count, 5u);
  // Each of these names is treated as a country column: no abbreviation records, but exonyms are
  // still added.
  for (const char* name : {"country", "Country_Code", "nationality", "home nation"}) {
    const Evidence countries =
        build_generated_alias_map(testing::field_named(name, SemanticType::kLocation), values);
    EXPECT_EQ(of_source(countries, "location_abbreviation"), Evidence{}) << name;
    EXPECT_NE(find(countries, "Deutschland", "location_exonym"), nullptr) << name;
  }
  // A region name gains its code; only Location fields get table forms.
  const Evidence georgia = build_generated_alias_map(
      testing::field_named("region", SemanticType::kLocation), testing::values_of({"Georgia"}));
  // The table works in reverse too: a full region name gains its code.
  EXPECT_NE(find(georgia, "GA", "location_abbreviation"), nullptr);
  // The same values in a Category field get neither abbreviations nor exonyms.
  const Evidence category =
      build_generated_alias_map(testing::field_named("region", SemanticType::kCategory),
                                testing::values_of({"Georgia", "Germany"}));
  EXPECT_EQ(of_source(category, "location_abbreviation"), Evidence{});
  EXPECT_EQ(of_source(category, "location_exonym"), Evidence{});
  // Two entries of one normal form each bring the index count.
  const Evidence twice =
      build_generated_alias_map(testing::field_named("country", SemanticType::kLocation),
                                std::vector<ValueCount>{{"Germany", 10}, {"GERMANY", 3}});
  // The last of the two entries names the value ("GERMANY"), and each brings its count of 3,
  // giving 6 rather than 10 + 3.
  const AliasEvidence* deutschland = find(twice, "Deutschland", "location_exonym");
  ASSERT_NE(deutschland, nullptr);
  EXPECT_EQ(deutschland->value, "GERMANY");
  EXPECT_EQ(deutschland->count, 6u);
}

TEST(GeneratorChain, FixedKindsAndConditions) {
  std::vector<std::string_view> kinds;
  for (const GeneratorSlot& slot : generator_chain()) kinds.push_back(slot.kind);
  // Slot order is fixed. The strings checked below depend on it, one character per slot.
  EXPECT_EQ(kinds, (std::vector<std::string_view>{
                       "generated_delimiter_alias",
                       "generated_spelling_variant_alias",
                       "generated_status_alias",
                       "generated_qualifier_alias",
                       "generated_location_prefix_alias",
                       "generated_location_demonym_alias",
                       "generated_location_name_abbreviation_alias",
                       "generated_location_code_alias",
                       "generated_organization_alias",
                       "generated_article_alias",
                       "generated_inflection_alias",
                       "generated_initialism",
                       "generated_person_alias",
                       "generated_person_nickname_alias",
                   }));

  // Which slots run for which field.
  const auto running = [](const FieldProfile& f) {
    const auto values = testing::values_of({"Robert Smith", "Jane Doe"});
    ChainInput input(f, values);
    std::string slots;
    for (const GeneratorSlot& slot : generator_chain()) slots += slot.runs(input) ? '1' : '0';
    return slots;
  };
  // A Location city runs slots 1, 2 and 4 to 7: delimiter, spelling variant, and the qualifier and
  // location slots other than location codes.
  EXPECT_EQ(running(testing::field_named("city", SemanticType::kLocation)), "11011110000000");
  EXPECT_EQ(running(testing::field_named("order_status", SemanticType::kCategory)),
            "11100000000000");
  // A Code column runs only the delimiter and location-code slots.
  EXPECT_EQ(running(testing::field_named("country_iso", SemanticType::kCode)), "10000001000000");
  // An entity-name field with person values runs delimiter, spelling variant, qualifier, article,
  // initialism, person and nickname, but not organisation.
  EXPECT_EQ(running(testing::field_named("owner", SemanticType::kEntityName)), "11010000010111");
  // The same field marked not resolvable runs no slot at all.
  EXPECT_EQ(running(testing::field_named("owner", SemanticType::kEntityName, false)),
            "00000000000000");
}

// The one-pass answers of the three share gates against the gates themselves.
TEST(GeneratorChain, ShareGateAnswersEqualTheGates) {
  // A mix of person, organisation, product, place, number, email, blank and empty values for
  // random fields.
  const std::vector<std::string> pool = {
      "Robert Smith",
      "Jane Doe",
      "Acme Widgets Inc",
      "Globex Holdings",
      "CRM Suite",
      "cloud server",
      "  ",
      "",
      "Germany",
      "42",
      "Smith, John",
      "Initech LLC",
      "CT Scan Party",
      "Mayo Clinic",
      "x@y.com",
  };
  const std::vector<std::string> reasons = {"person_value_like", "named_thing_value_like",
                                            "entity_value_like", "entity_value_like_x"};
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    // About one field in six is a Category and the rest entity names; about one in eight is not
    // resolvable.
    FieldProfile f = testing::field_named(
        "name", rng() % 6 == 0 ? SemanticType::kCategory : SemanticType::kEntityName,
        rng() % 8 != 0);
    for (const std::string& reason : reasons) {
      // Each eligibility reason is added independently with chance 1 in 5.
      if (rng() % 5 == 0) f.eligibility.reasons.push_back(reason);
    }
    std::vector<ValueCount> values;
    const std::size_t n = rng() % 12;
    for (std::size_t i = 0; i < n; ++i) values.push_back({pool[rng() % pool.size()], 1});
    std::vector<EntityShapes> shapes;
    for (const ValueCount& v : values) shapes.push_back(entity_shapes(v.value));
    // Both overloads, with and without precomputed entity shapes, must give the same answers as
    // each of the three gate functions.
    for (const ShareGateAnswers& answers :
         {share_gate_answers(f, values), share_gate_answers(f, values, shapes)}) {
      EXPECT_EQ(answers.person_alias, is_person_alias_field(f, values)) << round;
      EXPECT_EQ(answers.named_thing, is_named_thing_field(f, values)) << round;
      EXPECT_EQ(answers.organization, is_organization_field(f, values)) << round;
    }
  }
}

// Realistic fields through the whole builder.
TEST(BuildGeneratedAliasMap, OrganisationsWithLegalForms) {
  FieldProfile f = testing::field_named("vendor", SemanticType::kEntityName);
  const auto values = testing::values_of({
      "Acme Widgets, Inc.",
      "The Boston Consulting Group",
      "Deutsche Bank AG",
      "International Business Machines Corporation",
      "Globex Holdings (GH)",
      "Initech LLC",
      "Umbrella Corporation",
      "Stark Industries",
  });
  const Evidence all = build_generated_alias_map(f, values);
  const Wanted wanted[] = {
      {"Acme Widgets, Inc.", "Acme Widgets", "generated_organization_alias"},
      {"Acme Widgets, Inc.", "Widgets", "generated_organization_alias"},
      {"The Boston Consulting Group", "Boston Consulting", "generated_organization_alias"},
      {"The Boston Consulting Group", "Boston Consulting Group", "generated_article_alias"},
      {"The Boston Consulting Group", "BCG", "generated_initialism"},
      {"Deutsche Bank AG", "Deutsche", "generated_organization_alias"},
      {"International Business Machines Corporation", "IBM", "generated_initialism"},
      {"Initech LLC", "Initech", "generated_organization_alias"},
      {"Stark Industries", "Stark", "generated_organization_alias"},
  };
  expect_records(all, wanted);
  EXPECT_FALSE(of_source(all, "embedded_alias").empty());  // from "(GH)"
  // None of these values is treated as a person name, so no person aliases appear.
  EXPECT_EQ(of_source(all, "generated_person_alias"), Evidence{});
}

TEST(BuildGeneratedAliasMap, PeopleWithNicknames) {
  FieldProfile f = testing::field_named("employee", SemanticType::kEntityName);
  const auto values = testing::values_of({
      "Robert Smith",
      "Smith, Katherine",
      "Dr. William Jones Jr.",
      "Bob Miller",
      "Maria Garcia",
  });
  const Evidence all = build_generated_alias_map(f, values);
  const Wanted wanted[] = {
      {"Robert Smith", "R. Smith", "generated_person_alias"},
      {"Robert Smith", "bob smith", "generated_person_nickname_alias"},
      {"Smith, Katherine", "Katherine Smith", "generated_person_alias"},
      {"Smith, Katherine", "kate smith", "generated_person_nickname_alias"},
      {"Dr. William Jones Jr.", "William Jones", "generated_person_alias"},
      {"Dr. William Jones Jr.", "bill jones", "generated_person_nickname_alias"},
      {"Bob Miller", "robert miller", "generated_person_nickname_alias"},
      {"Maria Garcia", "M. Garcia", "generated_person_alias"},
  };
  expect_records(all, wanted);
  // "Smith" alone is a form of two values.
  EXPECT_EQ(find(all, "Smith", "generated_person_alias"), nullptr);
  // Likewise, none of these person values yields organisation aliases.
  EXPECT_EQ(of_source(all, "generated_organization_alias"), Evidence{});
}

TEST(BuildGeneratedAliasMap, EmailColumnBesideACompanyColumn) {
  FieldProfile company = testing::field_named("company", SemanticType::kEntityName);
  company.value_counts = testing::values_of({"Acme Widgets Inc", "Globex Corporation", "Initech"});
  FieldProfile email = testing::field_named("contact_email", SemanticType::kIdentifier);
  // Each row pairs a company value with a contact address and how often they occur together.
  const std::vector<ValueAliasCount> rows = {
      {"Acme Widgets Inc", "sales@acme-widgets.com", 4},
      {"Acme Widgets Inc", "support@acme-widgets.com", 1},
      {"Globex Corporation", "jane@globex.co.uk", 2},
      {"Initech", "bill@gmail.com", 3},
  };
  // Catalog building records the domain aliases under the contact column's name.
  for (const GeneratedAlias& a : domain_aliases(company, email, rows)) {
    // The domain aliases are recorded with the email column's name as their source, so the
    // evidence's source_field is "contact_email".
    record(company, a.value, a.alias, email.name, a.count);
  }
  const Evidence all = build_generated_alias_map(company, company.value_counts);
  // Acme's two rows merge so that each alias counts 4 + 1 = 5. The address at gmail.com yields no
  // record for Initech.
  EXPECT_EQ(of_source(all, "contact_email"),
            (Evidence{
                {"Acme Widgets Inc", "acme widgets", "contact_email", 5, kNoYear, kNoYear},
                {"Acme Widgets Inc", "acme-widgets.com", "contact_email", 5, kNoYear, kNoYear},
                {"Acme Widgets Inc", "acmewidgets", "contact_email", 5, kNoYear, kNoYear},
                {"Globex Corporation", "globex", "contact_email", 2, kNoYear, kNoYear},
                {"Globex Corporation", "globex.co.uk", "contact_email", 2, kNoYear, kNoYear},
            }));
  // The recorded email evidence does not replace the chain's own organisation aliases for the same
  // values.
  EXPECT_NE(find(all, "Acme Widgets", "generated_organization_alias"), nullptr);
  EXPECT_NE(find(all, "Globex", "generated_organization_alias"), nullptr);
}

}  // namespace
}  // namespace vk::db
