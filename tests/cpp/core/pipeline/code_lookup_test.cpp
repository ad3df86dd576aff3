/*
 * Tests the code-token and code-key candidate lookups over LookupTables. Fixtures are filed
 * through file_value, and the expected pairs are built by own and via, which view texts kept alive
 * for the whole run. A randomized test checks lookup_code_token_candidates against
 * reference_token_lookup, a plain step-by-step version. The remaining tests pin edge cases:
 * queries without code tokens, tokens reached through different filed texts, zero-stripped tokens,
 * limits, empty tables, and the saturation of lookup_limit.
 */
#include "core/pipeline/code_lookup.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <random>
#include <string>

#include "core/base/hash_table.hpp"
#include "core/normalize/key_variants.hpp"

namespace vk {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Pairs hold views; the expected ones view texts kept here for the whole test run.
std::string_view kept(std::string text) {
  // A deque keeps existing elements in place on emplace_back, so views handed out earlier stay
  // valid as more texts are kept.
  static std::deque<std::string> texts;
  return texts.emplace_back(std::move(text));
}
LookupPair own(std::string normal_form) {
  return {kept(std::move(normal_form)), std::nullopt};
}
LookupPair via(std::string normal_form, std::string alias) {
  return {kept(std::move(normal_form)), kept(std::move(alias))};
}

// Files a normal form under its own keys and under those of each alias, as the table build does.
void file_value(LookupTables& tables, const std::string& normal_form,
                const std::vector<std::string>& aliases = {}) {
  // The second argument is the text the keys come from. The normal form is filed with no alias,
  // and each alias is filed with itself recorded, so a pair shows which filed text supplied the
  // tokens.
  insert_lookup_keys(tables, normal_form, normal_form, std::nullopt);
  for (const std::string& alias : aliases) insert_lookup_keys(tables, alias, normal_form, alias);
}

// The token lookup step by step: copy each token's lists, sort them, intersect through hash
// sets starting from the shortest, sort the result.
CodeTokenLookup reference_token_lookup(const LookupTables& tables, const std::string& query,
                                       std::uint64_t limit, bool include_zero_stripped) {
  const std::vector<std::string> tokens = code_tokens(query);
  // Returned before any table is read, so a query without code tokens never counts as no_hits.
  if (tokens.empty()) return CodeTokenLookup::not_applicable();
  std::vector<std::vector<LookupPair>> lists;
  for (const std::string& t : tokens) {
    std::vector<LookupPair> list;
    if (const auto* filed = tables.code_token_map.find(t))
      list.assign(filed->begin(), filed->end());
    const std::optional<std::string> z = strip_leading_zeros(t);
    // The stripped token is used only when the caller asks for it and stripping gives a value. For
    // example, "000042" adds the pairs filed under "42".
    if (include_zero_stripped && z) {
      if (const auto* filed = tables.zero_stripped_token_map.find(*z))
        list.insert(list.end(), filed->begin(), filed->end());
    }
    sort_lookup_pairs(list);
    // One token with no filed pairs makes the whole query no_hits, since the intersection could
    // only be empty.
    if (list.empty()) return CodeTokenLookup::no_hits();
    lists.push_back(std::move(list));
  }
  // Sorting the lists by length only decides which list the intersection starts from. Stability
  // keeps token order for lists of equal length, and the final sort fixes the output order either
  // way.
  std::stable_sort(lists.begin(), lists.end(),
                   [](const auto& a, const auto& b) { return a.size() < b.size(); });
  std::vector<LookupPair> shared = lists[0];
  for (std::size_t i = 1; i < lists.size(); ++i) {
    // Pairs compare on both normal form and alias, so a pair survives only if every token reached
    // it through the same filed text.
    const HashSet<LookupPair> present(lists[i].begin(), lists[i].end());
    std::erase_if(shared, [&](const LookupPair& p) { return !present.contains(p); });
  }
  sort_lookup_pairs(shared);
  if (shared.empty()) return CodeTokenLookup::no_hits();
  // The limit is applied to the shared result, after intersection. A limit of 0 turns any
  // non-empty result into too_many, and kMax never does.
  if (shared.size() > limit) return CodeTokenLookup::too_many();
  return CodeTokenLookup::hits(shared);
}

TEST(CodeTokenLookupTest, MatchesTheStepByStepDefinition) {
  // Few code tokens shared by many values and aliases, with and without leading zeros.
  const std::vector<std::string> codes = {"2024",  "02024", "002024", "1234", "01234",
                                          "ab12c", "x99y",  "0000",   "00",   "5555"};
  // The fixed seed makes every run file and query the same texts.
  std::mt19937 rng(314);
  const auto text = [&] {
    std::string t = "v";
    t += std::to_string(rng() % 40);
    // Each text gets zero to two code tokens, so some values have no code token at all.
    for (int c = static_cast<int>(rng() % 3); c > 0; --c) t += " " + codes[rng() % codes.size()];
    return t;
  };
  LookupTables tables;
  for (int v = 0; v < 400; ++v) {
    std::vector<std::string> aliases;
    for (int a = static_cast<int>(rng() % 3); a > 0; --a) aliases.push_back(text());
    file_value(tables, text(), aliases);
  }
  std::size_t hits = 0, too_many = 0;
  for (int q = 0; q < 600; ++q) {
    std::string query = "q";
    for (int c = static_cast<int>(rng() % 4); c > 0; --c)
      query += " " + codes[rng() % codes.size()];
    const std::uint64_t limit =
        rng() % 2 ? std::vector<std::uint64_t>{0, 1, 32, kMax}[rng() % 4] : rng() % 300;
    for (const bool zero_stripped : {false, true}) {
      SCOPED_TRACE(query + " " + std::to_string(limit) + (zero_stripped ? " z" : ""));
      const CodeTokenLookup got = lookup_code_token_candidates(tables, query, limit, zero_stripped);
      ASSERT_EQ(got, reference_token_lookup(tables, query, limit, zero_stripped));
      hits += got.kind == CodeTokenLookup::Kind::kHits;
      too_many += got.kind == CodeTokenLookup::Kind::kTooMany;
    }
  }
  // These counts make sure the fixture really reaches both the hits and the too_many outcomes, so
  // the comparison is not vacuous.
  EXPECT_GT(hits, 100u);
  EXPECT_GT(too_many, 100u);
}

// The cases fit four times the larger input, never below 32, saturating. For example, 4 × 1000
// gives 4000, and 4 × 9 gives 36. 4 × (2^62 − 1) is kMax − 3, while 4 × 2^62 would wrap, so it
// gives kMax.
TEST(LookupLimitTest, SaturatesAndNeverFallsBelow32) {
  const struct {
    std::uint64_t top_n, max_candidates, limit;
  } cases[] = {
      {1000, 100, 4000},
      {5, 5, 32},
      {0, 0, 32},
      {8, 0, 32},
      {0, 9, 36},
      {(std::uint64_t{1} << 62) - 1, 0, kMax - 3},
      {std::uint64_t{1} << 62, 0, kMax},
      {kMax, kMax, kMax},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lookup_limit(c.top_n, c.max_candidates), c.limit)
        << c.top_n << " " << c.max_candidates;
  }
}

