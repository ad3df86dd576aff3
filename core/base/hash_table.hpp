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
// of raising MemoryError. These tables never let an allocation happen inside absl's growth or
// element construction:
//   - Growth is done here, before absl would do it: the elements are moved (as nodes, without
//     allocating) into a new table of the capacity absl would choose, which is then swapped in.
//     absl grows a table whose growth budget is spent (capacity * 7/8 elements, less the
//     tombstones that erasing leaves); without erasures the budget is exact, and after one
//     this table grows as soon as absl might (see has_room_for_one).
//   - An element whose construction may throw (a std::string key made from a string_view, a
//     copied vector) is constructed before it is inserted and then moved in; key and mapped
//     types must be nothrow-movable.
// So an insertion, reserve or copy either completes or leaves the table as it was (the strong
// guarantee), and a table is always safe to destroy. Lookups, iteration and erasure are absl's
// own. Copying inserts element by element. Members that would bypass this (extract, merge,
// hints, lazy_emplace) are not offered.
//
// tests/cpp/core/base/hash_table_test.cpp fails every allocation of a run in turn and checks
// that no insertion ever reaches absl's growth (the table still holds what it held before).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"

namespace vk {
namespace detail {

// The growth, copying and erasure that HashMap and HashSet share; `Table` is the absl table.
template <class Table>
class SafeTable : public Table {
 public:
  using typename Table::init_type;
  using typename Table::size_type;
  using typename Table::value_type;

  SafeTable() = default;
  SafeTable(SafeTable&&) noexcept = default;
  SafeTable& operator=(SafeTable&&) noexcept = default;
  ~SafeTable() = default;

  SafeTable(const SafeTable& other)
      : Table(0, other.hash_function(), other.key_eq(), other.get_allocator()) {
    reserve(other.size());
    for (const value_type& element : other) insert_new(init_type(element));
  }

  SafeTable& operator=(const SafeTable& other) {
    if (this != &other) {
      SafeTable copy(other);
      swap(copy);
    }
    return *this;
  }

  // Room for `n` elements in all, so that inserting up to that many never grows the table.
  void reserve(size_type n) {
    if (n <= this->size()) return;
    if (!may_hold_tombstones_ && n <= growth_budget(this->capacity())) return;
    regrow([n](Table& grown) { grown.reserve(n); });
  }

  // At least `buckets` slots, with room for the elements held; as absl's rehash (which also
  // shrinks the table to fit when `buckets` is 0).
  void rehash(size_type buckets) {
    regrow([&](Table& grown) {
      grown.rehash(buckets);
      grown.reserve(this->size());
    });
  }

  void clear() noexcept {
    Table::clear();
    may_hold_tombstones_ = false;  // absl frees the slots or marks every one empty
  }

  template <class... Args>
  decltype(auto) erase(Args&&... args) {
    may_hold_tombstones_ = true;
    return Table::erase(std::forward<Args>(args)...);
  }

