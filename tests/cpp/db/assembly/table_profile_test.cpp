/*
 * Tests the alias stage of table profiling. pair_sample_limit sizes the pair samples, and
 * alias_column_pairs chooses which value and alias column pairs to mine. profile_table runs
 * against a small vendors table in SQLite through a RecordingSource. The vendor tests check the
 * recorded pair calls, the aliases kept per value, how failed pair samples become reasons or end
 * the build, and how caller alias entries from the config are matched to stored values. A table
 * with no columns is shown to make no source call.
 */
#include "db/assembly/table_profile.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/cpp/db/assembly/build_test_util.hpp"
#include "tests/cpp/db/assembly/recording_source.hpp"
#include "tests/cpp/db/csv/csv_test_util.hpp"
#include "tests/cpp/db/source/source_test_util.hpp"

namespace vk::db {
namespace {

using testing::aliases_of;
using testing::field_with_values;
using testing::RecordingSource;

// Four times the sample limit, held within 1 to 10000. For example, 2499 gives 9996, 2500 reaches
// 10000, and UINT64_MAX / 4 + 1, whose product would wrap, still gives 10000.
TEST(PairSampleLimit, FourTimesTheSampleLimitUpToTenThousand) {
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> cases = {{0, 1},
                                                                      {1, 4},
                                                                      {1000, 4000},
                                                                      {2499, 9996},
                                                                      {2500, 10000},
                                                                      {10000, 10000},
                                                                      {UINT64_MAX / 4 + 1, 10000},
                                                                      {UINT64_MAX, 10000}};
  for (const auto& [sample_limit, rows] : cases) {
    EXPECT_EQ(pair_sample_limit(sample_limit), rows) << sample_limit;
  }
}

// A field with the values a1 and b2, whose name, type and resolvability each case sets.
FieldProfile profile(std::string name, SemanticType type, bool resolvable = true) {
  FieldProfile f = field_with_values({"a1", "b2"}, type, std::move(name));
  f.eligibility.resolvable = resolvable;
  return f;
}

struct PairCase {
  const char* name;
  std::vector<FieldProfile> fields;
  // Each expected pair holds indexes into the case's fields, the value column first and the alias
  // column second.
  std::vector<AliasColumnPair> want;
};

TEST(AliasColumnPairs, RulesAndLimits) {
  const CatalogBuildConfig config;
  // Variants of vendor_code: one truncated, one with 257 and one with 256 sampled distinct values
  // on either side of the cut-off, and an unresolvable identifier named website.
  FieldProfile truncated = profile("vendor_code", SemanticType::kCode);
  truncated.stats.truncated = true;
  FieldProfile wide = profile("vendor_code", SemanticType::kCode);
  wide.stats.sampled_distinct_values = 257;
  FieldProfile at_threshold = profile("vendor_code", SemanticType::kCode);
  at_threshold.stats.sampled_distinct_values = 256;
  FieldProfile contact = profile("website", SemanticType::kIdentifier, false);

  // The country case pairs one way only, code as value and location name as alias. vendor_token
  // joins no pair. The last case pairs company_name with former_name only, and status joins none.
  const std::vector<PairCase> cases = {
      {"a name and its code pair both ways",
       {profile("vendor_name", SemanticType::kEntityName),
        profile("vendor_code", SemanticType::kCode)},
       {{0, 1}, {1, 0}}},
      {"a code and the place its name shares a word with",
       {profile("country_code", SemanticType::kCode),
        profile("country_name", SemanticType::kLocation)},
       {{0, 1}}},
      {"one field", {profile("vendor_name", SemanticType::kEntityName)}, {}},
      {"a truncated field takes no part",
       {profile("vendor_name", SemanticType::kEntityName), truncated},
       {}},
      {"257 sampled values take no part",
       {profile("vendor_name", SemanticType::kEntityName), wide},
       {}},
      {"256 sampled values do",
       {profile("vendor_name", SemanticType::kEntityName), at_threshold},
       {{0, 1}, {1, 0}}},
      {"an unresolvable field is only an alias field as a contact column",
       {profile("vendor_name", SemanticType::kEntityName),
        profile("vendor_code", SemanticType::kCode, false), contact},
       {{0, 2}}},
      {"a column whose name marks a secret takes part in no pair",
       {profile("vendor_name", SemanticType::kEntityName),
        profile("vendor_code", SemanticType::kCode), profile("vendor_token", SemanticType::kCode)},
       {{0, 1}, {1, 0}}},
      {"an alias column of a category type pairs with a name",
       {profile("company_name", SemanticType::kEntityName),
        profile("former_name", SemanticType::kEntityName),
        profile("status", SemanticType::kCategory)},
       {{0, 1}}},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(alias_column_pairs(c.fields, config), c.want);
  }
}

class VendorTable : public ::testing::Test {
 protected:
  void SetUp() override {
    pool_ = std::make_unique<SqlitePool>(testing::test_pool(dir_.dir() + "/vendors.sqlite"));
    testing::exec(*pool_,
                  "CREATE TABLE vendors (vendor_name TEXT, vendor_code TEXT, website TEXT)");
    // Acme Supplies appears twice, so its aliases count 2. The codes hold ; and | separators, a
    // copy of the name and a one-character text, to exercise the filters.
    testing::exec(*pool_,
                  "INSERT INTO vendors VALUES "
                  "('Acme Supplies', 'ACM;AS|acme supplies', 'https://acme-supplies.com'), "
                  "('Acme Supplies', 'ACM;AS|acme supplies', 'https://acme-supplies.com'), "
                  "('Bolt Works', 'Bolt Works', 'http://boltworks.net'), "
                  "('Crane Co', 'C', 'https://www.example.com'), "
                  "('Crane Co', 'CRN', NULL)");
    source_ = std::make_unique<SqliteTableSource>(*pool_);
  }