TEST(CodeTokenLookupTest, QueryWithoutCodeTokenIsNotApplicable) {
  LookupTables tables;
  file_value(tables, "route 12345");
  // The table does hold the code token 12345, yet none of these queries yields a code token, so
  // each is not applicable.
  for (const char* query : {"route", "route 66", "", "a1 b2"}) {
    EXPECT_EQ(lookup_code_token_candidates(tables, query, 32, true).kind,
              CodeTokenLookup::Kind::kNotApplicable)
        << query;
  }
}

TEST(CodeTokenLookupTest, EveryTokenMustReachThePairThroughOneFiledText) {
  LookupTables tables;
  file_value(tables, "acme 12345 6789");
  file_value(tables, "beta 12345");
  // 12345 through the normal form, 6789 only through an alias: no single filed text has both.
  file_value(tables, "gamma 12345", {"gamma 6789"});
  file_value(tables, "delta", {"d 12345 6789", "12345"});

  EXPECT_EQ(lookup_code_token_candidates(tables, "6789 12345", 32, false),
            CodeTokenLookup::hits({own("acme 12345 6789"), via("delta", "d 12345 6789")}));
  EXPECT_EQ(lookup_code_token_candidates(tables, "x 12345", 32, false),
            CodeTokenLookup::hits({own("acme 12345 6789"), own("beta 12345"), via("delta", "12345"),
                                   via("delta", "d 12345 6789"), own("gamma 12345")}));
  // 12345 alone has hits, but 99999 has nothing filed, and that empties the intersection.
  EXPECT_EQ(lookup_code_token_candidates(tables, "12345 99999", 32, false).kind,
            CodeTokenLookup::Kind::kNoHits);

  // Alone in its table, the gamma pair is the only candidate for each token, yet no single filed
  // text holds both tokens.
  LookupTables split;
  file_value(split, "gamma 12345", {"gamma 6789"});
  EXPECT_EQ(lookup_code_token_candidates(split, "12345 6789", 32, false).kind,
            CodeTokenLookup::Kind::kNoHits);
}

