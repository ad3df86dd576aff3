/*
 * Tests the name-variant generators: alias pieces taken from parentheses, sides split at
 * doing-business-as phrases, the union of both, the meaning filters that decide which pieces are
 * kept, the joining of leading single-letter initials, and the helpers that insert into a
 * VariantSet. Each case compares the output with a sorted expected list. The value's own normal
 * form never appears in these lists, as the "(Acme)" and "Acme (Acme)" cases show.
 */
#include "core/normalize/name_variants.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vk {
namespace {

using List = std::vector<std::string>;

TEST(NameVariants, Tables) {
  EXPECT_EQ(kDbaPhrases[5], "d b a");
}

TEST(NameVariants, ValueAliasVariants) {
  // "XY (Co)" gives nothing because neither piece passes the meaning filter: "xy" has only two
  // letters and "co" is a legal form. "Foo (A B C Corp)" gives the outside text, the piece, the
  // piece with its legal form respelled, and both again with the initials joined.
  const std::pair<std::string, List> cases[] = {
      {"Alpha Beta Holdings (ABH)", {"abh", "alpha beta holdings"}},
      {"Plain Name", {}},
      {"XY (Co)", {}},
      {"Foo (A B C Corp)",
       {"a b c corp", "a b c corporation", "abc corp", "abc corporation", "foo"}},
      {"R&D (O'Neil)", {"o neil", "oneil", "r and d", "r d"}},  // "rd" is too short
      {"(Acme)", {}},  // the piece equals the normal form of the value
      {"Acme (Acme)", {"acme"}},
      {"(Acme Inc)", {"acme incorporated"}},
      {"Foo (The)", {"foo"}},  // "the" alone carries no meaning
      {"Foo (7)", {"7", "foo"}},
      {"Foo (\u0434\u0434)", {"foo", "\u0434\u0434"}},
  };
  for (const auto& [text, variants] : cases)
    EXPECT_EQ(value_alias_variants(text), variants) << text;
}

TEST(NameVariants, SplitDbaPhrases) {
  // "Foo a k a Bar aka Baz" splits at each phrase on its own: "a k a" gives "foo" and "bar aka
  // baz", and "aka" gives "foo a k a bar" and "baz". In "X dba Y" both sides are single letters,
  // so nothing is kept. In "Foo aka Doing Business" the right side fails the doing-business-as
  // filter.
  const std::pair<std::string, List> cases[] = {
      {"Acme Holdings dba Quick Mart", {"acme holdings", "quick mart"}},
      {"The Acme Inc d/b/a Quick Mart",
       {"acme inc", "acme incorporated", "quick mart", "the acme inc", "the acme incorporated"}},
      {"Foo aka", {}},
      {"aka Foo Bar", {"foo bar"}},
      {"Foo Bar formerly Baz", {"baz", "foo bar"}},
      {"Foo aka Doing Business", {"foo"}},
      {"Foo dba Co", {"foo"}},
      {"X dba Y", {}},
      {"Acme dba A B C Stores", {"a b c stores", "abc stores", "acme"}},
      {"Foo also known as Bar", {"bar", "foo"}},
      {"Foo a k a Bar aka Baz", {"bar aka baz", "baz", "foo", "foo a k a bar"}},
  };
  for (const auto& [text, variants] : cases) EXPECT_EQ(split_dba_phrases(text), variants) << text;
}

// Splits stop after kMaxDbaSplits phrases, so a value made of many phrases gives output linear
// in its length instead of quadratic.
TEST(NameVariants, DbaSplitsAreCapped) {
  // Builds a value of 3000 phrases, "s0 dba s1 ... dba s3000".
  std::string text = "s0";
  for (int i = 1; i <= 3000; ++i) text += " dba s" + std::to_string(i);
  const List variants = split_dba_phrases(text);
  // Each split gives its left and its right side; sides repeat no text.
  EXPECT_EQ(variants.size(), 2 * kMaxDbaSplits);
  EXPECT_TRUE(std::binary_search(variants.begin(), variants.end(), "s0"));
  std::string ninth_left = "s0";  // the left side of the ninth phrase
  for (int i = 1; i <= 8; ++i) ninth_left += " dba s" + std::to_string(i);
  // The ninth phrase's left side is absent, so splitting stopped before the ninth phrase.
  EXPECT_FALSE(std::binary_search(variants.begin(), variants.end(), ninth_left));

  // Below the cap every phrase splits.
  EXPECT_EQ(split_dba_phrases("aaa dba bbb aka ccc fka ddd"),
            (List{"aaa", "aaa dba bbb", "aaa dba bbb aka ccc", "bbb aka ccc fka ddd", "ccc fka ddd",
                  "ddd"}));
}

TEST(NameVariants, NameVariantsIsTheUnion) {
  // The alias generator gives "abh" and the outside text "alpha beta holdings dba quick mart". The
  // split gives the left side with its parenthesis normalised, "alpha beta holdings abh", and the
  // right side "quick mart".
  EXPECT_EQ(
      name_variants("Alpha Beta Holdings (ABH) dba Quick Mart"),
      (List{"abh", "alpha beta holdings abh", "alpha beta holdings dba quick mart", "quick mart"}));
  // "bar" and "foo dba foo" come from the parenthesis, and "foo bar" and "foo" come from the
  // split; the normal form "foo bar dba foo" is left out.
  EXPECT_EQ(name_variants("Foo (Bar) dba Foo"), (List{"bar", "foo", "foo bar", "foo dba foo"}));
  EXPECT_TRUE(name_variants("").empty());
}

TEST(NameVariants, MeaningFilters) {
  // The two filters agree on everything except filler phrases: "aka", "doing business" and "d f k"
  // pass as alias text but fail as doing-business-as text. Texts of one or two letters fail both
  // filters, as do texts made only of "the" and legal forms.
  const struct {
    const char* text;
    bool alias, dba;
  } cases[] = {
      {"", false, false},         {"the co", false, false},
      {"inc", false, false},      {"ab", false, false},
      {"abc", true, true},        {"a1", true, true},
      {"\u00E9", true, true},     {"the ab", true, true},
      {"aka", true, false},       {"doing business", true, false},
      {"also known", true, true}, {"b", false, false},
      {"dba x", true, true},      {"d f k", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_meaningful_alias_text(c.text), c.alias) << c.text;
    EXPECT_EQ(is_meaningful_dba_text(c.text), c.dba) << c.text;
  }
}

TEST(NameVariants, JoinLeadingInitials) {
  // Only a run of single letters at the very start is joined, and a longer word must follow it: "a
  // b c d e corp" joins four letters and leaves the fifth. Case is kept. "é é corp" shows that "é"
  // does not count as an initial.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"a b c corp", "abc corp"}, {"a b c d e corp", "abcd e corp"},
      {"A B corp", "AB corp"},    {"a b c", std::nullopt},
      {"a b", std::nullopt},      {"ab c d", std::nullopt},
      {"a bc d", std::nullopt},   {"\u00E9 \u00E9 corp", std::nullopt},
  };
  for (const auto& [text, joined] : cases) EXPECT_EQ(join_leading_initials(text), joined) << text;
}

