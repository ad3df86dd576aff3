#include "db/source/group_counter.hpp"

#include <malloc.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "absl/hash/hash.h"
#include "core/base/codec.hpp"
#include "core/base/hash_table.hpp"
#include "db/source/spill_file.hpp"

namespace vk::db {

// A group's record, as tallies hold it and spill files carry it:
//
//   offset  size   field
//   0       8      row count; the top bit set when a row spelt the group otherwise (possible
//                  under NOCASE and RTRIM only)
//   8       4      the group's hash
//   12      4      value size
//   16      4      alias size (0 for single values)
//   20      ...    the value's bytes as first read, then the alias's
namespace record {
namespace {

constexpr std::size_t kHeader = 20;
constexpr std::uint64_t kMixed = std::uint64_t{1} << 63;
constexpr std::uint64_t kCountMask = kMixed - 1;

std::size_t size_of(const GroupRows& g) noexcept {
  return kHeader + g.value.size() + g.alias.size();
}
std::size_t size_of(const char* r) noexcept {
  return kHeader + load_raw<std::uint32_t>(r + 12) + load_raw<std::uint32_t>(r + 16);
}
std::uint32_t hash_of(const char* r) noexcept {
  return load_raw<std::uint32_t>(r + 8);
}
std::string_view value_of(const char* r) noexcept {
  return {r + kHeader, load_raw<std::uint32_t>(r + 12)};
}
std::string_view alias_of(const char* r) noexcept {
  return {r + kHeader + load_raw<std::uint32_t>(r + 12), load_raw<std::uint32_t>(r + 16)};
}
GroupRows rows_of(const char* r) noexcept {
  const std::uint64_t count = load_raw<std::uint64_t>(r);
  return {value_of(r), alias_of(r), hash_of(r), count & kCountMask, (count & kMixed) != 0};
}

// Writes the header of the record of `g` at `r` (kHeader bytes).
void write_header(char* r, const GroupRows& g) noexcept {
  store_raw<std::uint64_t>(r, g.count | (g.mixed ? kMixed : 0));
  store_raw<std::uint32_t>(r + 8, g.hash);
  store_raw<std::uint32_t>(r + 12, static_cast<std::uint32_t>(g.value.size()));
  store_raw<std::uint32_t>(r + 16, static_cast<std::uint32_t>(g.alias.size()));
}

// Writes the record of `g` at `r` (size_of(g) bytes).
void write(char* r, const GroupRows& g) noexcept {
  write_header(r, g);
  if (!g.value.empty()) std::memcpy(r + kHeader, g.value.data(), g.value.size());
  if (!g.alias.empty()) std::memcpy(r + kHeader + g.value.size(), g.alias.data(), g.alias.size());
}

// The rows of the record at the front of `bytes`, and its size; none when `bytes` does not hold
// a whole record.
std::optional<std::pair<GroupRows, std::size_t>> read(std::string_view bytes) noexcept {
  if (bytes.size() < kHeader) return std::nullopt;
  const char* r = bytes.data();
  const std::uint64_t size =
      std::uint64_t{load_raw<std::uint32_t>(r + 12)} + load_raw<std::uint32_t>(r + 16);
  if (size > bytes.size() - kHeader) return std::nullopt;
  return std::pair{rows_of(r), kHeader + size};
}

// Whether `g` are rows of the record's group.
bool holds(SqliteCollation collation, const char* r, const GroupRows& g) noexcept {
  return hash_of(r) == g.hash && equal_collated(collation, value_of(r), g.value) &&
         equal_collated(collation, alias_of(r), g.alias);
}

// Counts `g`, rows of the record's group, into the record.
void add(SqliteCollation collation, char* r, const GroupRows& g) noexcept {
  std::uint64_t count = load_raw<std::uint64_t>(r);
  if (collation != SqliteCollation::kBinary &&
      (g.mixed || value_of(r) != g.value || alias_of(r) != g.alias)) {
    count |= kMixed;
  }
  store_raw<std::uint64_t>(r, count + g.count);
}

}  // namespace
}  // namespace record

namespace {

// What the heap may hand out beyond the bytes asked for, per allocation: the counting counts it.
constexpr std::size_t kAllocationSlack = 16;

// A class of groups whose hashes share their top `level` bits (every group at level 0). A class
// is split into 2^n parts by the n bits after, each a class of level + n.
struct HashClass {
  unsigned level = 0;

