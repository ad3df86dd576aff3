// core/base/sharded_map.hpp
//
// ShardedMap: a hash map split into kShards HashMaps by the hash of its keys. A key lives in the
// shard its hash picks, so a builder can fill the shards side by side, each from one thread,
// and each shard's table is a fraction of the whole, which caches hold better while it is
// filled. Lookups pick the shard and search only it; iteration walks the shards in order.
//
// The shard is taken from the top bits of the hash, which a shard's own table does not use to
// place its keys (it reads the low bits), so the keys of one shard spread over its table as
// evenly as over an unsplit one.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>

#include "core/base/hash_table.hpp"

namespace vk {

template <class K, class V, class Hash = absl::container_internal::hash_default_hash<K>,
          class Eq = absl::container_internal::hash_default_eq<K>>
class ShardedMap {
 public:
  using Shard = HashMap<K, V, Hash, Eq>;
  using hasher = typename Shard::hasher;
  using value_type = typename Shard::value_type;

  static constexpr std::size_t kShardBits = 5;
  static constexpr std::size_t kShards = std::size_t{1} << kShardBits;

  // The shard of a key whose hash (hash() below) is `hash`.
  static constexpr std::size_t shard_of_hash(std::size_t hash) noexcept {
    return hash >> (std::numeric_limits<std::size_t>::digits - kShardBits);
  }
  // The hash a shard's table gives `key` (any key type the table looks up by).
  template <class Key>
  static std::size_t hash(const Key& key) noexcept {
    return hasher{}(key);
  }
  template <class Key>
  static std::size_t shard_of(const Key& key) noexcept {
    return shard_of_hash(hash(key));
  }

  Shard& shard(std::size_t i) noexcept { return shards_[i]; }
  const Shard& shard(std::size_t i) const noexcept { return shards_[i]; }
  const std::array<Shard, kShards>& shards() const noexcept { return shards_; }

  // The value under `key`, or nullptr.
  template <class Key>
  const V* find(const Key& key) const {
    const Shard& s = shards_[shard_of(key)];
    if (s.empty()) return nullptr;
    const auto it = s.find(key);
    return it == s.end() ? nullptr : &it->second;
  }

  // The value under `key`, inserted as V() when absent.
  template <class Key>
  V& operator[](Key&& key) {
    return shards_[shard_of(key)].try_emplace(std::forward<Key>(key)).first->second;
  }

  std::size_t size() const noexcept {
    std::size_t n = 0;
    for (const Shard& s : shards_) n += s.size();
    return n;
  }
  bool empty() const noexcept {
    for (const Shard& s : shards_)
      if (!s.empty()) return false;
    return true;
  }

  // Every entry: the shards in order, each in its own order.
  template <bool Const>
  class Iterator {
    using Map = std::conditional_t<Const, const ShardedMap, ShardedMap>;
    using Inner =
        std::conditional_t<Const, typename Shard::const_iterator, typename Shard::iterator>;

   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = typename Shard::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Const, const value_type&, value_type&>;
    using pointer = std::conditional_t<Const, const value_type*, value_type*>;

    Iterator() = default;
    Iterator(Map* map, std::size_t shard) : map_(map), shard_(shard) { settle(); }

    reference operator*() const { return *inner_; }
    pointer operator->() const { return &*inner_; }
    Iterator& operator++() {
      ++inner_;
      if (inner_ == map_->shards_[shard_].end()) {
        ++shard_;
        settle();
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) {
      return a.shard_ == b.shard_ && (a.shard_ == kShards || a.inner_ == b.inner_);
    }

   private:
    // From the start of shard_ on, the first shard with an entry (or the end).
    void settle() {
      for (; shard_ < kShards; ++shard_) {
        if (!map_->shards_[shard_].empty()) {
          inner_ = map_->shards_[shard_].begin();
          return;
        }
      }
    }

    Map* map_ = nullptr;
    std::size_t shard_ = kShards;
    Inner inner_{};
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, kShards}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, kShards}; }

  // Equal entries. Both maps place a key in the same shard, so shards compare one to one.
  friend bool operator==(const ShardedMap& a, const ShardedMap& b) {
    return a.shards_ == b.shards_;
  }

 private:
  std::array<Shard, kShards> shards_;
};

}  // namespace vk