TEST(NameVariants, InsertFiltersAndJoins) {
  VariantSet set;
  insert_alias_variant("a b c corp", "x", set);
  insert_alias_variant("x", "x", set);                  // the normal form itself
  insert_alias_variant("co", "x", set);                 // not meaningful
  // "x y z corp" is kept even though its joined form is the normal form "xyz corp"; only the
  // joined form is dropped.
  insert_alias_variant("x y z corp", "xyz corp", set);  // the joined form is the normal form
  insert_dba_variant("dba", "x", set);                  // a filler word
  EXPECT_EQ(set.take_sorted(""), (List{"a b c corp", "abc corp", "x y z corp"}));
}

// Each call takes the half-open token range [begin, end). The first call gives the side with and
// without "the" and with "co" spelled out. The empty range adds nothing.
TEST(NameVariants, AddDbaSide) {
  const std::string_view tokens[] = {"the", "acme", "co", "dba", "the"};
  VariantSet set;
  add_dba_side(tokens, 0, 3, "n", set);
  add_dba_side(tokens, 4, 5, "n", set);  // a lone "the" is kept whole, then filtered
  add_dba_side(tokens, 3, 3, "n", set);
  EXPECT_EQ(set.take_sorted(""),
            (List{"acme co", "acme company", "the acme co", "the acme company"}));
}

}  // namespace
}  // namespace vk
