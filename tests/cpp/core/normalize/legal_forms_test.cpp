#include "core/normalize/legal_forms.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk {
namespace {

using List = std::vector<std::string>;

std::string repeated(std::string_view head, std::string_view word, int times) {
  std::string text(head);
  for (int i = 0; i < times; ++i) {
    text += ' ';
    text += word;
  }
  return text;
}

TEST(LegalForms, Tables) {
  // Spot checks of class boundaries: the first form of a few classes.
  EXPECT_EQ(kLegalForms[kLegalFormClassStart[8]], "gmbh");
  EXPECT_EQ(kLegalForms[kLegalFormClassStart[9]], "s a");
  EXPECT_EQ(kLegalForms[kLegalFormClassStart[16]], "s p a");
  EXPECT_EQ(kLegalForms[kLegalFormClassStart[23]], "pty ltd");
  EXPECT_EQ(kLegalForms[kLegalFormClassStart[24] - 1], "proprietary limited");
  EXPECT_EQ(kPunctuatedLegalSuffixes[1].forms[2], "A.\u015E.");
  EXPECT_EQ(kPunctuatedLegalSuffixes[3].expansions[0], "spa");
}

TEST(LegalForms, Variants) {
  const std::pair<std::string, List> cases[] = {
      {"Acme Inc", {"acme incorporated"}},
      {"Acme Incorporated", {"acme inc"}},
      {"The Acme Co Ltd",
       {"acme co limited", "acme co ltd", "acme company limited", "acme company ltd",
        "the acme co limited", "the acme company limited", "the acme company ltd"}},
      {"Acme Pty Ltd", {"acme proprietary limited", "acme pty limited"}},
      {"Nestl\u00E9 S.A.",
       {"nestle sa", "nestle sociedad anonima", "nestle sociedade anonima",
        "nestle societe anonyme"}},
      {"Acme Public Limited Company", {"acme plc"}},
      {"Foo S.A. de C.V.", {"foo sa de cv", "foo sociedad anonima de capital variable"}},
      {"Foo GmbH",
       {"foo gesellschaft mit beschraenkter haftung", "foo gesellschaft mit beschrankter haftung"}},
      {"Foo S.p.A.", {"foo societa per azioni", "foo spa"}},
      {"Foo A/S", {"foo aktieselskab"}},
      {"Foo A.\u015E.", {"foo anonim sirket", "foo anonim sirketi"}},
      {"Foo a.\u015F  ", {"foo anonim sirket", "foo anonim sirketi"}},
      {"Foo a.s.", {"foo akciova spolecnost"}},
      {"The Foo A/S", {"foo aktieselskab", "the foo aktieselskab"}},
      {"Foo\tA/S", {"foo aktieselskab"}},
      {"FooA/S", {}},
      {"Inc", {}},
      {"Co Ltd", {}},
      {"A/S", {}},
      {"The Inc", {"the incorporated"}},
      {"Inc Acme", {}},
      {"O'Neil Inc", {"o neil incorporated", "oneil incorporated"}},
      {"   ", {}},
      {"", {}},
  };
  for (const auto& [text, variants] : cases) EXPECT_EQ(legal_form_variants(text), variants) << text;
}

TEST(LegalForms, RespellTrailingFormsLeavesTextOut) {
  VariantSet set;
  respell_trailing_legal_forms("acme co", set);
  EXPECT_EQ(set.take_sorted(""), (List{"acme company"}));
  respell_trailing_legal_forms("inc", set);  // legal forms only: no stem
  respell_trailing_legal_forms("acme", set);
  EXPECT_TRUE(set.empty());
}

TEST(LegalForms, EmitCombination) {
  const std::string_view tokens[] = {"the", "acme", "co"};
  const std::string_view chosen[] = {"public limited company", "ltd"};
  VariantSet set;
  emit_legal_form_combination(tokens, 0, 2, chosen, "", set);
  emit_legal_form_combination(tokens, 1, 2, chosen, "", set);
  emit_legal_form_combination(tokens, 2, 2, chosen, "", set);     // empty range: nothing
  emit_legal_form_combination(tokens, 1, 3, {}, "acme co", set);  // equals the excluded text
  EXPECT_EQ(set.take_sorted(""),
            (List{"acme public limited company ltd", "the acme public limited company ltd"}));
}

TEST(LegalForms, StopTokens) {
  for (std::string_view token : kLegalOrStopTokens) EXPECT_TRUE(is_legal_or_stop_token(token));
  for (const char* token : {"", "b", "inc.", "Inc", "groups", "llp", "gmbh"})
    EXPECT_FALSE(is_legal_or_stop_token(token)) << token;
}

// Three legal forms always fit under the cap: three five-form classes give all 125
// combinations (one of them the text itself).
TEST(LegalForms, ThreeFormsAreNeverCut) {
  const List variants = legal_form_variants("x sa sa sa");
  EXPECT_EQ(variants.size(), 124u);
  EXPECT_TRUE(std::binary_search(variants.begin(), variants.end(),
                                 "x sociedade anonima sociedade anonima sociedade anonima"));
  EXPECT_EQ(legal_form_variants("Acme GmbH SA Pty Ltd").size(), 3u * 5u * 3u - 1u);
}

// A value ending in many legal forms respells only the last forms whose product fits under
// the cap; the others stay in the stem, so the output is bounded and the call returns at once.
TEST(LegalForms, ManyTrailingFormsAreCapped) {
  {
    const List variants = legal_form_variants(repeated("x", "inc", 60));
    EXPECT_EQ(variants.size(), 63u);  // 2^6 combinations under the cap of 125, less the text
    const std::string stem = repeated("x", "inc", 54) + " ";
    for (const auto& v : variants) ASSERT_EQ(v.compare(0, stem.size(), stem), 0) << v;
  }
  {
    const List variants = legal_form_variants(repeated("x", "sa", 60));
    EXPECT_EQ(variants.size(), 124u);  // 5^3 combinations, less the text
  }
  {
    const List variants = legal_form_variants(repeated("The x", "s a", 20000));
    EXPECT_LE(variants.size(), 2 * kMaxLegalFormCombinations);
  }
}

// The cap bounds the product only: a text made of legal forms alone has no stem and gives
// nothing, however many forms it holds.
TEST(LegalForms, LegalFormsOnlyGiveNothingPastTheCap) {
  EXPECT_TRUE(legal_form_variants("Ltd S.A. SA SA").empty());  // 2 * 5^3 combinations
  EXPECT_TRUE(legal_form_variants(repeated("inc", "inc", 10000)).empty());
  EXPECT_EQ(legal_form_variants("X Ltd S.A. SA SA").size(), 124u);  // the stem "x ltd" remains
}

}  // namespace
}  // namespace vk
