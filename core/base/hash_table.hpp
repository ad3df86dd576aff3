// core/base/hash_table.hpp
//
// HashMap and HashSet: absl's flat hash tables (absl::flat_hash_map, absl::flat_hash_set, with
// absl::Hash) whose insertions survive a failed allocation. Every hash table of the project is
// one of these.
//
// Why. absl's tables (the 2022-06-23 release this project builds with) are not safe when an
// allocation inside them throws: growing sets the new capacity before it allocates the new
// slots, and inserting claims a slot before it constructs the element there. A std::bad_alloc
// thrown at either point leaves a table whose destructor reads past its control bytes and
// frees memory it does not own, so a build near an address-space limit died in free() instead
// of raising MemoryError. Here no allocation can fail inside absl's growth or after a slot is
// claimed:
//   - Growth. Before an insertion that absl might grow the table for, the table grows here, by
//     absl's own reserve, but with the block absl will ask for allocated beforehand and handed
//     to it through the table's allocator (TableAllocator). absl grows a table whose growth
//     budget (capacity * 7/8 elements) is spent, and tombstones left by erasing spend it early;
//     without erasures the budget is exact, and after one a table grows as soon as absl might
//     (has_room_for_one).
//   - Elements. An element whose construction may throw (a std::string key made from a view, a
//     copied vector) is constructed in its claimed slot under a guard: when it throws, an empty
//     element takes the slot and is erased again, and the exception goes on. Key and mapped
//     types must be nothrow default-constructible and nothrow-movable.
// So an insertion, reserve or copy either completes or leaves the table as it held (the strong
// guarantee), and a table is always safe to destroy. Lookups, iteration and erasure are absl's
// own. Members that would bypass this (extract, merge, hints) are not offered; HashSet's
// lazy_emplace is guarded as insertions are.
//
// tests/cpp/core/base/hash_table_test.cpp fails every allocation of a run in turn and checks
// that a failed insertion left the table as it was. What this relies on is internal to abseil
// and may change with its release: configuring the build with another abseil than 20220623 warns
// that the guarantee is not checked for it (CMakeLists.txt, after find_package(absl)).
#pragma once

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"

namespace vk {
namespace detail {

// The block a table's next growth takes, allocated beforehand; empty otherwise.
struct HeldBlock {
  void* block = nullptr;
  std::size_t bytes = 0;
};

// std::allocator, except that an allocation of exactly the size of the block its table holds
// takes that block. Each one stays bound to its table (not propagated on copy, move or swap);
// all compare equal, since any of them frees what another allocated.
template <class T>
class TableAllocator {
 public:
  using value_type = T;
  using propagate_on_container_copy_assignment = std::false_type;
  using propagate_on_container_move_assignment = std::false_type;
  using propagate_on_container_swap = std::false_type;

  explicit TableAllocator(HeldBlock* held = nullptr) noexcept : held_(held) {}
  template <class U>
  TableAllocator(const TableAllocator<U>& other) noexcept : held_(other.held()) {}

  T* allocate(std::size_t n) {
    if (held_ != nullptr && held_->block != nullptr && held_->bytes == n * sizeof(T)) {
      held_->bytes = 0;
      return static_cast<T*>(std::exchange(held_->block, nullptr));
    }
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>().deallocate(p, n); }

  HeldBlock* held() const noexcept { return held_; }

  friend bool operator==(const TableAllocator&, const TableAllocator&) noexcept { return true; }

 private:
  HeldBlock* held_;
};

// What a table keeps besides absl's table; a base of its own so that it exists before the
// table that refers to it.
struct GrowthState {
  HeldBlock held;
  bool may_hold_tombstones = false;
};

// The growth, copying and insertion that HashMap and HashSet share; `Table` is the absl table.
template <class Table>
class SafeTable : private GrowthState, public Table {
  using Alloc = typename Table::allocator_type;
  using Slot = typename Table::slot_type;
  // The unit absl allocates a table's block in.
  using Unit = absl::container_internal::AlignedType<alignof(Slot)>;

