/*
 * Pins the catalog ranking score and its text helpers to worked numbers. Each ScoreCase spells out
 * its expected score as separate terms plus four boosts. fixed_sum adds them in one set order so
 * EXPECT_EQ can compare doubles exactly against score_catalog_candidate. The later tests fix
 * fuzzy_token_similarity, including the token length at which a one-edit token counts as equal,
 * and the word predicates of catalog_text on short inputs.
 */
#include "db/resolve/ranking_score.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "db/resolve/catalog_text.hpp"

namespace vk::db {
namespace {

using T = SemanticType;

// The score's terms as a worked example states them, summed in the fixed order.
struct Terms {
  double match;  // the score after the match term
  double n;      // min(token count, 6)
  double o;
  // f is the fuzzy_token_similarity of the text; among the examples only 'near spelling' makes it
  // nonzero.
  double f;
  // g, h and u default to 0 so most cases can leave them out. The examples set g to 0.08 for a
  // field named 'name' or 0.18 for a field sharing the table's word, h to -0.55 for an alias field
  // the text does not mention, and u to a penalty for a short span of a longer context.
  double g = 0.0;
  double h = 0.0;
  double u = 0.0;
};

// Terms are added as f + ((match + 0.03·n) + o), then g, h and u, then the context preference,
// context value, query context and alias evidence boosts. Doubles are compared with EXPECT_EQ, so
// this grouping has to match the scorer's, since regrouping can change the last bits. For 'normal
// form equals the text': 1.25 + 0.06 = 1.31, plus o of 0.37 gives 1.68, and f of 0 leaves 1.68.
double fixed_sum(const Terms& t, const RankingBoosts& b) {
  return ((((((((t.f + ((t.match + 0.03 * t.n) + t.o)) + t.g) + t.h) + t.u) +
             b.context_preference_boost) +
            b.context_value_boost) +
           b.query_context_boost) +
          b.alias_evidence_boost);
}

// raw is the candidate's raw score and alias its matched alias, if any. matched is the text that
// matched, context is the text around it, and boosts default to all zero.
struct ScoreCase {
  const char* name;
  double raw;
  const char* value;
  std::optional<const char*> alias;
  T type;
  const char* table;
  const char* field;
  const char* matched;
  const char* context;
  Terms terms;
  RankingBoosts boosts{};
};

TEST(RankingScore, WorkedExamples) {
  // Two tokens: 'acme' is equal (1) and 'widgits' is one edit from the 7-letter 'widgets' (1 -
  // 1/7). Their sum is halved and scaled by 0.4, giving 0.4 × 1.857… / 2 ≈ 0.371.
  const double fuzzy_widgets = 0.4 * (1.0 + (1.0 - 1.0 / 7.0)) / 2.0;
  // clang-format off
  const ScoreCase cases[] = {
      // name, raw score, value, alias, type, table, field, matched text, context text,
      // {match term, n, o, f, g, h, u}, boosts
      {"normal form equals the text", 1.0, "Acme Corp", {}, T::kCode, "items", "code",
       "acme corp", "acme corp", {1.0 + 0.25, 2, 0.25 * 2 / 2 + 0.12 * 4 / 4, 0.0}},
      {"text not in normal form", 1.0, "Acme Corp", {}, T::kCode, "items", "code",
       "Acme Corp", "Acme Corp", {1.0, 2, 0.25 * 2 / 2 + 0.12 * 4 / 4, 0.0}},
      {"acronym", 2.0, "ABC Holdings", {}, T::kEntityName, "registry", "issuer",
       "ABC", "ABC", {2.0 + 1.5, 1, 0.25 * 1 / 2 + 0.12 * 3 / 3, 0.0}},
      {"acronym in lower case", 2.0, "ABC Holdings", {}, T::kEntityName, "registry", "issuer",
       "abc", "abc", {2.0, 1, 0.25 * 1 / 2 + 0.12 * 3 / 3, 0.0}},
      {"short alias on a place", 1.0, "United States", "US", T::kLocation, "countries", "country",
       "US", "US", {((1.0 - 0.1) + 1.15) + 0.0, 1, 0.0 + 0.12 * 1 / 6, 0.0}},
      {"lower-case alias text", 1.0, "United States", "US", T::kLocation, "countries", "country",
       "us", "us", {((1.0 - 0.1) + (1.15 - 1.15)) + 0.0, 1, 0.0 + 0.12 * 1 / 6, 0.0}},
      {"code word in the context", 1.0, "United States", "US", T::kLocation, "countries",
       "country", "US", "US ticker",
       {((1.0 - 0.1) + (1.15 - 0.7)) + 0.0, 1, 0.0 + 0.12 * 1 / 6, 0.0}},
      {"text is the alias's initials", 1.0, "Alpha Beta Gamma Ltd", "alpha beta gamma",
       T::kEntityName, "registry", "issuer", "abg", "abg",
       {((1.0 - 0.1) + (1.15 - 1.15)) + -14.0, 1, 0.0 + 0.12 * 1 / 5, 0.0}},
      {"text covers part of the alias", 1.0, "Acme Widget Co", "acme widgets", T::kEntityName,
       "registry", "issuer", "acme", "acme",
       {((1.0 - 0.1) + (1.15 - 1.15)) + -0.45, 1, 0.25 * 1 / 3 + 0.12 * 4 / 4, 0.0}},
      {"alias on a code field", 1.0, "Acme Corp", "ACME", T::kCode, "items", "code",
       "acme", "acme", {((1.0 - 0.1) + 0.0) + 0.0, 1, 0.25 * 1 / 2 + 0.12 * 4 / 4, 0.0}},
      {"token count capped at 6", 0.0, "x", {}, T::kCode, "items", "code",
       "a b c d e f g h i", "a b c d e f g h i", {0.0, 6, 0.0, 0.0}},
      {"near spelling", 0.0, "Acme Widgets", {}, T::kCode, "items", "code",
       "acme widgits", "acme widgits", {0.0, 2, 0.25 * 1 / 2 + 0.12 * 4 / 4, fuzzy_widgets}},
      {"equal words only", 0.0, "Acme Widgets", {}, T::kCode, "items", "code",
       "acme widgets", "acme widgets", {0.25, 2, 0.25 * 2 / 2 + 0.12 * 4 / 4, 0.0}},
      {"field named name", 1.0, "Acme", {}, T::kEntityName, "stores", "name",
       "acme", "acme", {1.25, 1, 0.25 * 1 / 1 + 0.12 * 4 / 4, 0.0, 0.08}},
      {"field shares the table's word", 1.0, "Acme", {}, T::kEntityName, "customers",
       "customer name", "acme", "acme", {1.25, 1, 0.25 * 1 / 1 + 0.12 * 4 / 4, 0.0, 0.18}},
      {"boosts added last", 1.0, "Acme", {}, T::kEntityName, "stores", "name",
       "acme", "acme", {1.25, 1, 0.25 * 1 / 1 + 0.12 * 4 / 4, 0.0, 0.08},
       {20.75, 1.75, 1.25, 0.12 * std::log(7.0)}},
      {"short span of a longer text", 1.0, "Retail", {}, T::kCategory, "shops", "industry",
       "retail", "find retail stores nearby",
       {1.25, 1, 0.25 * 1 / 1 + 0.12 * 6 / 6, 0.0, 0.0, 0.0, -(8.0 * 3 / 4 + 8.0)}},
      {"span naming the field", 1.0, "Retail", {}, T::kCategory, "shops", "industry",
       "retail", "find retail industry stores", {1.25, 1, 0.25 * 1 / 1 + 0.12 * 6 / 6, 0.0}},
      {"alias field", 1.0, "Acme", {}, T::kEntityName, "firms", "AKA",
       "acme", "acme", {1.25, 1, 0.25 * 1 / 1 + 0.12 * 4 / 4, 0.0, 0.0, -0.55}},
      {"alias field the text mentions", 1.0, "Acme", {}, T::kEntityName, "firms", "AKA",
       "acme", "acme aka", {1.25, 1, 0.25 * 1 / 1 + 0.12 * 4 / 4, 0.0}},
      {"alias marker in the field name", 1.0, "Acme", {}, T::kLocation, "firms", "old city",
       "acme", "acme", {1.25, 1, 0.25 * 1 / 1 + 0.12 * 4 / 4, 0.0, 0.0, -0.55}},
  };
  // clang-format on
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResolverCandidate candidate;
    candidate.name = c.value;
    candidate.raw_score = c.raw;
    // Without an alias, matched_alias keeps its default, and the non-alias cases are scored with
    // that.
    if (c.alias) candidate.matched_alias = *c.alias;
    EXPECT_EQ(score_catalog_candidate(candidate, c.type, c.table, c.field, c.boosts, c.matched,
                                      c.context),
              fixed_sum(c.terms, c.boosts));
  }
}

TEST(FuzzyTokenSimilarity, Examples) {
  // Identical texts give 0; an exact match is scored by other terms instead, as the 'equal words
  // only' case shows.
  EXPECT_EQ(fuzzy_token_similarity("acme widgets", "acme widgets"), 0.0);
  EXPECT_EQ(fuzzy_token_similarity("Acme Widgits", "the acme widgets"),
            0.4 * (1.0 + (1.0 - 1.0 / 7.0)) / 2.0);
  EXPECT_EQ(fuzzy_token_similarity("acme", "acme widgets"), 0.0);  // one token
  // The mean of the best similarities must reach 0.75: "xq" against "acme" is 0.
  EXPECT_EQ(fuzzy_token_similarity("acme widgits xq", "acme widgets"), 0.0);
  // From 1000 characters on, a token one edit away is as good as equal (1 - 1/1000 = 0.999);
  // below that it is only close.
  for (const std::size_t length : {999, 1000}) {
    SCOPED_TRACE(length);
    const std::string long_word(length, 'q');
    std::string other = long_word;
    // One substitution in the middle puts the two long tokens exactly one edit apart.
    other[length / 2] = 'z';
    const double best = 1.0 - 1.0 / static_cast<double>(length);
    // At 999 the two-token pair scores 0. The three-token texts below share the equal token 'acme'
    // and score at both lengths.
    EXPECT_EQ(fuzzy_token_similarity(long_word + " widgits", other + " widgets"),
              length == 1000 ? 0.4 * (best + (1.0 - 1.0 / 7.0)) / 2.0 : 0.0);
    EXPECT_EQ(fuzzy_token_similarity(long_word + " acme widgits", other + " acme widgets"),
              0.4 * ((1.0 + best) + (1.0 - 1.0 / 7.0)) / 3.0);
  }
  // An adjacent transposition is one edit.
  EXPECT_EQ(fuzzy_token_similarity("acme wdigets", "acme widgets"),
            0.4 * (1.0 + (1.0 - 1.0 / 7.0)) / 2.0);
}

// The cases fix each helper's edges. Tokens under 3 characters drop out of contains_phrase, and an
// empty phrase never matches. Acronyms must be written in capitals, and a single letter or nine
// letters are refused.
TEST(CatalogText, Predicates) {
  EXPECT_TRUE(contains_phrase("north american sales", "american"));
  EXPECT_TRUE(contains_phrase("sales of north america", "north sales"));  // every long token
  EXPECT_TRUE(contains_phrase("sales", "sales of us"));  // "of" and "us" are too short to count
  EXPECT_FALSE(contains_phrase("sales", "sales of usa"));
  EXPECT_FALSE(contains_phrase("anything", ""));
  EXPECT_FALSE(contains_phrase("anything", "of us"));  // no token of 3 characters

  EXPECT_TRUE(is_numeric_like("AB12"));
  EXPECT_TRUE(is_numeric_like("a-b c"));
  EXPECT_TRUE(is_numeric_like("ab cd"));  // 4 characters
  EXPECT_FALSE(is_numeric_like("abc def"));
  EXPECT_FALSE(is_numeric_like("a 1 b"));  // three tokens
  EXPECT_FALSE(is_numeric_like(""));

  EXPECT_TRUE(has_acronym_token("buy (IBM) now", "ibm"));
  EXPECT_TRUE(has_acronym_token("A.B.C.", "a b c"));
  EXPECT_FALSE(has_acronym_token("Ibm", "ibm"));
  EXPECT_FALSE(has_acronym_token("ABCDEFGHI", "abcdefghi"));  // 9 letters
  EXPECT_FALSE(has_acronym_token("I", "i"));

  // The second token's multibyte first character is kept whole, and the empty token adds nothing.
  EXPECT_EQ(token_initialism({"alpha", "\xC3\xA9t\xC3\xA9", "", "gamma"}), "a\xC3\xA9g");
  EXPECT_EQ(tokenize_small("the acme co and sons inc"),
            (std::vector<std::string_view>{"acme", "sons"}));
  // Short tokens drop out and plural ones come back singular: 'customers' gives 'customer',
  // 'sales' gives 'sale'.
  EXPECT_EQ(collect_content_tokens("customers ss sales us"),
            (std::vector<std::string_view>{"customer", "sale"}));
  EXPECT_TRUE(has_code_word("ISO-Code"));
  // 'codes' is not the word 'code', whereas 'Code' after a hyphen is.
  EXPECT_FALSE(has_code_word("codes"));
}

}  // namespace
}  // namespace vk::db
