/*
 * Tests the alias gates: three share gates that pass an entity-name field by a reason word or by
 * the share of its values that pass a value test, the status-field name test, the location code
 * kind classifier and the code word test. The `field` helper builds a profile with one thing
 * changed at a time, and `mix` builds a value list from hits, misses and blanks. Every share gate
 * goes through one loop driven by the `kShareGates` table, so a new gate needs only a new row with
 * its threshold.
 */
#include "db/aliases/gates.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/profile/entity_values.hpp"
#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

using testing::values_of;

// Sets only name, semantic type and eligibility; the defaults (name "x", resolvable) let each
// check vary a single input.
FieldProfile field(SemanticType type, std::string name = "x", std::vector<std::string> reasons = {},
                   bool resolvable = true) {
  FieldProfile profile;
  profile.name = std::move(name);
  profile.semantic_type = type;
  profile.eligibility.resolvable = resolvable;
  profile.eligibility.reasons = std::move(reasons);
  return profile;
}

// `hits` values that pass the gate's value test, then `misses` that do not, then `blanks`.
std::vector<ValueCount> mix(const char* hit, const char* miss, int hits, int misses,
                            int blanks = 0) {
  std::vector<ValueCount> values;
  for (int i = 0; i < hits; ++i) values.push_back({hit, 1});
  for (int i = 0; i < misses; ++i) values.push_back({miss, 1});
  // Blanks alternate " \t" (even i) and "" (odd i), so two blanks give one of each kind.
  for (int i = 0; i < blanks; ++i) values.push_back({i % 2 ? "" : " \t", 1});
  return values;
}

// A hit count and total that sit exactly on the gate's threshold: person 4 of 5 (0.8), named thing
// 3 of 4 (0.75), organization 3 of 5 (0.6).
struct ShareGateUnderTest {
  const char* name;
  bool (*gate)(const FieldProfile&, std::span<const ValueCount>);
  bool (*value_test)(std::string_view);
  const char* reason;
  const char* hit;
  int at_threshold_hits;
  int at_threshold_total;
};

const ShareGateUnderTest kShareGates[] = {
    {"person", is_person_alias_field, is_person_like, "person_value_like", "John Smith", 4, 5},
    {"named thing", is_named_thing_field, is_named_thing_like, "named_thing_value_like",
     "Orion Cloud Platform", 3, 4},
    {"organization", is_organization_field, is_entity_like, "entity_value_like",
     "Acme Holdings Inc", 3, 5},
};
constexpr const char* kMiss = "Widget";

TEST(Gates, ShareGates) {
  for (const ShareGateUnderTest& g : kShareGates) {
    SCOPED_TRACE(g.name);
    // These asserts guard the premises; if the value tests changed, the threshold checks below
    // would no longer test the boundary.
    ASSERT_TRUE(g.value_test(g.hit));
    ASSERT_FALSE(g.value_test(kMiss));
    const FieldProfile entity = field(SemanticType::kEntityName);
    const int n = g.at_threshold_hits;
    // Misses that fill up the total, e.g. person: 4 hits and 1 miss.
    const int m = g.at_threshold_total - n;

    EXPECT_TRUE(g.gate(entity, mix(g.hit, kMiss, n, m)));       // on the threshold
    // One extra miss drops the share below the threshold, e.g. person 4 of 6 is about 0.67 and
    // organization 3 of 6 is 0.5.
    EXPECT_FALSE(g.gate(entity, mix(g.hit, kMiss, n, m + 1)));  // just below
    // Three hits and three blanks pass, so the share is 3 of 3, not 3 of 6.
    EXPECT_TRUE(g.gate(entity, mix(g.hit, kMiss, n, 0, 3)));    // blanks are not candidates
    // With no candidates at all the gate says no, whether the list is empty or holds only blanks.
    EXPECT_FALSE(g.gate(entity, {}));
    EXPECT_FALSE(g.gate(entity, mix(g.hit, kMiss, 0, 0, 2)));
    const std::string padded = std::string("  ") + g.hit + " ";
    // Surrounding spaces are trimmed before the value test.
    EXPECT_TRUE(g.gate(entity, std::vector<ValueCount>{{padded, 1}}));

    // The reason word decides without values; a longer reason does not count.
    EXPECT_TRUE(g.gate(field(SemanticType::kEntityName, "x", {"other", g.reason}), {}));
    EXPECT_FALSE(g.gate(field(SemanticType::kEntityName, "x", {std::string(g.reason) + "_x"}), {}));
    // Not resolvable, or another type: no, whatever the reasons and values.
    const auto all_hits = mix(g.hit, kMiss, 3, 0);
    EXPECT_FALSE(g.gate(field(SemanticType::kEntityName, "x", {g.reason}, false), all_hits));
    EXPECT_FALSE(g.gate(field(SemanticType::kLocation, "x", {g.reason}), all_hits));
  }
  // 7 person-like values of 9 (about 0.78) fail.
  EXPECT_FALSE(
      is_person_alias_field(field(SemanticType::kEntityName), mix("John Smith", kMiss, 7, 2)));
}

