/*
 * Tests alias collection, where only keys proposed by a single value survive.
 * collect_unambiguous_aliases asks a candidate operation once for each value that has a normal
 * form. AliasCollector takes (value, normal form, candidate, count) additions and hands results
 * out through the take_* and next_* calls. ValueSet holds a field's normal forms and answers the
 * wider, prefix and plain conflict tests, which are checked here against a literal reference walk
 * on random fields. A last test checks that detail::text_prefix orders texts as byte-wise
 * comparison does.
 */
#include "db/aliases/unambiguous.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/normalize/normalize.hpp"
#include "tests/cpp/db/aliases/alias_test_util.hpp"
#include "tests/cpp/reference/value_tests.hpp"

namespace vk::db {
namespace {

using testing::values_of;

// A candidate operation from a fixed table; records every value it is called with.
struct CandidateTable {
  // Fixed answers looked up by the exact value text; a value missing from the map is answered with
  // an empty list.
  std::map<std::string, std::vector<std::string>> candidates;
  // Every value the operation was called with, in call order, so a test can see which values were
  // asked at all.
  std::vector<std::string> calls;

  // The lambda captures this, so the table must outlive every use of the returned operation; each
  // call appends to calls before looking up.
  auto operation() {
    return [this](std::string_view value) {
      calls.emplace_back(value);
      // The map's default comparator has no heterogeneous lookup, so the view is copied into a
      // std::string key.
      const auto it = candidates.find(std::string(value));
      return it == candidates.end() ? std::vector<std::string>{} : it->second;
    };
  }
};

// One table-driven case: the field's values, what each value proposes, and the expected (value,
// alias) pairs, which with_count_one turns into aliases of count 1.
struct BasicCase {
  const char* name;
  std::vector<std::string> values;
  std::map<std::string, std::vector<std::string>> candidates;
  std::vector<std::pair<std::string, std::string>> expected;
};

TEST(UnambiguousAliases, BasicForm) {
  // Traces: 'Active' proposing 'ACTIVE' normalizes to its own form and is dropped. 'Open'
  // proposing 'closed' hits the value Closed's form. In the third case 'done', 'Done' and 'DONE'
  // share one key from three values, so only 'ok go' remains. Sorting follows the normal forms
  // closed < complete < resolved.
  const std::vector<BasicCase> cases = {
      {"own normal form dropped",
       {"Active"},
       {{"Active", {"ACTIVE", "live"}}},
       {{"Active", "live"}}},
      {"another value's normal form, proposed once",
       {"Open", "Closed"},
       {{"Open", {"closed", "live"}}},
       {{"Open", "live"}}},
      {"two proposers, then a third",
       {"A1", "B1", "C1"},
       {{"A1", {"done"}}, {"B1", {"Done"}}, {"C1", {"DONE", "ok go"}}},
       {{"C1", "ok go"}}},
      {"one value proposing a key twice keeps the first text",
       {"Working"},
       {{"Working", {"in progress", "in-progress"}}},
       {{"Working", "in progress"}}},
      {"equal normal forms count as one value",
       {"Open", "open"},
       {{"Open", {"active"}}, {"open", {"active"}}},
       {{"Open", "active"}}},
      {"sorted by normal form",
       {"Done"},
       {{"Done", {"resolved", "closed", "Complete"}}},
       {{"Done", "closed"}, {"Done", "Complete"}, {"Done", "resolved"}}},
      {"empty and punctuation-only candidates dropped",
       {"X1"},
       {{"X1", {"", "--", "y z"}}},
       {{"X1", "y z"}}},
  };
  for (const BasicCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table per case, so recorded calls never carry over between cases.
    CandidateTable table{c.candidates, {}};
    auto values = values_of(c.values);
    // Each count is set to 7 while the expected aliases carry count 1, showing the collector
    // ignores row counts here.
    for (auto& v : values) v.count = 7;  // row counts are not read
    EXPECT_EQ(collect_unambiguous_aliases(values, table.operation()),
              testing::with_count_one(c.expected));
  }
}

// Values whose normal form is empty ('!!' and ' ') are skipped before the operation is called,
// even though the table has an answer for '!!'.
TEST(UnambiguousAliases, ValuesWithoutNormalFormAreNotAsked) {
  CandidateTable table{{{"!!", {"bang"}}, {"Real", {"really"}}}, {}};
  EXPECT_TRUE(collect_unambiguous_aliases({}, table.operation()).empty());
  // An empty value list makes no calls at all.
  EXPECT_TRUE(table.calls.empty());

  const auto values = values_of({"!!", " ", "Real"});
  EXPECT_EQ(collect_unambiguous_aliases(values, table.operation()),
            testing::with_count_one({{"Real", "really"}}));
  // Only 'Real' reached the operation.
  EXPECT_EQ(table.calls, std::vector<std::string>{"Real"});
}

// The collector under each value test, on the field 'North Carolina', 'Carolina Inc' and a
// third value that proposes the key.
TEST(UnambiguousAliases, ValueTestsDecideConflicts) {
  const auto values = values_of({"North Carolina", "Carolina Inc", "Other Thing"});
  const ValueSet set(values);
  // For each key: does the wider test, and does the prefix test, find a conflicting member other
  // than the proposer's own form 'other thing'?
  const struct {
    const char* key;
    bool wider;
    bool prefix;
  } cases[] = {
      {"carolina", true, true},       // a word of one value, the first word of another
      {"north", true, true},          // first word of 'north carolina'
      {"north carol", false, false},  // not followed by a space anywhere
      {"carol", false, false},        {"inc", true, false},  // only the last word of a value
      {"north carolina", true, true}, {"carolina inc", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(set.conflicts_wider(c.key, "other thing"), c.wider);
    EXPECT_EQ(set.conflicts_prefix(c.key, "other thing"), c.prefix);
    // A key with a single proposer survives exactly when the chosen test finds no conflict, so an
    // empty result must match the expected conflict.
    for (const ValueTest test : {ValueTest::kWider, ValueTest::kPrefix}) {
      AliasCollector collector(test, &set);
      collector.add("Other Thing", "other thing", c.key);
      const bool conflict = test == ValueTest::kWider ? c.wider : c.prefix;
      EXPECT_EQ(collector.take_unambiguous_aliases().empty(), conflict);
    }
  }
  // The proposer's own normal form never conflicts: 'north' from 'North Carolina' itself.
  EXPECT_FALSE(set.conflicts_wider("north", "north carolina"));
  // Excluding the proposer's own form removes only that member; 'carolina' is still the first word
  // of 'carolina inc'.
  EXPECT_TRUE(set.conflicts_wider("carolina", "north carolina"));  // still 'carolina inc'
  // kNone never reports a key as present, while kPlain reports a whole member ('north carolina')
  // but not a word of one ('north').
  EXPECT_FALSE(set.in_values(ValueTest::kNone, "north carolina", "x"));
  EXPECT_TRUE(set.in_values(ValueTest::kPlain, "north carolina", "x"));
  EXPECT_FALSE(set.in_values(ValueTest::kPlain, "north", "x"));
}

// With kNone and no set, keys drop only when they are a proposer's own form or are proposed by two
// values.
TEST(UnambiguousAliases, WithoutValueTestOtherValuesDoNotConflict) {
  AliasCollector collector(ValueTest::kNone, nullptr);
  collector.add("International Business Machines", "international business machines", "IBM");
  // The key 'IBM' equals this value's own form, so this addition is dropped and does not make the
  // first proposal ambiguous; 'BOA' from two values is.
  collector.add("IBM", "ibm", "IBM");  // its own normal form: dropped, key stays clear
  collector.add("Bank of America", "bank of america", "BOA");
  collector.add("Bureau of Alcohol", "bureau of alcohol", "BOA");
  EXPECT_EQ(collector.take_unambiguous_aliases(),
            (std::vector<GeneratedAlias>{{"International Business Machines", "IBM", 1}}));
}

TEST(UnambiguousAliases, CountedForm) {
  const auto values = values_of({"Acme", "Globex"});
  const ValueSet set(values);
  // A fresh collector per form, so each take sees the same eight additions.
  const auto collect = [&](auto take) {
    AliasCollector collector(ValueTest::kPlain, &set);
    collector.add("Acme", "acme", "acme co", 3);
    collector.add("Acme", "acme", "Acme Co.", 4);
    collector.add("Acme", "acme", "big", UINT64_MAX);
    collector.add("Acme", "acme", "BIG", 2);
    collector.add("Globex", "globex", "zero", 0);
    collector.add("Globex", "globex", "shared", 5);
    // Globex already proposed 'shared', so Acme's proposal makes the key ambiguous and it never
    // appears in any form.
    collector.add("Acme", "acme", "shared", 5);  // sets the flag, adds nothing
    collector.add("Acme", "acme", "shared", 5);
    return take(collector);
  };
  // Counted form: 'acme co' and 'Acme Co.' share a key, giving 3 + 4 = 7 under the first text.
  // UINT64_MAX + 2 stays UINT64_MAX, and a zero count is reported as 1.
  EXPECT_EQ(collect([](AliasCollector& c) { return c.take_counted_aliases(); }),
            (std::vector<GeneratedAlias>{
                {"Acme", "acme co", 7}, {"Acme", "big", UINT64_MAX}, {"Globex", "zero", 1}}));
  // The mined form keeps the raw counts, including 0 for 'zero'.
  EXPECT_EQ(collect([](AliasCollector& c) { return c.take_mined_aliases(); }),
            (std::vector<GeneratedAlias>{
                {"Acme", "acme co", 7}, {"Acme", "big", UINT64_MAX}, {"Globex", "zero", 0}}));
  EXPECT_EQ(collect([](AliasCollector& c) { return c.take_unambiguous_aliases(); }),
            (std::vector<GeneratedAlias>{
                {"Acme", "acme co", 1}, {"Acme", "big", 1}, {"Globex", "zero", 1}}));
}

// 'bb' comes from both V and W, so it is ambiguous. The three steps share one collector: the
// counted step yields 'aa' (2), the mined step then yields 'cc' with its raw 0, and nothing
// unambiguous is left.
TEST(UnambiguousAliases, EmittingStepsDrainOneAtATime) {
  AliasCollector collector(ValueTest::kNone, nullptr);
  collector.add("V", "v", "bb", 0);
  collector.add("W", "w", "bb");  // ambiguous
  collector.add("V", "v", "aa", 2);
  collector.add("V", "v", "cc", 0);
  EXPECT_EQ(collector.next_counted_alias(), (GeneratedAlias{"V", "aa", 2}));
  EXPECT_EQ(collector.next_mined_alias(), (GeneratedAlias{"V", "cc", 0}));
  EXPECT_EQ(collector.next_unambiguous_alias(), std::nullopt);
}

// The indexed tests against the literal walk, on random fields over a small vocabulary (so
// that keys and members share words and prefixes often).
TEST(UnambiguousAliases, IndexedValueTestsMatchTheWalk) {
  // A small vocabulary with shared prefixes, a hyphen and a non-ASCII word, so random keys often
  // overlap members by word or by prefix.
  const std::vector<std::string> words = {"a",   "ab",       "abc",       "b",      "north",
                                          "nor", "carolina", "new",       "york",   "x",
                                          "é",   "ab-c",     "carolinas", "newyork"};
  // A fixed seed keeps every failing round reproducible.
  std::mt19937 rng(20261221);
  std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
  std::uniform_int_distribution<int> length(1, 4);
  const auto phrase = [&] {
    std::string text;
    // Joins 1 to 4 words with single spaces.
    for (int n = length(rng); n > 0; --n) text += (text.empty() ? "" : " ") + words[pick(rng)];
    return text;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> texts;
    // From 0 to 12 texts, so empty fields are covered too.
    for (int n = std::uniform_int_distribution<int>(0, 12)(rng); n > 0; --n) {
      texts.push_back(phrase());
    }
    const ValueSet set{std::span<const std::string>(texts)};
    std::vector<std::string> members(set.members().begin(), set.members().end());
    // owns adds a text outside the set, so the proposer's own form is not always a member.
    std::vector<std::string> owns = members;
    owns.push_back("not a member");
    for (int k = 0; k < 40; ++k) {
      // Keys are normalized like the members, so they can equal them.
      const std::string key = normalize_text(phrase());
      const std::string& own =
          owns[std::uniform_int_distribution<std::size_t>(0, owns.size() - 1)(rng)];
      // A key equal to the proposer's own form is left out of the comparison.
      if (key == own) continue;
      SCOPED_TRACE("key '" + key + "' own '" + own + "'");
      EXPECT_EQ(set.conflicts_wider(key, own), reference::wider_value_test(members, key, own));
      EXPECT_EQ(set.conflicts_prefix(key, own), reference::prefix_value_test(members, key, own));
    }
  }
}

// Normal forms are kept by input position, with '' where a value has none ('' and '?'). members()
// is sorted and deduplicated: 'B b' and 'b  B' both become 'b b'.
TEST(UnambiguousAliases, ValueSetKeepsNormalFormsByPosition) {
  const auto values = values_of({"B b", "", "a", "b  B", "?"});
  const ValueSet set(values);
  ASSERT_EQ(set.input_size(), 5u);
  EXPECT_EQ(set.normal_form(0), "b b");
  EXPECT_EQ(set.normal_form(1), "");
  EXPECT_EQ(set.normal_form(4), "");
  EXPECT_EQ(std::vector<std::string_view>(set.members().begin(), set.members().end()),
            (std::vector<std::string_view>{"a", "b b"}));
  // Passing 4 against an input size of 5 is expected to throw std::logic_error.
  EXPECT_THROW(check_value_set_input(set, 4), std::logic_error);
}

// Prefixes that differ order two texts as byte-wise comparison does (bytes as unsigned, a
// shorter text first); texts whose prefixes are equal are left to the full comparison.
TEST(TextPrefix, OrdersAsByteComparison) {
  // The length is given explicitly because the alphabet starts with NUL; 0x7f, 0x80 and 0xff sit
  // around the signed/unsigned char boundary.
  const std::string alphabet("\0a b\x7f\x80\xff", 7);
  std::mt19937 rng(11);
  const auto text = [&] {
    // Lengths from 0 to 11 fall on both sides of the 8 bytes a uint64 prefix holds.
    std::string t(rng() % 12, ' ');
    for (char& c : t) c = alphabet[rng() % alphabet.size()];
    return t;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string a = text();
    // In every third round b is a prefix of a, which covers both equal prefixes and the
    // shorter-first ordering.
    const std::string b = round % 3 == 0 ? a.substr(0, rng() % (a.size() + 1)) : text();
    const std::uint64_t pa = detail::text_prefix(a);
    const std::uint64_t pb = detail::text_prefix(b);
    // Pads with NUL to 8 bytes, so 'a' and 'a\0' share a prefix and only the first 8 bytes decide
    // equality.
    const auto padded = [](std::string t) {
      t.resize(8, '\0');
      return t;
    };
    EXPECT_EQ(pa == pb, padded(a) == padded(b)) << round;
    if (pa != pb) {
      // std::string's < compares through char_traits<char>, which orders bytes as unsigned char.
      EXPECT_EQ(pa < pb, a < b) << round;
    }
  }
}

}  // namespace
}  // namespace vk::db
