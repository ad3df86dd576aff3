// core/base/lazy_value.hpp
//
// LazyValue<T>: a value derived from an object's members, computed by the first reader that
// needs it (through const access) and kept. Concurrent first readers wait for one computation;
// a computation that throws leaves the cell empty for the next reader. The value never changes
// once computed, so copies share it (indistinguishable from a deep copy); reset() empties the
// cell for an owner whose members change (only while no reader runs).
//
// OwnedStore<T>: a store that refers to its owner's members by address (what queries have read
// of a pipeline's long texts, say), made by the first caller that needs it, under a lock. It
// belongs to one owner: a copy, an assignment or a move leaves both cells empty, and the next
// caller makes the store again; it is never shared.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace vk {

template <class T>
class LazyValue {
 public:
  LazyValue() = default;
  LazyValue(const LazyValue& other) : value_(other.shared()) { publish(); }
  LazyValue(LazyValue&& other) noexcept : value_(std::move(other.value_)) {
    other.ready_.store(nullptr, std::memory_order_relaxed);
    publish();
  }
  LazyValue& operator=(const LazyValue& other) {
    if (this != &other) {
      auto value = other.shared();
      const std::lock_guard<std::mutex> lock(mutex_);
      value_ = std::move(value);
      publish();
    }
    return *this;
  }
  LazyValue& operator=(LazyValue&& other) noexcept {
    if (this != &other) {
      value_ = std::move(other.value_);
      other.ready_.store(nullptr, std::memory_order_relaxed);
      publish();
    }
    return *this;
  }

  // The value, or nullptr while none is computed. Never computes.
  const T* get() const noexcept { return ready_.load(std::memory_order_acquire); }

  // The value, computed first by `compute()` (returning a T) when the cell is empty.
  template <class Compute>
  const T& get_or_compute(Compute&& compute) const {
    if (const T* ready = get()) return *ready;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!value_) {
      value_ = std::make_shared<const T>(std::forward<Compute>(compute)());
      publish();
    }
    return *value_;
  }

  void reset() noexcept {
    value_.reset();
    publish();
  }

 private:
  std::shared_ptr<const T> shared() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return value_;
  }
  void publish() const noexcept { ready_.store(value_.get(), std::memory_order_release); }

  mutable std::mutex mutex_;
  mutable std::shared_ptr<const T> value_;
  mutable std::atomic<const T*> ready_{nullptr};
};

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
    return get_or_make([](const T&) { return true; }, std::forward<Make>(make));
  }
  // The same, made afresh also when `keep(store)` is false.
  template <class Keep, class Make>
  T& get_or_make(Keep&& keep, Make&& make) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!store_ || !keep(*store_)) store_ = std::forward<Make>(make)();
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
