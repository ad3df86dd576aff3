/*
 * Tests catalog building end to end. A fixture catalog is built once per suite with one thread and
 * checked for table order, semantic types, recorded aliases, resolvers, and a snapshot round trip.
 * Other tests build small SQLite, CSV and record sources and wrap them in RecordingSource, which
 * logs calls, can reverse the table list, and can fail chosen calls. They then compare snapshot
 * bytes and sorted call lists between one-thread and multi-thread builds. The error tests fail
 * each logged call in turn and expect that exact error or, with continue_on_sample_error, a whole
 * state.
 */
#include "db/assembly/catalog_build.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/model/catalog_runtime.hpp"
#include "db/model/catalog_snapshot.hpp"
#include "tests/cpp/db/assembly/build_test_util.hpp"
#include "tests/cpp/db/assembly/catalog_fixture.hpp"
#include "tests/cpp/db/assembly/recording_source.hpp"
#include "tests/cpp/db/csv/csv_test_util.hpp"
#include "tests/cpp/db/profile/fake_source.hpp"
#include "tests/cpp/db/source/source_test_util.hpp"

namespace vk::db {
namespace {

using testing::RecordingSource;

// Searches every table and field linearly and throws on a missing name, so a wrong name fails the
// test instead of returning a reference to nothing.
const FieldProfile& field_of(const CatalogState& state, std::string_view table,
                             std::string_view name) {
  for (const TableProfile& t : state.catalog.tables) {
    for (const FieldProfile& f : t.fields) {
      if (t.name == table && f.name == name) return f;
    }
  }
  throw std::logic_error("no field " + std::string(table) + "." + std::string(name));
}

// The aliases of one value as "alias|source|count".
std::vector<std::string> aliases_of(const FieldProfile& field, std::string_view value) {
  // Entries with a matching value are concatenated in order; a value with no entry gives an empty
  // list.
  std::vector<std::string> out;
  for (const FieldValueAliases& e : field.value_aliases) {
    if (e.value != value) continue;
    for (const FieldAlias& a : e.aliases) {
      out.push_back(a.alias + "|" + a.source_field + "|" + std::to_string(a.count));
    }
  }
  return out;
}

bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The fixture catalog is built once and shared by every test in the suite. Statics must outlive
// single tests, so raw new/delete pointers are used.
class FixtureCatalog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The temporary file is used only for its directory, which holds the fixture database.
    dir_ = new testing::TempFile("");
    // release hands ownership to the static pointer, which TearDownTestSuite deletes.
    source_ = testing::make_catalog_fixture(dir_->dir()).release();
    // One thread, so these bytes serve as the serial reference in ThreadsGiveTheSameBytes.
    auto state = build_catalog_state(*source_, CatalogBuildConfig{}, {.threads = 1});
    ASSERT_TRUE(state.has_value()) << state.error().message();
    // state_ is set only after the build succeeded.
    state_ = new CatalogState(std::move(state).value());
  }
  // Deleted in reverse order of creation: the state, then the source, then the directory holding
  // the database the source opened.
  static void TearDownTestSuite() {
    delete state_;
    delete source_;
    delete dir_;
  }

  static testing::TempFile* dir_;
  static SqliteTableSource* source_;
  static CatalogState* state_;
};

// Static members need these out-of-class definitions; they stay null until SetUpTestSuite runs.
testing::TempFile* FixtureCatalog::dir_ = nullptr;
SqliteTableSource* FixtureCatalog::source_ = nullptr;
CatalogState* FixtureCatalog::state_ = nullptr;