  // The bits of its hashes below `level`, by which the class may still be split.
  unsigned bits_left() const noexcept { return 32 - level; }
  // Which of the 2^n parts of the class holds `hash` (a hash of the class); n >= 1.
  std::size_t part_of(unsigned n, std::uint32_t hash) const noexcept {
    return ((std::uint64_t{hash} << level) & 0xFFFFFFFFu) >> (32 - n);
  }
  HashClass part(unsigned n) const noexcept { return {level + n}; }
};

}  // namespace

// The groups of one hash class, held within what a scan may hold. Each group is one record
// (above) in blocks of bytes, and a hash set finds them by their hash and a 32-bit reference
// (block number in the high 16 bits, offset in the low 16), so growing the set reads no record.
// A block holds up to 64 KiB of records, or a single larger record. A group costs its texts,
// 20 bytes and about 10 bytes of the set. Once closed, the tally takes no new group, and a
// filter of its groups' hashes turns most rows of other groups away without a look into the set
// (which, as large as the memory allows, mostly misses the processor's caches): a blocked Bloom
// filter, each hash setting three bits of one 64-bit word.
class GroupTally {
 public:
  // Groups held within what `memory` allows one scan, less `aside` of its own bytes (what the
  // spilling takes) and the list of blocks (reserved here, so it never grows).
  GroupTally(SqliteCollation collation, ScanMemory& memory, std::size_t aside)
      : collation_(collation),
        memory_(memory),
        block_size_(std::clamp<std::size_t>(memory.own_bytes() / 16, 64, kMaxBlockSize)),
        max_blocks_(
            std::min((memory.own_bytes() + memory.shared_bytes()) / block_size_ + 2, kMaxBlocks)),
        taken_{memory},
        groups_(SlotHash{}, SlotEq{this}) {
    aside += kAllocationSlack + max_blocks_ * sizeof(Block);
    allowed_ = memory.own_bytes() > aside ? memory.own_bytes() - aside : 0;
    blocks_.reserve(max_blocks_);
  }
  GroupTally(const GroupTally&) = delete;
  GroupTally& operator=(const GroupTally&) = delete;

  // The most the groups held at any point.
  std::size_t most_held() const noexcept { return most_held_; }
  std::uint64_t size() const noexcept { return groups_.size(); }
  // Closes the tally, marking its groups in a filter of `filter_words` words (a power of two).
  void close(std::size_t filter_words) {
    filter_.assign(filter_words, 0);
    for (const Slot& slot : groups_) {
      const auto [word, bits] = filter_bits(slot.hash);
      filter_[word] |= bits;
    }
    closed_ = true;
  }

  // Whether the tally could hold a group of `record_size` bytes by itself, with no other group
  // and none of the shared memory. A group that cannot is never counted.
  bool holds_alone(std::size_t record_size) const noexcept {
    return std::max(block_size_, record_size) + kAllocationSlack + table_bytes(0) +
               table_bytes(capacity_for(kMinRoom)) <=
           allowed_;
  }

  // False when the tally is closed and holds no group of this hash: a look before add, which
  // turns away most rows of the groups a closed tally does not hold.
  bool may_hold(std::uint32_t hash) const noexcept {
    if (!closed_) return true;
    const auto [word, bits] = filter_bits(hash);
    return (filter_[word] & bits) == bits;
  }

  // Counts the rows into their group. False, changing nothing, when the group is new and the
  // tally is closed or has no room for it.
  bool add(const GroupRows& rows) {
    const auto it = groups_.find(rows);
    if (it != groups_.end()) {
      record::add(collation_, at(it->ref), rows);
      return true;
    }
    if (closed_) return false;
    // A new group: the set grows here rather than inside absl, so that the moment it holds the
    // old table and the new one is counted too; and the group's block is counted before it is
    // opened.
    const std::size_t size = record::size_of(rows);
    const bool opens_block = blocks_.empty() || size > blocks_.back().size - blocks_.back().used;
    if (opens_block && blocks_.size() >= max_blocks_) return false;
    const std::size_t block_bytes =
        block_bytes_ + (opens_block ? std::max(block_size_, size) + kAllocationSlack : 0);
    if (groups_.size() >= room_) {
      const std::size_t room = std::max(2 * room_, kMinRoom);
      if (!fits(block_bytes + table_bytes(groups_.capacity()) + table_bytes(capacity_for(room))))
        return false;
      room_ = room;
      groups_.reserve(room_);
    }
    if (!fits(block_bytes + table_bytes(groups_.capacity()))) return false;
    groups_.insert(Slot{store(rows), rows.hash});
    most_held_ = std::max(most_held_, held());
    return true;
  }