  void swap(SafeTable& other) noexcept {
    Table::swap(other);
    std::swap(may_hold_tombstones_, other.may_hold_tombstones_);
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
  // Grows the table now when inserting one element might make absl grow it.
  void make_room_for_one() {
    if (!has_room_for_one()) reserve(this->size() + 1);
  }

  // Inserts an element built beforehand (its key not yet in the table): nothing here throws
  // but the growth, which happens first.
  auto insert_new(init_type&& element) {
    make_room_for_one();
    return Table::insert(std::move(element));
  }

 private:
  static_assert(std::is_nothrow_move_constructible_v<init_type>,
                "moving a table's elements must not throw");

  using Group = absl::container_internal::Group;

  // How many elements a table of `capacity` slots holds before absl grows it.
  static size_type growth_budget(size_type capacity) noexcept {
    return capacity == 0 ? 0 : absl::container_internal::CapacityToGrowth(capacity);
  }

  // Whether absl can insert one more element without allocating. absl grows when its budget is
  // spent; erasing can leave tombstones that spend it early, and absl then rehashes in place
  // (no allocation) only in a table of more than one group filled to at most 25/32.
  bool has_room_for_one() const noexcept {
    const size_type capacity = this->capacity();
    const size_type size = this->size();
    if (size >= growth_budget(capacity)) return false;
    if (!may_hold_tombstones_) return true;
    return capacity > Group::kWidth && size * 32 <= capacity * 25;
  }

  // Moves the elements into a new table, sized by `size(grown)`, and swaps it in.
  template <class Size>
  void regrow(Size size) {
    // A table whose allocation failed while sizing it cannot be destroyed (see the file
    // comment); it holds nothing then, so it is left unreleased in this storage.
    alignas(Table) unsigned char storage[sizeof(Table)];
    Table* grown = ::new (static_cast<void*>(storage))
        Table(0, this->hash_function(), this->key_eq(), this->get_allocator());
    size(*grown);
    for (auto it = this->begin(); it != this->end();) grown->insert(Table::extract(it++));
    Table::swap(*grown);
    may_hold_tombstones_ = false;
    grown->~Table();
  }

  bool may_hold_tombstones_ = false;
};

}  // namespace detail

template <class K, class V, class Hash = absl::container_internal::hash_default_hash<K>,
          class Eq = absl::container_internal::hash_default_eq<K>>
class HashMap : public detail::SafeTable<absl::flat_hash_map<K, V, Hash, Eq>> {
  using Base = detail::SafeTable<absl::flat_hash_map<K, V, Hash, Eq>>;
  using Table = absl::flat_hash_map<K, V, Hash, Eq>;

 public:
  using typename Base::init_type;
  using typename Base::iterator;
  using typename Base::value_type;

  HashMap() = default;
  HashMap(std::initializer_list<value_type> elements) { insert(elements.begin(), elements.end()); }

  // Inserts (key, mapped_type(args...)) unless the key is there; as absl's try_emplace.
  template <class Key, class... Args>
  std::pair<iterator, bool> try_emplace(Key&& key, Args&&... args) {
    if constexpr (std::is_nothrow_constructible_v<K, Key&&> &&
                  std::is_nothrow_constructible_v<V, Args&&...>) {
      this->make_room_for_one();
      return Table::try_emplace(std::forward<Key>(key), std::forward<Args>(args)...);
    } else {
      const iterator found = this->find(key);
      if (found != this->end()) return {found, false};
      return this->insert_new(init_type(std::piecewise_construct,
                                        std::forward_as_tuple(std::forward<Key>(key)),
                                        std::forward_as_tuple(std::forward<Args>(args)...)));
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
class HashSet : public detail::SafeTable<absl::flat_hash_set<K, Hash, Eq>> {
  using Base = detail::SafeTable<absl::flat_hash_set<K, Hash, Eq>>;
  using Table = absl::flat_hash_set<K, Hash, Eq>;

 public:
  using typename Base::iterator;

  HashSet() = default;
  HashSet(std::initializer_list<K> elements) { insert(elements.begin(), elements.end()); }
  template <class It>
  HashSet(It first, It last) {
    insert(first, last);
  }

  // Inserts K(value) unless it is there; as absl's insert.
  template <class Arg>
  std::pair<iterator, bool> insert(Arg&& value) {
    if constexpr (std::is_nothrow_constructible_v<K, Arg&&>) {
      this->make_room_for_one();
      return Table::insert(std::forward<Arg>(value));
    } else {
      const iterator found = this->find(value);
      if (found != this->end()) return {found, false};
      return this->insert_new(K(std::forward<Arg>(value)));
    }
  }
  template <class It>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }

  template <class... Args>
  std::pair<iterator, bool> emplace(Args&&... args) {
    if constexpr (std::is_nothrow_constructible_v<K, Args&&...>) {
      this->make_room_for_one();
      return Table::emplace(std::forward<Args>(args)...);
    } else {
      return insert(K(std::forward<Args>(args)...));
    }
  }
};

}  // namespace vk
