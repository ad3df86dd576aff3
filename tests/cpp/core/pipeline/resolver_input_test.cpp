/*
 * Tests the helpers that turn raw input cells into resolver input: alias splitting and cleaning,
 * parsing of numeric weight cells, conversion of frequencies to priors, the CollectedEntries
 * accumulator, and the checks on key names. Errors come back as results carrying a message, and
 * the tests compare those messages exactly.
 */
#include "core/pipeline/resolver_input.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace vk {
namespace {

using Strings = std::vector<std::string>;

TEST(ResolverInput, SplitAliases) {
  // Pieces are trimmed and blank ones dropped, but repeats such as the second "a" are kept at this
  // stage.
  EXPECT_EQ(split_aliases("a|b| |a", "|"), (Strings{"a", "b", "a"}));
  // Without a separator, the whole trimmed text is a single alias.
  EXPECT_EQ(split_aliases(" a|b ", std::nullopt), (Strings{"a|b"}));
  // An empty separator behaves like no separator.
  EXPECT_EQ(split_aliases(" a|b ", ""), (Strings{"a|b"}));
  // A no-break space counts as whitespace here, so the text trims to nothing and yields no alias.
  EXPECT_EQ(split_aliases("\u00A0 ", std::nullopt), Strings{});
  // Adjacent separators leave empty pieces, and those are dropped.
  EXPECT_EQ(split_aliases("x::y::::z", "::"), (Strings{"x", "y", "z"}));
}

TEST(ResolverInput, CleanAliasListTrimsAndDropsEmptyAndRepeats) {
  // Repeats are dropped by exact text, so "a" repeats while "A" is kept. The ideographic space
  // trims to empty and is dropped.
  EXPECT_EQ(clean_alias_list({" a ", "", "b", "a", "\u3000", "A"}), (Strings{"a", "b", "A"}));
}

TEST(ResolverInput, NumericWeightCells) {
  // Blank cells give no value and no error, and "-0" parses as negative zero and passes. Text that
  // fails to parse ("0x10", "1e", ".") and values that parse but are negative or not finite ("-1",
  // "inf", "NaN", "1e999" which overflows) get different messages.
  constexpr const char* kNotNumber = "numeric prior/frequency value must parse as a number";
  constexpr const char* kNegative =
      "numeric prior/frequency value must be a finite non-negative number";
  struct Row {
    const char* text;
    std::optional<double> value;
    const char* error;
  } rows[] = {
      {"", std::nullopt, nullptr},
      {" \t", std::nullopt, nullptr},
      {" 0.7 ", 0.7, nullptr},
      {"+1e2", 100.0, nullptr},
      {".5", 0.5, nullptr},
      {"5.", 5.0, nullptr},
      {"-0", -0.0, nullptr},
      {"abc", std::nullopt, kNotNumber},
      {"0x10", std::nullopt, kNotNumber},
      {"1e", std::nullopt, kNotNumber},
      {".", std::nullopt, kNotNumber},
      {"1 2", std::nullopt, kNotNumber},
      {"-1", std::nullopt, kNegative},
      {"inf", std::nullopt, kNegative},
      {"INFINITY", std::nullopt, kNegative},
      {"NaN", std::nullopt, kNegative},
      {"1e999", std::nullopt, kNegative},
  };
  for (const Row& row : rows) {
    auto got = parse_numeric_weight(row.text);
    if (row.error != nullptr) {
      ASSERT_FALSE(got.has_value()) << row.text;
      EXPECT_EQ(got.error().message, row.error) << row.text;
    } else {
      ASSERT_TRUE(got.has_value()) << row.text;
      EXPECT_EQ(got.value(), row.value) << row.text;
    }
  }
}

TEST(ResolverInput, NumericWeightIgnoresTheProcessLocale) {
  // A locale whose decimal separator is a comma must not change how "0.5" reads.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The old locale name is copied before the next setlocale call can change the string it points
  // to.
  std::string saved = old != nullptr ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale";
  auto got = parse_numeric_weight("0.5");
  // The locale is restored before the assertions, so a failing ASSERT cannot leave the process
  // locale changed for later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got.value(), 0.5);
}

TEST(ResolverInput, PriorsFromFrequencies) {
  // Sums per normal form, first spelling kept; ln f / ln fmax; sums not above 1 give nothing.
  auto priors = priors_from_frequencies(
      {{"Paris", 60}, {"Lyon", 10}, {"PARIS!", 40}, {"Nice", 1}, {"!!!", 500}, {"x", -3}});
  ASSERT_EQ(priors.size(), 2u);
  EXPECT_EQ(priors[0].value, "Paris");
  EXPECT_DOUBLE_EQ(priors[0].score, 1.0);
  EXPECT_EQ(priors[1].value, "Lyon");
  EXPECT_DOUBLE_EQ(priors[1].score, 0.5);
  // When no sum exceeds 1, no prior is made at all.
  EXPECT_TRUE(priors_from_frequencies({{"a", 1.0}, {"b", 0.5}}).empty());
}

TEST(ResolverInput, CollectedEntries) {
  CollectedEntries c;
  // The accepted range is inclusive at both ends, 0.0 and 1.0.
  EXPECT_TRUE(c.add_score_prior("a", 0.0).has_value());
  EXPECT_TRUE(c.add_score_prior("b", 1.0).has_value());
  // NaN fails the range check like any out-of-range score.
  for (double bad : {1.5, -0.1, std::nan("")}) {
    auto refused = c.add_score_prior("x", bad);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "prior score must be between 0.0 and 1.0");
  }
  c.frequencies = {{"z", 100.0}};
  // Score priors win over frequencies.
  auto stored = c.take_stored_priors();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].value, "a");

  CollectedEntries f;
  f.frequencies = {{"z", 100.0}, {"y", 10.0}};
  // With frequencies only, z (100) and y (10) become two priors.
  EXPECT_EQ(f.take_stored_priors().size(), 2u);
}

TEST(ResolverInput, NamesAndWeightSources) {
  EXPECT_EQ(trimmed_name(std::nullopt), std::nullopt);
  // A name made only of whitespace, including a no-break space, counts as no name.
  EXPECT_EQ(trimmed_name(" \u00A0"), std::nullopt);
  EXPECT_EQ(trimmed_name(" p "), "p");
  EXPECT_TRUE(check_one_weight_source("p", std::nullopt).has_value());
  auto both = check_one_weight_source("p", "f");
  ASSERT_FALSE(both.has_value());
  EXPECT_EQ(both.error().message,
            "provide either a prior score key/column or a frequency key/column, not both");
}

}  // namespace
}  // namespace vk