  // Hands `visit` every group, in the order they were first met.
  template <class Visit>
  void for_each(Visit visit) const {
    for (const Block& block : blocks_) {
      for (std::size_t at = 0; at < block.used; at += record::size_of(block.bytes.get() + at))
        visit(record::rows_of(block.bytes.get() + at));
    }
  }

 private:
  static constexpr std::size_t kMaxBlockSize = std::size_t{1} << 16;
  static constexpr std::size_t kMaxBlocks = std::size_t{1} << 16;
  static constexpr std::size_t kMinRoom = 16;
  // Shared memory is taken in steps of at least this much.
  static constexpr std::size_t kShareStep = std::size_t{1} << 20;

  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t used = 0;
    std::size_t size = 0;
  };
  // An element of the set: a group's record and its hash.
  struct Slot {
    std::uint32_t ref;
    std::uint32_t hash;
  };

  // The word of the filter that marks `hash`, and its three bits there: from the high half of a
  // multiplicative mix, in which every bit of the hash counts (those of a class share their top
  // bits).
  std::pair<std::size_t, std::uint64_t> filter_bits(std::uint32_t hash) const noexcept {
    const std::uint64_t mixed = hash * std::uint64_t{0x9E3779B97F4A7C15};
    const std::uint64_t one = 1;
    return {static_cast<std::size_t>(mixed >> 50) & (filter_.size() - 1),
            one << (mixed >> 44 & 63) | one << (mixed >> 38 & 63) | one << (mixed >> 32 & 63)};
  }

  // What the groups hold: their blocks and the set.
  std::size_t held() const noexcept { return block_bytes_ + table_bytes(groups_.capacity()); }

  // Whether the tally may hold `bytes`, taking shared memory when its own does not reach.
  bool fits(std::size_t bytes) noexcept {
    if (bytes <= allowed_ + taken_.bytes) return true;
    const std::size_t missing = bytes - allowed_ - taken_.bytes;
    for (const std::size_t step : {std::max(missing, kShareStep), missing}) {
      if (memory_.take(step)) {
        taken_.bytes += step;
        return true;
      }
    }
    return false;
  }

  // The table absl makes for `room` elements (its capacity: the smallest 2^k - 1 that holds
  // them at a load of 7/8), and its bytes.
  static std::size_t capacity_for(std::size_t room) noexcept {
    return std::bit_ceil(room + (room - 1) / 7 + 1) - 1;
  }
  static std::size_t table_bytes(std::size_t capacity) noexcept {
    return capacity * (sizeof(Slot) + 1) + 32 + kAllocationSlack;  // with absl's cloned bytes
  }

  char* at(std::uint32_t ref) const noexcept {
    return blocks_[ref >> 16].bytes.get() + (ref & 0xFFFF);
  }

  // Appends the group's record, in a new block when the last one has no room for it (add has
  // checked that one may be opened); its reference.
  std::uint32_t store(const GroupRows& rows) {
    const std::size_t size = record::size_of(rows);
    if (blocks_.empty() || size > blocks_.back().size - blocks_.back().used) {
      const std::size_t block = std::max(block_size_, size);
      blocks_.push_back({std::make_unique_for_overwrite<char[]>(block), 0, block});
      block_bytes_ += block + kAllocationSlack;
    }
    Block& block = blocks_.back();
    const auto ref = static_cast<std::uint32_t>(((blocks_.size() - 1) << 16) | block.used);
    record::write(block.bytes.get() + block.used, rows);
    block.used += size;
    return ref;
  }

  // The set's hash, spread from the 32 bits a slot keeps.
  struct SlotHash {
    using is_transparent = void;
    static std::size_t spread(std::uint32_t hash) noexcept {
      return static_cast<std::size_t>(hash * std::uint64_t{0x9E3779B97F4A7C15});
    }
    std::size_t operator()(const Slot& slot) const noexcept { return spread(slot.hash); }
    std::size_t operator()(const GroupRows& rows) const noexcept { return spread(rows.hash); }
  };
  struct SlotEq {
    using is_transparent = void;
    const GroupTally* tally;
    bool operator()(const Slot& a, const Slot& b) const noexcept {
      return record::holds(tally->collation_, tally->at(a.ref), record::rows_of(tally->at(b.ref)));
    }
    bool operator()(const Slot& a, const GroupRows& b) const noexcept {
      return record::holds(tally->collation_, tally->at(a.ref), b);
    }
    bool operator()(const GroupRows& a, const Slot& b) const noexcept { return (*this)(b, a); }
  };
  using Set = HashSet<Slot, SlotHash, SlotEq>;