TEST_F(FixtureCatalog, ProfilesEveryTableInSourceOrder) {
  const CatalogState& s = *state_;
  EXPECT_EQ(s.snapshot_version, 1u);
  std::vector<std::string> tables;
  for (const TableProfile& t : s.catalog.tables) tables.push_back(t.name);
  // Tables appear in the order the source lists them, as CatalogBuild.TablesKeepTheSourcesOrder
  // shows by reversing that order.
  EXPECT_EQ(tables, (std::vector<std::string>{"countries", "organisations", "people", "places",
                                              "products"}));
  const std::map<std::string, SemanticType> types = {
      {"organisations.name", SemanticType::kEntityName},
      {"organisations.website", SemanticType::kIdentifier},
      {"organisations.status", SemanticType::kCategory},
      {"people.full_name", SemanticType::kEntityName},
      {"people.email", SemanticType::kIdentifier},
      {"places.city", SemanticType::kLocation},
      {"places.state_code", SemanticType::kCode},
      {"products.product_code", SemanticType::kCode},
      {"countries.country_name", SemanticType::kLocation},
  };
  for (const auto& [name, type] : types) {
    // Each key is 'table.field', split at the first dot.
    const std::size_t dot = name.find('.');
    EXPECT_EQ(field_of(s, name.substr(0, dot), name.substr(dot + 1)).semantic_type, type) << name;
  }
}

TEST_F(FixtureCatalog, RecordsMinedGeneratedAndTableAliases) {
  const CatalogState& s = *state_;
  struct Want {
    const char* table;
    const char* field;
    const char* value;
    const char* alias;
  };
  // Each alias text is 'alias|source|count'. The source is either another column of the same row
  // (website, former_name, email, country_name, product_name) or a generated_* kind from the value
  // itself.
  const std::vector<Want> wants = {
      {"organisations", "name", "Acme Widgets Inc", "acme-widgets.com|website|1"},
      {"organisations", "name", "Acme Widgets Inc", "Acme Manufacturing|former_name|1"},
      {"organisations", "name", "Acme Widgets Inc", "Acme Widgets|generated_organization_alias|1"},
      {"organisations", "status", "Active", "live|generated_status_alias|1"},
      {"people", "full_name", "John Smith", "acme-widgets.com|email|1"},
      {"people", "full_name", "John Smith", "J. Smith|generated_person_alias|1"},
      {"people", "full_name", "John Smith", "jon smith|generated_person_nickname_alias|1"},
      {"places", "city", "Fort Worth", "ft worth|generated_location_name_abbreviation_alias|1"},
      {"places", "state_code", "TX", "Texas|generated_location_code_alias|2"},
      {"places", "country", "Germany", "Deutschland|location_exonym|2"},
      {"countries", "iso_code", "DE", "Deutschland|country_name|1"},
      {"products", "product_code", "AX-100", "Anvil Deluxe|product_name|1"},
      {"products", "category", "Hardware/Tools", "Tools|generated_delimiter_alias|1"},
  };
  for (const Want& w : wants) {
    EXPECT_TRUE(contains(aliases_of(field_of(s, w.table, w.field), w.value), w.alias))
        << w.table << "." << w.field << " " << w.value << ": " << w.alias;
  }
  // An e-mail at a free-mail host gives nothing; raw web addresses are never aliases.
  EXPECT_TRUE(aliases_of(field_of(s, "people", "full_name"), "William Taylor").size() > 0);
  // A free-mail address gives no domain alias, so no alias of this person contains 'gmail'.
  for (const std::string& a : aliases_of(field_of(s, "people", "full_name"), "William Taylor")) {
    EXPECT_EQ(a.find("gmail"), std::string::npos) << a;
  }
  // Every state stands beside "United States" in the country column: a name the pair gives to
  // four codes is the alias of none of them, so nothing collides.
  const FieldProfile& states = field_of(s, "places", "state_code");
  for (const FieldValueAliases& entry : states.value_aliases) {
    for (const FieldAlias& a : entry.aliases) EXPECT_NE(a.source_field, "country") << a.alias;
  }
  // No alias from the country column means no collisions were counted and no 'alias_collisions'
  // reason was added.
  EXPECT_EQ(states.stats.alias_collision_count, 0u);
  EXPECT_FALSE(contains(states.eligibility.reasons, "alias_collisions"));
  // The website column lends its values to organisations.name, but its own values get no aliases.
  EXPECT_TRUE(field_of(s, "organisations", "website").value_aliases.empty());
}

