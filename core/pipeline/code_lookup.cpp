#include "core/pipeline/code_lookup.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "absl/container/flat_hash_set.h"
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

void append_list(const LookupMap& map, const std::string& key, std::vector<LookupPair>& out) {
  if (map.empty()) return;
  const auto it = map.find(key);
  if (it == map.end()) return;
  out.insert(out.end(), it->second.begin(), it->second.end());
}

}  // namespace

CodeTokenLookup lookup_code_token_candidates(const LookupTables& tables, std::string_view query,
                                             std::uint64_t limit, bool include_zero_stripped) {
  const std::vector<std::string> tokens = code_tokens(query);
  if (tokens.empty()) return CodeTokenLookup::not_applicable();

  std::vector<std::vector<LookupPair>> lists;
  lists.reserve(tokens.size());
  for (const std::string& token : tokens) {
    std::vector<LookupPair> list;
    append_list(tables.code_token_map, token, list);
    if (include_zero_stripped && utf8_length(token) >= 4) {
      if (std::optional<std::string> stripped = strip_leading_zeros(token))
        append_list(tables.zero_stripped_token_map, *stripped, list);
    }
    sort_lookup_pairs(list);
    if (list.empty()) return CodeTokenLookup::no_hits();
    lists.push_back(std::move(list));
  }

  // Shortest list first; equal lengths keep token order. The intersection only ever removes
  // pairs from the first list, so its sorted order survives.
  std::stable_sort(lists.begin(), lists.end(),
                   [](const auto& a, const auto& b) { return a.size() < b.size(); });
  std::vector<LookupPair> shared = std::move(lists.front());
  for (std::size_t i = 1; i < lists.size() && !shared.empty(); ++i) {
    const absl::flat_hash_set<LookupPair> present(lists[i].begin(), lists[i].end());
    std::erase_if(shared, [&](const LookupPair& p) { return !present.contains(p); });
  }
  sort_lookup_pairs(shared);

  if (shared.empty()) return CodeTokenLookup::no_hits();
  if (shared.size() > limit) return CodeTokenLookup::too_many();
  return CodeTokenLookup::hits(std::move(shared));
}

std::optional<std::vector<LookupPair>> lookup_code_key_candidates(const LookupTables& tables,
                                                                  std::string_view query,
                                                                  std::uint64_t limit) {
  const std::optional<std::string> key = zero_stripped_code_key(query);
  if (!key || tables.zero_stripped_code_map.empty()) return std::nullopt;
  const auto it = tables.zero_stripped_code_map.find(*key);
  if (it == tables.zero_stripped_code_map.end()) return std::nullopt;
  std::vector<LookupPair> pairs = it->second;
  sort_lookup_pairs(pairs);
  if (pairs.empty() || pairs.size() > limit) return std::nullopt;
  return pairs;
}

}  // namespace vk
