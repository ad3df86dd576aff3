// core/pipeline/code_lookup.hpp
//
// The token and code lookups over a pipeline's LookupTables, and the limit that bounds every
// key-variant, token and code lookup of one query.
//
// Both lookups return sorted pair lists without repeats (sort_lookup_pairs) and never more
// pairs than the caller's limit; they score nothing and never change the tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/pipeline/lookup_tables.hpp"

namespace vk {

// max(32, 4 x max(top_n, max_candidates)), the product saturating at 2^64 - 1 instead of
// wrapping. A 0 counts as 1 before multiplying, so the result is never below 32. The value only
// bounds how many pairs may be scored: nothing is ever reserved by it.
std::uint64_t lookup_limit(std::uint64_t top_n, std::uint64_t max_candidates) noexcept;

// The outcome of lookup_code_token_candidates.
struct CodeTokenLookup {
  enum class Kind : std::uint8_t {
    kNotApplicable,  // the query has no code-like token
    kNoHits,         // some code token leads to no pair, or no pair is shared by all of them
    kTooMany,        // the shared pairs number more than the limit
    kHits,           // `pairs`: not empty, sorted, without repeats, at most the limit long
  };

  Kind kind = Kind::kNotApplicable;
  std::vector<LookupPair> pairs;  // empty unless kind is Hits

  static CodeTokenLookup not_applicable() { return {Kind::kNotApplicable, {}}; }
  static CodeTokenLookup no_hits() { return {Kind::kNoHits, {}}; }
  static CodeTokenLookup too_many() { return {Kind::kTooMany, {}}; }
  static CodeTokenLookup hits(std::vector<LookupPair> p) { return {Kind::kHits, std::move(p)}; }

  friend bool operator==(const CodeTokenLookup&, const CodeTokenLookup&) = default;
};

// The pairs that every code-like token of `query` (code_tokens: sorted, distinct) leads to.
// Each token's list is its code_token_map list, plus, with `include_zero_stripped`, the
// zero_stripped_token_map list under strip_leading_zeros(token) when the token is all digits
// and four or more characters long. The lists are intersected by whole-pair equality, starting
// from the shortest; the limit applies to the shared result only. A token without pairs ends
// the lookup with NoHits; later tokens are not looked up.
CodeTokenLookup lookup_code_token_candidates(const LookupTables& tables, std::string_view query,
                                             std::uint64_t limit, bool include_zero_stripped);

// The pairs filed in zero_stripped_code_map under zero_stripped_code_key(query), sorted; nothing
// when the query has no such key, the key is not filed, or more than `limit` pairs are filed
// under it.
std::optional<std::vector<LookupPair>> lookup_code_key_candidates(const LookupTables& tables,
                                                                  std::string_view query,
                                                                  std::uint64_t limit);

}  // namespace vk
