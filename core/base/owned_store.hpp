// core/base/owned_store.hpp
//
// OwnedStore<T>: a store that refers to its owner's members by address (what queries have read
// of a pipeline's long texts, say), made by the first caller that needs it, under a lock. It
// belongs to one owner and is never shared: a copy starts empty (the original keeps its store),
// an assignment empties the assigned cell, and a move empties both cells; the next caller then
// makes the store again for the owner it now belongs to.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace vk {

template <class T>
class OwnedStore {
 public:
  OwnedStore() = default;
  OwnedStore(const OwnedStore&) noexcept {}
  OwnedStore(OwnedStore&& other) noexcept { other.reset(); }
  OwnedStore& operator=(const OwnedStore&) noexcept {
    reset();
    return *this;
  }
  OwnedStore& operator=(OwnedStore&& other) noexcept {
    reset();
    other.reset();
    return *this;
  }

  // The store, made first by `make()` (returning a std::shared_ptr<T>) when the cell is empty.
  template <class Make>
  T& get_or_make(Make&& make) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!store_) store_ = std::forward<Make>(make)();
    return *store_;
  }

 private:
  void reset() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    store_.reset();
  }

  mutable std::mutex mutex_;
  mutable std::shared_ptr<T> store_;
};

}  // namespace vk