TEST(CodeTokenLookupTest, ZeroStrippedTokensOnlyWhenAskedAndOnlyForDigits) {
  LookupTables tables;
  file_value(tables, "part 00042");
  file_value(tables, "item 0042");
  file_value(tables, "box ab0042");

  // Without stripping, only the exact token "0042" matches. "box ab0042" files the token "ab0042",
  // so it is not reached.
  EXPECT_EQ(lookup_code_token_candidates(tables, "0042", 32, false),
            CodeTokenLookup::hits({own("item 0042")}));
  // "item 0042" is reached through code_token_map and through zero_stripped_token_map: once.
  EXPECT_EQ(lookup_code_token_candidates(tables, "0042", 32, true),
            CodeTokenLookup::hits({own("item 0042"), own("part 00042")}));
  EXPECT_EQ(lookup_code_token_candidates(tables, "000042", 32, true),
            CodeTokenLookup::hits({own("item 0042"), own("part 00042")}));
  // "ab042" is not all digits, so it gets no stripped form, and nothing is filed under it as it
  // stands.
  EXPECT_EQ(lookup_code_token_candidates(tables, "ab042", 32, true).kind,
            CodeTokenLookup::Kind::kNoHits);
}

TEST(CodeTokenLookupTest, LimitAppliesToTheSharedResult) {
  LookupTables tables;
  // 33 values plus "lot0 12345 77777" give 34 pairs under 12345, so a limit of 34 gives hits and
  // 33 gives too_many.
  for (int i = 0; i < 33; ++i) file_value(tables, "lot" + std::to_string(i) + " 12345");
  file_value(tables, "lot0 12345 77777");

  const CodeTokenLookup at_limit = lookup_code_token_candidates(tables, "12345", 34, false);
  ASSERT_EQ(at_limit.kind, CodeTokenLookup::Kind::kHits);
  EXPECT_EQ(at_limit.pairs.size(), 34u);
  EXPECT_TRUE(std::is_sorted(at_limit.pairs.begin(), at_limit.pairs.end(), lookup_pair_less));
  EXPECT_EQ(lookup_code_token_candidates(tables, "12345", 33, false), CodeTokenLookup::too_many());
  // A long token list is still intersected: only the shared pair counts against the limit.
  EXPECT_EQ(lookup_code_token_candidates(tables, "12345 77777", 32, false),
            CodeTokenLookup::hits({own("lot0 12345 77777")}));
}

TEST(CodeTokenLookupTest, EmptyTables) {
  const LookupTables tables;
  EXPECT_EQ(lookup_code_token_candidates(tables, "plain words", 32, true).kind,
            CodeTokenLookup::Kind::kNotApplicable);
  EXPECT_EQ(lookup_code_token_candidates(tables, "12345", 32, true).kind,
            CodeTokenLookup::Kind::kNoHits);
  // The code-key lookup signals an empty result with no value, rather than an empty vector.
  EXPECT_FALSE(lookup_code_key_candidates(tables, "ab 12345", 32).has_value());
}

TEST(CodeKeyLookupTest, SortedPairsWithinTheLimitOrNothing) {
  LookupTables tables;
  file_value(tables, "ab 0042 x", {"ab-42-x"});
  file_value(tables, "ab42x");
  file_value(tables, "ab 00042 x");

  // zero_stripped_code_key needs a run of four digits before stripping.
  const auto hits = lookup_code_key_candidates(tables, "AB-00042-X", 32);
  ASSERT_TRUE(hits.has_value());
  // Neither "ab42x" nor the alias "ab-42-x" is among the candidates. "ab 00042 x" sorts first
  // because its sixth byte, '0', is lower than '4'.
  EXPECT_EQ(*hits, (std::vector<LookupPair>{own("ab 00042 x"), own("ab 0042 x")}));

  // At limit 1 the lookup gives nothing at all rather than a cut-down list.
  EXPECT_FALSE(lookup_code_key_candidates(tables, "ab 0042 x", 1).has_value());
  // The digits match, but nothing is filed with the "cd" letters.
  EXPECT_FALSE(lookup_code_key_candidates(tables, "cd 0042 x", 32).has_value());
  EXPECT_FALSE(lookup_code_key_candidates(tables, "no key here", 32).has_value());
}

}  // namespace
}  // namespace vk