TEST_F(FixtureCatalog, OneResolverPerResolvableFieldThatRebuildsAndRoundTrips) {
  const CatalogState& s = *state_;
  std::vector<std::string> resolvers;
  for (const MappingPipelineSnapshot& r : s.resolvers) {
    // Every resolver snapshot carries version 2, apart from the catalog's snapshot_version of 1.
    EXPECT_EQ(r.version, 2u);
    resolvers.push_back(*r.table + "." + *r.column + "=" + std::to_string(r.persisted_value_count));
  }
  // Resolvers follow table order and then field order; the number after '=' is the count of stored
  // values each resolver keeps.
  EXPECT_EQ(resolvers,
            (std::vector<std::string>{
                "countries.iso_code=5", "countries.country_name=5", "organisations.name=8",
                "organisations.former_name=4", "organisations.status=3", "people.full_name=8",
                "places.city=8", "places.state_code=4", "places.country=3",
                "products.product_code=5", "products.product_name=5", "products.category=3"}));
  // A resolver knows its field's recorded aliases (its evidence) and value priors.
  const MappingPipelineSnapshot& states = s.resolvers[7];
  EXPECT_NE(std::find_if(states.alias_evidence.begin(), states.alias_evidence.end(),
                         [](const AliasEvidence& e) {
                           return e.value == "TX" && e.alias == "Texas" &&
                                  e.source_field == "generated_location_code_alias";
                         }),
            states.alias_evidence.end());
  // TX is the field's only stored value and gets the whole prior weight of 1.0.
  EXPECT_EQ(states.priors, (std::vector<Prior>{{"TX", 1.0, {}, {}}}));

  // The runtime builds from the state. Decoding the encoded bytes gives an equal catalog, and
  // encoding again gives identical bytes.
  ASSERT_TRUE(build_catalog_runtime(s).has_value());
  const std::string bytes = encode_catalog_snapshot(s).value();
  const CatalogState back = decode_catalog_snapshot(bytes).value();
  EXPECT_EQ(back.catalog, s.catalog);
  EXPECT_EQ(encode_catalog_snapshot(back).value(), bytes);
}

TEST_F(FixtureCatalog, ThreadsGiveTheSameBytes) {
  const std::string one = encode_catalog_snapshot(*state_).value();
  // Each thread count must reproduce the one-thread suite build byte for byte.
  for (unsigned threads : {0u, 3u, 8u}) {
    const CatalogState state =
        build_catalog_state(*source_, CatalogBuildConfig{}, {.threads = threads}).value();
    EXPECT_EQ(encode_catalog_snapshot(state).value(), one) << threads;
  }
}

TEST(CatalogBuild, EmptySourcesAndTables) {
  testing::TempFile dir("");
  // An empty SQLite file gives no tables and no resolvers, yet still snapshot version 1.
  const SqliteTableSource empty(testing::test_pool(dir.dir() + "/empty.sqlite"));
  const CatalogState none = build_catalog_state(empty, CatalogBuildConfig{}).value();
  EXPECT_TRUE(none.catalog.tables.empty());
  EXPECT_TRUE(none.resolvers.empty());
  EXPECT_EQ(none.snapshot_version, 1u);

  // A table whose column list is empty still gets its (empty) profile.
  const testing::FakeSource no_columns;
  CatalogBuildConfig config;
  // The alias entry names a table and column the source lacks; the config is still kept verbatim
  // in the catalog.
  config.alias_entries = {{"t", "c", "x", {"y"}, {}, {}}};
  const CatalogState state = build_catalog_state(no_columns, config).value();
  // The table gets a profile with no fields and therefore no resolvers.
  EXPECT_EQ(state.catalog.tables, (std::vector<TableProfile>{{"t", {}}}));
  EXPECT_EQ(state.catalog.config, config);
  EXPECT_TRUE(state.resolvers.empty());
}

TEST(CatalogBuild, TablesKeepTheSourcesOrder) {
  testing::TempFile dir("");
  auto sqlite = testing::make_catalog_fixture(dir.dir());
  RecordingSource reversed(*sqlite);
  // RecordingSource reverses list_tables, and the catalog follows that order instead of sorting.
  reversed.reverse_tables = true;
  const CatalogModel catalog = build_dataset_catalog(reversed, CatalogBuildConfig{}).value();
  std::vector<std::string> names;
  for (const TableProfile& t : catalog.tables) names.push_back(t.name);
  EXPECT_EQ(names, (std::vector<std::string>{"products", "places", "people", "organisations",
                                             "countries"}));
}