  // Shared bytes the tally has taken, given back when it ends: after the blocks and the set,
  // declared below, are freed, so that another scan never holds them while they are still held
  // here.
  struct SharedTaken {
    ScanMemory& memory;
    std::size_t bytes = 0;
    ~SharedTaken() { memory.give_back(bytes); }
  };

  SqliteCollation collation_;
  ScanMemory& memory_;
  std::size_t block_size_;
  std::size_t max_blocks_;
  std::size_t allowed_ = 0;  // of the scan's own bytes
  SharedTaken taken_;
  std::size_t most_held_ = 0;
  std::size_t room_ = 0;  // the groups the set holds without growing
  bool closed_ = false;
  std::vector<std::uint64_t> filter_;  // once closed: the filter of the groups' hashes
  std::vector<Block> blocks_;
  std::size_t block_bytes_ = 0;
  Set groups_;
};

std::uint64_t CountedGroups::size() const noexcept {
  return tally_.size();
}

void CountedGroups::for_each(absl::FunctionRef<void(const GroupRows&)> visit) const {
  tally_.for_each(visit);
}

namespace {

// How a class is spilled when its groups outgrow a scan's memory: into 2^bits parts, each
// collected in a buffer of `buffer` bytes before it is written, with `slots` slots to find a
// group's record in it (more than the records a buffer can hold, so that one is always free);
// records larger than a buffer held within `long_bytes` (LongRecords); and the closed tally's
// filter of `filter_words` words. They scale with the scan's own bytes: the buffers take an
// eighth of them, up to 64 parts of 16 KiB (64 of 4 KiB at the default 2 MiB), their slots two
// bytes for every 10 to 20 bytes of buffer (32 KiB at the default), the long records a
// sixteenth of the own bytes (128 KiB at the default), and the filter a sixteenth, at most 2^14
// words (128 KiB at the default: about one row in a hundred of a group not held passes it when
// the tally holds the 80,000 groups of 90 bytes that the default bound holds with the shared
// bytes). A quarter of the own bytes in all.
struct SpillPlan {
  unsigned bits = 1;
  std::size_t buffer = 0;
  std::size_t slots = 0;
  std::size_t long_bytes = 0;
  std::size_t filter_words = 0;

  explicit SpillPlan(std::size_t own_bytes)
      : buffer(std::clamp<std::size_t>(own_bytes / 512, 64, std::size_t{16} << 10)),
        slots(std::bit_ceil(buffer / record::kHeader + 1)),
        long_bytes(own_bytes / 16),
        filter_words(std::bit_floor(std::clamp<std::size_t>(own_bytes / 128, 1, kMaxFilterWords))) {
    while (bits < kMaxBits && (std::size_t{2} << bits) * buffer * 8 <= own_bytes) ++bits;
  }
  std::size_t parts() const noexcept { return std::size_t{1} << bits; }
  // The memory the spilling takes: a buffer per part with its slots, one to read back with, the
  // long records and the filter.
  std::size_t bytes() const noexcept {
    return (parts() + 1) * (buffer + SpillFile::kChunkHeader + kAllocationSlack) +
           parts() * (slots * sizeof(std::uint16_t) + kAllocationSlack) + long_bytes +
           filter_words * sizeof(std::uint64_t) + kAllocationSlack;
  }

  static constexpr unsigned kMaxBits = 6;
  // The filter's word is taken from 14 bits of the mix.
  static constexpr std::size_t kMaxFilterWords = std::size_t{1} << 14;
};

// The records of one part of a spilled class no larger than its buffer, gathered in the buffer
// and written to the spill file a chunk at a time. Rows of a group whose record the buffer holds
// are counted into it: a table of slots finds every record the buffer holds by its hash (open
// addressing from the low bits, since a part's hashes share their top bits), whatever else
// shares its slot. A record larger than the buffer is written by itself, as a chunk of its own
// (LongRecords).
class SpillPart {
 public:
  SpillPart(const SpillPlan& plan, SqliteCollation collation)
      : buffer_size_(plan.buffer), slots_(plan.slots), collation_(collation) {}

