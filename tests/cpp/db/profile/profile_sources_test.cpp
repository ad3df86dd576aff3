// Profiling real columns through the three table sources: one customers table built as a
// SQLite database (with declared types and a primary key), a CSV file and records. The
// semantic types and eligibility come out the same on every source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/profile/field_profile.hpp"
#include "tests/cpp/db/source/source_test_util.hpp"

namespace vk::db {
namespace {

using testing::Cell;
using testing::TableData;
using testing::TempFile;

// Declared types of the SQLite table; every other column is TEXT.
const std::map<std::string, std::string> kSqliteTypes = {{"customer_id", "INTEGER PRIMARY KEY"},
                                                         {"amount", "REAL"}};

// Builds 40 rows over 19 columns with cyclic indexes, so each column has a known number of
// distinct values and blanks. i % 8 paired with i % 5 only repeats after 40 rows, giving 40
// distinct full names.
TableData customers() {
  const char* first[] = {"Jane", "John", "Maria", "David", "Emily", "Robert", "Susan", "Michael"};
  const char* last[] = {"Smith", "Garcia", "Okafor", "Lindqvist", "Tanaka"};
  const char* companies[] = {"Acme Corp",         "Globex Inc",         "Initech LLC",
                             "Umbrella Holdings", "Stark Industries",   "Wayne Enterprises Ltd",
                             "Hooli GmbH",        "Vandelay Industries"};
  const char* codes[] = {"US", "DE", "FR", "JP", "BR"};
  const char* countries[] = {"United States", "Germany", "France", "Japan", "Brazil"};
  const char* segments[] = {"Enterprise", "Small Business", "Consumer", "Public Sector"};
  const char* products[] = {"Analytics Dashboard", "Data Warehouse Platform", "Cloud Support Plan",
                            "Security Service Suite", "Marketing Analytics Suite"};
  const char* middle[] = {"Ann", "Lee", "Mae", "Rose"};
  TableData data;
  data.table = "customers";
  data.columns = {"customer_id", "full_name",   "company", "country_code", "country",
                  "segment",     "signup_date", "amount",  "email",        "notes",
                  "ref",         "score",       "product", "middle_name",  "password",
                  "api_token",   "is_active",   "opt_in",  "extra"};
  char buffer[64];
  for (int i = 0; i < 40; ++i) {
    std::vector<Cell> row;
    row.push_back(std::to_string(i + 1));
    const std::string name = std::string(first[i % 8]) + " " + last[i % 5];
    row.push_back(name);
    row.push_back(companies[i % 8]);
    row.push_back(codes[i % 5]);
    row.push_back(countries[i % 5]);
    // Rows where i % 10 is 9 get a null and rows where it is 8 get an empty string. So of 40 rows,
    // 4 are null, 4 are blank and 32 carry one of the four segments.
    row.push_back(i % 10 == 9 ? Cell() : i % 10 == 8 ? Cell("") : Cell(segments[i % 4]));
    // Month 1..12 and day 1..28 always form a valid date.
    std::snprintf(buffer, sizeof buffer, "2024-%02d-%02d", 1 + i % 12, 1 + i % 28);
    row.push_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%.2f", i * 12.5);
    row.push_back(buffer);
    std::string email = std::string(first[i % 8]) + "." + last[i % 5] + "@example.com";
    // Lower-cased byte by byte; the cast to unsigned char keeps std::tolower defined for any char
    // value.
    for (char& c : email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    row.push_back(email);
    row.push_back("Called on " + std::to_string(i) +
                  " March about the renewal; asked for a quote and a follow-up call next week.");
    // i % 16 gives 16 distinct codes, each repeated.
    std::snprintf(buffer, sizeof buffer, "AB-%02d", i % 16);
    row.push_back(buffer);
    row.push_back(std::to_string(12 + i * 7));
    row.push_back(products[i % 5]);
    // Only rows 0, 10, 20 and 30 get a middle name, each a different one of the four, so there are
    // 4 distinct values over 4 non-empty rows.
    row.push_back(i % 10 == 0 ? Cell(middle[i / 10]) : Cell());
    row.push_back("hunter" + std::to_string(i));
    // Two hex words derived from i make each row's token differ; the secret test expects 40
    // distinct values.
    std::snprintf(buffer, sizeof buffer, "tok_%08x%08x", 0x9e3779b9u * (i + 1), 77u * i);
    row.push_back(buffer);
    // is_active and opt_in hold only two values each, and extra is always null.
    row.push_back(i % 3 == 0 ? "false" : "true");
    row.push_back(i % 2 == 0 ? "yes" : "no");
    row.push_back(Cell());
    data.rows.push_back(std::move(row));
  }
  return data;
}

// Creates the table with the declared types from kSqliteTypes, and TEXT for the rest. It then
// inserts each row through one placeholder per column, binding an empty Cell as SQL NULL and any
// present Cell, even an empty string, as its string.
std::unique_ptr<TableSource> sqlite_source(const std::string& dir, const TableData& data) {
  SqlitePool pool = testing::test_pool(dir + "/db.sqlite");
  std::string create = "CREATE TABLE " + quote_identifier(data.table) + " (";
  std::string insert = "INSERT INTO " + quote_identifier(data.table) + " VALUES (";
  for (std::size_t i = 0; i < data.columns.size(); ++i) {
    const auto type = kSqliteTypes.find(data.columns[i]);
    create += (i ? ", " : "") + quote_identifier(data.columns[i]) + " " +
              (type == kSqliteTypes.end() ? "TEXT" : type->second);
    insert += i ? ", ?" : "?";
  }
  testing::exec(pool, create + ")");
  for (const auto& row : data.rows) {
    std::vector<SqlValue> values;
    for (const Cell& c : row) values.push_back(c ? SqlValue(*c) : SqlValue(SqlNull{}));
    testing::exec(pool, insert + ")", values);
  }
  return std::make_unique<SqliteTableSource>(std::move(pool));
}

enum class Kind { kSqlite, kCsv, kRecords };

class ProfileSources : public ::testing::TestWithParam<Kind> {
 protected:
  // Builds the source for the parameter, then profiles every column the source reports once, with
  // that source's own foreign keys and the default config. Each test then reads finished profiles
  // from fields_.
  void SetUp() override {
    const TableData data = customers();
    switch (GetParam()) {
      case Kind::kSqlite:
        // The empty TempFile supplies the directory the database file is created in.
        file_ = std::make_unique<TempFile>("");
        source_ = sqlite_source(file_->dir(), data);
        break;
      case Kind::kCsv:
        file_ = std::make_unique<TempFile>(testing::csv_text(data));
        source_ = testing::make_csv_source(*file_, data);
        break;
      case Kind::kRecords:
        source_ = testing::make_records_source(data);
        break;
    }
    const SourceTable table = source_->columns("customers").value();
    const std::vector<SourceForeignKey> keys = source_->foreign_keys("customers").value();
    for (const SourceColumn& column : table.columns) {
      Result<FieldProfile> p = profile_field(*source_, "customers", column, keys, {});
      // A fatal assertion in SetUp stops the test before its body runs if any column fails to
      // profile.
      ASSERT_TRUE(p.has_value()) << p.error().message();
      fields_[column.name] = std::move(p).value();
    }
  }

  const FieldProfile& field(const std::string& name) const { return fields_.at(name); }

  // Members are destroyed in reverse order, so source_ goes before the file it reads; for records
  // file_ stays null.
  std::unique_ptr<TempFile> file_;
  std::unique_ptr<TableSource> source_;
  std::map<std::string, FieldProfile> fields_;
};

// Reasons are compared only for resolvable fields. The size check first makes sure no profiled
// column is left out of the table.
TEST_P(ProfileSources, SemanticTypesAndEligibility) {
  using enum SemanticType;
  const struct {
    const char* column;
    SemanticType type;
    std::vector<std::string> reasons;  // of a resolvable field; empty: not resolvable
  } cases[] = {
      {"customer_id", kIdentifier, {}},
      {"full_name", kEntityName, {"entity_name_like", "person_value_like"}},
      {"company", kEntityName, {"entity_name_like", "entity_value_like"}},
      {"country_code", kCode, {"code_like"}},
      {"country", kLocation, {"location_like", "location_value_like"}},
      {"segment", kCategory, {"categorical_value_like"}},
      {"signup_date", kTemporal, {}},
      {"amount", kNumeric, {}},
      {"email", kIdentifier, {}},
      {"notes", kLongText, {}},
      {"ref", kCode, {"code_like"}},
      {"score", kNumeric, {}},
      {"product", kEntityName, {"entity_name_like", "named_thing_value_like"}},
      {"middle_name", kEntityName, {"entity_name_like", "sparse_values"}},
      {"password", kIdentifier, {}},
      {"api_token", kIdentifier, {}},
      {"is_active", kBoolean, {}},
      {"opt_in", kBoolean, {}},  // by its yes/no values where the declared type is TEXT
      {"extra", kUnknown, {}},
  };
  ASSERT_EQ(fields_.size(), std::size(cases));
  for (const auto& c : cases) {
    const FieldProfile& p = field(c.column);
    EXPECT_EQ(p.semantic_type, c.type) << c.column;
    EXPECT_EQ(p.eligibility.resolvable, !c.reasons.empty()) << c.column;
    if (!c.reasons.empty()) {
      EXPECT_EQ(p.eligibility.reasons, c.reasons) << c.column;
    }
  }
  // The primary key is one only where the source declares it.
  EXPECT_EQ(
      field("customer_id").eligibility.reasons,
      std::vector<std::string>{GetParam() == Kind::kSqlite ? "primary_key" : "identifier_like"});
}

TEST_P(ProfileSources, SamplesAndStatistics) {
  const FieldProfile& names = field("full_name");
  // All 40 names are distinct and fit under the default limit of 1000, so the sample is complete
  // and not truncated.
  EXPECT_EQ(names.coverage, (ValueSampleCoverage{1000, 40, 40, false}));
  EXPECT_EQ(names.stats.row_count, 40u);
  EXPECT_EQ(names.stats.person_like_ratio, 1.0);
  EXPECT_EQ(names.value_counts.size(), 40u);

  const FieldProfile& segment = field("segment");
  EXPECT_EQ(segment.value_counts.size(), 4u);
  // 40 rows minus 4 nulls and 4 blanks leave 32 non-empty rows. Nulls and blanks together stay at
  // 8 on every source, even where nulls read as blanks.
  EXPECT_EQ(segment.stats.non_empty_row_count, 32u);
  // SQLite keeps nulls apart from blanks; a CSV file has no nulls.
  EXPECT_EQ(segment.stats.null_count, GetParam() == Kind::kCsv ? 0u : 4u);
  EXPECT_EQ(*segment.stats.null_count + *segment.stats.empty_row_count, 8u);

  const FieldProfile& middle = field("middle_name");
  // The four middle names each occur once, on 4 of the 40 rows.
  EXPECT_EQ(middle.stats.sampled_distinct_values, 4u);
  EXPECT_EQ(middle.stats.non_empty_row_count, 4u);

  // Columns that cannot hold names are never sampled.
  for (const char* column : {"signup_date", "amount"}) {
    EXPECT_TRUE(field(column).value_counts.empty()) << column;
    EXPECT_EQ(field(column).stats.sampled_distinct_values, 0u) << column;
  }
  EXPECT_GT(field("notes").stats.avg_tokens, 8.0);

  // Every profiled column, sampled or not, must keep these averages and ratios finite.
  for (const auto& [name, p] : fields_) {
    for (double v : {p.stats.avg_chars, p.stats.avg_tokens, p.stats.entity_like_ratio,
                     p.stats.person_like_ratio, p.stats.named_thing_like_ratio,
                     p.stats.code_like_ratio, p.stats.identifier_like_ratio}) {
      EXPECT_TRUE(std::isfinite(v)) << name;
    }
  }
}

// docs/design.md, item 5: a secret column is profiled, but keeps none of its values.
TEST_P(ProfileSources, SecretColumnsKeepNoValues) {
  // Each secret column has 40 distinct values over 40 rows; the values are counted into stats and
  // coverage but not kept.
  for (const char* column : {"password", "api_token"}) {
    const FieldProfile& p = field(column);
    EXPECT_TRUE(p.value_counts.empty()) << column;
    EXPECT_EQ(p.stats.sampled_distinct_values, 40u) << column;
    EXPECT_EQ(p.coverage.sampled_distinct_values, 40u) << column;
    EXPECT_EQ(p.stats.row_count, 40u) << column;
  }
  EXPECT_EQ(field("email").value_counts.size(), 40u);  // an identifier, but no secret
}

// The name generator gives each instantiation a readable suffix; default covers kRecords, the one
// remaining value.
INSTANTIATE_TEST_SUITE_P(AllSources, ProfileSources,
                         ::testing::Values(Kind::kSqlite, Kind::kCsv, Kind::kRecords),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           switch (info.param) {
                             case Kind::kSqlite:
                               return "Sqlite";
                             case Kind::kCsv:
                               return "Csv";
                             default:
                               return "Records";
                           }
                         });

}  // namespace
}  // namespace vk::db