// Two small related tables whose samples a sample limit of 2 cuts.
SqlitePool vendors_and_orders(const testing::TempFile& dir) {
  const SqlitePool pool = testing::test_pool(dir.dir() + "/small.sqlite");
  testing::exec(pool,
                "CREATE TABLE vendors (vendor_id INTEGER PRIMARY KEY, vendor_name TEXT, "
                "vendor_code TEXT)");
  testing::exec(pool,
                "INSERT INTO vendors VALUES (1, 'Acme Supplies', 'ACM'), "
                "(2, 'Bolt Works', 'BLT'), (3, 'Crane Co', 'CRN')");
  testing::exec(pool,
                "CREATE TABLE orders (order_id INTEGER PRIMARY KEY, vendor_id INTEGER "
                "REFERENCES vendors(vendor_id), status TEXT)");
  testing::exec(pool, "INSERT INTO orders VALUES (1, 1, 'Open'), (2, 2, 'Closed'), (3, 1, 'Open')");
  return pool;
}

// Every source call of a small build fails in turn: the build returns exactly that error, or,
// where the continue flag lets a sampling failure pass, a whole state.
TEST(CatalogBuild, TheFirstErrorEndsTheBuildWithNothingPartial) {
  testing::TempFile dir("");
  const SqliteTableSource sqlite(vendors_and_orders(dir));
  CatalogBuildConfig config;
  config.sample_limit = 2;  // truncated samples: resolvers sample again and mine

  // A clean two-thread build gives the list of calls that are failed one at a time below.
  RecordingSource clean(sqlite);
  const std::string want =
      encode_catalog_snapshot(build_catalog_state(clean, config, {.threads = 2}).value()).value();
  const std::vector<std::string> calls = clean.calls;
  // More than 20 calls including value_alias_pairs, so mining is among the steps failed.
  ASSERT_GT(calls.size(), 20u);
  EXPECT_FALSE(clean.calls_starting("value_alias_pairs").empty());

  for (const bool continue_on_error : {false, true}) {
    config.continue_on_sample_error = continue_on_error;
    for (std::size_t k = 0; k < calls.size(); ++k) {
      SCOPED_TRACE(calls[k]);
      RecordingSource source(sqlite);
      // n is the call's index in the recorded order; only the k-th call fails.
      source.fail = [&](const std::string&, std::size_t n) -> std::optional<DbError> {
        if (n == k) return DbError::query("injected " + std::to_string(k));
        return std::nullopt;
      };
      const Result<CatalogState> state = build_catalog_state(source, config, {.threads = 2});
      // Failures of list_tables, columns or foreign_keys end the build even when the continue flag
      // is set.
      const bool structural = calls[k].starts_with("list_tables") ||
                              calls[k].starts_with("columns") ||
                              calls[k].starts_with("foreign_keys");
      if (!continue_on_error || structural) {
        ASSERT_FALSE(state.has_value());
        EXPECT_EQ(state.error().message(), "query error: injected " + std::to_string(k));
        // The build makes no further call once one has failed, so exactly k + 1 calls were
        // recorded.
        EXPECT_EQ(source.calls.size(), k + 1);
      } else {
        ASSERT_TRUE(state.has_value()) << state.error().message();
        // A tolerated sampling failure still leaves both tables and a state the runtime accepts.
        EXPECT_EQ(state->catalog.tables.size(), 2u);
        EXPECT_EQ(build_catalog_runtime(*state).has_value(), true);
      }
    }
  }
}

