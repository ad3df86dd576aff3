/*
 * Tests how field resolvers are built from a stored catalog. resolver_limits picks the value and
 * pair-row limits. build_field_resolvers reads values and alias pairs again through a
 * RecordingSource, so each test can check which calls were made, what each resolver holds and what
 * the catalog keeps. The SmallSamples fixture profiles the catalog fixture with small limits, so
 * some fields are truncated and must be sampled again. Failure hooks on the source show that
 * errors become field reasons while continue_on_sample_error is set, and that they end the build
 * once it is cleared.
 */
#include "db/assembly/field_resolvers.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/assembly/catalog_build.hpp"
#include "tests/cpp/db/assembly/catalog_fixture.hpp"
#include "tests/cpp/db/assembly/recording_source.hpp"
#include "tests/cpp/db/csv/csv_test_util.hpp"

namespace vk::db {
namespace {

using testing::RecordingSource;

// The cases expect the first limit to be the larger of the two inputs, and the pair rows to be
// that limit held within 1 to 50000. For example, 1000 and 80000 give 80000 and 50000, 0 and 0
// give 0 and 1, and 7 and 0 give 7 and 7.
TEST(ResolverLimits, LargerLimitAndPairRows) {
  struct Case {
    std::uint64_t sample_limit, resolver_sample_limit;
    ResolverLimits want;
  };
  const std::vector<Case> cases = {
      {1000, 25000, {25000, 25000}}, {0, 0, {0, 1}}, {1000, 80000, {80000, 50000}},
      {60000, 10, {60000, 50000}},   {7, 0, {7, 7}}, {0, UINT64_MAX, {UINT64_MAX, 50000}}};
  for (const Case& c : cases) {
    CatalogBuildConfig config;
    config.sample_limit = c.sample_limit;
    config.resolver_sample_limit = c.resolver_sample_limit;
    EXPECT_EQ(resolver_limits(config), c.want) << c.sample_limit << " " << c.resolver_sample_limit;
  }
}

// A linear lookup that throws instead of returning a bad reference, so a misnamed field fails the
// test with its name in the message.
const FieldProfile& field_of(const CatalogModel& catalog, std::string_view table,
                             std::string_view name) {
  for (const TableProfile& t : catalog.tables) {
    for (const FieldProfile& f : t.fields) {
      if (t.name == table && f.name == name) return f;
    }
  }
  throw std::logic_error("no field " + std::string(table) + "." + std::string(name));
}

// Throws on a miss, like field_of, so a missing resolver is reported by table and column.
const MappingPipelineSnapshot& resolver_of(const std::vector<MappingPipelineSnapshot>& resolvers,
                                           std::string_view table, std::string_view column) {
  for (const MappingPipelineSnapshot& r : resolvers) {
    if (r.table == table && r.column == column) return r;
  }
  throw std::logic_error("no resolver " + std::string(table) + "." + std::string(column));
}

// True when some evidence item gives exactly this alias from this source column.
bool has_evidence(const MappingPipelineSnapshot& r, std::string_view alias,
                  std::string_view source) {
  for (const AliasEvidence& e : r.alias_evidence) {
    if (e.alias == alias && e.source_field == source) return true;
  }
  return false;
}

// The fixture profiled with 3 stored values per field at most; resolvers read up to 6.
class SmallSamples : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = testing::make_catalog_fixture(dir_.dir());
    config_.sample_limit = 3;
    config_.resolver_sample_limit = 6;
    // value() throws if profiling fails, which ends SetUp, so no test body runs on a half-built
    // catalog.
    catalog_ = build_dataset_catalog(*source_, config_).value();
  }

  Result<std::vector<MappingPipelineSnapshot>> build(RecordingSource& source) {
    // Passes catalog_ itself, so a build may add reasons to it, as the failure tests check.
    return build_field_resolvers(catalog_, source, BuildOptions{.threads = 1});
  }

  // Declared first so it is destroyed last, after the source that reads the database kept in it.
  testing::TempFile dir_{""};
  std::unique_ptr<SqliteTableSource> source_;
  CatalogBuildConfig config_;
  CatalogModel catalog_;
};