  // `rows` no larger than the buffer.
  bool put(SpillFile& file, const GroupRows& rows) {
    if (!chunk_) {
      chunk_ = std::make_unique_for_overwrite<char[]>(SpillFile::kChunkHeader + buffer_size_);
      at_ = std::make_unique<std::uint16_t[]>(slots_);
    }
    const std::size_t mask = slots_ - 1;
    std::size_t slot = rows.hash & mask;
    for (; at_[slot] != 0; slot = (slot + 1) & mask) {
      char* r = chunk_.get() + at_[slot];
      if (record::holds(collation_, r, rows)) {
        record::add(collation_, r, rows);
        return true;
      }
    }
    const std::size_t size = record::size_of(rows);
    if (size > SpillFile::kChunkHeader + buffer_size_ - end_) {
      if (!flush(file)) return false;
      slot = rows.hash & mask;  // the slots are free again
    }
    record::write(chunk_.get() + end_, rows);
    at_[slot] = static_cast<std::uint16_t>(end_);  // within the buffer, so within 16 bits
    end_ += size;
    return true;
  }

  // Writes `chunk` (room for a chunk's header, then the bytes) or `pieces` as a chunk of their
  // own.
  bool put_alone(SpillFile& file, std::span<char> chunk) { return file.append(last_, chunk); }
  bool put_alone(SpillFile& file, std::span<const std::string_view> pieces) {
    return file.append(last_, pieces);
  }

  // Writes what the buffer holds and lets the buffer go; the chain's end.
  std::optional<SpillChunk> finish(SpillFile& file) {
    if (!flush(file)) return std::nullopt;
    chunk_.reset();
    at_.reset();
    return last_;
  }

 private:
  bool flush(SpillFile& file) {
    if (end_ == SpillFile::kChunkHeader) return true;
    if (!file.append(last_, {chunk_.get(), end_})) return false;
    end_ = SpillFile::kChunkHeader;
    std::fill_n(at_.get(), slots_, 0);
    return true;
  }

  std::size_t buffer_size_;
  std::size_t slots_;  // a power of two, more than the records the buffer can hold
  SqliteCollation collation_;
  std::unique_ptr<char[]> chunk_;              // room for the chunk's header, then the buffer
  std::size_t end_ = SpillFile::kChunkHeader;  // of the records in chunk_
  std::unique_ptr<std::uint16_t[]> at_;        // per slot, the offset in chunk_ of a record, or 0
  SpillChunk last_;
};

// The records of a spilled class larger than a part's buffer, held in memory so that the later
// rows of their groups are counted into them, and written to their parts, each as a chunk of its
// own, when the rows end. A record is held within the plan's `long_bytes`, the least recently
// counted written out to make room; one larger than all of them in shared bytes taken for it;
// one that cannot be held either way is written as it comes. A held record costs its bytes, a
// chunk's header and a list's node.
class LongRecords {
 public:
  LongRecords(const SpillPlan& plan, SqliteCollation collation, ScanMemory& memory)
      : own_(plan.long_bytes), collation_(collation), memory_(memory) {}
  LongRecords(const LongRecords&) = delete;
  LongRecords& operator=(const LongRecords&) = delete;
  ~LongRecords() {
    // The shared bytes go back once the records they held are freed.
    in_own_.clear();
    in_shared_.clear();
    memory_.give_back(shared_);
  }

  // Counts `rows` (larger than a part's buffer) of the part `part` into their group's record,
  // holding or writing it when it is new.
  bool put(SpillFile& file, std::span<SpillPart> parts, std::size_t part, const GroupRows& rows) {
    for (auto it = in_own_.begin(); it != in_own_.end(); ++it) {
      if (record::holds(collation_, it->record(), rows)) {
        record::add(collation_, it->record(), rows);
        in_own_.splice(in_own_.begin(), in_own_, it);  // the most recently counted first
        return true;
      }
    }
    for (Held& held : in_shared_) {
      if (record::holds(collation_, held.record(), rows)) {
        record::add(collation_, held.record(), rows);
        return true;
      }
    }
    const std::size_t bytes = bytes_of(rows);
    if (bytes <= own_) {
      while (own_ - own_used_ < bytes) {
        if (!write(file, parts, in_own_.back())) return false;
        own_used_ -= in_own_.back().bytes;
        in_own_.pop_back();
      }
      in_own_.push_front(hold(rows, part, bytes));
      own_used_ += bytes;
      return true;
    }
    if (memory_.take(bytes)) {
      shared_ += bytes;
      in_shared_.push_front(hold(rows, part, bytes));
      return true;
    }
    char header[record::kHeader];
    record::write_header(header, rows);
    const std::string_view pieces[] = {{header, record::kHeader}, rows.value, rows.alias};
    return parts[part].put_alone(file, pieces);
  }

