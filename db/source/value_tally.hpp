// db/source/value_tally.hpp
//
// The counting that the CSV and records sources share. Both read every row once per query and
// keep only what the query's limit allows:
//   FirstValueCounts  the first `limit` distinct values met in row order, each counted over
//                     every row (values met after the limit is reached are ignored, while the
//                     counts of the held ones go on growing), and which of them was met last;
//   FirstPairCounts   the same for (value, alias) pairs;
//   DistinctValues    the distinct values, until a new one arrives while `limit` are held.
// Results are ordered by count descending, then by value (and alias) ascending in byte order.
// The held values are distinct, so that order is total: a hash map holds them while counting
// and a final sort gives the same list as an ordered map would.
//
// Memory is bounded by the limit and by the data seen, never reserved from the limit: a limit
// of 2^64 - 1 costs nothing up front.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "absl/hash/hash.h"
#include "core/base/hash_table.hpp"
#include "db/model/catalog_model.hpp"
#include "db/source/table_source.hpp"

namespace vk::db {

class FirstValueCounts {
 public:
  explicit FirstValueCounts(std::uint64_t limit) : limit_(limit) {}

  void add(std::string_view value) {
    const absl::string_view key(value.data(), value.size());
    if (const auto it = counts_.find(key); it != counts_.end()) {
      ++it->second;
    } else if (counts_.size() < limit_) {
      counts_.try_emplace(std::string(key), 1);
      if (counts_.size() == limit_) filled_by_.assign(value);
    }
  }

  std::vector<ValueCount> sorted() const;
  // sorted() with, once `limit` values are held, the one met last moved to the end: the first
  // `limit` - 1 met in sorted() order, then the `limit`-th met.
  std::vector<ValueCount> sorted_then_last_met() const;

 private:
  std::uint64_t limit_;
  HashMap<std::string, std::uint64_t> counts_;
  std::string filled_by_;  // the value whose arrival filled the limit
};

class FirstPairCounts {
 public:
  explicit FirstPairCounts(std::uint64_t limit) : limit_(limit) {}

  void add(std::string_view value, std::string_view alias);

  std::vector<ValueAliasCount> sorted() const;

 private:
  std::uint64_t limit_;
  std::string key_;  // scratch: the pair's key, reused across rows
  // Key: the value's length as 8 bytes, the value, then the alias (texts may hold any byte).
  HashMap<std::string, std::uint64_t> counts_;
};

class DistinctValues {
 public:
  // No limit: every distinct value is held.
  explicit DistinctValues(std::optional<std::uint64_t> limit) : limit_(limit) {}

  // False when `value` is new and `limit` values are already held: the count is then unknown.
  bool add(std::string_view value) {
    const absl::string_view text(value.data(), value.size());
    const Held probe{text, absl::Hash<absl::string_view>{}(text)};
    if (values_.contains(probe)) return true;
    if (limit_ && values_.size() >= *limit_) return false;
    values_.insert(Held{store(text), probe.hash});
    return true;
  }

  std::uint64_t size() const noexcept { return values_.size(); }

 private:
  // A held text with its hash, kept so that growing the set never reads the texts again.
  struct Held {
    absl::string_view text;
    std::size_t hash;
  };
  struct HeldHash {
    std::size_t operator()(const Held& h) const noexcept { return h.hash; }
  };
  struct HeldEq {
    bool operator()(const Held& a, const Held& b) const noexcept { return a.text == b.text; }
  };

  // A copy of `text` in the arena, which holds the texts of the set back to back in blocks,
  // so a new value costs no allocation of its own.
  absl::string_view store(absl::string_view text);

  std::optional<std::uint64_t> limit_;
  HashSet<Held, HeldHash, HeldEq> values_;  // texts in blocks_
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
};

}  // namespace vk::db
