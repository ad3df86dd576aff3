// core/normalize/initialism.hpp
//
// Initialism keys: let an abbreviation find the name it abbreviates. A stored text is filed
// under the initials of its words and their prefixes; a query is looked up under the forms it
// may stand for (itself when it is one short word, its words run together, its initials).
//
// Words. A text is split at every White_Space character (each one separates). Each piece
// keeps only its alphanumeric characters (Alphabetic, or General_Category Nd / Nl / No), each
// replaced by its full lowercase mapping; everything else is dropped without splitting the
// piece ("Coca-Cola" -> "cocacola", "AT&T" -> "att"). Empty pieces are left out.
//
// Lengths are counted in characters (Unicode scalar values) except in
// query_initialism_keys, which limits keys by their UTF-8 byte length. Key lists are sorted
// byte-wise and hold each key once. Every function accepts any text and never fails;
// callers normally pass normalised text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// The words of `text`, in text order.
std::vector<std::string> initialism_words(std::string_view text);

// The words without leading articles ("a", "an", "the"; removed only at the front) and
// without trailing legal words ("inc", "ltd", "gmbh", ... 23 in all; removed only at the
// end). Either step may remove every word.
std::vector<std::string> initialism_tokens(std::string_view text);

// The first character of each non-empty token, joined without separator.
std::string initials(std::span<const std::string> tokens);

// Longest key initialism_keys produces, in characters. The prefixes of a text's initials would
// otherwise grow with the square of its word count (a 1 MB value of one-letter words would ask
// for about 10^11 bytes of keys). No query key is longer than 12 characters, so no match
// changes, and no realistic name has 64 words.
inline constexpr std::size_t kMaxStoredInitialismKeyLength = 64;

// initials(initialism_tokens(text)), without building the token list: the string whose
// prefixes are the text's initialism keys.
std::string text_initials(std::string_view text);

// Whether `key` is an initialism key of a text whose text_initials are `initials`: a prefix of
// at least 2 whole characters (not limited to kMaxStoredInitialismKeyLength).
bool is_initialism_key_of(std::string_view key, std::string_view initials);

// The first bytes of a text's initials (text_initials), as far as any query key reaches, kept
// by a text that many queries test keys against: a key shorter than kBytes is decided by them
// (the byte after the key tells whether it ends inside a character), a longer one reads the
// text's initials afresh.
class InitialsHead {
 public:
  static constexpr std::size_t kBytes = 16;

  InitialsHead() = default;
  explicit InitialsHead(std::string_view text);

  // Whether `key` is an initialism key of `text`, the text the head was made from.
  bool has_key(std::string_view key, std::string_view text) const;

 private:
  std::string head_;
};

// The prefixes of 2, 3, ..., n characters of the initials of initialism_tokens(text) (n =
// their length, at most kMaxStoredInitialismKeyLength); none when n < 2. A text is filed
// under these keys.
std::vector<std::string> initialism_keys(std::string_view text);

// The tokens of a query: initialism_tokens(text) without the word "and" when that leaves at
// least 2 tokens of at most 3 characters each ("AT and T" -> at, t); otherwise all of them.
std::vector<std::string> query_initialism_tokens(std::string_view text);

// The one initialism a query may stand for: a single token of 2..12 characters, or the run
// of two or more tokens of at most 3 characters, at least one of 1 character ("i b m" ->
// "ibm"), when the run has 2..12 characters. Absent otherwise.
std::optional<std::string> query_initialism(std::string_view text);

// The keys a query is looked up under (each of 2..12 bytes): a single token itself; for two
// or more tokens their run and their initials.
std::vector<std::string> query_initialism_keys(std::string_view text);

// 2 when query and text are byte-equal; 1 when query_initialism(query) is one of
// initialism_keys(text); 0 otherwise.
std::uint8_t initialism_match_grade(std::string_view query, std::string_view text);

// True when query_initialism_keys(query) and initialism_keys(candidate) share a key.
bool initialism_metric(std::string_view query, std::string_view candidate);

// initialism_metric with the query's keys computed once (query_initialism_keys(query)), for
// scoring one query against many candidates. Builds no key list for the candidate.
bool initialism_metric(std::span<const std::string> query_keys, std::string_view candidate);

}  // namespace vk