TEST_F(SmallSamples, TruncatedFieldsAreSampledAgainForTheirResolverOnly) {
  // A copy taken before building, to show that a successful build leaves catalog_ untouched.
  const CatalogModel stored = catalog_;
  RecordingSource source(*source_);
  const std::vector<MappingPipelineSnapshot> resolvers = build(source).value();
  EXPECT_EQ(catalog_, stored);

  // organisations.status holds 3 values, a complete sample: not sampled again.
  const std::vector<std::string> resampled = source.calls_starting("top_values_and_next");
  // Counts the exact re-sample line for a column, whose limit 6 is resolver_sample_limit.
  const auto times = [&](const std::string& column) {
    return std::count(resampled.begin(), resampled.end(),
                      "top_values_and_next organisations " + column + " 6");
  };
  EXPECT_EQ(times("status"), 0);
  EXPECT_EQ(times("name"), 1);
  // The stored field keeps its 3 values and its truncated flag, while its resolver holds the 6
  // values read again.
  const FieldProfile& name = field_of(catalog_, "organisations", "name");
  EXPECT_EQ(name.value_counts.size(), 3u);
  EXPECT_TRUE(name.coverage.truncated);
  EXPECT_EQ(resolver_of(resolvers, "organisations", "name").persisted_value_count, 6u);
  EXPECT_EQ(resolver_of(resolvers, "organisations", "status").persisted_value_count, 3u);

  // One resolver per resolvable field with values, in catalog order.
  std::vector<std::string> order;
  for (const MappingPipelineSnapshot& r : resolvers) order.push_back(*r.table + "." + *r.column);
  // The expected list is every resolvable field in table and field order, so it matches only if
  // every resolvable fixture field has stored values.
  std::vector<std::string> want;
  for (const TableProfile& t : catalog_.tables) {
    for (const FieldProfile& f : t.fields) {
      if (f.eligibility.resolvable) want.push_back(t.name + "." + f.name);
    }
  }
  EXPECT_EQ(order, want);
}

TEST_F(SmallSamples, ResolverTimeMiningStaysWithItsField) {
  RecordingSource source(*source_);
  const std::vector<MappingPipelineSnapshot> resolvers = build(source).value();
  // Code and entity-name fields whose lists grew mine their table's columns, 6 rows a pair;
  // categories and places never do.
  const std::vector<std::string> pairs = source.calls_starting("value_alias_pairs");
  // Pair mining at resolver time also uses the limit 6, with name as the value column and website
  // as the alias column.
  EXPECT_NE(std::find(pairs.begin(), pairs.end(), "value_alias_pairs organisations name website 6"),
            pairs.end());
  for (const std::string& call : pairs) {
    EXPECT_EQ(call.find("value_alias_pairs places city"), std::string::npos) << call;
    EXPECT_EQ(call.find("value_alias_pairs products category"), std::string::npos) << call;
  }
  // The web site gives its domains, never its raw texts, and only to the organisation names.
  const MappingPipelineSnapshot& names = resolver_of(resolvers, "organisations", "name");
  // initech.io is a domain form taken from the website column; no alias may still carry an http
  // scheme.
  EXPECT_TRUE(has_evidence(names, "initech.io", "website"));
  for (const AliasEvidence& e : names.alias_evidence) {
    EXPECT_EQ(e.alias.find("http"), std::string::npos) << e.alias;
  }
  const MappingPipelineSnapshot& former = resolver_of(resolvers, "organisations", "former_name");
  // Evidence from website reaches the organisation names only, never the former names.
  for (const AliasEvidence& e : former.alias_evidence) EXPECT_NE(e.source_field, "website");
  // The stored catalog keeps only what table profiling recorded.
  for (const FieldValueAliases& e : field_of(catalog_, "organisations", "name").value_aliases) {
    EXPECT_NE(e.value, "Initech LLC");
  }
}