// With readers, a build asks the source side by side, yet meets the error the one-thread build
// meets when any one question fails (or, where the continue flag lets the failure pass, gives
// the one-thread build's bytes); nothing partial is ever returned.
TEST(CatalogBuild, ReadsSideBySideMeetTheSerialError) {
  testing::TempFile dir("");
  const SqliteTableSource sqlite(vendors_and_orders(dir));
  CatalogBuildConfig config;
  config.sample_limit = 2;
  RecordingSource clean(sqlite);
  (void)build_catalog_state(clean, config, {.threads = 1}).value();
  const std::vector<std::string> calls = clean.calls;

  for (const bool continue_on_error : {false, true}) {
    config.continue_on_sample_error = continue_on_error;
    // Failing is chosen by call text, not index, because readers may reorder calls; the serial
    // build with the same failure gives the expected outcome.
    for (const std::string& failing : calls) {
      SCOPED_TRACE(failing);
      const auto fail = [&](const std::string& call, std::size_t) -> std::optional<DbError> {
        if (call == failing) return DbError::query("injected at " + call);
        return std::nullopt;
      };
      RecordingSource serial(sqlite);
      serial.fail = fail;
      const Result<CatalogState> want = build_catalog_state(serial, config, {.threads = 1});
      RecordingSource side_by_side(sqlite);
      side_by_side.side_by_side = true;
      side_by_side.fail = fail;
      const Result<CatalogState> got = build_catalog_state(side_by_side, config, {.threads = 4});
      ASSERT_EQ(got.has_value(), want.has_value());
      if (want.has_value()) {
        // Where both builds succeed, their encoded bytes must be equal, not just both present.
        EXPECT_EQ(encode_catalog_snapshot(*got).value(), encode_catalog_snapshot(*want).value());
      } else {
        EXPECT_EQ(got.error().message(), want.error().message());
      }
    }
  }
}

// People with e-mail addresses, cities, countries and segments: enough repeated and distinct
// values that small sample limits cut samples, resolvers sample again, and pairs are mined.
testing::TableData people_table() {
  // Row r takes first[r % 7] and last[(r / 2) % 6], city and country at (r * 3) % 5, domain r % 3,
  // and segment (r / 5) % 3. For example, r = 3 gives 'Li Garcia', 'Li.Garcia@acme-widgets.com',
  // Lyon, FR and Retail.
  const std::vector<std::string> first = {"John", "Mary", "Ahmed", "Li", "Sofia", "Pierre", "Anna"};
  const std::vector<std::string> last = {"Smith", "Garcia", "Khan", "Wei", "Rossi", "Dubois"};
  const std::vector<std::string> cities = {"Fort Worth", "Saint Louis", "Paris", "Munich", "Lyon"};
  // Countries line up with cities by index, so each city always comes with the same country code.
  const std::vector<std::string> countries = {"US", "US", "FR", "DE", "FR"};
  const std::vector<std::string> domains = {"acme-widgets.com", "globex.com", "initech.io"};
  const std::vector<std::string> segments = {"Retail", "Enterprise", "Public Sector"};
  testing::TableData data;
  data.table = "people";
  data.columns = {"full_name", "email", "city", "country_code", "segment"};
  for (std::size_t r = 0; r < 42; ++r) {
    const std::string& f = first[r % first.size()];
    const std::string& l = last[(r / 2) % last.size()];
    const std::size_t place = (r * 3) % cities.size();
    data.rows.push_back({f + " " + l, f + "." + l + "@" + domains[r % domains.size()],
                         cities[place], countries[place], segments[(r / 5) % segments.size()]});
  }
  return data;
}

// A build reading side by side gives every stored byte of the one-thread build, on every kind
// of source and with samples whole or cut, and asks the source exactly the serial questions.
TEST(CatalogBuild, ThreadsGiveTheSameBytesAndQuestionsOnEverySource) {
  const testing::TableData data = people_table();
  testing::TempFile sqlite_dir("");
  testing::TempFile csv(testing::csv_text(data));
  const auto sqlite = testing::make_sqlite_source(sqlite_dir.dir(), data);
  const auto from_csv = testing::make_csv_source(csv, data);
  const auto records = testing::make_records_source(data);
  struct Limits {
    std::uint64_t sample;
    std::uint64_t resolver;
  };
  // Limits leave samples whole (1000/25000), cut them (4/20), or cut them to one value (1/1).
  for (const Limits limits : {Limits{1000, 25000}, Limits{4, 20}, Limits{1, 1}}) {
    CatalogBuildConfig config;
    config.sample_limit = limits.sample;
    config.resolver_sample_limit = limits.resolver;
    for (const TableSource* source : {sqlite.get(), from_csv.get(), records.get()}) {
      SCOPED_TRACE(std::to_string(limits.sample) + " " +
                   std::to_string(source->concurrent_reads()));
      RecordingSource serial(*source);
      const std::string one =
          encode_catalog_snapshot(build_catalog_state(serial, config, {.threads = 1}).value())
              .value();
      std::vector<std::string> want = serial.calls;
      // Calls are sorted because readers may reorder them; the multiset of questions must still
      // match exactly.
      std::sort(want.begin(), want.end());
      for (const unsigned threads : {2u, 8u}) {
        RecordingSource side_by_side(*source);
        side_by_side.side_by_side = true;
        const std::string many =
            encode_catalog_snapshot(
                build_catalog_state(side_by_side, config, {.threads = threads}).value())
                .value();
        EXPECT_EQ(many, one) << threads;
        std::vector<std::string> got = side_by_side.calls;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << threads;
      }
    }
  }
}

