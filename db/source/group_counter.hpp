// db/source/group_counter.hpp
//
// Counting rows by group within a memory bound, spilling by hash past it. The SQLite scans
// (sqlite_scan.hpp) read a column, or the two columns of a pair, and hand its rows to
// count_groups, which hands back the groups it counted in tallies, each group in exactly one
// tally with all its rows. Nothing here reads the database: groups are told apart under one of
// SQLite's built-in collations (sqlite_collation.hpp), as the database's GROUP BY would.
//
// How. Rows are counted into a tally while its groups fit within what ScanMemory allows a scan.
// When a new group would not fit, the tally is closed: it takes no new group, and goes on
// counting the rows of the groups it holds, so a group held in memory is never written out.
// Every other row is written to a temporary file (spill_file.hpp), to one of up to 64 parts by
// the next bits of its group's hash. A part gathers its rows in a buffer, where a row of a group
// the buffer already holds is counted into that group's record instead of being written again
// (the buffer finds every record it holds by the low bits of the hash, whatever other records
// share them). A record larger than a buffer is held apart, in memory, and counted into the same
// way; it is written once, as a chunk of its own, when the rows end, or earlier when newer ones
// need its room. So a group held by many rows costs a record per buffer of its part, or one in
// all when it is longer than a buffer, not one per row. Once the rows end the tally is
// finished, and each part is read back and counted the same way: the groups its own tally
// cannot take are written to parts of its own by the bits after (by the bits left when fewer
// than six are). A part whose groups agree in all 32 bits and do not fit together is never
// counted.
//
// Bytes written. A row is written only when its group is not held in memory, as a record of
// 20 bytes and its texts, once per level of parts it passes through (one level up to about 64
// times the bound, two up to 4,096 times), and rows of one group share one record while it is
// in its part's buffer (until the buffer is written) or, when it is longer than a buffer, while
// it is held. So a column of distinct values writes those that do not fit about once; one
// followed by millions of rows of one value writes that value a handful of times, whatever its
// length, not once per row, and so do values that alternate, whichever parts and slots their
// hashes share, as long as their records fit in one buffer together; one of values repeated in
// random order writes the rows of the groups no tally holds, about once each. A record that
// cannot be held (larger than the long records' share, with fewer shared bytes free than it
// needs) is written once per row; so, about, are frequent long values whose records together
// exceed that share (at the default bound about 25 values of 5,000 bytes): the least recently
// counted is written out to make room, so values that alternate evict each other and are
// written again and again. The file keeps all it was written until it is closed
// (spill_file.hpp).
//
// Memory. A tally holds its groups (their texts, 20 bytes each and about 10 bytes of its hash
// set) within ScanMemory. The spilling's share is set aside from the scan's own bytes before the
// tally takes any: a buffer per part with its slots, one to read back with (the latter grows to
// hold a group larger than a buffer), a sixteenth of the own bytes for the records larger than a
// buffer (128 KiB at the default; each costs its bytes and about 100 more), and a closed tally's
// filter of its groups' hashes: about a quarter of the own bytes in all. A long record larger
// than its share is held in shared bytes taken for it, given back once its class is counted,
// when that many are free; else it is written as it comes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "absl/functional/function_ref.h"
#include "db/source/sqlite_collation.hpp"

namespace vk::db {

// The memory the scans of one source hold while they count. Each scan may hold `own_bytes` by
// itself, and more of `shared_bytes`, which the scans running at once share: taken while a
// scan's groups grow (or to hold a long record of a spilled class), given back when its tally
// ends. So the scans of one source never hold more than shared_bytes plus own_bytes each (each
// at most kMaxBytes). Safe to use from several threads.
//
// The defaults (8 MiB shared, 2 MiB each) keep a build's peak memory at what the same build
// takes when the SQL answers every question (benchmarks/README.md): a larger bound spills less
// but gained no time in the benchmark builds, since a column read once is spilled once.
class ScanMemory {
 public:
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 30;
  static constexpr std::size_t kDefaultSharedBytes = std::size_t{8} << 20;
  static constexpr std::size_t kDefaultOwnBytes = std::size_t{2} << 20;

  explicit ScanMemory(std::size_t shared_bytes = kDefaultSharedBytes,
                      std::size_t own_bytes = kDefaultOwnBytes);
  ScanMemory(const ScanMemory&) = delete;
  ScanMemory& operator=(const ScanMemory&) = delete;

  std::size_t shared_bytes() const noexcept { return shared_; }
  std::size_t own_bytes() const noexcept { return own_; }
  // The shared bytes no scan holds now.
  std::size_t shared_left() const noexcept { return left_.load(std::memory_order_relaxed); }
  // Takes `bytes` of the shared memory: false, taking nothing, when less is left.
  bool take(std::size_t bytes) noexcept;
  void give_back(std::size_t bytes) noexcept;

 private:
  std::size_t shared_;
  std::size_t own_;
  std::atomic<std::size_t> left_;
};

// Rows of one group: a row as read (count 1), or the rows of a group counted together.
struct GroupRows {
  std::string_view value;
  std::string_view alias;  // empty for single values
  std::uint32_t hash = 0;  // group_hash of the group
  std::uint64_t count = 1;
  bool mixed = false;  // the rows spelt the group in more than one way (NOCASE, RTRIM)
};

// The hash by which groups are split into parts: the top half of a 64-bit hash of the group
// under the collation, of the value alone or, for `pairs`, of the value and the alias. Rows of
// one group have one hash. `scratch` is working space (hash_collated).
std::uint32_t group_hash(SqliteCollation collation, bool pairs, std::string_view value,
                         std::string_view alias, std::string& scratch);

class GroupTally;

// The groups of one finished tally, each with every row of it that was read.
class CountedGroups {
 public:
  explicit CountedGroups(const GroupTally& tally) noexcept : tally_(tally) {}

  std::uint64_t size() const noexcept;
  // Hands `visit` every group, in the order the tally first met them: its value and alias as
  // first read, its count and whether it was spelt otherwise too (the views last as long as
  // the tally, so only within `finish`).
  void for_each(absl::FunctionRef<void(const GroupRows&)> visit) const;

 private:
  const GroupTally& tally_;
};

// What a source of rows gave: a row, the end of the rows, or a failure.
enum class RowStep : std::uint8_t { kRow, kEnd, kFailed };

// Counts the rows that `next` gives (it fills the GroupRows it is handed, with hash set and
// count 1; the texts need last only until the next call) by group under `collation`, within
// what `memory` allows, and hands each finished tally to `finish`. Returns the bytes written to
// the spill file (0 when the groups fit in memory), or none when `next` failed, a group could
// not be held by itself, or a spill file could not be made, written or read back; `finish` may
// have been called by then.
std::optional<std::uint64_t> count_groups(SqliteCollation collation, ScanMemory& memory,
                                          absl::FunctionRef<RowStep(GroupRows&)> next,
                                          absl::FunctionRef<void(const CountedGroups&)> finish);

}  // namespace vk::db
