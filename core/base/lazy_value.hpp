// core/base/lazy_value.hpp
//
// LazyValue<T>: a value derived from an object's members, computed by the first reader that
// needs it (through const access) and kept. Concurrent first readers wait for one computation;
// a computation that throws leaves the cell empty for the next reader. The value never changes
// once computed, so copies share it (indistinguishable from a deep copy); reset() empties the
// cell for an owner whose members change (only while no reader runs).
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

}  // namespace vk
