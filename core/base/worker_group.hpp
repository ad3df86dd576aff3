// core/base/worker_group.hpp
//
// WorkerGroup: the threads one call starts to work beside it. Every thread the library starts
// is started here, and joined before the call that started it returns.
//
// Starting is where threads fail, so that is settled once, here:
//   - A thread that cannot be started (the system refuses another thread, or there is no room
//     for its stack) ends the starting: the group keeps the workers it has and size() says how
//     many. Callers size their work by size(); with none, they do it on the calling thread.
//   - A new thread needs memory that it cannot refuse gracefully. This library is loaded into a
//     running interpreter, so the C++ runtime's per-thread block (the exception state that
//     every throw and catch reads) is allocated on a thread's first throw, and when the C
//     library cannot allocate it there, it stops the process ("cannot allocate memory for
//     thread-local data") instead of failing the allocation. So each worker takes that block
//     first of all (prepare_thread), and only while nothing else allocates: a worker is started
//     only when a probe of the address space (kStartRoom bytes, mapped before its stack) shows
//     room for it; once every worker has started, the probes are unmapped and the workers take
//     their blocks while the starter waits, and only then does any work begin. Under a limit on
//     the address space a group thus starts only as many workers as leave room for the work,
//     and none under a tight one.
// The library keeps no thread-local data of its own: a thread's first touch of it would need
// such an allocation too (tests/python/test_memory_limits.py reads the module for it).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "absl/functional/function_ref.h"

namespace vk {

// Allocates the C++ runtime's per-thread block of the calling thread now, if it is not yet, so
// that a later throw on this thread (a std::bad_alloc when memory runs out) needs no memory.
// Call it where memory is not yet short: on a worker's start, and on entering the library.
void prepare_thread() noexcept;

class WorkerGroup {
 public:
  // Starts a thread running `body`, or throws (std::system_error) when it cannot.
  using StartThread = absl::FunctionRef<std::thread(std::function<void()> body)>;

  // Address space that must be free, beside a new worker's stack, for it to start: what the C
  // library's allocator maps to give a new thread a heap of its own (64 MiB, reserved by
  // mapping 128 MiB and trimming it), which the worker's first allocation makes. So a worker
  // starts only while it leaves at least that heap's size free for the work.
  static constexpr std::size_t kStartRoom = std::size_t{128} << 20;

  // No workers.
  WorkerGroup() = default;

  // Starts up to `count` workers, each running `work` once, and returns when they have all
  // started (as above: possibly fewer than `count`, possibly none). `work` must not let an
  // exception escape, and must stay callable until join(). `start` starts each thread: a
  // test's seam, std::thread by default.
  WorkerGroup(std::size_t count, std::function<void()> work, StartThread start = start_thread);

  // Joins.
  ~WorkerGroup();

  WorkerGroup(const WorkerGroup&) = delete;
  WorkerGroup& operator=(const WorkerGroup&) = delete;

  // The workers started.
  std::size_t size() const noexcept { return threads_.size(); }

  // Waits until every worker has returned from `work`.
  void join() noexcept;

  static std::thread start_thread(std::function<void()> body);

 private:
  void run_worker();

  std::function<void()> work_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;  // the probes are unmapped: workers may take their blocks
  std::size_t ready_ = 0;  // workers holding their block
  bool open_ = false;      // the group has started: workers may run `work`
};

}  // namespace vk
