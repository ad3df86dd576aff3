// db/assembly/build_timer.hpp
//
// Stopwatch: adds the time since its last lap to a member of BuildTimings, when the build was
// given one; with none it does not read the clock.
#pragma once

#include <chrono>

#include "db/assembly/build_options.hpp"

namespace vk::db {

class Stopwatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Stopwatch(BuildTimings* timings) : timings_(timings) {
    if (timings_ != nullptr) last_ = Clock::now();
  }

  // Adds the time since the last lap (or the start) to `part` and starts the next lap.
  void lap(std::chrono::nanoseconds BuildTimings::*part) {
    if (timings_ == nullptr) return;
    const Clock::time_point now = Clock::now();
    timings_->*part += now - last_;
    last_ = now;
  }

 private:
  BuildTimings* timings_;
  Clock::time_point last_;
};

}  // namespace vk::db
