// tests/cpp/core/base/failing_allocations.hpp
//
// Allocations that fail on demand. A test binary that links failing_allocations.cpp has the
// global operator new replaced (so it needs a binary of its own): while a FailingAllocation is
// alive, the allocation it names, the nth from its creation on any thread, fails as the heap
// does when memory runs out (the throwing forms throw std::bad_alloc, the nothrow forms return
// null). Every other allocation is served by malloc.
#pragma once

#include <cstdint>
#include <new>

#include "absl/functional/function_ref.h"

namespace vk::testing {

class FailingAllocation {
 public:
  explicit FailingAllocation(std::uint64_t n);
  ~FailingAllocation();

  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // Whether the named allocation came (and failed).
  bool failed() const noexcept;
};

// The allocations `run` makes, none failing.
std::uint64_t count_allocations(absl::FunctionRef<void()> run);

// Runs `run` once for each of its allocations, counted over one run without failures, with
// that allocation failing; or, given `runs`, for about that many allocations spread evenly over
// a run. `run` must return normally or throw std::bad_alloc, and each run follows the last, so
// state that a failure damaged shows in the next. Returns how many runs had an allocation fail.
std::uint64_t fail_each_allocation(absl::FunctionRef<void()> run,
                                   std::uint64_t runs = ~std::uint64_t{0});

}  // namespace vk::testing