 public:
  using typename Table::hasher;
  using typename Table::init_type;
  using typename Table::iterator;
  using typename Table::key_equal;
  using typename Table::size_type;
  using typename Table::value_type;

  SafeTable() noexcept : SafeTable(hasher(), key_equal()) {}
  SafeTable(SafeTable&& other) noexcept
      : GrowthState{{}, other.may_hold_tombstones}, Table(std::move(other), Alloc(&held)) {}
  SafeTable& operator=(SafeTable&& other) noexcept {
    Table::operator=(std::move(other));
    may_hold_tombstones = other.may_hold_tombstones;
    return *this;
  }
  SafeTable(const SafeTable& other) : SafeTable(other.hash_function(), other.key_eq()) {
    reserve(other.size());
    for (const value_type& element : other) Table::insert(init_type(element));
  }
  SafeTable& operator=(const SafeTable& other) {
    if (this != &other) {
      SafeTable copy(other);
      swap(copy);
    }
    return *this;
  }
  ~SafeTable() { release_held(); }

  // Room for `n` elements in all, so that inserting up to that many never grows the table.
  void reserve(size_type n) {
    if (n <= this->size()) return;
    if (!may_hold_tombstones && n <= growth_budget(this->capacity())) return;
    using absl::container_internal::GrowthToLowerboundCapacity;
    using absl::container_internal::NormalizeCapacity;
    grow([&] { Table::reserve(n); }, NormalizeCapacity(GrowthToLowerboundCapacity(n)));
  }

  // At least `buckets` slots, as absl's rehash (which with 0 also shrinks the table to fit).
  void rehash(size_type buckets) {
    using absl::container_internal::GrowthToLowerboundCapacity;
    using absl::container_internal::NormalizeCapacity;
    grow([&] { Table::rehash(buckets); },
         NormalizeCapacity(buckets | GrowthToLowerboundCapacity(this->size())));
  }

  void clear() noexcept {
    Table::clear();
    may_hold_tombstones = false;  // absl frees the slots or marks every one empty
  }

  template <class... Args>
  decltype(auto) erase(Args&&... args) {
    may_hold_tombstones = true;
    return Table::erase(std::forward<Args>(args)...);
  }

  void swap(SafeTable& other) noexcept {
    Table::swap(other);
    std::swap(may_hold_tombstones, other.may_hold_tombstones);
  }
  friend void swap(SafeTable& a, SafeTable& b) noexcept { a.swap(b); }

  template <class... Args>
  void extract(Args&&...) = delete;
  template <class... Args>
  void merge(Args&&...) = delete;
  template <class... Args>
  void emplace_hint(Args&&...) = delete;
  template <class... Args>
  void lazy_emplace(Args&&...) = delete;

 protected:
  // An empty table allocates nothing.
  SafeTable(const hasher& hash, const key_equal& eq) noexcept : Table(0, hash, eq, Alloc(&held)) {}

  // Grows the table now when inserting `key` might make absl grow it: when the key is not there
  // and one more element might not fit. (absl grows a table only for a new element, so a table
  // grows here at the same moments and to the same capacities as absl's own.)
  template <class Key>
  void make_room_for(const Key& key) {
    if (!has_room_for_one() && this->find(key) == this->end()) reserve(this->size() + 1);
  }

  // Inserts the element that `construct(c)` builds with absl's constructor c, under `key`, unless
  // the key is there. When the building throws, the slot is given an empty element, which is
  // erased again, and the exception goes on.
  template <class Key, class Construct, class Empty>
  std::pair<iterator, bool> insert_guarded(const Key& key, Construct construct, Empty empty) {
    make_room_for(key);
    bool inserted = false;
    std::exception_ptr failure;
    const iterator at = Table::lazy_emplace(key, [&](const auto& c) {
      inserted = true;
      try {
        construct(c);
      } catch (...) {
        failure = std::current_exception();
        empty(c);
      }
    });
    if (failure) {
      erase(at);
      std::rethrow_exception(failure);
    }
    return {at, inserted};
  }

