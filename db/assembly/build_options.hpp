// db/assembly/build_options.hpp
//
// How a catalog build runs, as opposed to what it builds: the number of threads that read the
// source and build field resolvers, and where to report the time its parts took (for
// benchmarks). Neither changes the result.
#pragma once

#include <chrono>

namespace vk::db {

// Time of the parts of one build, each summed over tables or fields; the source's reads are
// inside the part that makes them. Wall-clock time, except `resolver_builds`: the processor
// time of the threads that built resolvers, which does not count waiting for a processor.
struct BuildTimings {
  std::chrono::nanoseconds field_profiles{0};   // profile_field of every column
  std::chrono::nanoseconds table_aliases{0};    // table profiling's alias steps (pairs sampled)
  std::chrono::nanoseconds resolver_inputs{0};  // re-sampling and resolver-time mining
  std::chrono::nanoseconds resolver_builds{0};  // build_field_resolver, processor time
  std::chrono::nanoseconds resolver_stage{0};   // the whole of build_field_resolvers
};

struct BuildOptions {
  // Threads that read the source and build field resolvers: 0 picks the processors available
  // to the process (at most 8; build_threads in build_source.hpp), 1 reads and builds on the
  // calling thread, one step after the other. The source is read by at most this many threads
  // at once, and never more than its concurrent_reads allows.
  unsigned threads = 0;
  // When set, the build adds its parts' times here.
  BuildTimings* timings = nullptr;
};

}  // namespace vk::db
