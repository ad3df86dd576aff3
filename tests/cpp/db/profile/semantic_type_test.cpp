/*
 * Tests how a column is classified and whether it can be resolved. is_identifier_column_name is
 * checked on names alone. decide_semantic_type picks a SemanticType from the primary-key flag,
 * declared type, column name and FieldStats under a CatalogBuildConfig. decide_eligibility turns a
 * type, key flag, sampling error and stats into a FieldEligibility of resolvable flag, score and
 * reasons. Each test loops over a table of rows and labels every failure with its row.
 */
#include "db/profile/semantic_type.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vk::db {
namespace {

// Statistics of a sampled field of d distinct values, all of them known.
FieldStats sampled(std::uint64_t d) {
  FieldStats s;
  // Both counts are set equal, so the sample has seen every distinct value; yes_no_maybe below
  // raises only the total to show what one unseen value changes.
  s.sampled_distinct_values = d;
  s.total_distinct_values = d;
  return s;
}

// The rows show an identifier word must stand as a word of its own, apart by underscore, space or
// camelCase: "valid", "paid" and "identity" hold "id" only inside a longer word and fail, and
// "zip_code_id" fails though it ends in "_id".
TEST(SemanticType, IdentifierColumnName) {
  const struct {
    const char* name;
    bool expected;
  } cases[] = {
      // clang-format off
      {"email_address", true},
      {"social_security_number", true},
      {"customer_id", true},
      {"id", true},
      {"user_uuid", true},
      {"e_mail", true},
      {"phone_number", true},
      {"ip address", true},
      {"session_guid", true},
      {"order pk", true},
      {"apiToken", true},  // a secret, read with its camelCase words
      {"IBAN", true},
      {"pinyin", false},
      {"zip_code_id", false},
      {"valid", false},
      {"paid", false},
      {"identity", false},
      {"", false},
      // clang-format on
  };
  // Each row is checked on its own and streams its name into the failure, so one wrong row names
  // itself without stopping the rest.
  for (const auto& c : cases) EXPECT_EQ(is_identifier_column_name(c.name), c.expected) << c.name;
}

TEST(SemanticType, Rules) {
  const CatalogBuildConfig config;
  FieldStats yes_no = sampled(2);
  yes_no.boolean_like_ratio = 1.0;
  FieldStats yes_no_maybe = yes_no;
  // Two sampled values, both boolean-like, yet three distinct in all: the unseen third value moves
  // the expected type from kBoolean to kCategory.
  yes_no_maybe.total_distinct_values = 3;
  FieldStats numbers = sampled(40);
  numbers.numeric_like_ratio = 1.0;
  // One distinct value, all numeric, is expected as kCategory, while 40 such values give kNumeric.
  FieldStats one_number = sampled(1);
  one_number.numeric_like_ratio = 1.0;
  FieldStats dates = sampled(2);
  dates.temporal_like_ratio = 1.0;
  FieldStats contacts = sampled(1);
  contacts.identifier_like_ratio = 0.8;
  FieldStats codes = sampled(5);
  codes.code_like_ratio = 0.6;
  FieldStats places = sampled(3);
  places.location_like_ratio = 0.8;
  FieldStats long_text = sampled(1);
  long_text.avg_chars = 80.5;
  FieldStats wordy = sampled(1);
  wordy.avg_tokens = 8.5;
  FieldStats people = sampled(30);
  people.person_like_ratio = 0.8;
  // Every comparison with NaN is false, so neither share triggers its rule, and 70 distinct values
  // end as kEntityName, as in the "70 words" row.
  FieldStats nan_shares = sampled(70);
  nan_shares.code_like_ratio = std::numeric_limits<double>::quiet_NaN();
  nan_shares.avg_chars = std::numeric_limits<double>::quiet_NaN();

  using enum SemanticType;
  const struct {
    const char* what;
    bool pk;
    const char* type;
    const char* name;
    FieldStats stats;
    SemanticType expected;
  } cases[] = {
      {"primary key", true, "text", "customer_name", sampled(3), kIdentifier},
      {"boolean name", false, "text", "is_active", sampled(0), kBoolean},
      {"yes and no", false, "text", "answer", yes_no, kBoolean},
      {"three booleans", false, "text", "answer", yes_no_maybe, kCategory},
      {"temporal name", false, "text", "created_at", sampled(0), kTemporal},
      {"identifier name", false, "text", "email_address", sampled(4), kIdentifier},
      {"identifier values", false, "text", "reach", contacts, kIdentifier},
      {"code name", false, "text", "zip_code_id", sampled(4), kCode},
      {"secret name with code values", false, "text", "apiToken", codes, kIdentifier},
      {"secret name before a code name", false, "text", "pin_code", codes, kIdentifier},
      {"secret name of numbers", false, "text", "CVV", numbers, kIdentifier},
      {"secret words run together", false, "text", "USERPASSWORD", sampled(3), kIdentifier},
      {"a temporal secret stays temporal", false, "text", "pin_changed_at", sampled(0), kTemporal},
      {"no secret inside a longer word", false, "text", "shipping", codes, kCode},
      {"dates", false, "text", "when", dates, kTemporal},
      {"numbers", false, "text", "score", numbers, kNumeric},
      {"one number", false, "text", "score", one_number, kCategory},
      {"location name", false, "text", "city", sampled(0), kLocation},
      {"code values", false, "text", "ref", codes, kCode},
      {"numeric type", false, "integer", "amount", sampled(0), kNumeric},
      {"places", false, "text", "where", places, kLocation},
      {"long text name", false, "text", "notes", sampled(3), kLongText},
      {"long values", false, "text", "x", long_text, kLongText},
      {"wordy values", false, "text", "x", wordy, kLongText},
      {"category name", false, "text", "status", sampled(3), kCategory},
      {"entity name", false, "text", "vendor", sampled(0), kEntityName},
      {"people", false, "text", "who", people, kEntityName},
      {"64 words", false, "text", "word", sampled(64), kCategory},
      {"70 words", false, "text", "word", sampled(70), kEntityName},
      {"nothing sampled", false, "text", "word", sampled(0), kUnknown},
      {"NaN compares false", false, "text", "word", nan_shares, kEntityName},
  };
  // The rows fix precedence: a primary key beats any name, a secret name beats code values and
  // code names, a temporal name beats a secret one; under the default config 64 distinct values
  // stay kCategory, 70 become kEntityName, and none sampled gives kUnknown.
  for (const auto& c : cases) {
    EXPECT_EQ(decide_semantic_type(c.pk, c.type, c.name, c.stats, config), c.expected) << c.what;
  }
  // Against a NaN threshold the 0.6 code share of codes never counts as code-like, and with the
  // category threshold at 100 its 5 distinct values land in kCategory.
  CatalogBuildConfig nan_threshold;
  nan_threshold.category_distinct_threshold = 100;
  nan_threshold.code_like_ratio_threshold = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(decide_semantic_type(false, "text", "ref", codes, nan_threshold), kCategory);
}

// Each refusal carries score 0.0 and exactly one reason; the first row shows a sampling error wins
// even on a primary key, reported as "sample_error:" followed by its message.
TEST(SemanticType, NotResolvable) {
  const CatalogBuildConfig config;
  using enum SemanticType;
  const struct {
    SemanticType type;
    bool pk;
    std::optional<std::string> error;
    FieldStats stats;
    std::string reason;
  } cases[] = {
      {kEntityName, true, "query error: x", sampled(3), "sample_error:query error: x"},
      {kEntityName, true, std::nullopt, sampled(3), "primary_key"},
      {kCategory, false, std::nullopt, sampled(1), "constant_value"},
      {kIdentifier, false, std::nullopt, sampled(5), "identifier_like"},
      {kNumeric, false, std::nullopt, sampled(5), "numeric_type"},
      {kTemporal, false, std::nullopt, sampled(5), "temporal_type"},
      {kBoolean, false, std::nullopt, sampled(2), "boolean_type"},
      {kLongText, false, std::nullopt, sampled(5), "long_text_like"},
      {kUnknown, false, std::nullopt, sampled(0), "unknown_or_unprofiled"},
      {kLocation, false, std::nullopt, sampled(0), "too_few_distinct_values"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_eligibility(c.type, c.pk, c.error, c.stats, config),
              (FieldEligibility{false, 0.0, {c.reason}}))
        << c.reason;
  }
}

// The rows show a fixed score per type (0.9 entity name, 0.88 location, 0.86 code, 0.78 category),
// with the type reason first and value, cardinality, dominance and sparseness reasons after it.
TEST(SemanticType, ResolvableReasons) {
  const CatalogBuildConfig config;
  using enum SemanticType;
  FieldStats people = sampled(30);
  people.person_like_ratio = 0.8;
  // A 0.59 entity share adds no reason of its own, while the 0.8 person and 0.75 named-thing
  // shares do.
  people.entity_like_ratio = 0.59;
  people.named_thing_like_ratio = 0.75;
  people.high_cardinality = true;
  people.token_signature_collision_count = 1;
  FieldStats one_place = sampled(1);
  one_place.total_distinct_values = 2;
  one_place.location_like_ratio = 1.0;
  FieldStats dominant = sampled(2);
  dominant.max_value_frequency = 0.8;
  dominant.high_cardinality = true;
  FieldStats sparse = sampled(3);
  sparse.row_count = 10;
  sparse.non_empty_row_count = 2;
  sparse.max_value_frequency = 0.9;
  sparse.truncated = true;  // so no "dominant_value"
  FieldStats not_sparse = sparse;
  // Nine rows with one filled gets no sparse_values, though its filled share is lower than 2 of
  // 10, so the row count counts too.
  not_sparse.row_count = 9;
  not_sparse.non_empty_row_count = 1;

  const struct {
    SemanticType type;
    FieldStats stats;
    double score;
    std::vector<std::string> reasons;
  } cases[] = {
      {kEntityName,
       people,
       0.9,
       {"entity_name_like", "person_value_like", "named_thing_value_like", "high_cardinality",
        "token_signature_collisions"}},
      {kLocation, one_place, 0.88, {"location_like"}},  // one value: no value reason
      {kCode, dominant, 0.86, {"code_like", "high_cardinality", "dominant_value"}},
      {kCategory, dominant, 0.78, {"categorical_value_like", "dominant_value"}},
      {kCategory, sparse, 0.78, {"categorical_value_like", "sparse_values"}},
      {kCategory, not_sparse, 0.78, {"categorical_value_like"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_eligibility(c.type, false, std::nullopt, c.stats, config),
              (FieldEligibility{true, c.score, c.reasons}))
        << stored_name(c.type);
  }
}

}  // namespace
}  // namespace vk::db
