// The seeds of the tests that compare a reading with its plain definition on random inputs.
//
// Each such test keeps a seed or a few of its own, and runs its draw through
// for_each_seed(kept, check). The environment variable VELKORIN_SEEDS runs it at other seeds
// without editing a file: each of its numbers is a shift added to every kept seed, and the test
// runs once a shift, each run's failures marked with its seed.
//
//   unset or empty      the shift 0 alone: the kept seeds (what CI runs);
//   VELKORIN_SEEDS=5    the kept seeds plus 5;
//   VELKORIN_SEEDS=0-29 plus 0, 1, ..., 29 in turn (a range, both ends included);
//   VELKORIN_SEEDS=1,4,7-9  plus 1, 4, 7, 8 and 9.
//
// The Python property tests read the same variable as the seeds themselves, in place of their
// kept ones (tests/python/conftest.py). g++ and clang++ evaluate a call's arguments in different
// orders, so where a draw passes two of its numbers to one call, one seed draws other inputs
// under each compiler: run both.
//
// A check that a draw met each of its branches often enough holds at any seed only where the
// draw goes on until it has (draw_until): a count over a fixed number of rounds is the seed's.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vk::testing {

// The shifts VELKORIN_SEEDS lists, in its order; {0} where it is unset or empty. A text that is
// not such a list throws std::invalid_argument, which fails the test that asked.
inline std::vector<unsigned> seed_shifts() {
  const char* env = std::getenv("VELKORIN_SEEDS");
  const std::string whole = env ? env : "";
  if (whole.find_first_not_of(' ') == std::string::npos) return {0};
  const auto refuse = [&] {
    return std::invalid_argument("VELKORIN_SEEDS: '" + whole +
                                 "' is no list of seeds such as '3', '0-29' or '1,4,7-9'");
  };
  const auto number = [&](std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    unsigned n = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || error != std::errc() || end != s.data() + s.size()) throw refuse();
    return n;
  };
  std::vector<unsigned> shifts;
  std::string_view text = whole;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const std::size_t dash = item.find('-');
    const unsigned first = number(item.substr(0, dash));
    const unsigned last = dash == std::string_view::npos ? first : number(item.substr(dash + 1));
    if (last < first) throw refuse();
    for (unsigned s = first; s <= last; ++s) shifts.push_back(s);
  }
  return shifts;
}

// Runs check(kept + shift) for each shift of seed_shifts(), its failures traced with the seed,
// and stops at the first seed that fails fatally (an ASSERT).
template <class Check>
void for_each_seed(unsigned kept, Check&& check) {
  for (const unsigned shift : seed_shifts()) {
    const unsigned seed = kept + shift;
    SCOPED_TRACE("seed " + std::to_string(seed) + " (kept seed " + std::to_string(kept) +
                 ", VELKORIN_SEEDS shift " + std::to_string(shift) + ")");
    check(seed);
    if (::testing::Test::HasFatalFailure()) return;  // the seed that failed is the one to read
  }
}

// Draws `least` rounds (round(), which counts what it met), then more until met() holds, at most
// `most` in all: a draw whose branches must each be met a number of times meets them at any
// seed, and one that cannot within the bound fails here, loudly, with the rounds it drew. A
// round that fails fatally ends the draw. Returns the rounds drawn.
template <class Round, class Met>
int draw_until(int least, int most, Round&& round, Met&& met) {
  int rounds = 0;
  while (rounds < least || (!met() && rounds < most)) {
    round();
    ++rounds;
    if (::testing::Test::HasFatalFailure()) return rounds;
  }
  EXPECT_TRUE(met()) << "the draw did not meet each of its branches often enough in " << rounds
                     << " rounds; a change to the reading or to the draw made some rarer";
  return rounds;
}

}  // namespace vk::testing
