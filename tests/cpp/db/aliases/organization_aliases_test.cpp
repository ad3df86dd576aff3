#include "db/aliases/organization_aliases.hpp"

#include <gtest/gtest.h>

#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

using Aliases = std::vector<GeneratedAlias>;
using testing::values_of;
using Texts = std::vector<std::string>;

TEST(OrganizationNameVariants, Values) {
  struct Row {
    std::string_view value;
    Texts variants;
  } rows[] = {
      {"Acme Widgets, Inc.", {"Acme Widgets", "Widgets"}},
      {"The Boston Consulting Group",
       {"Boston Consulting Group", "The Boston Consulting", "Boston Consulting", "Consulting"}},
      // A particle suppresses the last-word variant.
      {"Bank of America Corporation", {"Bank of America"}},
      {"Mayo Clinic", {"Mayo"}},
      // A one-word variant of three characters needs a capital.
      {"IBM Corp", {"IBM"}},
      {"ibm corp", {}},
      // Only generic words left.
      {"First National Bank", {}},
      {"Acme 2000 Ltd", {"Acme 2000"}},
      // Dotted and plain legal forms.
      {"Acme S.A.", {"Acme"}},
      {"Acme SA", {"Acme"}},
      {"Acme Group S.p.A.", {"Acme Group", "Acme"}},
      {"Deutsche Bank AG", {"Deutsche Bank", "Deutsche"}},
      // "and" is no token, so the first join differs from the value; a lone "&" is no token
      // either, but the value normalises without it anyway.
      {"Johnson and Johnson Group", {"Johnson Johnson Group", "Johnson Johnson", "Johnson"}},
      {"Johnson & Johnson Group", {"Johnson Johnson", "Johnson"}},
      // The first word is never stripped.
      {"Corp Inc", {"Corp"}},
      // One token, or not entity-like.
      {"Microsoft", {}},
      {"Acme Widgets", {}},
      // Brackets and quotes are trimmed from tokens; inner punctuation stays.
      {"\"Alpha-Beta\" (Holdings) Ltd.", {"Alpha-Beta Holdings", "Alpha-Beta"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(organization_name_variants(row.value), row.variants) << row.value;
  }
}

TEST(OrganizationNameVariants, TokensAndWordTests) {
  PieceCursor cursor("  (The) & Acme-Co  and 'S.A.'  ...");
  Texts tokens;
  while (auto token = next_organization_token(cursor)) tokens.emplace_back(*token);
  EXPECT_EQ(tokens, (Texts{"The", "Acme-Co", "S.A"}));

  EXPECT_TRUE(is_legal_form_token("s a r l"));
  EXPECT_TRUE(is_legal_form_token("incorporated"));
  EXPECT_FALSE(is_legal_form_token("Inc"));
  EXPECT_TRUE(is_organization_type_word("technologies"));
  EXPECT_FALSE(is_organization_type_word("company"));  // a legal form, not a type word

  EXPECT_TRUE(has_letter("Zürich"));
  EXPECT_TRUE(has_letter("12a4"));
  EXPECT_FALSE(has_letter("2000"));
  EXPECT_FALSE(has_letter("&"));
  EXPECT_FALSE(has_letter(""));
}

TEST(OrganizationNameVariants, PushChecks) {
  VariantList variants;
  const std::string_view n = "acme holdings";
  for (std::string_view candidate : {
           " Acme Holdings ",  // the value itself
           "National",         // a generic word alone
           "New West",         // generic words only
           "ab",               // fewer than 3 alphanumerics
           "abc",              // 3 characters without a capital
           "Abc",
           "ABC",  // seen
           "  Acme  ",
       }) {
    push_organization_variant(variants, n, candidate);
  }
  EXPECT_EQ(variants.texts(), (Texts{"Abc", "Acme"}));
}

TEST(GenerateOrganizationAliases, Fields) {
  // The wider value test: 'acme widgets' begins another value, 'widgets' is one of its words.
  EXPECT_EQ(generate_organization_aliases(values_of({"Acme Widgets Inc", "Acme Widgets Europe"})),
            Aliases{});
  // Another value's normal form.
  EXPECT_EQ(generate_organization_aliases(values_of({"Mayo Clinic", "Mayo"})), Aliases{});
  // Count 1 whatever the rows; ordered by the aliases' normal forms.
  std::vector<ValueCount> field = {{"Acme Widgets, Inc.", 40}, {"Deutsche Bank AG", 7}};
  EXPECT_EQ(generate_organization_aliases(field),
            (Aliases{{"Acme Widgets, Inc.", "Acme Widgets", 1},
                     {"Deutsche Bank AG", "Deutsche", 1},
                     {"Deutsche Bank AG", "Deutsche Bank", 1},
                     {"Acme Widgets, Inc.", "Widgets", 1}}));
  EXPECT_EQ(generate_organization_aliases({}), Aliases{});
}

}  // namespace
}  // namespace vk::db