// A column's distinct count is asked of the source once per build: the resolver stage, which
// samples a cut column again, recalls the count profiling asked for.
TEST(CatalogBuild, AsksEachDistinctCountOnce) {
  testing::TempFile dir("");
  const SqlitePool pool = testing::test_pool(dir.dir() + "/counts.sqlite");
  testing::exec(pool, "CREATE TABLE vendors (vendor_name TEXT)");
  testing::exec(pool,
                "INSERT INTO vendors VALUES ('Acme Supplies'), ('Bolt Works'), ('Crane Co'), "
                "('Delta Freight'), ('Eagle Tools')");
  const SqliteTableSource sqlite(pool);
  CatalogBuildConfig config;
  // Five distinct names exceed both limits, so profiling and the resolver each cut the sample.
  config.sample_limit = 2;           // cut at profiling,
  config.resolver_sample_limit = 3;  // and cut again when sampled for the resolver

  RecordingSource source(sqlite);
  const CatalogState state = build_catalog_state(source, config).value();
  // Two sampling calls, profiling and the resolver's re-sample, but a single distinct_count call;
  // the total of 5 still reaches the coverage.
  EXPECT_EQ(source.calls_starting("top_values_and_next").size(), 2u);
  EXPECT_EQ(source.calls_starting("distinct_count").size(), 1u);
  ASSERT_EQ(state.resolvers.size(), 1u);
  EXPECT_EQ(state.catalog.tables[0].fields[0].coverage.total_distinct_values, 5u);
}