  // Writes every record held to its part, and lets them go.
  bool finish(SpillFile& file, std::span<SpillPart> parts) {
    for (const std::list<Held>* held : {&in_own_, &in_shared_}) {
      for (const Held& h : *held)
        if (!write(file, parts, h)) return false;
    }
    in_own_.clear();
    in_shared_.clear();
    own_used_ = 0;
    memory_.give_back(shared_);
    shared_ = 0;
    return true;
  }

 private:
  struct Held {
    std::unique_ptr<char[]> chunk;  // room for a chunk's header, then the record
    std::size_t size;               // the record's
    std::size_t part;
    std::size_t bytes;  // what holding it costs

    char* record() const noexcept { return chunk.get() + SpillFile::kChunkHeader; }
  };

  static std::size_t bytes_of(const GroupRows& rows) noexcept {
    // The record with room for the chunk's header, and the list's node (two links and a Held).
    return SpillFile::kChunkHeader + record::size_of(rows) + kAllocationSlack + sizeof(Held) +
           2 * sizeof(void*) + kAllocationSlack;
  }
  static Held hold(const GroupRows& rows, std::size_t part, std::size_t bytes) {
    const std::size_t size = record::size_of(rows);
    Held held{std::make_unique_for_overwrite<char[]>(SpillFile::kChunkHeader + size), size, part,
              bytes};
    record::write(held.record(), rows);
    return held;
  }
  static bool write(SpillFile& file, std::span<SpillPart> parts, const Held& held) {
    return parts[held.part].put_alone(file,
                                      {held.chunk.get(), SpillFile::kChunkHeader + held.size});
  }

  std::size_t own_;  // the bytes records may take of the spilling's share
  SqliteCollation collation_;
  ScanMemory& memory_;
  std::size_t own_used_ = 0;
  std::size_t shared_ = 0;  // shared bytes taken
  std::list<Held> in_own_;  // the most recently counted first
  std::list<Held> in_shared_;
};

// Reads a spilled part back, group by group (each valid until the next is read).
class SpillReader {
 public:
  SpillReader(SpillFile& file, SpillChunk last, std::size_t max_chunk)
      : file_(file), next_(last), max_chunk_(max_chunk) {}

  RowStep next(GroupRows& rows) {
    while (at_ >= chunk_.size()) {
      if (next_.size == 0) return RowStep::kEnd;
      if (!file_.read(next_, max_chunk_, chunk_)) return RowStep::kFailed;
      at_ = SpillFile::kChunkHeader;
    }
    const auto read = record::read(std::string_view(chunk_).substr(at_));
    if (!read) return RowStep::kFailed;
    rows = read->first;
    at_ += read->second;
    return RowStep::kRow;
  }

 private:
  SpillFile& file_;
  SpillChunk next_;
  std::size_t max_chunk_;
  std::string chunk_;
  std::size_t at_ = 0;
};

// A tally that held this much has its freed memory handed back to the system (malloc_trim).
constexpr std::size_t kTrimAfter = std::size_t{1} << 20;

using FinishTally = absl::FunctionRef<void(const CountedGroups&)>;

// Counts the groups of one question (see the header): the rows, then each spilled part.
class GroupCounter {
 public:
  GroupCounter(SqliteCollation collation, ScanMemory& memory, FinishTally finish)
      : collation_(collation), memory_(memory), finish_(finish), plan_(memory.own_bytes()) {}

  std::optional<std::uint64_t> run(absl::FunctionRef<RowStep(GroupRows&)> next) {
    bool done = count(HashClass{}, next);
    while (done && !waiting_.empty()) {
      const Waiting part = waiting_.back();
      waiting_.pop_back();
      SpillReader reader(*file_, part.last, max_chunk());
      done = count(part.hash_class, [&](GroupRows& rows) { return reader.next(rows); });
    }
    // The blocks of a large tally went back to this thread's part of the heap, which would keep
    // them from the rest of the process (and from scans on other threads) until asked to let
    // them go: every reader thread would end up holding as much as its largest scan.
    if (most_held_ >= kTrimAfter) malloc_trim(0);
    if (!done) return std::nullopt;
    return file_ ? file_->size() : 0;
  }

