// The whole evidence builder on realistic fields of a few thousand values each, against the
// result recorded when the builder was plain: every record, its order, texts, source, count and
// years, pinned by one digest per source and one over the whole list. A faster builder or
// generator must leave all of them unchanged.
//
// On a mismatch the test prints the rows as they now are, in the form of kRecorded below; take
// them over only when a change of results is intended.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "db/aliases/alias_evidence.hpp"
#include "db/aliases/generator_chain.hpp"
#include "db/aliases/organization_aliases.hpp"
#include "db/aliases/person_aliases.hpp"
#include "tests/cpp/db/aliases/realistic_fields.hpp"

namespace vk::db {
namespace {

constexpr std::size_t kValuesPerField = 3000;

// FNV-1a, 64 bits.
class Digest {
 public:
  void add(std::string_view bytes) {
    for (unsigned char c : bytes) hash_ = (hash_ ^ c) * 0x100000001b3ULL;
    hash_ = (hash_ ^ 0xffu) * 0x100000001b3ULL;  // a separator no UTF-8 text holds
  }
  void add(std::uint64_t n) { add(std::to_string(n)); }
  void add(const std::optional<std::int32_t>& year) {
    add(year ? std::to_string(*year) : std::string("-"));
  }
  std::uint64_t value() const noexcept { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

struct Recorded {
  std::string_view field;
  std::string_view source;  // "*" for the whole list
  std::size_t records;
  std::uint64_t digest;
};

// clang-format off
constexpr Recorded kRecorded[] = {
    {"organisations", "*", 5509, 0x85ce4a0740d68d3cULL},
    {"organisations", "embedded_alias", 603, 0xf54059bddc00fe9fULL},
    {"organisations", "generated_article_alias", 383, 0x8b676eea6ac38694ULL},
    {"organisations", "generated_delimiter_alias", 2, 0x8d54fdbfdecde65eULL},
    {"organisations", "generated_initialism", 1145, 0x4f84a9e974f782dfULL},
    {"organisations", "generated_organization_alias", 3172, 0x83deac73233e88c5ULL},
    {"organisations", "generated_person_alias", 40, 0x6ccfb1ba7583f194ULL},
    {"organisations", "metadata", 164, 0xe4f75a7375f8a29fULL},
    {"people", "*", 9574, 0x4b7193644a0b5a60ULL},
    {"people", "embedded_alias", 81, 0xdc8b8076975d1ed3ULL},
    {"people", "generated_initialism", 1386, 0xb51bfaee09c8c794ULL},
    {"people", "generated_organization_alias", 81, 0x0abc19e78c34d836ULL},
    {"people", "generated_person_alias", 4809, 0x53cfaf02a06412bcULL},
    {"people", "generated_person_nickname_alias", 3054, 0x93895d6bf3ce194dULL},
    {"people", "metadata", 163, 0x83b60859b4f99e35ULL},
    {"products", "*", 3050, 0x1af1196af857fa26ULL},
    {"products", "embedded_alias", 82, 0xcb6da4b1590e5defULL},
    {"products", "generated_inflection_alias", 471, 0xcc0cc2a171105127ULL},
    {"products", "generated_initialism", 1994, 0xbeb9cfc7a8ce70d1ULL},
    {"products", "generated_organization_alias", 82, 0x9f50a254bf0bfe6cULL},
    {"products", "generated_person_alias", 23, 0x71d6aa2485be3bdeULL},
    {"products", "generated_spelling_variant_alias", 234, 0x14708ea56319d52aULL},
    {"products", "metadata", 164, 0x6e310fea0ee2b70dULL},
    {"places", "*", 1663, 0x8d1378b98d33279dULL},
    {"places", "embedded_alias", 404, 0x6e796f4fcf7de110ULL},
    {"places", "generated_location_demonym_alias", 11, 0x7427da632515cc83ULL},
    {"places", "generated_location_name_abbreviation_alias", 554, 0xe64c24143f72bc5cULL},
    {"places", "generated_location_prefix_alias", 182, 0x77e5a7bb8c1a1929ULL},
    {"places", "generated_organization_alias", 80, 0x5a182782a57e0e1dULL},
    {"places", "generated_person_alias", 111, 0xfb09f8654f94b5d0ULL},
    {"places", "generated_qualifier_alias", 103, 0x5ddbd8575245b4eeULL},
    {"places", "location_abbreviation", 17, 0x4cd2fdceecaea0e4ULL},
    {"places", "location_exonym", 39, 0x527c2407e1618ea8ULL},
    {"places", "metadata", 162, 0x250dcf73a4abd7cfULL},
    {"statuses", "*", 703, 0x59682eb4ec55784fULL},
    {"statuses", "embedded_alias", 72, 0xf22f5cb99ea57854ULL},
    {"statuses", "generated_delimiter_alias", 270, 0xdf47364fab3172ecULL},
    {"statuses", "generated_organization_alias", 72, 0x161f7cf61c31bfddULL},
    {"statuses", "generated_person_alias", 90, 0x84376e6f37477ecfULL},
    {"statuses", "generated_spelling_variant_alias", 34, 0x1eb027ea5b822a49ULL},
    {"statuses", "generated_status_alias", 11, 0xe019f9d47ddde7f9ULL},
    {"statuses", "metadata", 154, 0xd686c105d5266f33ULL},
    {"categories", "*", 710, 0xe16d1a04f3abf8d8ULL},
    {"categories", "embedded_alias", 74, 0x9efdbc359598362dULL},
    {"categories", "generated_delimiter_alias", 274, 0x49941f26ef5ba71cULL},
    {"categories", "generated_organization_alias", 74, 0x27e48269a108e4fcULL},
    {"categories", "generated_person_alias", 92, 0x02e12f9999642cb3ULL},
    {"categories", "generated_spelling_variant_alias", 41, 0xc6859b56bdb750c1ULL},
    {"categories", "metadata", 155, 0x55695b173b43d0b4ULL},
    {"country_codes", "*", 76, 0x7db0b22846f100daULL},
    {"country_codes", "embedded_alias", 7, 0x47bc7f96a631adc3ULL},
    {"country_codes", "generated_location_code_alias", 36, 0x02ac0dd52ad9b558ULL},
    {"country_codes", "generated_organization_alias", 8, 0xed372540a3a87303ULL},
    {"country_codes", "metadata", 25, 0x1cb944702e5725afULL},
    {"region_codes", "*", 51, 0xf1151803d9012d53ULL},
    {"region_codes", "embedded_alias", 6, 0x0af018f63204724cULL},
    {"region_codes", "generated_location_code_alias", 12, 0xfb948cb75fb536c8ULL},
    {"region_codes", "generated_organization_alias", 6, 0xd9cce0d43f5f85b1ULL},
    {"region_codes", "metadata", 27, 0x0f4a07e37b57a0cdULL},
};
// clang-format on

struct Summary {
  std::size_t records = 0;
  Digest digest;
};

TEST(BuildGeneratedAliasMap, RealisticFieldsAsRecorded) {
  std::map<std::pair<std::string, std::string>, std::pair<std::size_t, std::uint64_t>> expected;
  for (const Recorded& r : kRecorded) {
    expected[{std::string(r.field), std::string(r.source)}] = {r.records, r.digest};
  }
  std::string now;
  bool all_equal = true;
  for (const testing::RealisticField& field : testing::realistic_fields(kValuesPerField)) {
    std::map<std::string, Summary> by_source;
    Summary& whole = by_source["*"];
    for (const AliasEvidence& e : build_generated_alias_map(field.profile, field.values)) {
      for (Summary* s : {&whole, &by_source[e.source_field]}) {
        ++s->records;
        s->digest.add(e.value);
        s->digest.add(e.alias);
        s->digest.add(e.source_field);
        s->digest.add(e.count);
        s->digest.add(e.valid_from_year);
        s->digest.add(e.valid_to_year);
      }
    }
    std::size_t rows = 0;
    for (const auto& [source, summary] : by_source) {
      char line[200];
      std::snprintf(line, sizeof line, "    {\"%s\", \"%s\", %zu, 0x%016" PRIx64 "ULL},\n",
                    field.label.c_str(), source.c_str(), summary.records, summary.digest.value());
      now += line;
      const auto it = expected.find({field.label, source});
      const bool equal = it != expected.end() && it->second.first == summary.records &&
                         it->second.second == summary.digest.value();
      EXPECT_TRUE(equal) << field.label << " / " << source << ": " << summary.records << " records";
      all_equal = all_equal && equal;
      ++rows;
    }
    std::size_t expected_rows = 0;
    for (const auto& [key, value] : expected) expected_rows += key.first == field.label;
    EXPECT_EQ(rows, expected_rows) << field.label << ": sources differ";
    all_equal = all_equal && rows == expected_rows;
  }
  if (!all_equal) ADD_FAILURE() << "rows as they now are:\n" << now;
}

// The chain hands the organisation and person generators what it has already judged (the
// values' shapes, the person name forms); each must give what the generator gives alone.
TEST(GeneratorChain, SharedInputGivesWhatEachGeneratorGivesAlone) {
  for (const testing::RealisticField& field : testing::realistic_fields(kValuesPerField)) {
    SCOPED_TRACE(field.label);
    ChainInput input(field.profile, field.values);
    for (const GeneratorSlot& slot : generator_chain()) {
      std::vector<GeneratedAlias> (*alone)(std::span<const ValueCount>) = nullptr;
      if (slot.kind == "generated_organization_alias") alone = generate_organization_aliases;
      if (slot.kind == "generated_person_alias") alone = generate_person_aliases;
      if (slot.kind == "generated_person_nickname_alias") alone = generate_person_nickname_aliases;
      if (alone == nullptr || !slot.runs(input)) continue;
      EXPECT_EQ(slot.generate(input), alone(field.values)) << slot.kind;
    }
  }
}

}  // namespace
}  // namespace vk::db
