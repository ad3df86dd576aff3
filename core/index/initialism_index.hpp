// core/index/initialism_index.hpp
//
// InitialismIndex: finds stored texts that a query may abbreviate. Each text is filed under its
// initialism_keys; a query is looked up under its query_initialism_keys (core/normalize/
// initialism.hpp). The match is exact equality of keys.
//
// `keys` maps a key to the ids having it, in insertion order, each id at most once per list (a
// text's keys are distinct); `values` holds the texts, position = id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/postings.hpp"
#include "core/index/text_list.hpp"

namespace vk {

class InitialismIndex {
 public:
  InitialismIndex() = default;
  // Adopts decoded members; the caller has checked that every posted id is below the number of
  // values.
  static InitialismIndex from_parts(StringPostings keys, TextList values);

  // Copies `text` in, files it under its keys and returns its id (the count before).
  std::uint32_t insert(std::string_view text);

  // Distinct ids, ascending, filed under any query key of `query`.
  std::vector<std::uint32_t> search(std::string_view query) const;

  // Room for `texts` texts in all; and, once filled, posting lists trimmed to their sizes.
  void reserve(std::size_t texts);
  void shrink_to_fit();

  std::size_t size() const noexcept { return values().size(); }
  const StringPostings& keys() const noexcept { return keys_; }
  const std::vector<std::string>& values() const noexcept { return values_.texts(); }
  // The values as a list that other indexes may share.
  const TextList& value_list() const noexcept { return values_; }

  friend bool operator==(const InitialismIndex&, const InitialismIndex&) = default;

 private:
  StringPostings keys_;
  TextList values_;
};

}  // namespace vk