// A failed re-sample is the only thing of this stage the stored catalog keeps: a reason on its
// field, which stays resolvable over its stored values. A failed pair sample leaves nothing.
TEST_F(SmallSamples, EmptyOrFailedResamplesKeepTheStoredValues) {
  const CatalogModel stored = catalog_;
  RecordingSource source(*source_);
  // no_values is asked only for top_values calls, so among those only the re-samples at limit 6
  // come back empty.
  source.no_values = [](const std::string& call) { return call.ends_with(" 6"); };
  // An empty re-sample falls back to the 3 stored values.
  EXPECT_EQ(resolver_of(build(source).value(), "organisations", "name").persisted_value_count, 3u);
  EXPECT_EQ(catalog_, stored);

  RecordingSource failing(*source_);
  // Every value read and pair sample fails, yet the build succeeds because the catalog's config
  // keeps going on sample errors until the flag is cleared below.
  failing.fail = [](const std::string& call, std::size_t) -> std::optional<DbError> {
    if (call.starts_with("top_values") || call.starts_with("value_alias_pairs")) {
      return DbError::query("disk I/O error");
    }
    return std::nullopt;
  };
  EXPECT_EQ(resolver_of(build(failing).value(), "organisations", "name").persisted_value_count, 3u);
  const FieldProfile& name = field_of(catalog_, "organisations", "name");
  EXPECT_TRUE(name.eligibility.resolvable);
  // The reason is resolver_sample_error: followed by the error's message.
  EXPECT_EQ(name.eligibility.reasons.back(), "resolver_sample_error:query error: disk I/O error");
  // Erasing that reason everywhere must leave exactly the stored catalog. The number erased must
  // equal the failed top_values and top_values_and_next calls, one reason each, so failed pair
  // samples add nothing.
  CatalogModel without = catalog_;
  std::size_t recorded = 0;
  for (TableProfile& t : without.tables) {
    for (FieldProfile& f : t.fields) {
      recorded +=
          std::erase(f.eligibility.reasons, "resolver_sample_error:query error: disk I/O error");
    }
  }
  EXPECT_EQ(recorded, failing.calls_starting("top_values").size());
  EXPECT_EQ(without, stored);

  // With the flag cleared, the same failure ends the build, and its message comes through
  // unchanged.
  catalog_.config.continue_on_sample_error = false;
  const auto strict = build(failing);
  ASSERT_FALSE(strict.has_value());
  EXPECT_EQ(strict.error().message(), "query error: disk I/O error");
}

TEST_F(SmallSamples, FailedPairSamplesEndTheBuildOnlyWhenStrict) {
  // Only pair samples fail here; re-samples still succeed.
  RecordingSource failing(*source_);
  failing.fail = [](const std::string& call, std::size_t) -> std::optional<DbError> {
    if (call.starts_with("value_alias_pairs")) return DbError::query("locked");
    return std::nullopt;
  };
  const CatalogModel stored = catalog_;
  EXPECT_TRUE(build(failing).has_value());
  // Failed pair samples leave the stored catalog exactly as it was.
  EXPECT_EQ(catalog_, stored);
  catalog_.config.continue_on_sample_error = false;
  const auto strict = build(failing);
  ASSERT_FALSE(strict.has_value());
  EXPECT_EQ(strict.error().message(), "query error: locked");
}

// The field is resolvable but has no value_counts, so no resolver is built and the source is never
// queried.
TEST(FieldResolvers, NoResolverWithoutStoredValues) {
  CatalogModel catalog;
  FieldProfile empty;
  empty.table = "t";
  empty.name = "name";
  empty.semantic_type = SemanticType::kEntityName;
  empty.eligibility.resolvable = true;
  catalog.tables = {{"t", {empty}}};
  testing::TempFile dir("");
  // An empty database file; any query made against it would show up in the recorded calls.
  const SqliteTableSource sqlite(testing::test_pool(dir.dir() + "/none.sqlite"));
  RecordingSource source(sqlite);
  EXPECT_TRUE(build_field_resolvers(catalog, source).value().empty());
  EXPECT_TRUE(source.calls.empty());
}

TEST(FieldResolvers, CodeColumnNamesAreReadLowerCased) {
  // A code column mines whatever the case of its name: ISO_CODE as iso_code.
  testing::TempFile dir("");
  const SqlitePool pool = testing::test_pool(dir.dir() + "/codes.sqlite");
  for (const char* table : {"upper", "lower"}) {
    // Both tables hold the same three rows and differ only in the case of the code column's name.
    const std::string code = table == std::string("upper") ? "ISO_CODE" : "iso_code";
    testing::exec(pool,
                  std::string("CREATE TABLE ") + table + " (" + code + " TEXT, country_name TEXT)");
    testing::exec(pool, std::string("INSERT INTO ") + table +
                            " VALUES ('DE', 'Germany'), ('FR', 'France'), ('NL', 'Netherlands')");
  }
  const SqliteTableSource sqlite(pool);
  CatalogBuildConfig config;
  config.sample_limit = 2;
  CatalogModel catalog = build_dataset_catalog(sqlite, config).value();
  // The check below means something only if the upper-case column is typed as a code.
  ASSERT_EQ(field_of(catalog, "upper", "ISO_CODE").semantic_type, SemanticType::kCode);
  RecordingSource source(sqlite);
  ASSERT_TRUE(build_field_resolvers(catalog, source).has_value());
  // Both tables mine the pair, and each call names the column in its stored case. 25000 is the
  // pair-row limit that resolver_limits gives for this config.
  EXPECT_EQ(source.calls_starting("value_alias_pairs"),
            (std::vector<std::string>{"value_alias_pairs lower iso_code country_name 25000",
                                      "value_alias_pairs upper ISO_CODE country_name 25000"}));
}

}  // namespace
}  // namespace vk::db
