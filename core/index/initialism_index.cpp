#include "core/index/initialism_index.hpp"

#include <algorithm>

#include "core/normalize/initialism.hpp"

namespace vk {

InitialismIndex InitialismIndex::from_parts(StringPostings keys, std::vector<std::string> values) {
  InitialismIndex index;
  index.keys_ = std::move(keys);
  index.values_ = std::move(values);
  return index;
}

void InitialismIndex::reserve(std::size_t texts) {
  values_.reserve(texts);
}

void InitialismIndex::shrink_to_fit() {
  shrink_lists(keys_);
}

std::uint32_t InitialismIndex::insert(std::string_view text) {
  const auto id = static_cast<std::uint32_t>(values_.size());
  values_.emplace_back(text);
  for (auto& key : initialism_keys(text)) keys_[std::move(key)].push_back(id);
  return id;
}

std::vector<std::uint32_t> InitialismIndex::search(std::string_view query) const {
  std::vector<std::uint32_t> ids;
  if (keys_.empty()) return ids;
  for (const auto& key : query_initialism_keys(query)) {
    auto it = keys_.find(key);
    if (it != keys_.end()) ids.insert(ids.end(), it->second.begin(), it->second.end());
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

}  // namespace vk