// A resolver's re-sample that fails (a full temporary folder, too few file descriptors) leaves
// its field resolvable over the stored values and says so in the stored field's reasons, which
// a snapshot keeps; reading side by side, the build gives the one-thread build's bytes.
TEST(CatalogBuild, AFailedResampleIsRecordedOnTheStoredField) {
  testing::TempFile dir("");
  const std::unique_ptr<SqliteTableSource> sqlite = testing::make_catalog_fixture(dir.dir());
  CatalogBuildConfig config;
  config.sample_limit = 3;           // profiling asks top_values_and_next for 3,
  config.resolver_sample_limit = 6;  // a re-sample for 6
  // The reason text is the prefix 'resolver_sample_error:' followed by the error message.
  const std::string reason = "resolver_sample_error:query error: database or disk is full";
  const CatalogState clean = build_catalog_state(*sqlite, config, {.threads = 1}).value();

  std::string one_thread;
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    RecordingSource source(*sqlite);
    source.side_by_side = threads > 1;
    // Only calls ending in ' 6' fail, which are the resolver re-samples at limit 6; profiling
    // calls end in ' 3'.
    source.fail = [](const std::string& call, std::size_t) -> std::optional<DbError> {
      if (call.starts_with("top_values_and_next") && call.ends_with(" 6")) {
        return DbError::query("database or disk is full");
      }
      return std::nullopt;
    };
    const CatalogState state = build_catalog_state(source, config, {.threads = threads}).value();

    std::vector<std::string> resampled;
    for (const std::string& call : source.calls_starting("top_values_and_next")) {
      // Keeps 'table column 6' from each failed re-sample call, matching the form built for fields
      // below.
      if (call.ends_with(" 6")) resampled.push_back(call.substr(call.find(' ') + 1));
    }
    std::sort(resampled.begin(), resampled.end());
    ASSERT_FALSE(resampled.empty());
    std::vector<std::string> recorded;
    for (std::size_t t = 0; t < state.catalog.tables.size(); ++t) {
      for (std::size_t f = 0; f < state.catalog.tables[t].fields.size(); ++f) {
        const FieldProfile& got = state.catalog.tables[t].fields[f];
        const FieldProfile& want = clean.catalog.tables[t].fields[f];
        const std::size_t n =
            std::count(got.eligibility.reasons.begin(), got.eligibility.reasons.end(), reason);
        // A field without the reason must equal the clean build's field exactly.
        if (n == 0) {
          EXPECT_EQ(got, want);
          continue;
        }
        EXPECT_EQ(n, 1u);
        // The reason is added once, at the end. The field stays resolvable and keeps the values
        // profiling stored.
        EXPECT_EQ(got.eligibility.reasons.back(), reason) << got.name;
        EXPECT_TRUE(got.eligibility.resolvable) << got.name;
        EXPECT_EQ(got.value_counts, want.value_counts) << got.name;
        recorded.push_back(got.table + " " + got.name + " 6");
      }
    }
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(recorded, resampled);
    // Each resolver holds the stored values of its field.
    ASSERT_EQ(state.resolvers.size(), clean.resolvers.size());
    // 3 stored values, matching the profiling sample limit.
    EXPECT_EQ(field_of(state, "organisations", "name").value_counts.size(), 3u);
    for (const MappingPipelineSnapshot& r : state.resolvers) {
      EXPECT_EQ(r.persisted_value_count, field_of(state, *r.table, *r.column).value_counts.size());
    }

    const std::string bytes = encode_catalog_snapshot(state).value();
    EXPECT_EQ(decode_catalog_snapshot(bytes).value().catalog, state.catalog);
    // Threads run 1 and then 4, so the four-thread bytes are compared with the captured one-thread
    // bytes.
    if (threads == 1) one_thread = bytes;
    EXPECT_EQ(bytes, one_thread);
  }
}

// The same table read from SQLite, a CSV file and records gives the same profiles and aliases.
TEST(CatalogBuild, SqliteCsvAndRecordsAgree) {
  testing::TableData data;
  data.table = "people";
  data.columns = {"full_name", "email", "city"};
  const std::vector<std::vector<std::string>> rows = {
      {"John Smith", "john.smith@acme-widgets.com", "Fort Worth"},
      {"Katherine Jones", "kjones@globex.com", "Saint Louis"},
      {"Robert Brown", "rbrown@initech.io", "Mount Vernon"},
      {"Susan Moore", "smoore@vandelay.com", "Fort Worth"},
      {"Margaret Davis", "mdavis@wayne.example.com", "Austin"}};
  for (const auto& row : rows) {
    data.rows.push_back({row[0], row[1], row[2]});
  }
  testing::TempFile sqlite_dir("");
  testing::TempFile csv(testing::csv_text(data));
  const auto sqlite = testing::make_sqlite_source(sqlite_dir.dir(), data);
  const auto from_csv = testing::make_csv_source(csv, data);
  const auto records = testing::make_records_source(data);

  std::vector<std::string> encoded;
  for (const TableSource* source : {sqlite.get(), from_csv.get(), records.get()}) {
    CatalogState state = build_catalog_state(*source, CatalogBuildConfig{}).value();
    // Declared types and nullability differ by source; everything built from values agrees.
    for (TableProfile& t : state.catalog.tables) {
      for (FieldProfile& f : t.fields) {
        f.data_type.clear();
        f.is_nullable = false;
      }
    }
    encoded.push_back(encode_catalog_snapshot(state).value());
    // The email alias is expected as 'acmewidgets', without the hyphen or top-level domain of
    // 'acme-widgets.com'.
    EXPECT_TRUE(contains(aliases_of(field_of(state, "people", "full_name"), "John Smith"),
                         "acmewidgets|email|1"));
  }
  EXPECT_EQ(encoded[0], encoded[1]);
  EXPECT_EQ(encoded[0], encoded[2]);
}

}  // namespace
}  // namespace vk::db
