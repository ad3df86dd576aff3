/*
 * Tests field profiling against FakeSource, where each column's counts, ordered top values,
 * distinct count and injected errors are fixed by hand. The profile helper runs profile_field on
 * table "t" and turns an error into a test failure, while sample_distinct_values is also tested on
 * its own for its limit arithmetic. The cases cover which columns get sampled and how sampled
 * values become statistics, including blanks, ratios and collision groups. They also cover how
 * errors are recorded or returned depending on config, foreign-key lookup, and columns whose names
 * mark secrets. A final case checks that the combined shape-flag pass agrees with the nine
 * separate predicates.
 */
#include "db/profile/field_profile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/normalize/normalize.hpp"
#include "db/profile/entity_values.hpp"
#include "db/profile/value_shapes.hpp"
#include "tests/cpp/db/profile/fake_source.hpp"

namespace vk::db {
namespace {

using testing::fake_column;
using testing::FakeColumn;
using testing::FakeSource;

// The declared type defaults to TEXT, which the sampling gate lets through; tests that need a
// primary key set is_primary_key on the result.
SourceColumn text_column(std::string name, std::string type = "TEXT") {
  return SourceColumn{std::move(name), std::move(type), std::nullopt, true, false};
}

// gtest streams the message only when the expectation fails, so error() is read only on a failed
// Result. On failure a default FieldProfile comes back, so the caller's later checks still run and
// report instead of the test stopping at the first error.
FieldProfile profile(const FakeSource& source, SourceColumn column,
                     const CatalogBuildConfig& config = {},
                     std::vector<SourceForeignKey> keys = {}) {
  Result<FieldProfile> r = profile_field(source, "t", std::move(column), keys, config);
  EXPECT_TRUE(r.has_value()) << r.error().message();
  return r.has_value() ? std::move(r).value() : FieldProfile{};
}

// Every floating-point member the JSON form requires, and every present optional one, is
// finite.
void expect_finite(const FieldProfile& p) {
  // The optionals pass when absent and only a present value must be finite, so a zero denominator
  // has to show up as an absent value, not as NaN or infinity.
  const FieldStats& s = p.stats;
  for (double v :
       {s.avg_chars, s.avg_tokens, s.boolean_like_ratio, s.numeric_like_ratio,
        s.temporal_like_ratio, s.code_like_ratio, s.identifier_like_ratio, s.location_like_ratio,
        s.entity_like_ratio, s.person_like_ratio, s.named_thing_like_ratio, p.eligibility.score}) {
    EXPECT_TRUE(std::isfinite(v)) << p.name;
  }
  for (const std::optional<double>& v : {s.max_value_frequency, s.singleton_value_ratio,
                                         s.null_rate, s.empty_rate, s.uniqueness_ratio}) {
    EXPECT_TRUE(!v || std::isfinite(*v)) << p.name;
  }
}

// The worked example: two spellings of one company, another company and a blank entry (which
// no real source returns).
TEST(FieldProfile, WorkedExample) {
  FakeSource source;
  // The FieldCounts give 20 rows, 2 nulls, 3 empty rows and 15 non-empty rows, as the row checks
  // below confirm.
  source.columns_by_name["customer_name"] = fake_column(
      FieldCounts{20, 2, 3, 15}, {{"Acme Corp", 5}, {"ACME corp", 2}, {"Globex", 1}, {"  ", 3}});
  const FieldProfile p = profile(source, text_column("customer_name"));

  // The default limit of 1000 is asked for as 1001, one extra entry to tell a full list from a
  // truncated one. Four values come back, fewer than the limit, so the list is complete and
  // distinct_count is never called.
  EXPECT_EQ(source.top_limits, std::vector<std::uint64_t>{1001});
  EXPECT_EQ(source.distinct_calls, 0);
  EXPECT_EQ(p.coverage, (ValueSampleCoverage{1000, 4, 4, false}));
  EXPECT_EQ(p.value_counts.size(), 4u);  // the blank entry is kept as the source gave it
  const FieldStats& s = p.stats;
  EXPECT_EQ(s.sampled_distinct_values, 4u);
  EXPECT_EQ(s.total_distinct_values, 4u);
  // Only "  " is blank. The other three values hold 5 + 2 + 1 = 8 rows, the largest being 5, so
  // the frequency is 5 / 8 = 0.625. One of those three occurs once, giving 1/3.
  EXPECT_EQ(s.empty_value_count, 1u);
  EXPECT_EQ(s.sampled_value_row_count, 8u);
  EXPECT_EQ(s.max_value_count, 5u);
  EXPECT_EQ(s.max_value_frequency, 0.625);
  EXPECT_DOUBLE_EQ(*s.singleton_value_ratio, 1.0 / 3.0);
  // The lengths are 9, 9 and 6 over the three non-blank values: mean 24 / 3 = 8, min 6, max 9.
  // Their tokens are 2 + 2 + 1 = 5 over 3.
  EXPECT_EQ(s.avg_chars, 8.0);
  EXPECT_EQ(s.min_chars, 6u);
  EXPECT_EQ(s.max_chars, 9u);
  EXPECT_DOUBLE_EQ(s.avg_tokens, 5.0 / 3.0);
  EXPECT_EQ(s.row_count, 20u);
  EXPECT_EQ(s.null_count, 2u);
  EXPECT_EQ(s.empty_row_count, 3u);
  EXPECT_EQ(s.non_empty_row_count, 15u);
  // Uniqueness is 4 distinct values over 15 non-empty rows, while the null and empty rates are 2
  // and 3 over all 20 rows.
  EXPECT_DOUBLE_EQ(*s.uniqueness_ratio, 4.0 / 15.0);
  EXPECT_EQ(s.null_rate, 0.1);
  EXPECT_EQ(s.empty_rate, 0.15);
  // Two of the three non-blank values are organisation-like. The two Acme spellings share a normal
  // form and make the one collision group, of size 2.
  EXPECT_DOUBLE_EQ(s.entity_like_ratio, 2.0 / 3.0);
  EXPECT_EQ(s.normalized_collision_count, 1u);
  EXPECT_EQ(s.normalized_collision_value_count, 2u);
  EXPECT_EQ(s.max_normalized_collision_size, 2u);
  EXPECT_EQ(s.token_signature_collision_count, 0u);
  EXPECT_FALSE(s.truncated);
  EXPECT_FALSE(s.high_cardinality);

  EXPECT_EQ(p.semantic_type, SemanticType::kEntityName);
  EXPECT_EQ(
      p.eligibility,
      (FieldEligibility{
          true, 0.9, {"entity_name_like", "entity_value_like", "normalized_value_collisions"}}));
  EXPECT_EQ(p.table, "t");
  EXPECT_EQ(p.name, "customer_name");
  EXPECT_EQ(p.data_type, "TEXT");
  EXPECT_FALSE(p.sample_error);
  EXPECT_TRUE(p.value_aliases.empty());
}

TEST(FieldProfile, PrimaryKeyIsNeverSampled) {
  FakeSource source;
  source.columns_by_name["customer_name"] = fake_column(FieldCounts{3, 0, 0, 3}, {{"a", 1}});
  SourceColumn column = text_column("customer_name");
  column.is_primary_key = true;
  const FieldProfile p = profile(source, column);
  // No recorded limit means top_values was never called, yet coverage still reports the configured
  // limit with zero values.
  EXPECT_TRUE(source.top_limits.empty());
  EXPECT_TRUE(p.value_counts.empty());
  EXPECT_EQ(p.coverage, (ValueSampleCoverage{1000, 0, 0, false}));
  EXPECT_EQ(p.stats.total_distinct_values, 0u);
  EXPECT_EQ(p.stats.min_chars, 0u);
  EXPECT_EQ(p.stats.entity_like_ratio, 0.0);
  // max_value_count is absent rather than zero when there are no values.
  EXPECT_FALSE(p.stats.max_value_count);
  EXPECT_EQ(p.stats.uniqueness_ratio, 0.0);  // total 0 over 3 non-empty rows
  EXPECT_EQ(p.semantic_type, SemanticType::kIdentifier);
  EXPECT_EQ(p.eligibility, (FieldEligibility{false, 0.0, {"primary_key"}}));
}

// The declared type and the name both decide. INTEGER "zip" is sampled while INTEGER "amount" is
// not, TEXT "active" is not, and with no declared type the name alone settles it, as for "is_open"
// and "created_at".
TEST(FieldProfile, SamplingGate) {
  const struct {
    std::string type;
    std::string name;
    bool sampled;
  } cases[] = {
      {"INTEGER", "amount", false},     {"INTEGER", "zip", true},   {"REAL", "city", true},
      {"DOUBLE", "vendor_score", true}, {"", "anything", true},     {"", "is_open", false},
      {"", "created_at", false},        {"BOOLEAN", "flag", false}, {"VARCHAR(20)", "x", true},
      {"NVARCHAR", "x", true},          {"DATE", "birth", false},   {"UUID", "x", true},
      {"Enum('a','b')", "x", true},     {"CLOB", "x", true},        {"BLOB", "x", false},
      {"TEXT", "active", false},
  };
  for (const auto& c : cases) {
    // A fresh source per case keeps top_limits from carrying over, so a non-empty list means this
    // case was sampled.
    FakeSource source;
    source.columns_by_name[c.name] = fake_column(FieldCounts{1, 0, 0, 1}, {{"v", 1}});
    const FieldProfile p = profile(source, text_column(c.name, c.type));
    EXPECT_EQ(!source.top_limits.empty(), c.sampled) << c.type << " " << c.name;
    EXPECT_EQ(p.value_counts.size(), c.sampled ? 1u : 0u) << c.type << " " << c.name;
  }
}

TEST(FieldProfile, SampleLimitAndTruncation) {
  const std::vector<ValueCount> three = {{"a", 3}, {"b", 2}, {"c", 1}};
  const struct {
    std::uint64_t limit;
    std::optional<std::uint64_t> distinct;
    // Coverage reads {limit, sampled values, total distinct, truncated}. The total is absent when
    // the list was cut and the source gives no count.
    ValueSampleCoverage coverage;
    // distinct_count is called only when the extra entry came back and the list was cut. Otherwise
    // the list length already is the total.
    int distinct_calls;
    // top_values is asked for limit + 1 in every row but the last, where the maximum stays the
    // maximum rather than wrapping to 0, and the sample still comes back whole.
    std::uint64_t asked;
  } cases[] = {
      {4, std::nullopt, {4, 3, 3, false}, 0, 5},  // fewer than the limit: complete
      {3, std::nullopt, {3, 3, 3, false}, 0, 4},  // exactly the limit: complete, count unknown
      {2, std::nullopt, {2, 2, std::nullopt, true}, 1, 3},
      {2, 3, {2, 2, 3, true}, 1, 3},
      {2, 2, {2, 2, 2, true}, 1, 3},  // the list decides, whatever the total says
      {0, 3, {0, 0, 3, true}, 1, 1},
      {std::numeric_limits<std::uint64_t>::max(),
       std::nullopt,
       {std::numeric_limits<std::uint64_t>::max(), 3, 3, false},
       0,
       std::numeric_limits<std::uint64_t>::max()},
  };
  for (const auto& c : cases) {
    FakeSource source;
    source.columns_by_name["c"] = fake_column(std::nullopt, three, c.distinct);
    // With limit 0 the one requested entry still comes back, so even an empty sample is marked
    // truncated and the total is fetched.
    const Result<ValueSample> r = sample_distinct_values(source, "t", "c", c.limit);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->coverage, c.coverage) << c.limit;
    // min is taken in uint64_t so the maximum limit compares cleanly with 3 before narrowing to
    // size_t.
    const std::size_t kept = std::min<std::uint64_t>(c.limit, 3);
    EXPECT_EQ(r->values, std::vector<ValueCount>(three.begin(), three.begin() + kept)) << c.limit;
    EXPECT_EQ(source.distinct_calls, c.distinct_calls) << c.limit;
    EXPECT_EQ(source.top_limits, std::vector<std::uint64_t>{c.asked}) << c.limit;
  }
}

TEST(FieldProfile, LimitZeroAndEmptyColumnsGiveNoNaN) {
  const struct {
    const char* what;
    std::optional<FieldCounts> counts;
    std::vector<ValueCount> top;
    std::uint64_t limit;
  } cases[] = {
      {"empty table", FieldCounts{0, 0, 0, 0}, {}, 1000},
      {"no counts", std::nullopt, {}, 1000},
      {"all null", FieldCounts{5, 5, 0, 0}, {}, 1000},
      {"all blank", FieldCounts{4, 0, 4, 0}, {{" ", 2}, {"\u3000", 2}}, 1000},
      {"limit 0", FieldCounts{3, 0, 0, 3}, {{"a", 3}}, 0},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE tags every failure in this iteration with the case name.
    SCOPED_TRACE(c.what);
    FakeSource source;
    // A distinct count of 1 is injected so that a truncated sample, as with limit 0, gets a finite
    // total.
    source.columns_by_name["name"] = fake_column(c.counts, c.top, 1);
    CatalogBuildConfig config;
    config.sample_limit = c.limit;
    const FieldProfile p = profile(source, text_column("name"), config);
    expect_finite(p);
    const FieldStats& s = p.stats;
    // In every case no non-blank value reaches the statistics: none is sampled, only blanks are,
    // or the limit is 0. So the value-based figures must be absent or zero rather than the result
    // of a division by zero.
    EXPECT_FALSE(s.max_value_count);
    EXPECT_FALSE(s.max_value_frequency);
    EXPECT_FALSE(s.singleton_value_ratio);
    EXPECT_EQ(s.avg_chars, 0.0);
    EXPECT_EQ(s.avg_tokens, 0.0);
    EXPECT_EQ(s.min_chars, 0u);
    EXPECT_EQ(s.entity_like_ratio, 0.0);
    // The rates are only required to be absent when their denominator is zero or unknown;
    // otherwise they may hold a value.
    if (!c.counts || c.counts->row_count == 0) {
      EXPECT_FALSE(s.null_rate);
    }
    if (!c.counts || c.counts->non_empty_count == 0) {
      EXPECT_FALSE(s.uniqueness_ratio);
    }
  }
}

// Blank entries count among the distinct values but not among the non-empty rows: three distinct
// values over one non-empty row make a uniqueness ratio of 1.0, not 3.0.
TEST(FieldProfile, UniquenessRatioIsAtMostOne) {
  FakeSource source;
  source.columns_by_name["name"] =
      fake_column(FieldCounts{4, 0, 3, 1}, {{"a", 1}, {" ", 2}, {"\u3000", 1}});
  EXPECT_EQ(profile(source, text_column("name")).stats.uniqueness_ratio, 1.0);
}

TEST(FieldProfile, AllNullColumnCounts) {
  FakeSource source;
  source.columns_by_name["name"] = fake_column(FieldCounts{5, 5, 0, 0}, {});
  const FieldProfile p = profile(source, text_column("name"));
  // 5 nulls over 5 rows give 1.0 and 0 empty rows give 0.0. Both are present because the row count
  // is non-zero.
  EXPECT_EQ(p.stats.null_rate, 1.0);
  EXPECT_EQ(p.stats.empty_rate, 0.0);
  EXPECT_EQ(p.stats.total_distinct_values, 0u);
  // Named like an entity column, so EntityName by its name, but with no value to resolve.
  EXPECT_EQ(p.semantic_type, SemanticType::kEntityName);
  EXPECT_EQ(p.eligibility, (FieldEligibility{false, 0.0, {"too_few_distinct_values"}}));
}

TEST(FieldProfile, BlankValuesCountApart) {
  FakeSource source;
  // The space-and-tab entry is the only blank one. "!!!" is not blank, so it counts among the
  // values behind the ratios even though it normalises to nothing.
  source.columns_by_name["name"] =
      fake_column(FieldCounts{3, 0, 0, 3}, {{"Acme Corp", 1}, {"!!!", 1}, {" \t", 1}});
  const FieldProfile p = profile(source, text_column("name"));
  EXPECT_EQ(p.stats.sampled_distinct_values, 3u);
  EXPECT_EQ(p.stats.empty_value_count, 1u);
  EXPECT_EQ(p.stats.entity_like_ratio, 0.5);  // shares over the two non-blank values
  EXPECT_EQ(p.stats.avg_tokens, 1.5);         // "!!!" normalises to nothing: one token
  EXPECT_EQ(p.stats.normalized_collision_count, 0u);
}

TEST(FieldProfile, CollisionGroups) {
  FakeSource source;
  source.columns_by_name["name"] = fake_column(FieldCounts{8, 0, 0, 8}, {{"ACME", 1},
                                                                         {"Acme", 1},
                                                                         {"acme!", 1},
                                                                         {"John Smith", 1},
                                                                         {"Smith John", 1},
                                                                         {"The Bank", 1},
                                                                         {"Bank", 1},
                                                                         {"a b c d e f g h i", 1},
                                                                         {"i h g f e d c b a", 1}});
  const FieldStats s = profile(source, text_column("name")).stats;
  // ACME, Acme and acme! share one normal form, making one group of 3 values. John Smith and Smith
  // John differ only in order, so they share a token signature without sharing a normal form. "The
  // Bank" beside "Bank" and the reversed nine-token pair form neither kind of group.
  EXPECT_EQ(s.normalized_collision_count, 1u);  // acme: three distinct spellings
  EXPECT_EQ(s.normalized_collision_value_count, 3u);
  EXPECT_EQ(s.max_normalized_collision_size, 3u);
  EXPECT_EQ(s.token_signature_collision_count, 1u);  // "john smith" only
  EXPECT_EQ(s.token_signature_collision_value_count, 2u);
  EXPECT_EQ(s.max_token_signature_collision_size, 2u);
}

TEST(FieldProfile, SampleErrors) {
  // DbError::query yields the message "query error: boom" that the checks below expect.
  const DbError boom = DbError::query("boom");
  {  // continue on: a failed sample is recorded; a failed count is dropped
    FakeSource source;
    FakeColumn column;
    column.counts_error = boom;
    column.top_error = boom;
    source.columns_by_name["customer_name"] = column;
    // Under the default config profiling finishes. The failed top_values call becomes sample_error
    // and the only eligibility reason, while the failed field_counts leaves row_count absent.
    const FieldProfile p = profile(source, text_column("customer_name"));
    EXPECT_EQ(p.sample_error, "query error: boom");
    EXPECT_FALSE(p.stats.row_count);
    EXPECT_TRUE(p.value_counts.empty());
    EXPECT_EQ(p.coverage, (ValueSampleCoverage{1000, 0, 0, false}));
    EXPECT_EQ(p.semantic_type, SemanticType::kEntityName);  // by its name
    EXPECT_EQ(p.eligibility, (FieldEligibility{false, 0.0, {"sample_error:query error: boom"}}));
  }
  {  // a failed distinct count is a failed sample too
    FakeSource source;
    FakeColumn column;
    column.top = {{"a", 1}, {"b", 1}};
    column.distinct_error = boom;
    source.columns_by_name["name"] = column;
    CatalogBuildConfig config;
    // A limit of 1 against two values truncates the sample, which is what makes profiling call the
    // failing distinct_count.
    config.sample_limit = 1;
    EXPECT_EQ(profile(source, text_column("name"), config).sample_error, "query error: boom");
  }
  CatalogBuildConfig strict;
  strict.continue_on_sample_error = false;
  // Each pass fails one of the three source calls, and limit 1 ensures distinct_count is reached
  // when it is the one failing. With continue_on_sample_error off, profile_field returns the error
  // itself, even for a failed field_counts that the default drops.
  for (int failing = 0; failing < 3; ++failing) {
    FakeSource source;
    FakeColumn column;
    column.top = {{"a", 1}, {"b", 1}};
    if (failing == 0) column.counts_error = boom;
    if (failing == 1) column.top_error = boom;
    if (failing == 2) column.distinct_error = boom;
    source.columns_by_name["name"] = column;
    strict.sample_limit = 1;
    const Result<FieldProfile> r = profile_field(source, "t", text_column("name"), {}, strict);
    ASSERT_FALSE(r.has_value()) << failing;
    EXPECT_EQ(r.error().message(), "query error: boom");
  }
}

TEST(FieldProfile, ForeignKeyIsTheFirstMatch) {
  FakeSource source;
  source.columns_by_name["country_id"] = fake_column(FieldCounts{1, 0, 0, 1}, {});
  // The first key names another column. The second and third both match country_id, and the
  // earlier one, countries.id, wins.
  const std::vector<SourceForeignKey> keys = {{"t", "other", "x", "y"},
                                              {"t", "country_id", "countries", "id"},
                                              {"t", "country_id", "nations", "id"}};
  const FieldProfile p = profile(source, text_column("country_id"), {}, keys);
  EXPECT_TRUE(p.is_foreign_key);
  EXPECT_EQ(p.foreign_key_ref, (FieldForeignKeyRef{"countries", "id"}));
  // The same column with no keys is no foreign key and has no reference.
  const FieldProfile q = profile(source, text_column("country_id"), {}, {});
  EXPECT_FALSE(q.is_foreign_key);
  EXPECT_FALSE(q.foreign_key_ref);
}

// docs/design.md, item 5: secret columns keep their statistics but not their values.
TEST(FieldProfile, SecretColumnsKeepNoValues) {
  FakeSource source;
  const std::vector<ValueCount> values = {{"hunter2", 2}, {"s3cr3t-Passw0rd", 1}};
  // Mixed case and surrounding words still mark a name as secret; the same source map gains one
  // column per name.
  for (const char* name : {"password", "api_token", "Session_Cookie", "customer_ssn"}) {
    source.columns_by_name[name] = fake_column(FieldCounts{3, 0, 0, 3}, values);
    const FieldProfile p = profile(source, text_column(name));
    EXPECT_TRUE(p.value_counts.empty()) << name;
    // Coverage and statistics are still computed from the sample, with 2 distinct values over 3
    // rows. Only the values are withheld, and the column is typed Identifier and is not
    // resolvable.
    EXPECT_EQ(p.coverage, (ValueSampleCoverage{1000, 2, 2, false})) << name;
    EXPECT_EQ(p.stats.sampled_distinct_values, 2u) << name;
    EXPECT_EQ(p.stats.sampled_value_row_count, 3u) << name;
    EXPECT_EQ(p.semantic_type, SemanticType::kIdentifier) << name;
    EXPECT_FALSE(p.eligibility.resolvable) << name;
  }
  // passcode is not treated as secret, so its values are kept exactly as sampled.
  source.columns_by_name["passcode"] = fake_column(FieldCounts{3, 0, 0, 3}, values);
  EXPECT_EQ(profile(source, text_column("passcode")).value_counts, values);
}

// The profiling pass runs the nine shape tests once per value over a shared normal form; it
// must agree with the tests one by one.
TEST(FieldProfile, ShapeFlagsAgreeWithTheTests) {
  // The vocabulary mixes tokens aimed at each of the nine tests with casing and punctuation edge
  // cases, so random joins produce values where several tests meet.
  const std::vector<std::string> words = {"Acme",
                                          "Corp",
                                          "S.A.",
                                          "John",
                                          "Smith",
                                          "Jr.",
                                          "Dr.",
                                          "cloud",
                                          "server",
                                          "Suite",
                                          "Type",
                                          "2",
                                          "x",
                                          "Texas",
                                          "U.S.",
                                          "yes",
                                          "2024-01-05",
                                          "12.5%",
                                          "(555)",
                                          "123-4567",
                                          "jane@acme.com",
                                          "www.acme.com",
                                          "AB-12",
                                          "\u738B",
                                          "\u5C0F\u660E",
                                          "Sales",
                                          "or",
                                          "CT",
                                          "scan",
                                          "McDonald",
                                          "O'neil",
                                          "the",
                                          "Bank",
                                          "1,234",
                                          "$",
                                          "Viet",
                                          "Nam",
                                          "ab:cd:ef",
                                          "\u00C9cole",
                                          "iPhone",
                                          "Rock-and-Roll"};
  // A fixed seed makes the 3000 generated values the same on every run, so a failure reproduces.
  std::uint64_t state = 20261214;
  const auto next = [&state](std::size_t n) {
    // Unsigned multiply-add wraps modulo 2^64 by definition. Shifting right by 33 keeps the high
    // bits, which are then reduced modulo n.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>((state >> 33) % n);
  };
  for (int i = 0; i < 3000; ++i) {
    std::string value;
    // One to four words, joined by ", " about one time in five and by a space otherwise.
    const std::size_t count = 1 + next(4);
    for (std::size_t k = 0; k < count; ++k) {
      if (k != 0) value += next(5) == 0 ? ", " : " ";
      value += words[next(words.size())];
    }
    // The brace order must follow ValueShapeFlags' member order, since the flags are compared as a
    // whole.
    const ValueShapeFlags expected = {
        is_boolean_like_value(value), is_numeric_like_value(value), is_temporal_like_value(value),
        is_code_like_value(value),    is_contact_like(value),       is_known_location(value),
        is_entity_like(value),        is_person_like(value),        is_named_thing_like(value)};
    // The normal form comes from normalize_text and is passed in, as the profiling pass shares it
    // across the nine tests.
    EXPECT_EQ(value_shape_flags(value, normalize_text(value)), expected) << value;
  }
}

}  // namespace
}  // namespace vk::db
