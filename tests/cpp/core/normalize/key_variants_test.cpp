/*
 * Tests the key-variant functions: code keys built from a text's alphanumerics and zero runs, a
 * sorted-token key, and code-like token detection. A token cursor must agree with the shared
 * Unicode white-space tokeniser. Each appending form must add exactly the key its returning form
 * gives, after whatever the buffer already holds.
 */
#include "core/normalize/key_variants.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "core/normalize/qualifier_numbers.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

using Key = std::optional<std::string>;
// kNone marks a text that yields no key of that kind.
const Key kNone = std::nullopt;

// One text with its expected identity, alphanumeric, leading-zero and zero-stripped keys.
struct CodeKeyCase {
  std::string text;
  Key identity, alphanumeric, zeros, zero_stripped;
};

// Examples: "AB-0042" lowercases and drops the hyphen to "ab0042", then strips the zero run to
// "ab42". strip_leading_zeros applies only to all-digit texts ("0042" gives "42", "00000" gives
// "0"). "ab12" and "route 66" get no alphanumeric key while "ab 123" does, and the "É" of "ÉCOLE
// 1234" is dropped.
TEST(KeyVariants, CodeKeysOfSampleTexts) {
  const CodeKeyCase cases[] = {
      {"", kNone, kNone, kNone, kNone},
      {"abc", "abc", kNone, kNone, kNone},
      {"ab12", "ab12", kNone, kNone, kNone},
      {"ab 123", "ab 123", "ab123", kNone, kNone},
      {"A-12-3", "A-12-3", "a123", kNone, kNone},
      {"AB-0042", "AB-0042", "ab0042", kNone, "ab42"},
      {"x00042y", "x00042y", "x00042y", kNone, "x42y"},
      {"abc 0001234", "abc 0001234", "abc0001234", kNone, "abc1234"},
      {"abc 0012", "abc 0012", "abc0012", kNone, "abc12"},
      {"ab 0000", "ab 0000", "ab0000", kNone, kNone},
      {"0a0001", "0a0001", "0a0001", kNone, kNone},
      {"a1b2c3d4", "a1b2c3d4", "a1b2c3d4", kNone, kNone},
      {"a12345", "a12345", "a12345", kNone, "a12345"},
      {"\u00C9COLE 1234", "\u00C9COLE 1234", "cole1234", kNone, "cole1234"},
      {"route 66", "route 66", kNone, kNone, kNone},
      {"0042", "0042", kNone, "42", kNone},
      {"00000", "00000", kNone, "0", kNone},
      {"12", "12", kNone, "12", kNone},
      {"\u0661\u0662", "\u0661\u0662", kNone, kNone, kNone},
      {"a 1234 0", "a 1234 0", "a12340", kNone, "a12340"},
      {"1234567890123456789012345678901234567890", "1234567890123456789012345678901234567890",
       kNone, "1234567890123456789012345678901234567890", kNone},
  };
  // Every text is checked against all four functions, so a kNone expectation is tested as well.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(identity_key(c.text), c.identity);
    EXPECT_EQ(alphanumeric_code_key(c.text), c.alphanumeric);
    EXPECT_EQ(strip_leading_zeros(c.text), c.zeros);
    EXPECT_EQ(zero_stripped_code_key(c.text), c.zero_stripped);
  }
}

// Tokens are split at any white space, the lower-case "the" is dropped, and the rest are joined in
// byte order, so "Beta" precedes "alpha". There is no key when a token has a digit or is one
// character ("é é" is two bytes per token), when fewer than two tokens remain, or when there are
// nine tokens. Duplicates such as "zz zz" are kept.
TEST(KeyVariants, SortedTokenKey) {
  const std::pair<std::string, Key> cases[] = {
      {"york new", "new york"},
      {"the new york times", "new times york"},
      {"new york the", "new york"},
      {"bank of america", "america bank of"},
      {"Beta alpha", "Beta alpha"},
      {"zz zz", "zz zz"},
      {"\u00E9\u00E9 ab", "ab \u00E9\u00E9"},
      {"  new \t york\u3000 ", "new york"},
      {"the the", kNone},
      {"the", kNone},
      {"", kNone},
      {"route 66", kNone},
      {"york new2", kNone},  // a digit anywhere in a token
      {"ab c", kNone},
      {"a b", kNone},
      {"\u00E9 \u00E9", kNone},
      {"ab cd ef gh ij kl mn op qr", kNone},
      {"ab cd ef gh ij kl mn op the", "ab cd ef gh ij kl mn op"},
      {"The new", "The new"},  // only the lower-case "the" is dropped
  };
  // Each expected key or kNone is checked with its text traced.
  for (const auto& [text, key] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(sorted_token_key(text), key);
  }
}

