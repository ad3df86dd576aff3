#include "core/pipeline/code_lookup.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "absl/hash/hash.h"
#include "core/base/hash_table.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/key_variants.hpp"

namespace vk {

std::uint64_t lookup_limit(std::uint64_t top_n, std::uint64_t max_candidates) noexcept {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t larger = std::max<std::uint64_t>({top_n, max_candidates, 1});
  const std::uint64_t product = larger > kMax / 4 ? kMax : larger * 4;
  return std::max<std::uint64_t>(product, 32);
}

namespace {

// The lists of the tables hold each pair once (the filing rule), so a list's length is its
// number of distinct pairs. The lookups lean on that: they work on pointers into the tables,
// and copy and sort only a result that is returned.

// Pointers to pairs of the tables, hashed and compared by the pairs they point to.
struct PairContentHash {
  std::size_t operator()(const LookupPair* p) const { return absl::Hash<LookupPair>()(*p); }
};
struct PairContentEq {
  bool operator()(const LookupPair* a, const LookupPair* b) const { return *a == *b; }
};
using PairSet = HashSet<const LookupPair*, PairContentHash, PairContentEq>;

// The pairs one code token leads to: its code_token_map list and, with zero-stripped lookups,
// the zero_stripped_token_map list of its form without leading zeros. The two may share pairs.
struct TokenPairs {
  const LookupList* own = nullptr;
  const LookupList* stripped = nullptr;

  std::size_t size() const { return (own ? own->size() : 0) + (stripped ? stripped->size() : 0); }

  template <class Visit>
  void for_each(Visit&& visit) const {
    if (own)
      for (const LookupPair& p : *own) visit(p);
    if (stripped)
      for (const LookupPair& p : *stripped) visit(p);
  }
};

}  // namespace

CodeTokenLookup lookup_code_token_candidates(const LookupTables& tables, std::string_view query,
                                             std::uint64_t limit, bool include_zero_stripped) {
  const std::vector<std::string> tokens = code_tokens(query);
  if (tokens.empty()) return CodeTokenLookup::not_applicable();

  std::vector<TokenPairs> lists;
  lists.reserve(tokens.size());
  for (const std::string& token : tokens) {
    TokenPairs list{tables.code_token_map.find(token), nullptr};
    if (include_zero_stripped && utf8_length(token) >= 4) {
      if (std::optional<std::string> stripped = strip_leading_zeros(token))
        list.stripped = tables.zero_stripped_token_map.find(*stripped);
    }
    if (list.size() == 0) return CodeTokenLookup::no_hits();
    lists.push_back(list);
  }

  // The shared pairs are the same whichever list the intersection starts from: the shortest
  // (equal lengths in token order), so the working set stays as small as it can be.
  const auto shortest = std::min_element(
      lists.begin(), lists.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  std::vector<const LookupPair*> shared;
  if (!shortest->stripped || !shortest->own) {
    // One list: distinct already. A single token with more pairs than the limit ends here.
    if (lists.size() == 1 && shortest->size() > limit) return CodeTokenLookup::too_many();
    shortest->for_each([&](const LookupPair& p) { shared.push_back(&p); });
  } else {
    // Each list is distinct, so their union has at least the longer one's pairs.
    if (lists.size() == 1 && std::max(shortest->own->size(), shortest->stripped->size()) > limit)
      return CodeTokenLookup::too_many();
    PairSet seen;
    shortest->for_each([&](const LookupPair& p) {
      if (seen.insert(&p).second) shared.push_back(&p);
    });
  }
  // Each further list keeps the shared pairs it holds too (whole-pair equality).
  for (auto list = lists.begin(); list != lists.end() && !shared.empty(); ++list) {
    if (list == shortest) continue;
    const PairSet candidates(shared.begin(), shared.end());
    PairSet present;
    list->for_each([&](const LookupPair& p) {
      if (const auto it = candidates.find(&p); it != candidates.end()) present.insert(*it);
    });
    std::erase_if(shared, [&](const LookupPair* p) { return !present.contains(p); });
  }

  if (shared.empty()) return CodeTokenLookup::no_hits();
  if (shared.size() > limit) return CodeTokenLookup::too_many();
  std::vector<LookupPair> pairs;
  pairs.reserve(shared.size());
  for (const LookupPair* p : shared) pairs.push_back(*p);
  sort_lookup_pairs(pairs);
  return CodeTokenLookup::hits(std::move(pairs));
}

std::optional<std::vector<LookupPair>> lookup_code_key_candidates(const LookupTables& tables,
                                                                  std::string_view query,
                                                                  std::uint64_t limit) {
  const std::optional<std::string> key = zero_stripped_code_key(query);
  if (!key || tables.zero_stripped_code_map.empty()) return std::nullopt;
  const LookupList* list = tables.zero_stripped_code_map.find(*key);
  // Distinct pairs only, so the length is known before copying.
  if (list == nullptr || list->empty() || list->size() > limit) return std::nullopt;
  std::vector<LookupPair> pairs(list->begin(), list->end());
  sort_lookup_pairs(pairs);
  return pairs;
}

}  // namespace vk
