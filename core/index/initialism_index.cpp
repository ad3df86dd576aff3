/*
 * Builds and searches the initialism index. insert appends a text to the value list and files its
 * new id under each of its initialism keys; search collects the ids filed under each query key,
 * then sorts and deduplicates them.
 */
#include "core/index/initialism_index.hpp"

#include <algorithm>

#include "core/normalize/initialism.hpp"

namespace vk {

InitialismIndex InitialismIndex::from_parts(StringPostings keys, TextList values) {
  InitialismIndex index;
  index.keys_ = std::move(keys);
  index.values_ = std::move(values);
  return index;
}

void InitialismIndex::reserve(std::size_t texts) {
  values_.to_change().reserve(texts);
}

void InitialismIndex::shrink_to_fit() {
  shrink_lists(keys_);
}

std::uint32_t InitialismIndex::insert(std::string_view text) {
  std::vector<std::string>& values = values_.to_change();
  const auto id = static_cast<std::uint32_t>(values.size());
  values.emplace_back(text);
  for (auto& key : initialism_keys(text)) keys_[std::move(key)].push_back(id);
  return id;
}

std::vector<std::uint32_t> InitialismIndex::search(std::string_view query) const {
  std::vector<std::uint32_t> ids;
  // An index with no keys can match nothing, so the query keys are not computed.
  if (keys_.empty()) return ids;
  for (const auto& key : query_initialism_keys(query)) {
    auto it = keys_.find(key);
    if (it != keys_.end()) ids.insert(ids.end(), it->second.begin(), it->second.end());
  }
  // A text filed under several of the query's keys is collected once per key; sorting then unique
  // leaves each id once, ascending.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

}  // namespace vk
