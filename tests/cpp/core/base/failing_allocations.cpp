/*
 * Replaces every global operator new and delete so that a test can make one chosen allocation
 * fail. Every form of new goes through allocate, which checks a shared atomic countdown, and every
 * delete goes to free. FailingAllocation arms the countdown and disarms it when destroyed.
 * count_allocations reads a global counter around a run, and fail_each_allocation counts a clean
 * run first, then reruns with each chosen allocation failing.
 */
#include "tests/cpp/core/base/failing_allocations.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

constexpr std::uint64_t kOff = ~std::uint64_t{0};

// Allocations left before the one that fails; kOff when none is to fail.
std::atomic<std::uint64_t> countdown{kOff};
std::atomic<std::uint64_t> counted{0};
std::atomic<bool> failure_seen{false};

// Whether this allocation is the one to fail.
bool fails_now() noexcept {
  // Every allocation is counted, failing or not, so count_allocations sees all of them.
  counted.fetch_add(1, std::memory_order_relaxed);
  std::uint64_t left = countdown.load(std::memory_order_relaxed);
  while (left != kOff) {
    // Each allocation takes one step off the countdown, and the one that finds it at 0 fails and
    // sets it to kOff, so only one allocation fails. The compare-exchange retries when another
    // thread moved the countdown first. Example: n = 2 lets two allocations through (2, then 1)
    // and fails the third.
    const std::uint64_t next = left == 0 ? kOff : left - 1;
    if (countdown.compare_exchange_weak(left, next, std::memory_order_relaxed)) {
      if (left != 0) return false;
      failure_seen = true;
      return true;
    }
  }
  return false;
}

void* allocate(std::size_t n, std::size_t alignment) noexcept {
  if (fails_now()) return nullptr;
  // malloc(0) may return null, which would look like a failure, so zero bytes become one.
  if (n == 0) n = 1;
  // Alignment 0 from the plain forms, or anything up to max_align_t, is what malloc gives already.
  // aligned_alloc needs a size that is a multiple of the alignment: 100 bytes at alignment 64
  // becomes 128.
  if (alignment <= alignof(std::max_align_t)) return std::malloc(n);
  return std::aligned_alloc(alignment, (n + alignment - 1) & ~(alignment - 1));
}

void* allocate_or_throw(std::size_t n, std::size_t alignment) {
  void* p = allocate(n, alignment);
  // The throwing forms of new turn a null result into std::bad_alloc; the nothrow forms pass the
  // null on.
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t n) {
  return allocate_or_throw(n, 0);
}
void* operator new[](std::size_t n) {
  return allocate_or_throw(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return allocate_or_throw(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return allocate_or_throw(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return allocate(n, 0);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return allocate(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
  // free releases memory from both malloc and aligned_alloc, so every delete form can ignore its
  // size and alignment arguments.
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace vk::testing {

FailingAllocation::FailingAllocation(std::uint64_t n) {
  // failure_seen is cleared before the countdown is armed, so a flag left by an earlier
  // FailingAllocation cannot show.
  failure_seen = false;
  countdown = n;
}

FailingAllocation::~FailingAllocation() {
  // Disarming lets later allocations succeed, even if the chosen one never came.
  countdown = kOff;
}

bool FailingAllocation::failed() const noexcept {
  return failure_seen;
}

std::uint64_t count_allocations(absl::FunctionRef<void()> run) {
  const std::uint64_t before = counted;
  run();
  return counted - before;
}

std::uint64_t fail_each_allocation(absl::FunctionRef<void()> run, std::uint64_t runs) {
  const std::uint64_t total = count_allocations(run);
  // With runs left at its maximum, total / runs is 0 and step is 1, so every allocation gets a
  // run. Example: 1000 allocations with runs = 10 give step 100, failing allocations 0, 100, …,
  // 900.
  const std::uint64_t step = std::max<std::uint64_t>(1, total / std::max<std::uint64_t>(runs, 1));
  std::uint64_t failures = 0;
  for (std::uint64_t n = 0; n < total; n += step) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total) + " fails");
    const FailingAllocation failing(n);
    // A std::bad_alloc from the failed allocation ends the run; any other exception propagates out
    // of this function.
    try {
      run();
    } catch (const std::bad_alloc&) {
    }
    // A run that allocates fewer times than the counted run may finish before the chosen
    // allocation comes; it is then not counted.
    if (failing.failed()) ++failures;
  }
  return failures;
}

}  // namespace vk::testing