// Status words count with underscores, spaces or any case ("Phase"), and "sts" counts as well, but
// only on a resolvable kCategory field.
TEST(Gates, StatusField) {
  for (const char* name : {"order_status", "ticket stage", "status_id", "approval_workflow",
                           "product lifecycle", "real_estate", "order_sts", "Phase", "workflow"}) {
    EXPECT_TRUE(is_status_field(field(SemanticType::kCategory, name))) << name;
    EXPECT_FALSE(is_status_field(field(SemanticType::kCode, name))) << name;
    EXPECT_FALSE(is_status_field(field(SemanticType::kEntityName, name))) << name;
    EXPECT_FALSE(is_status_field(field(SemanticType::kCategory, name, {}, false))) << name;
  }
  // Words run together ("statusid", "myworkflow") do not match, and neither does an empty name.
  for (const char* name : {"statusid", "productlifecycle", "myworkflow", "category", ""}) {
    EXPECT_FALSE(is_status_field(field(SemanticType::kCategory, name))) << name;
  }
}

// A kind needs a place word and a code word in either order; "country_state_code" is a country,
// while a bare place word, "county" or "countrycode" gives none.
TEST(Gates, LocationCodeKind) {
  using K = LocationCodeKind;
  const struct {
    const char* name;
    std::optional<K> kind;
  } cases[] = {
      {"country_iso", K::kCountry},
      {"iso_country", K::kCountry},
      {"nationality_code", K::kCountry},
      {"country_state_code", K::kCountry},
      {"ctry_cd", K::kCountry},
      {"state_abbr", K::kRegion},
      {"province_fips", K::kRegion},
      {"territory_code", K::kRegion},
      {"st_cd", K::kRegion},
      {"Region Abbreviation Code State", K::kRegion},
      {"country", std::nullopt},
      {"country_name", std::nullopt},
      {"state", std::nullopt},
      {"county_code", std::nullopt},
      {"countrycode", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(location_code_kind(field(SemanticType::kCode, c.name)), c.kind) << c.name;
  }
  // Only a resolvable kCode field is classified, whatever its name.
  EXPECT_EQ(location_code_kind(field(SemanticType::kLocation, "country_iso")), std::nullopt);
  EXPECT_EQ(location_code_kind(field(SemanticType::kCode, "country_iso", {}, false)), std::nullopt);
}

// Only an exact lower-case word matches; case, plurals, compounds and "zip" fail.
TEST(Gates, CodeWords) {
  for (const char* word : {"iso", "code", "abbr", "fips", "abbrev", "abbreviation"}) {
    EXPECT_TRUE(is_code_word(word)) << word;
  }
  for (const char* word : {"Code", "codes", "isocode", "zip", ""}) {
    EXPECT_FALSE(is_code_word(word)) << word;
  }
}

}  // namespace
}  // namespace vk::db