 private:
  static_assert(std::is_nothrow_move_constructible_v<init_type>,
                "a table's elements must be nothrow movable");

  // How many elements a table of `capacity` slots holds before absl grows it.
  static size_type growth_budget(size_type capacity) noexcept {
    return capacity == 0 ? 0 : absl::container_internal::CapacityToGrowth(capacity);
  }

  // Whether absl can insert one more element without allocating. absl grows when its budget is
  // spent; tombstones spend it early, and absl then rehashes in place (no allocation) only in a
  // table of more than one group filled to at most 25/32.
  bool has_room_for_one() const noexcept {
    const size_type capacity = this->capacity();
    const size_type size = this->size();
    if (!may_hold_tombstones) return size < growth_budget(capacity);
    return size < growth_budget(capacity) && capacity > absl::container_internal::Group::kWidth &&
           size * 32 <= capacity * 25;
  }

  // Runs absl's `resize` (reserve or rehash), which allocates the block of a table of `capacity`
  // slots if it grows: that block is allocated first, so only that allocation can fail, before
  // the table changes.
  template <class Resize>
  void grow(Resize resize, size_type capacity) {
    const size_type units =
        (absl::container_internal::AllocSize(capacity, sizeof(Slot), alignof(Slot)) + sizeof(Unit) -
         1) /
        sizeof(Unit);
    held.block = std::allocator<Unit>().allocate(units);
    held.bytes = units * sizeof(Unit);
    resize();
    if (held.block == nullptr) may_hold_tombstones = false;  // rehashed into the new block
    release_held();
  }

  void release_held() noexcept {
    if (held.block != nullptr)
      std::allocator<Unit>().deallocate(static_cast<Unit*>(held.block), held.bytes / sizeof(Unit));
    held = {};
  }
};

}  // namespace detail

// A text and its hash under TextHash, for a text whose hash is needed more than once: to pick a
// shard, to fetch its slots ahead and to insert it. It converts to the text, so a table keyed
// by strings or string views builds its key from it.
struct HashedText {
  absl::string_view text;
  std::size_t hash;

  operator absl::string_view() const noexcept { return text; }
  operator std::string_view() const noexcept { return {text.data(), text.size()}; }
};

// A string to be moved into a table as its key, and its hash under TextHash.
struct HashedString {
  std::string& text;
  std::size_t hash;

  operator absl::string_view() const noexcept { return text; }
  operator std::string() && noexcept { return std::move(text); }
};

// Hash and equality of text keys (the hash absl gives a string) that also take a HashedText or
// a HashedString, whose hash is not computed again.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(absl::string_view text) const noexcept {
    return absl::Hash<absl::string_view>{}(text);
  }
  std::size_t operator()(const HashedText& key) const noexcept { return key.hash; }
  std::size_t operator()(const HashedString& key) const noexcept { return key.hash; }
};
struct TextEq {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const noexcept {
    return static_cast<absl::string_view>(a) == static_cast<absl::string_view>(b);
  }
};

template <class K, class V, class Hash = absl::container_internal::hash_default_hash<K>,
          class Eq = absl::container_internal::hash_default_eq<K>>
