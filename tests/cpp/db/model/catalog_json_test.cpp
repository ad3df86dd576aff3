/*
 * Tests the catalog's JSON form through read_catalog_json and write_catalog_json. The fixed
 * example must be written exactly as kExampleJson and read back equal, and random models from
 * RandomCatalog must round-trip and rewrite to identical text. Other tests edit the example text
 * with replaced and object_text. They check which members may be left out, the positional array
 * form of each record, the accepted shapes of the semantic type, and the exact message of each
 * read error.
 */
#include "db/model/catalog_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/cpp/db/model/catalog_fixtures.hpp"

namespace vk::db {
namespace {

using testing::example_catalog;
using testing::kExampleJson;

// `text` with the first occurrence of `from` replaced by `to` (which must be there).
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // A missing `from` fails the test, but the text is returned unchanged, so the row still runs on
  // the original text.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The JSON text of the example's one field, config and stats objects.
std::string object_text(std::string_view key) {
  const std::string text = kExampleJson;
  // Skipping the quote, the key, the closing quote and the colon lands on the opening brace; for
  // "stats" that is the found index + 5 + 3. The object ends at the first closing brace, which is
  // right only for objects with no nested object, as stats, config and coverage are here.
  const std::size_t start = text.find("\"" + std::string(key) + "\":{") + key.size() + 3;
  return text.substr(start, text.find('}', start) + 1 - start);
}

std::string read_error(const std::string& text) {
  auto result = read_catalog_json(text);
  // Empty on success; otherwise the full message, including its position.
  return result ? "" : result.error().text;
}

TEST(CatalogJson, ExampleIsWrittenByteForByteAndReadBack) {
  EXPECT_EQ(write_catalog_json(example_catalog()), kExampleJson);
  auto back = read_catalog_json(kExampleJson);
  ASSERT_TRUE(back) << back.error().text;
  EXPECT_EQ(*back, example_catalog());
}

TEST(CatalogJson, AbsentMembersAreWrittenAsTheFormSays) {
  CatalogModel c = example_catalog();
  FieldProfile& f = c.tables[0].fields[0];
  // An absent total_distinct_values in coverage is still written, as null.
  f.coverage = {1000, 1000, std::nullopt, true};
  // valid_from_year is present and valid_to_year absent, so the written alias keeps the first key
  // and drops the second.
  f.value_aliases = {{"United States", {{"usa", "metadata", 3, 1990, std::nullopt}}}, {"Peru", {}}};
  f.sample_error = "query error: no such table: t";
  f.stats = FieldStats{};
  f.eligibility.score = 0.25;
  const std::string json = write_catalog_json(c);
  EXPECT_NE(
      json.find(
          R"("coverage":{"sample_limit":1000,"sampled_distinct_values":1000,"total_distinct_values":null,"truncated":true})"),
      std::string::npos);
  EXPECT_NE(
      json.find(
          R"("value_aliases":[{"value":"United States","aliases":[{"alias":"usa","source_field":"metadata","count":3,"valid_from_year":1990}]},{"value":"Peru","aliases":[]}],"sample_error":"query error: no such table: t"})"),
      std::string::npos);
  // All optional statistics absent: 28 keys, total_distinct_values as null.
  const std::string stats =
      json.substr(json.find("\"stats\":"), json.find("\"coverage\"") - json.find("\"stats\":"));
  // The substring runs from "stats": up to "coverage". It holds one colon for the stats key itself
  // plus one for each written member.
  EXPECT_EQ(std::count(stats.begin(), stats.end(), ':'), 1 + 28);
  // An absent total_distinct_values is written as null, while the other absent optionals are left
  // out, so nothing sits between sampled_value_row_count and truncated.
  EXPECT_NE(stats.find(R"("total_distinct_values":null,"sampled_value_row_count":0,"truncated")"),
            std::string::npos);

  auto back = read_catalog_json(json);
  ASSERT_TRUE(back) << back.error().text;
  EXPECT_EQ(*back, c);

  // A present optional that is NaN is written as null and reads back absent.
  f.stats.singleton_value_ratio = std::nan("");
  const std::string with_nan = write_catalog_json(c);
  EXPECT_NE(with_nan.find(R"("sampled_value_row_count":0,"singleton_value_ratio":null,)"),
            std::string::npos);
  back = read_catalog_json(with_nan);
  ASSERT_TRUE(back) << back.error().text;
  // NaN is present in the model but absent after reading, so only the reader's result is checked
  // here, not equality with c.
  EXPECT_FALSE(back->tables[0].fields[0].stats.singleton_value_ratio);
}

TEST(CatalogJson, RandomModelsRoundTrip) {
  testing::RandomCatalog random(3);
  for (int i = 0; i < 300; ++i) {
    CatalogModel c = random.catalog();
    c.config.alias_entries.push_back({"t", "c", "v", {"a"}, 1, 2});  // never stored
    const std::string json = write_catalog_json(c);
    auto back = read_catalog_json(json);
    ASSERT_TRUE(back) << back.error().text << "\n" << json;
    c.config.alias_entries.clear();
    ASSERT_EQ(*back, c) << json;
    // Writing the model read back must reproduce the text exactly, so a model has one written
    // spelling.
    ASSERT_EQ(write_catalog_json(*back), json);
  }
}

TEST(CatalogJson, ObjectFormDefaults) {
  const std::string minimal_stats =
      R"({"sampled_distinct_values":4,"truncated":true,"high_cardinality":false,"avg_chars":2.5,)"
      R"("min_chars":1,"max_chars":4,"avg_tokens":1.0,"code_like_ratio":0.5,"empty_value_count":1})";
  // The keys left out here are resolver_sample_limit and five ratio thresholds. The checks below
  // show they read as the same values kExampleJson writes for a default config.
  const std::string minimal_config =
      R"({"sample_limit":10,"min_distinct_values":2,"category_distinct_threshold":3,)"
      R"("high_cardinality_threshold":4,"max_avg_tokens":5.0,"max_avg_chars":6.0,)"
      R"("code_like_ratio_threshold":0.7,"alias_mining_distinct_threshold":8,)"
      R"("continue_on_sample_error":false})";
  // A field without foreign_key_ref, value_aliases and sample_error; coverage without its total.
  std::string json = replaced(kExampleJson, object_text("stats"), minimal_stats);
  json = replaced(json, object_text("config"), minimal_config);
  json = replaced(json, R"("foreign_key_ref":null,)", "");
  // Only coverage contains this pattern, since in stats total_distinct_values is followed by
  // sampled_value_row_count.
  json = replaced(json, R"("total_distinct_values":0,"truncated":false)", R"("truncated":false)");
  auto back = read_catalog_json(json);
  ASSERT_TRUE(back) << back.error().text;

  // The expected stats are a default FieldStats with only the given members set. Every key left
  // out therefore reads as its default, or as absent for optionals.
  FieldStats stats;
  stats.sampled_distinct_values = 4;
  stats.truncated = true;
  stats.avg_chars = 2.5;
  stats.min_chars = 1;
  stats.max_chars = 4;
  stats.avg_tokens = 1.0;
  stats.code_like_ratio = 0.5;
  stats.empty_value_count = 1;
  const FieldProfile& f = back->tables[0].fields[0];
  EXPECT_EQ(f.stats, stats);
  // The missing total in coverage reads as nullopt, not 0.
  EXPECT_EQ(f.coverage, (ValueSampleCoverage{1000, 0, std::nullopt, false}));
  EXPECT_FALSE(f.foreign_key_ref);

  const CatalogBuildConfig& k = back->config;
  EXPECT_EQ(k.resolver_sample_limit, 25000u);
  EXPECT_EQ(k.identifier_like_ratio_threshold, 0.8);
  EXPECT_EQ(k.location_like_ratio_threshold, 0.8);
  EXPECT_EQ(k.entity_like_ratio_threshold, 0.6);
  EXPECT_EQ(k.person_like_ratio_threshold, 0.8);
  EXPECT_EQ(k.named_thing_like_ratio_threshold, 0.75);
  EXPECT_EQ(k.sample_limit, 10u);
  EXPECT_FALSE(k.continue_on_sample_error);
}

TEST(CatalogJson, ArrayFormAndOtherAcceptedShapes) {
  // Every record of the example in array form, unknown keys at every level, whitespace, the
  // one-key object form of the semantic type, and the alias record with its optional tail.
  const std::string stats_array =
      "[0,0,0,null,null,null,3,0,0,3,0.0,0.0,0.0,false,false,0.0,0,0,0.0," +
      std::string("0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]");
  // Positions follow the key order of the object form. The semantic type uses the one-key object
  // form, eligibility is [resolvable, score, reasons], and coverage is [sample_limit, sampled,
  // total, truncated]. The alias array gives valid_from_year as null and leaves out valid_to_year.
  const std::string field_array =
      R"([ "t", "id", "INTEGER", false, true, false, null, {"Identifier": null},)"
      R"( [false, 0, ["primary_key"]], )" +
      stats_array +
      R"(, [1000, 0, 0, false], [], [{"value": "v", "aliases": [["a", "s", 1, null]]}]])";
  // The unknown keys x and z hold nested and escaped values that must be skipped. config comes
  // before tables, so member order in an object does not matter.
  std::string json = R"( { "x": {"y": [[[{"z": null}]]]}, "config": )" + object_text("config") +
                     R"(, "tables": [["t", [)" + field_array + R"(]]], "z": "\u00e9" } )";
  auto back = read_catalog_json(json);
  ASSERT_TRUE(back) << back.error().text;
  CatalogModel expected = example_catalog();
  expected.tables[0].fields[0].value_aliases = {{"v", {{"a", "s", 1, std::nullopt, std::nullopt}}}};
  EXPECT_EQ(*back, expected);
}

TEST(CatalogJson, ReadErrors) {
  const std::string example = kExampleJson;
  const std::string config = object_text("config");
  // An array record that is too short names the record type and its full element count, 38 for
  // FieldStats and 15 for CatalogBuildConfig. An array with extra elements, or a variant object
  // with a second key, reports trailing characters.
  const struct {
    std::string json;
    std::string error;  // the message before " at line L column C"
  } rows[] = {
      {R"({"tables":[],"tables":[])", "duplicate field `tables`"},
      {R"({"tables":[]})", "missing field `config`"},
      {R"({"config":)" + config + "}", "missing field `tables`"},
      {replaced(example, R"("data_type":"INTEGER",)", ""), "missing field `data_type`"},
      {replaced(example, R"("truncated":false,"high)", R"("high)"), "missing field `truncated`"},
      {replaced(example, object_text("stats"), "[0,null,0,1,2]"),
       "invalid length 13, expected struct FieldStats with 38 elements"},
      {replaced(example, config, "[1]"),
       "invalid length 2, expected struct CatalogBuildConfig with 15 elements"},
      {replaced(example, R"("tables":[{"name":"t",)", R"("tables":[[],{"name":"t",)"),
       "invalid length 0, expected struct TableProfile with 2 elements"},
      {replaced(example, R"("value_counts":[])", R"("value_counts":[["v",1,2]])"),
       "trailing characters"},
      {replaced(example, R"("value_counts":[])", R"("value_counts":[["v",1,]])"), "trailing comma"},
      {replaced(example, R"("tables":[)", R"("tables":[1,)"),
       "invalid type: integer `1`, expected struct TableProfile"},
      {replaced(example, R"("coverage":{)", R"("coverage":"x",)"),
       "invalid type: string \"x\", expected struct ValueSampleCoverage"},
      {replaced(example, R"("foreign_key_ref":null)", R"("foreign_key_ref":true)"),
       "invalid type: boolean `true`, expected struct FieldForeignKeyRef"},
      {replaced(example, R"("value_counts":[])", R"("value_counts":{})"),
       "invalid type: map, expected a sequence"},
      {replaced(example, R"("name":"id")", R"("name":5)"),
       "invalid type: integer `5`, expected a string"},
      {replaced(example, R"("is_nullable":false)", R"("is_nullable":"no")"),
       "invalid type: string \"no\", expected a boolean"},
      {replaced(example, R"("score":0.0)", R"("score":null)"), "invalid type: null, expected f64"},
      {replaced(example, R"("row_count":3)", R"("row_count":-3)"),
       "invalid value: integer `-3`, expected u64"},
      {replaced(example, R"("min_chars":0)", R"("min_chars":0.5)"),
       "invalid type: floating point `0.5`, expected u64"},
      {replaced(example, R"("value_counts":[])",
                R"("value_counts":[],"value_aliases":[["v",[["a","s",1,2147483648]]]])"),
       "invalid value: integer `2147483648`, expected i32"},
      {replaced(example, R"("Identifier")", R"("code")"),
       "unknown variant `code`, expected one of `EntityName`, `Location`, `Category`, `Code`, "
       "`Identifier`, `Numeric`, `Temporal`, `Boolean`, `LongText`, `Unknown`"},
      {replaced(example, R"("Identifier")", R"({"Code":1})"),
       "invalid type: integer `1`, expected unit"},
      {replaced(example, R"("Identifier")", R"({1:null})"),
       "invalid type: integer `1`, expected variant identifier"},
      {replaced(example, R"("Identifier")", R"({"Code":null,"Code":null})"), "trailing characters"},
      {replaced(example, R"("Identifier")", "3"),
       "invalid type: integer `3`, expected enum SemanticType"},
      {example + " x", "trailing characters"},
      {example.substr(0, example.size() - 1), "EOF while parsing an object"},
      {"", "EOF while parsing a value"},
  };
  for (const auto& row : rows) {
    const std::string error = read_error(row.json);
    EXPECT_EQ(error.substr(0, error.find(" at line ")), row.error) << row.json;
    // Only the message before the position is compared. The second check still requires that every
    // error carries a position, and every input here is a single line.
    EXPECT_NE(error.find(" at line 1 column "), std::string::npos) << error;
  }
}

TEST(CatalogJson, SemanticTypeShapesAndNonFiniteFloats) {
  // The variant may be a plain string or a one-key object with a null value, with whitespace
  // allowed between the tokens.
  for (const char* shape : {R"("Code")", R"({"Code":null})", R"( { "Code" : null } )"}) {
    auto back = read_catalog_json(replaced(kExampleJson, R"("Identifier")", shape));
    ASSERT_TRUE(back) << back.error().text;
    EXPECT_EQ(back->tables[0].fields[0].semantic_type, SemanticType::kCode);
  }
  // A required float that is not finite is written as null, which then does not read.
  CatalogModel c = example_catalog();
  c.config.max_avg_chars = std::numeric_limits<double>::infinity();
  // The 33 characters are the message plus the space before its position.
  EXPECT_EQ(read_error(write_catalog_json(c)).substr(0, 33), "invalid type: null, expected f64 ");
}

}  // namespace
}  // namespace vk::db
