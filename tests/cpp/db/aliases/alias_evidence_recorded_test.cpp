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

// Values per realistic field. The record counts and digests in kRecorded hold only for this
// number, so changing it means taking over new rows.
constexpr std::size_t kValuesPerField = 3000;

// FNV-1a, 64 bits.
class Digest {
 public:
  // Each byte is XORed into the hash and then multiplied by the 64-bit FNV prime. The trailing
  // 0xff step ends every add, so adding "ab" then "c" hashes differently from "a" then "bc".
  void add(std::string_view bytes) {
    for (unsigned char c : bytes) hash_ = (hash_ ^ c) * 0x100000001b3ULL;
    hash_ = (hash_ ^ 0xffu) * 0x100000001b3ULL;  // a separator no UTF-8 text holds
  }
  // Numbers are hashed as their decimal text, so a count of 12 adds the bytes "12" and the digest
  // does not depend on integer width or byte order.
  void add(std::uint64_t n) { add(std::to_string(n)); }
  // An absent year hashes as "-", which no decimal year produces, so an absent year and any given
  // year stay distinct.
  void add(const std::optional<std::int32_t>& year) {
    add(year ? std::to_string(*year) : std::string("-"));
  }
  std::uint64_t value() const noexcept { return hash_; }

 private:
  // The 64-bit FNV offset basis. Each Digest, and hence each Summary, starts from it.
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// One expected row: field label, source name, number of evidence records under that source, and
// their digest.
struct Recorded {
  std::string_view field;
  std::string_view source;  // "*" for the whole list
  std::size_t records;
  std::uint64_t digest;
};

// clang-format off
constexpr Recorded kRecorded[] = {
    {"organisations", "*", 5468, 0xccc068a626bdbb11ULL},
    {"organisations", "embedded_alias", 601, 0x92824947cf77e912ULL},
    {"organisations", "generated_article_alias", 347, 0x0c5ae5270e41b447ULL},
    {"organisations", "generated_delimiter_alias", 2, 0x8d54fdbfdecde65eULL},
    {"organisations", "generated_initialism", 1169, 0xa683da43192d2ae7ULL},
    {"organisations", "generated_organization_alias", 3147, 0xa5b156ed6d01a6e9ULL},
    {"organisations", "generated_person_alias", 38, 0x965022aa81b4af0aULL},
    {"organisations", "metadata", 164, 0x3e285fe4917e090cULL},
    {"people", "*", 9586, 0x11022c4f922ced88ULL},
    {"people", "embedded_alias", 81, 0x639a083fc091d19eULL},
    {"people", "generated_initialism", 1385, 0x227e491cfe4bfaabULL},
    {"people", "generated_organization_alias", 83, 0x23c4b7b5480ddb5aULL},
    {"people", "generated_person_alias", 4806, 0xe7aa7c29af915ff6ULL},
    {"people", "generated_person_nickname_alias", 3068, 0xd484d31bb9622101ULL},
    {"people", "metadata", 163, 0x1d372083e2186d83ULL},
    {"products", "*", 3048, 0x2550dd2250b3d5caULL},
    {"products", "embedded_alias", 82, 0x8cf3a818c262a7c9ULL},
    {"products", "generated_inflection_alias", 473, 0x6dec646792bb2c8bULL},
    {"products", "generated_initialism", 1994, 0xa6ac4ab1b3956279ULL},
    {"products", "generated_organization_alias", 82, 0x902f45a683bc0117ULL},
    {"products", "generated_person_alias", 19, 0xda4fe4adb7a0984cULL},
    {"products", "generated_spelling_variant_alias", 234, 0x01a666442d28b0b6ULL},
    {"products", "metadata", 164, 0x864db8c464db804cULL},
    {"places", "*", 1723, 0x74756c3e706795b9ULL},
    {"places", "embedded_alias", 375, 0xc88f5f21f03a4adeULL},
    {"places", "generated_location_demonym_alias", 11, 0x7427da632515cc83ULL},
    {"places", "generated_location_name_abbreviation_alias", 561, 0xd9349af191a37dd2ULL},
    {"places", "generated_location_prefix_alias", 232, 0xe10be5d28e7dc8f1ULL},
    {"places", "generated_organization_alias", 81, 0x74468128ca6ba8bdULL},
    {"places", "generated_person_alias", 129, 0x592966e898a2438cULL},
    {"places", "generated_qualifier_alias", 115, 0x4bc5f9a3d0cf9fb8ULL},
    {"places", "location_abbreviation", 17, 0xde32032b4b13534dULL},
    {"places", "location_exonym", 39, 0x657fc8531c97e8e8ULL},
    {"places", "metadata", 163, 0xcc74a5f35e15567eULL},
    {"statuses", "*", 703, 0x2d0f345ddad5981eULL},
    {"statuses", "embedded_alias", 74, 0x71c2332ea5e401beULL},
    {"statuses", "generated_delimiter_alias", 252, 0x2c6d79029af64d4bULL},
    {"statuses", "generated_organization_alias", 74, 0xcf94e43e6a0d1f76ULL},
    {"statuses", "generated_person_alias", 90, 0x5dc7cf7ff4b1f3a8ULL},
    {"statuses", "generated_spelling_variant_alias", 47, 0x429e1a5f05a3889dULL},
    {"statuses", "generated_status_alias", 11, 0xe019f9d47ddde7f9ULL},
    {"statuses", "metadata", 155, 0xdeda3752e7fb1b09ULL},
    {"categories", "*", 748, 0x8ae8df138f5019b1ULL},
    {"categories", "embedded_alias", 77, 0xed83a0da72323c27ULL},
    {"categories", "generated_delimiter_alias", 271, 0x09da71e333e85955ULL},
    {"categories", "generated_organization_alias", 77, 0x2e8d14412998e979ULL},
    {"categories", "generated_person_alias", 112, 0xc0c72d5f4c52dc27ULL},
    {"categories", "generated_spelling_variant_alias", 52, 0x39a09b51d14527e4ULL},
    {"categories", "metadata", 159, 0xc610e59fa8099acaULL},
    {"country_codes", "*", 65, 0x968932e3927339ffULL},
    {"country_codes", "embedded_alias", 3, 0x3e6345af2b4cf86bULL},
    {"country_codes", "generated_location_code_alias", 36, 0x81e33905b1fa9a6cULL},
    {"country_codes", "generated_organization_alias", 4, 0xafdf4191741eabdeULL},
    {"country_codes", "metadata", 22, 0xc09cb893dd0a4cadULL},
    {"region_codes", "*", 51, 0x803a49ef16447e1dULL},
    {"region_codes", "embedded_alias", 6, 0x39dadd34a216e6afULL},
    {"region_codes", "generated_location_code_alias", 12, 0xdb4d5d8fc500f059ULL},
    {"region_codes", "generated_organization_alias", 6, 0xee31325cedc40522ULL},
    {"region_codes", "metadata", 27, 0xb9f40a909d9f91c4ULL},
};
// clang-format on

struct Summary {
  // Counts the records seen for one source of one field, or for the whole list under "*".
  std::size_t records = 0;
  // Running hash over each record's fields in builder order, so the same records in another order
  // give another value.
  Digest digest;
};

TEST(BuildGeneratedAliasMap, RealisticFieldsAsRecorded) {
  // Recorded rows keyed by (field label, source) so each produced row can be looked up directly; a
  // repeated key in kRecorded would keep only its last entry.
  std::map<std::pair<std::string, std::string>, std::pair<std::size_t, std::uint64_t>> expected;
  for (const Recorded& r : kRecorded) {
    expected[{std::string(r.field), std::string(r.source)}] = {r.records, r.digest};
  }
  std::string now;
  bool all_equal = true;
  // Each realistic field is built from its profile and values and checked independently; all its
  // rows are compared before the next field starts.
  for (const testing::RealisticField& field : testing::realistic_fields(kValuesPerField)) {
    std::map<std::string, Summary> by_source;
    // The "*" entry is created before any evidence, so every field yields a whole-list row even
    // when the builder returns nothing. That row then has 0 records and the untouched offset-basis
    // digest.
    Summary& whole = by_source["*"];
    for (const AliasEvidence& e : build_generated_alias_map(field.profile, field.values)) {
      // Every record feeds two summaries: the whole list and its own source. The "*" digest
      // therefore pins the interleaving of sources, which per-source digests alone would miss.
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
    // by_source is an ordered map, so rows come out sorted by source name with "*" first. This
    // matches the order within each field in kRecorded, so printed output can be pasted over it.
    for (const auto& [source, summary] : by_source) {
      char line[200];
      std::snprintf(line, sizeof line, "    {\"%s\", \"%s\", %zu, 0x%016" PRIx64 "ULL},\n",
                    field.label.c_str(), source.c_str(), summary.records, summary.digest.value());
      now += line;
      // A source missing from kRecorded gives equal = false, so a newly appearing source fails as
      // well as a changed one.
      const auto it = expected.find({field.label, source});
      const bool equal = it != expected.end() && it->second.first == summary.records &&
                         it->second.second == summary.digest.value();
      EXPECT_TRUE(equal) << field.label << " / " << source << ": " << summary.records << " records";
      all_equal = all_equal && equal;
      ++rows;
    }
    // The loop above visits only sources the builder produced. Counting this field's expected rows
    // catches a recorded source that no longer appears at all.
    std::size_t expected_rows = 0;
    for (const auto& [key, value] : expected) expected_rows += key.first == field.label;
    EXPECT_EQ(rows, expected_rows) << field.label << ": sources differ";
    all_equal = all_equal && rows == expected_rows;
  }
  // The dump covers every field and row, matching ones included, so it can replace kRecorded whole
  // rather than row by row.
  if (!all_equal) ADD_FAILURE() << "rows as they now are:\n" << now;
}

// The chain hands the organisation and person generators what it has already judged (the
// values' shapes, the person name forms); each must give what the generator gives alone.
TEST(GeneratorChain, SharedInputGivesWhatEachGeneratorGivesAlone) {
  // Both tests use the same field set and size, so the chain is checked on the inputs whose
  // results kRecorded pins.
  for (const testing::RealisticField& field : testing::realistic_fields(kValuesPerField)) {
    SCOPED_TRACE(field.label);
    // ChainInput is built once per field and shared by every slot, which is the shared state whose
    // use this test compares against each generator run on its own.
    ChainInput input(field.profile, field.values);
    for (const GeneratorSlot& slot : generator_chain()) {
      // Only the three kinds with a standalone generator of this signature get a function here;
      // every other slot keeps nullptr and is skipped below.
      std::vector<GeneratedAlias> (*alone)(std::span<const ValueCount>) = nullptr;
      if (slot.kind == "generated_organization_alias") alone = generate_organization_aliases;
      if (slot.kind == "generated_person_alias") alone = generate_person_aliases;
      if (slot.kind == "generated_person_nickname_alias") alone = generate_person_nickname_aliases;
      // A slot that does not run for this field is not compared, because its standalone generator
      // is not gated the same way.
      if (alone == nullptr || !slot.runs(input)) continue;
      // The whole alias vector is compared, so order as well as content must match the standalone
      // run.
      EXPECT_EQ(slot.generate(input), alone(field.values)) << slot.kind;
    }
  }
}

}  // namespace
}  // namespace vk::db