// Close pairs separate the two sides: "1234" and "12ab" are code-like, but "123" and "12a" are
// not, and non-ASCII digits are not code-like.
TEST(KeyVariants, CodeLikeTokens) {
  for (const char* token :
       {"1234", "0000", "12345", "12ab", "a12b", "ab12", "1ab2", "1a2b", "a1b2c", "12-ab",
        "1-2-3-4", "12.5a", "\u00E912a", "route66", "a123", "123a"})
    EXPECT_TRUE(is_code_like_token(token)) << token;
  for (const char* token : {"123", "12a", "1a2", "ab1", "abc1", "a1", "b2b", "66", "12-3",
                            "12\u00E93", "\u0661\u0662\u0663\u0664"})
    EXPECT_FALSE(is_code_like_token(token)) << token;
}

// Results are distinct and in byte order, with case kept, so "ABC123" sorts before "abc123" and
// the repeated "0042" appears once.
TEST(KeyVariants, CodeTokensAreSortedAndDistinct) {
  EXPECT_EQ(code_tokens("route 1234 a12b zz 0042 0042 b2b 12ab"),
            (std::vector<std::string>{"0042", "1234", "12ab", "a12b"}));
  EXPECT_EQ(code_tokens("ABC123 abc123"), (std::vector<std::string>{"ABC123", "abc123"}));
  EXPECT_TRUE(code_tokens("").empty());
  EXPECT_TRUE(code_tokens("plain words only").empty());
}

// The allocation-free token walk used by the variant functions must give exactly the shared
// tokeniser's tokens.
TEST(KeyVariants, TokenCursorMatchesWhitespaceTokens) {
  // The pieces mix characters that may or may not count as white space, including zero-width and
  // control characters. The test only requires the cursor to split them as whitespace_tokens does.
  const char* pieces[] = {"a",       "bc",     " ",      "\t",     "\n",     "\r\n",
                          "\u0085",  "\u00A0", "\u1680", "\u2000", "\u200A", "\u200B",
                          "\u2028",  "\u202F", "\u205F", "\u3000", "\u0434", "\u00E9",
                          "\u1F600", "x1",     "\x1C",   "\u180E"};
  // Fixed seed; texts are 0 to 12 random pieces.
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(0, 12);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    for (int i = length(rng); i > 0; --i) text += pieces[pick(rng)];
    std::vector<std::string_view> walked;
    // next() returns an empty view at the end, which ends the loop.
    detail::TokenCursor cursor(text);
    for (std::string_view token = cursor.next(); !token.empty(); token = cursor.next())
      walked.push_back(token);
    ASSERT_EQ(walked, unicode::whitespace_tokens(text)) << text;
  }
}

// The appending forms of the key functions after text already in the buffer: the key follows
// it, or the buffer stays as it was.
TEST(KeyVariants, AppendingFormsAddTheKeyAfterWhatTheBufferHolds) {
  // The pieces mix words, digit runs with and without leading zeros, non-ASCII letters and
  // spacing, so most key functions yield a key in some rounds and none in others.
  const char* pieces[] = {"tier",   "2",    "ii",   "two",  "phase3", "AB-",
                          "0042",   "1234", "x12y", "acme", "the",    "\u00C9",
                          "\u0436", " ",    "  ",   "-",    "0",      "a"};
  using Append = bool (*)(std::string_view, std::string&);
  using Make = std::optional<std::string> (*)(std::string_view);
  // Each pair is the appending form and the returning form of one key.
  const std::pair<Append, Make> functions[] = {
      {append_sorted_token_key, sorted_token_key},
      {append_alphanumeric_code_key, alphanumeric_code_key},
      {append_zero_stripped_code_key, zero_stripped_code_key},
      {append_canonical_qualifier_numbers, canonicalize_qualifier_numbers}};
  std::mt19937 rng(29);
  std::size_t present[std::size(functions)] = {};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (std::size_t n = rng() % 6; n > 0; --n) {
      if (!text.empty() && rng() % 4 != 0) text += ' ';
      text += pieces[rng() % std::size(pieces)];
    }
    SCOPED_TRACE(text);
    for (std::size_t f = 0; f < std::size(functions); ++f) {
      const std::optional<std::string> key = functions[f].second(text);
      // The buffer already holds text, so the test detects an appending form that clears the
      // buffer, overwrites it, or leaves partial output when it yields no key.
      std::string buffer = "held 0042";
      ASSERT_EQ(functions[f].first(text, buffer), key.has_value()) << "function " << f;
      // On no key, value_or("") requires the buffer to be exactly as before.
      ASSERT_EQ(buffer, "held 0042" + key.value_or("")) << "function " << f;
      present[f] += key.has_value();
    }
    // The view form must give the same tokens, in the same order, as code_tokens.
    const CodeTokenViews views = code_token_views(text);
    ASSERT_EQ(std::vector<std::string>(views.begin(), views.end()), code_tokens(text));
  }
  // Each function must have produced a key in more than 500 rounds, so the appending path was
  // exercised, not only the empty one.
  for (const std::size_t count : present) EXPECT_GT(count, 500u);
}

}  // namespace
}  // namespace vk