class HashMap
    : public detail::SafeTable<
          absl::flat_hash_map<K, V, Hash, Eq, detail::TableAllocator<std::pair<const K, V>>>> {
  using Table = absl::flat_hash_map<K, V, Hash, Eq, detail::TableAllocator<std::pair<const K, V>>>;
  using Base = detail::SafeTable<Table>;

 public:
  using typename Base::init_type;
  using typename Base::iterator;
  using typename Base::value_type;

  HashMap() = default;
  HashMap(std::initializer_list<value_type> elements) { insert(elements.begin(), elements.end()); }

  // Inserts (key, V(args...)) unless the key is there; as absl's try_emplace.
  template <class Key, class... Args>
  std::pair<iterator, bool> try_emplace(Key&& key, Args&&... args) {
    if constexpr (std::is_nothrow_constructible_v<K, Key&&> &&
                  std::is_nothrow_constructible_v<V, Args&&...>) {
      this->make_room_for(key);
      return Table::try_emplace(std::forward<Key>(key), std::forward<Args>(args)...);
    } else {
      static_assert(
          std::is_nothrow_default_constructible_v<K> && std::is_nothrow_default_constructible_v<V>,
          "an empty element stands in for one that failed to construct");
      return this->insert_guarded(
          key,
          [&](const auto& construct) {
            construct(std::piecewise_construct, std::forward_as_tuple(std::forward<Key>(key)),
                      std::forward_as_tuple(std::forward<Args>(args)...));
          },
          [](const auto& construct) {
            construct(std::piecewise_construct, std::tuple<>(), std::tuple<>());
          });
    }
  }

  template <class Key, class Mapped>
  std::pair<iterator, bool> emplace(Key&& key, Mapped&& mapped) {
    return try_emplace(std::forward<Key>(key), std::forward<Mapped>(mapped));
  }

  std::pair<iterator, bool> insert(const value_type& element) {
    return try_emplace(element.first, element.second);
  }
  template <class It>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }

  template <class Key, class Mapped>
  std::pair<iterator, bool> insert_or_assign(Key&& key, Mapped&& mapped) {
    const iterator found = this->find(key);
    if (found == this->end()) {
      return try_emplace(std::forward<Key>(key), std::forward<Mapped>(mapped));
    }
    found->second = std::forward<Mapped>(mapped);
    return {found, false};
  }

  template <class Key>
  V& operator[](Key&& key) {
    return try_emplace(std::forward<Key>(key)).first->second;
  }
  V& operator[](K&& key) { return try_emplace(std::move(key)).first->second; }
};

template <class K, class Hash = absl::container_internal::hash_default_hash<K>,
          class Eq = absl::container_internal::hash_default_eq<K>>
class HashSet
    : public detail::SafeTable<absl::flat_hash_set<K, Hash, Eq, detail::TableAllocator<K>>> {
  using Table = absl::flat_hash_set<K, Hash, Eq, detail::TableAllocator<K>>;
  using Base = detail::SafeTable<Table>;

 public:
  using typename Base::iterator;

  HashSet() = default;
  // Empty, with its own hasher and equality (which may carry state).
  HashSet(const Hash& hash, const Eq& eq) noexcept : Base(hash, eq) {}
  HashSet(std::initializer_list<K> elements) { insert(elements.begin(), elements.end()); }
  template <class It>
  HashSet(It first, It last) {
    insert(first, last);
  }

  // Inserts K(value) unless it is there; as absl's insert.
  template <class Arg>
  std::pair<iterator, bool> insert(Arg&& value) {
    if constexpr (std::is_nothrow_constructible_v<K, Arg&&>) {
      this->make_room_for(value);
      return Table::insert(std::forward<Arg>(value));
    } else {
      static_assert(std::is_nothrow_default_constructible_v<K>,
                    "an empty element stands in for one that failed to construct");
      return this->insert_guarded(
          value, [&](const auto& construct) { construct(std::forward<Arg>(value)); },
          [](const auto& construct) { construct(); });
    }
  }
  template <class It>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }

  // The element under `key`; when there is none, the one that `make(construct)` builds with
  // absl's constructor `construct`, as absl's lazy_emplace. When `make` throws, the set is left
  // as it was and the exception goes on.
  template <class Key, class Make>
  iterator lazy_emplace(const Key& key, Make make) {
    static_assert(std::is_nothrow_default_constructible_v<K>,
                  "an empty element stands in for one that failed to construct");
    return this->insert_guarded(key, make, [](const auto& construct) { construct(); }).first;
  }

  // Inserts K(args...) unless it is there.
  template <class... Args>
  std::pair<iterator, bool> emplace(Args&&... args) {
    if constexpr (std::is_nothrow_constructible_v<K, Args&&...>) {
      K element(std::forward<Args>(args)...);
      this->make_room_for(element);
      return Table::insert(std::move(element));
    } else {
      return insert(K(std::forward<Args>(args)...));
    }
  }
};

}  // namespace vk
