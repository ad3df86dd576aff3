/*
 * Tests the two ways of storing an alias for a field value, record_field_alias and
 * add_field_alias, on a FieldProfile built from sampled texts with a FieldAliasIndexes built over
 * it. Table cases check which sampled text owns an alias and which aliases are dropped. A fixed
 * sequence checks how entries merge by normal form, source and year range, and a separate test
 * checks that newly built indexes find entries already stored. A seeded random test then compares
 * both calls with the plain definitions in tests/cpp/reference and requires identical
 * value_aliases after every single operation.
 */
#include "db/assembly/field_aliases.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/cpp/db/assembly/build_test_util.hpp"
#include "tests/cpp/reference/field_aliases.hpp"

namespace vk::db {
namespace {

using testing::aliases_of;
using testing::field_with_values;

// One recording on a fresh field; the entries it leaves, as "value: alias|source|count".
struct RecordCase {
  // Label shown by SCOPED_TRACE when a case fails.
  const char* name;
  // Texts sampled into the field; an alias can only be owned by one of these.
  std::vector<std::string> values;
  bool add;  // add_field_alias (true) or record_field_alias
  // Looked up by normal form, so it need not match a sampled text exactly, as "acme inc." shows.
  std::string value;
  std::string alias;
  // Empty when the alias is dropped or no sampled value matches.
  std::vector<std::string> want;
};

// The cases show that the first sampled text with the matching normal form owns the alias ("ACME
// INC" before "Acme Inc"). Aliases equal to their value after normalising, or one character long,
// are dropped. Ordinary, no-break and ideographic white space is trimmed. An empty normal form
// finds an owner only through add_field_alias.
TEST(FieldAliasRecording, DecidesValueAndWorthiness) {
  const std::vector<RecordCase> cases = {
      {"first value of the normal form owns the alias",
       {"ACME INC", "Acme Inc"},
       false,
       "Acme Inc",
       "Acme",
       {"ACME INC: Acme|s|1"}},
      {"the add path picks the same owner",
       {"ACME INC", "Acme Inc"},
       true,
       "acme inc.",
       "Acme",
       {"ACME INC: Acme|s|1"}},
      {"alias equal to its value in normal form",
       {"Acme Inc"},
       false,
       "Acme Inc",
       "Acme, Inc.",
       {}},
      {"one character after normalising", {"Acme Inc"}, false, "Acme Inc", " - A. ", {}},
      {"white space only", {"Acme Inc"}, true, "Acme Inc", " \t\u00a0", {}},
      {"trimmed before storing",
       {"Acme Inc"},
       false,
       "Acme Inc",
       "\u3000 Acme Co \n",
       {"Acme Inc: Acme Co|s|1"}},
      {"value not sampled", {"Acme Inc"}, true, "Globex", "Globex Corp", {}},
      {"record never takes an empty normal form", {"--", "Acme"}, false, "!!", "dash", {}},
      {"add finds a sampled empty normal form",
       {"Acme", "--", "??"},
       true,
       "!!",
       "dash",
       {"--: dash|s|1"}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh field and fresh indexes, so no entry carries over from an earlier
    // case.
    FieldProfile field = field_with_values(c.values);
    FieldAliasIndexes indexes(field);
    if (c.add) {
      // No years are passed, so the stored entry prints without a year suffix, in the same form as
      // the record path.
      add_field_alias(field, indexes, c.value, c.alias, "s", 1, std::nullopt, std::nullopt);
    } else {
      record_field_alias(field, indexes, c.value, c.alias, "s", 1);
    }
    EXPECT_EQ(aliases_of(field), c.want);
  }
}

TEST(FieldAliasRecording, MergesOneCombinationPerNormalFormSourceAndYears) {
  FieldProfile field = field_with_values({"Acme Inc", "Globex"});
  FieldAliasIndexes indexes(field);
  record_field_alias(field, indexes, "Globex", "Globex Corp", "a", 2);
  record_field_alias(field, indexes, "Acme Inc", "Acme Co", "a", 1);
  record_field_alias(field, indexes, "ACME INC", "ACME CO.", "a", 4);  // joins the first text
  record_field_alias(field, indexes, "Acme Inc", "Acme Co", "b", 1);   // another source
  // A from-year makes a new entry, "Acme Co|a|1|1990-". The next call has the same normal form,
  // source and years, so it raises that entry to 2. The to-year on the call after makes another
  // new entry.
  add_field_alias(field, indexes, "Acme Inc", "Acme Co", "a", 1, 1990, std::nullopt);
  add_field_alias(field, indexes, "Acme Inc", "acme co", "a", 1, 1990, std::nullopt);
  add_field_alias(field, indexes, "Acme Inc", "Acme Co", "a", 1, std::nullopt, 1990);
  // Globex already holds 2, and adding UINT64_MAX stops at the maximum instead of wrapping around
  // to 1.
  record_field_alias(field, indexes, "Globex", "Globex Corp", "a", UINT64_MAX);
  // Entries stay in the order they were first made. The first text stays even when a later text in
  // another case merges into it: 1 + 4 gives "Acme Co|a|5".
  EXPECT_EQ(aliases_of(field),
            (std::vector<std::string>{
                "Globex: Globex Corp|a|18446744073709551615",
                "Acme Inc: Acme Co|a|5, Acme Co|b|1, Acme Co|a|2|1990-, Acme Co|a|1|-1990"}));
}

TEST(FieldAliasRecording, IndexesPickUpAliasesAlreadyRecorded) {
  FieldProfile field = field_with_values({"Acme Inc", "Globex"});
  {
    // These indexes are dropped at the end of the block, so the next ones must be built from what
    // is stored in the field.
    FieldAliasIndexes first(field);
    record_field_alias(field, first, "Acme Inc", "Acme Co", "a", 1);
    add_field_alias(field, first, "Globex", "Globex Corp", "m", 1, 2000, 2010);
  }
  FieldAliasIndexes again(field);
  // Merges into the stored entry (1 + 2 = 3). The Globex call with the same source and years
  // raises that entry to 2. The source-"a" Globex call differs in source, so it adds a new entry.
  record_field_alias(field, again, "acme inc", "acme co", "a", 2);
  add_field_alias(field, again, "GLOBEX", "globex corp", "m", 1, 2000, 2010);
  record_field_alias(field, again, "Globex", "Globex Corp", "a", 1);
  EXPECT_EQ(aliases_of(field),
            (std::vector<std::string>{"Acme Inc: Acme Co|a|3",
                                      "Globex: Globex Corp|m|2|2000-2010, Globex Corp|a|1"}));
}

// Random texts over a few letters, case, punctuation and spaces, so that normal forms collide
// often and some texts normalise to nothing.
std::string random_text(std::mt19937& rng) {
  // Sixteen pieces, so `rng() % pieces.size()` divides the 32-bit output range evenly.
  static const std::vector<std::string> pieces = {"a", "A",  "b", "B", "ab", "Ab", " ", ".",
                                                  "-", "  ", "é", "E", "c",  "\t", "ß", "ss"};
  std::string text;
  // Zero pieces can be drawn, so the empty string is one of the texts.
  const int n = std::uniform_int_distribution<int>(0, 4)(rng);
  for (int i = 0; i < n; ++i) text += pieces[rng() % pieces.size()];
  return text;
}

// A quarter of draws give 1990, a quarter 2000 and half no year, so open ends and equal from/to
// years both occur.
std::optional<std::int32_t> random_year(std::mt19937& rng) {
  switch (rng() % 4) {
    case 0:
      return 1990;
    case 1:
      return 2000;
    default:
      return std::nullopt;
  }
}

TEST(FieldAliasRecording, MatchesThePlainDefinitions) {
  // A fixed seed repeats the same sequence on every run; the round and op printed on failure
  // locate the failing step.
  std::mt19937 rng(20261214);
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> values;
    const int n = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int i = 0; i < n; ++i) values.push_back(random_text(rng));
    FieldProfile fast = field_with_values(values);
    // A copy, so both sides start from the same sampled values and aliases.
    FieldProfile plain = fast;
    std::optional<FieldAliasIndexes> indexes;
    for (int op = 0; op < 40; ++op) {
      // Indexes are rebuilt now and then, over the aliases recorded so far.
      if (!indexes || rng() % 10 == 0) indexes.emplace(fast);
      // Half the values are random texts that may match no sample; the rest are sampled texts, or
      // "" when none were sampled.
      const std::string value = rng() % 2        ? random_text(rng)
                                : values.empty() ? ""
                                                 : values[rng() % values.size()];
      const std::string alias = random_text(rng);
      const std::string source = rng() % 3 ? "s" : "t";
      // Counts are 0, 1 or 2, or in one draw of eight, near the maximum, so repeated merges
      // overflow and must stop at the limit.
      const std::uint64_t count = rng() % 8 == 0 ? UINT64_MAX - 1 : rng() % 3;
      if (rng() % 2) {
        const auto from = random_year(rng);
        const auto to = random_year(rng);
        add_field_alias(fast, *indexes, value, alias, source, count, from, to);
        reference::add_field_alias(plain, value, alias, source, count, from, to);
      } else {
        record_field_alias(fast, *indexes, value, alias, source, count);
        // The reference side builds its indexes anew from plain before every record call, while
        // the fast indexes persist. The fast indexes must therefore stay current with every entry
        // written through them.
        const auto plain_values = reference::normalized_value_index(plain.value_counts);
        auto plain_entries = reference::alias_entry_index(plain.value_aliases);
        reference::record_field_alias(plain, plain_values, plain_entries, value, alias, source,
                                      count);
      }
      // ASSERT ends the test at the first mismatch, so later ops never run on a state that has
      // already diverged.
      ASSERT_EQ(fast.value_aliases, plain.value_aliases) << "round " << round << " op " << op;
    }
  }
}

}  // namespace
}  // namespace vk::db