  Result<TableProfile> profile_vendors(const TableSource& source,
                                       const CatalogBuildConfig& config) {
    // Profiles every column of vendors; value() throws at once if listing the columns fails.
    return profile_table(source, source.columns("vendors").value(), {}, config);
  }

  const FieldProfile& field(const TableProfile& t, std::string_view name) {
    for (const FieldProfile& f : t.fields) {
      if (f.name == name) return f;
    }
    throw std::logic_error("no field " + std::string(name));
  }

  testing::TempFile dir_{""};
  // Member order destroys the source before the pool it reads, and the directory last.
  std::unique_ptr<SqlitePool> pool_;
  std::unique_ptr<SqliteTableSource> source_;
};

TEST_F(VendorTable, PairSamplesRecordedUnderTheAliasColumn) {
  RecordingSource source(*source_);
  const TableProfile t = profile_vendors(source, CatalogBuildConfig{}).value();
  // 4000 is pair_sample_limit for a sample limit of 1000. website appears only as an alias column.
  EXPECT_EQ(source.calls_starting("value_alias_pairs"),
            (std::vector<std::string>{"value_alias_pairs vendors vendor_name vendor_code 4000",
                                      "value_alias_pairs vendors vendor_name website 4000",
                                      "value_alias_pairs vendors vendor_code vendor_name 4000"}));
  // Code texts split at ";" and "|"; a text equal in normal form to its name, or of one
  // character, is not kept; the web site gives only its domain forms.
  EXPECT_EQ(aliases_of(field(t, "vendor_name")),
            (std::vector<std::string>{"Acme Supplies: ACM|vendor_code|2, AS|vendor_code|2, "
                                      "acme-supplies.com|website|2, acmesupplies|website|2",
                                      "Crane Co: CRN|vendor_code|1",
                                      "Bolt Works: boltworks|website|1, boltworks.net|website|1"}));
  // The reverse pair: vendor_code's first value takes Acme Supplies from vendor_name, counted over
  // the same 2 rows.
  EXPECT_EQ(field(t, "vendor_code").value_aliases.front().aliases.front(),
            (FieldAlias{"Acme Supplies", "vendor_name", 2, {}, {}}));
}

TEST_F(VendorTable, FailedPairSamples) {
  RecordingSource source(*source_);
  source.fail = [](const std::string& call, std::size_t) -> std::optional<DbError> {
    // Both pair calls with vendor_name as the value column fail; the vendor_code to vendor_name
    // call does not.
    if (call.starts_with("value_alias_pairs vendors vendor_name")) return DbError::query("busy");
    return std::nullopt;
  };
  const TableProfile t = profile_vendors(source, CatalogBuildConfig{}).value();
  const FieldProfile& name = field(t, "vendor_name");
  // The last two reasons give each failed alias column and the error message, one per failed call.
  const std::vector<std::string> tail(name.eligibility.reasons.end() - 2,
                                      name.eligibility.reasons.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"alias_sample_error:vendor_code:query error: busy",
                                            "alias_sample_error:website:query error: busy"}));
  EXPECT_TRUE(name.eligibility.resolvable);
  // The other pair is still sampled, and generated aliases still come.
  EXPECT_FALSE(field(t, "vendor_code").value_aliases.empty());