 private:
  // A spilled part waiting to be counted.
  struct Waiting {
    HashClass hash_class;
    SpillChunk last;
  };

  // The largest chunk a part may hold: a buffer, or one record as large as a tally may hold.
  std::size_t max_chunk() const noexcept {
    return SpillFile::kChunkHeader + std::max(plan_.buffer, memory_.own_bytes());
  }

  // Counts the rows `next` gives, all of `hash_class`, into a tally. When a new group does not
  // fit, the tally is closed and the rows of the groups it does not hold are spilled to parts
  // of the class, which wait to be counted.
  template <class Next>
  bool count(HashClass hash_class, Next next) {
    GroupTally tally(collation_, memory_, plan_.bytes());
    unsigned bits = 0;  // the class is split into 2^bits parts, once it is split
    std::vector<SpillPart> parts;
    LongRecords long_records(plan_, collation_, memory_);
    GroupRows rows;
    for (;;) {
      const RowStep step = next(rows);
      if (step == RowStep::kEnd) break;
      if (step == RowStep::kFailed) return false;
      if (tally.may_hold(rows.hash) && tally.add(rows)) continue;
      const std::size_t size = record::size_of(rows);
      if (parts.empty()) {
        bits = std::min(plan_.bits, hash_class.bits_left());
        if (bits == 0 || !tally.holds_alone(size)) return false;
        if (!file_) file_ = SpillFile::create(SpillFile::temporary_folders());
        if (!file_) return false;
        const std::size_t n = std::size_t{1} << bits;
        parts.reserve(n);
        for (std::size_t i = 0; i < n; ++i) parts.emplace_back(plan_, collation_);
        tally.close(plan_.filter_words);
      }
      if (size > memory_.own_bytes()) return false;  // no tally could hold it
      const std::size_t part = hash_class.part_of(bits, rows.hash);
      if (!(size > plan_.buffer ? long_records.put(*file_, parts, part, rows)
                                : parts[part].put(*file_, rows))) {
        return false;
      }
    }
    if (!parts.empty() && !long_records.finish(*file_, parts)) return false;
    most_held_ = std::max(most_held_, tally.most_held());
    finish_(CountedGroups(tally));
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const std::optional<SpillChunk> last = parts[i].finish(*file_);
      if (!last) return false;
      if (last->size != 0) waiting_.push_back({hash_class.part(bits), *last});
    }
    return true;
  }

  SqliteCollation collation_;
  ScanMemory& memory_;
  FinishTally finish_;
  SpillPlan plan_;
  std::unique_ptr<SpillFile> file_;  // made at the first spill
  std::vector<Waiting> waiting_;
  std::size_t most_held_ = 0;
};

}  // namespace

ScanMemory::ScanMemory(std::size_t shared_bytes, std::size_t own_bytes)
    : shared_(std::min(shared_bytes, kMaxBytes)),
      own_(std::min(own_bytes, kMaxBytes)),
      left_(shared_) {}

bool ScanMemory::take(std::size_t bytes) noexcept {
  std::size_t left = left_.load(std::memory_order_relaxed);
  do {
    if (left < bytes) return false;
  } while (!left_.compare_exchange_weak(left, left - bytes, std::memory_order_relaxed));
  return true;
}

void ScanMemory::give_back(std::size_t bytes) noexcept {
  left_.fetch_add(bytes, std::memory_order_relaxed);
}

std::uint32_t group_hash(SqliteCollation collation, bool pairs, std::string_view value,
                         std::string_view alias, std::string& scratch) {
  std::uint64_t hash = hash_collated(collation, value, scratch);
  if (pairs) hash = absl::HashOf(hash, hash_collated(collation, alias, scratch));
  return static_cast<std::uint32_t>(hash >> 32);
}

std::optional<std::uint64_t> count_groups(SqliteCollation collation, ScanMemory& memory,
                                          absl::FunctionRef<RowStep(GroupRows&)> next,
                                          absl::FunctionRef<void(const CountedGroups&)> finish) {
  return GroupCounter(collation, memory, finish).run(next);
}

}  // namespace vk::db
