/*
 * Tests how PriorOptions are checked and turned into a PriorContext by parse_resolve_options, how
 * merge_prior_context joins stored priors with those of a call, and what default_prior_context
 * gives for stored priors alone. Failures come back as an ArgumentResult, which error_of turns
 * into its message, or "<ok>" when the call succeeds. The prior fixture makes priors without
 * years, so only the options set years.
 */
#include "core/pipeline/prior_context.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/cpp/core/pipeline/prior_fixtures.hpp"

namespace vk {
namespace {

using testing::prior;

// Turns a result into one comparable string, so each table row can state success or the exact
// message.
std::string error_of(const ArgumentResult<PriorContext>& r) {
  return r.has_value() ? "<ok>" : r.error().message;
}

TEST(PriorContext, MarginsMustBeFiniteAndNotNegative) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    double margin, boost;
    const char* error;
  } rows[] = {
      {0.0, 0.0, "<ok>"},
      {-0.0, -0.0, "<ok>"},
      {-1e-300, 0.75, "raw_score_margin must be a finite non-negative number"},
      {inf, 0.75, "raw_score_margin must be a finite non-negative number"},
      {std::nan(""), 0.75, "raw_score_margin must be a finite non-negative number"},
      {0.5, -1.0, "max_raw_score_boost must be a finite non-negative number"},
      // Both bad: only the first is reported.
      {-1.0, -1.0, "raw_score_margin must be a finite non-negative number"},
  };
  for (const Row& row : rows) {
    PriorOptions options;
    options.raw_score_margin = row.margin;
    options.max_raw_score_boost = row.boost;
    // Every row passes one prior, because the options are checked only when there are priors to
    // apply.
    EXPECT_EQ(error_of(parse_resolve_options({prior("x", 1.0)}, options)), row.error) << row.margin;
  }
}

TEST(PriorContext, BothRangeEndsReplaceTheYearOneEndIsIgnored) {
  // Positionally the fields read year 2000, end 2010, start 2005, margin 0.25 and boost 1.5.
  // Because both ends are present, the range 2005–2010 replaces the single year.
  PriorOptions range{2000, 2010, 2005, 0.25, 1.5};
  auto a = parse_resolve_options({prior("x", 1.0)}, range);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->context_year, std::nullopt);
  EXPECT_EQ(a->context_start_year, 2005);
  EXPECT_EQ(a->context_end_year, 2010);
  EXPECT_EQ(a->raw_score_margin, 0.25);
  EXPECT_EQ(a->max_raw_score_boost, 1.5);

  // Only the end, 2010, is given, so the range is dropped and the year 2000 stays.
  PriorOptions one_end{2000, 2010, std::nullopt};
  // A call with no priors still yields a context from parse_resolve_options.
  auto b = parse_resolve_options({}, one_end);
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->context_year, 2000);
  EXPECT_EQ(b->context_start_year, std::nullopt);
  EXPECT_EQ(b->context_end_year, std::nullopt);
}

TEST(PriorContext, MergeKeepsStoredPriorsFirstAndChecksOnlyWithPriors) {
  PriorOptions bad;
  bad.raw_score_margin = -1.0;
  // No priors anywhere: no context, and the bad margin is never looked at.
  auto none = merge_prior_context(std::nullopt, std::vector<Prior>{}, bad);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none.value(), std::nullopt);

  std::optional<PriorContext> stored = default_prior_context({prior("a", 0.5)});
  stored->context_year = 1999;  // only the stored priors are taken, not their years
  PriorOptions call;
  call.context_year = 2020;
  // Stored priors come first and the call's priors follow. The year comes from the call options
  // (2020), not from the stored context (1999).
  auto merged = merge_prior_context(stored, std::vector<Prior>{prior("b", 0.25)}, call);
  ASSERT_TRUE(merged.has_value() && merged.value().has_value());
  const PriorContext& c = *merged.value();
  ASSERT_EQ(c.priors.size(), 2u);
  EXPECT_EQ(c.priors[0].value, "a");
  EXPECT_EQ(c.priors[1].value, "b");
  EXPECT_EQ(c.context_year, 2020);
  EXPECT_EQ(c.lookup, nullptr);  // other priors than the stored ones: not filed

  // The stored priors alone keep the stored context's filing by normal form.
  auto same = merge_prior_context(stored, std::vector<Prior>{}, call);
  ASSERT_TRUE(same.has_value() && same.value().has_value());
  EXPECT_EQ(same.value()->lookup, stored->lookup);

  // Stored priors alone are enough to trigger the option checks, so the negative margin is refused
  // here.
  auto refused = merge_prior_context(stored, std::nullopt, bad);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "raw_score_margin must be a finite non-negative number");
}

TEST(PriorContext, DefaultContext) {
  EXPECT_EQ(default_prior_context({}), std::nullopt);
  // The prior's own years (1990, 1980) do not become a context year, and the margin and boost take
  // their defaults of 0.5 and 0.75.
  auto c = default_prior_context({{"x", 7.5, 1990, 1980}});
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->priors.size(), 1u);
  EXPECT_EQ(c->context_year, std::nullopt);
  EXPECT_EQ(c->raw_score_margin, 0.5);
  EXPECT_EQ(c->max_raw_score_boost, 0.75);
  ASSERT_NE(c->lookup, nullptr);  // filed by normal form, for the many answers it finishes
  // The lookup finds positions by normal form: "x" has one position and the unknown "y" has none.
  EXPECT_EQ(c->lookup->positions("x").size(), 1u);
  EXPECT_TRUE(c->lookup->positions("y").empty());
}

}  // namespace
}  // namespace vk