  CatalogBuildConfig strict;
  strict.continue_on_sample_error = false;
  // The same failing source, with continue_on_sample_error cleared, turns the failure into the
  // build's error.
  const Result<TableProfile> failed = profile_vendors(source, strict);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "query error: busy");
}

TEST_F(VendorTable, CallerEntriesByIdentifierForm) {
  CatalogBuildConfig config;
  // Each entry gives a table, column, value, aliases and a year range. VENDORS and Vendor-Name
  // match vendors.vendor_name by identifier form, while vendor_nm does not, and acme supplies
  // matches the stored Acme Supplies. The blank alias, the unknown value, the other table and the
  // website entry yield nothing.
  config.alias_entries = {
      {"VENDORS", "Vendor-Name", "acme supplies", {"Acme Holdings", "  "}, 1990, 1999},
      {"vendors", "vendor_nm", "Acme Supplies", {"Acme Holdings"}, 1990, 1999},
      {"vendors", "vendor_name", "Bolt Works", {"BW Ltd"}, std::nullopt, std::nullopt},
      {"vendors", "vendor_name", "Unknown Vendor", {"UV"}, std::nullopt, std::nullopt},
      {"other", "vendor_name", "Bolt Works", {"Other Bolt"}, std::nullopt, std::nullopt},
      {"vendors", "website", "https://boltworks.net", {"Bolt Site"}, std::nullopt, std::nullopt},
  };
  const TableProfile t = profile_vendors(*source_, config).value();
  std::vector<std::string> metadata;
  for (const FieldProfile& f : t.fields) {
    for (const FieldValueAliases& e : f.value_aliases) {
      for (const FieldAlias& a : e.aliases) {
        // Only aliases whose source is metadata come from these entries.
        if (a.source_field == "metadata") {
          metadata.push_back(f.name + "/" + e.value + "/" + a.alias + "/" +
                             std::to_string(a.count) + "/" +
                             std::to_string(a.valid_from_year.value_or(0)));
        }
      }
    }
  }
  // A matched alias takes its value's row count, 2 for Acme Supplies, and a missing start year
  // prints as 0.
  EXPECT_EQ(metadata, (std::vector<std::string>{"vendor_name/Acme Supplies/Acme Holdings/2/1990",
                                                "vendor_name/Bolt Works/BW Ltd/1/0"}));
}

// With no columns, profiling returns the bare table without reading the source.
TEST(ProfileTable, NoColumnsMakesNoSourceCall) {
  testing::TempFile dir("");
  const SqliteTableSource sqlite(testing::test_pool(dir.dir() + "/empty.sqlite"));
  RecordingSource source(sqlite);
  const TableProfile t =
      profile_table(source, SourceTable{"t", {}}, {}, CatalogBuildConfig{}).value();
  EXPECT_EQ(t, (TableProfile{"t", {}}));
  EXPECT_TRUE(source.calls.empty());
}

}  // namespace
}  // namespace vk::db
