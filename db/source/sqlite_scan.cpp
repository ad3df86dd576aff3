#include "db/source/sqlite_scan.hpp"

#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "absl/functional/function_ref.h"
#include "absl/hash/hash.h"
#include "core/base/hash_table.hpp"
#include "core/base/utf8.hpp"
#include "db/source/sqlite_collation.hpp"
#include "db/source/sqlite_source.hpp"

namespace vk::db {
namespace {

// ---- Statements and cells -------------------------------------------------------------------

struct FinalizeStatement {
  void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The statement, or null when SQLite does not prepare it.
StatementPtr prepare(sqlite3* db, std::string_view sql) {
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  StatementPtr stmt(raw);
  if (rc != SQLITE_OK) return nullptr;
  return stmt;
}

// Whether texts reach the database's comparisons as UTF-8.
bool texts_are_utf8(sqlite3* db) {
  const StatementPtr stmt = prepare(db, "PRAGMA encoding");
  if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return false;
  const unsigned char* name = sqlite3_column_text(stmt.get(), 0);
  return name != nullptr && std::strcmp(reinterpret_cast<const char*>(name), "UTF-8") == 0;
}

// The column's declared collation when it is a built-in one. Asked once the scan statement is
// prepared, which has brought the connection's copy of the schema up to date.
std::optional<SqliteCollation> column_collation(sqlite3* db, std::string_view table,
                                                std::string_view column) {
  const std::string t(table);
  const std::string c(column);
  const char* collation = nullptr;
  if (sqlite3_table_column_metadata(db, nullptr, t.c_str(), c.c_str(), nullptr, &collation, nullptr,
                                    nullptr, nullptr) != SQLITE_OK ||
      collation == nullptr) {
    return std::nullopt;
  }
  return builtin_collation(collation);
}

// A prepared "SELECT {columns} FROM {table}" and the collation its values group under.
struct Scan {
  StatementPtr stmt;
  SqliteCollation collation = SqliteCollation::kBinary;
  bool pairs = false;  // a value column and an alias column
};

// The scan of `columns`, or none when it cannot stand in for the SQL: a name holding a NUL byte
// (it would end the SQL text), a statement SQLite does not prepare, texts that are not UTF-8,
// and, when `grouped`, a column without a built-in collation or columns of different ones.
std::optional<Scan> open_scan(sqlite3* db, std::string_view table,
                              std::initializer_list<std::string_view> columns, bool grouped) {
  if (table.find('\0') != std::string_view::npos) return std::nullopt;
  std::string sql = "SELECT";
  const char* separator = " ";
  for (const std::string_view column : columns) {
    if (column.find('\0') != std::string_view::npos) return std::nullopt;
    sql.append(std::exchange(separator, ", ")).append(quote_identifier(column));
  }
  sql.append(" FROM ").append(quote_identifier(table));
  Scan scan{prepare(db, sql), SqliteCollation::kBinary, columns.size() == 2};
  if (!scan.stmt || !texts_are_utf8(db)) return std::nullopt;
  if (!grouped) return scan;
  std::optional<SqliteCollation> common;
  for (const std::string_view column : columns) {
    const std::optional<SqliteCollation> collation = column_collation(db, table, column);
    if (!collation || (common && collation != common)) return std::nullopt;
    common = collation;
  }
  scan.collation = *common;
  return scan;
}

enum class Read : std::uint8_t { kSkip, kValue, kFailed };

// Cell `i` of the row as the value queries see it: skipped when null, a blob or blank (spaces
// only), else its text as CAST(... AS TEXT) gives it, valid until the next step.
Read read_value(sqlite3_stmt* stmt, int i, std::string_view& text) {
  const int type = sqlite3_column_type(stmt, i);
  if (type == SQLITE_NULL || type == SQLITE_BLOB) return Read::kSkip;
  const unsigned char* bytes = sqlite3_column_text(stmt, i);
  if (bytes == nullptr) return Read::kFailed;  // out of memory
  text = std::string_view(reinterpret_cast<const char*>(bytes),
                          static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
  return text.find_first_not_of(' ') == std::string_view::npos ? Read::kSkip : Read::kValue;
}

// ---- Counting distinct values in classes of their hashes ------------------------------------

// The groups whose hashes have `bits` as their top `level` bits (every group at level 0). Its
// two halves are the classes of the next level. Classes are taken from the top 32 bits of a
// group's 64-bit hash (group_hash), which the tallies keep.
struct HashClass {
  unsigned level = 0;
  std::uint32_t bits = 0;

  bool contains(std::uint32_t hash) const noexcept {
    return level == 0 || (hash >> (32 - level)) == bits;
  }
  HashClass half(unsigned which) const noexcept { return {level + 1, (bits << 1) | which}; }
};
static_assert(kMaxScanPassLevels < 32);

// The hash of a group under the collation: of the value alone, or of the value and the alias.
std::uint64_t group_hash(SqliteCollation collation, bool pairs, std::string_view value,
                         std::string_view alias, std::string& scratch) {
  const std::uint64_t value_hash = hash_collated(collation, value, scratch);
  if (!pairs) return value_hash;
  return absl::HashOf(value_hash, hash_collated(collation, alias, scratch));
}

std::uint32_t top_half(std::uint64_t hash) noexcept {
  return static_cast<std::uint32_t>(hash >> 32);
}

// A value, or a value and its alias, as read from one row, with the top half of its group's
// hash.
struct RowKey {
  std::string_view value;
  std::string_view alias;
  std::uint32_t hash = 0;
};

// One group as a tally holds it.
struct GroupView {
  std::string_view value;
  std::string_view alias;
  std::uint64_t count = 0;
  bool mixed = false;  // some row spelt the group otherwise than `value` and `alias`
};

// The groups of one hash class. Each group is one record in blocks of bytes:
//
//   offset  size   field
//   0       8      row count; the top bit set when a row spelt the group otherwise (possible
//                  under NOCASE and RTRIM only)
//   8       4      value size
//   12      4      alias size (0 for single values)
//   16      ...    the value's bytes as first read, then the alias's
//
// and a hash set finds them by the top half of their hash and a 32-bit reference (block number
// in the high 16 bits, offset in the low 16), so growing the set reads no record. A block holds
// up to 64 KiB of records, or a single larger record. A group costs its texts, 16 bytes and
// about 10 bytes of the set.
class GroupTally {
 public:
  // The groups of `hash_class`, held within what `memory` allows one scan. Set aside from its
  // own bytes: the block a record may open before the groups are checked, and the lists of
  // blocks (reserved here, so they never grow; two while the class is halved).
  GroupTally(SqliteCollation collation, bool pairs, HashClass hash_class, ScanMemory& memory)
      : collation_(collation),
        pairs_(pairs),
        class_(hash_class),
        memory_(memory),
        block_size_(std::clamp<std::size_t>(memory.own_bytes() / 16, 64, kMaxBlockSize)),
        max_blocks_(
            std::min((memory.own_bytes() + memory.shared_bytes()) / block_size_ + 2, kMaxBlocks)),
        groups_(SlotHash{}, SlotEq{this}) {
    const std::size_t aside = block_size_ + kAllocationSlack + 2 * max_blocks_ * sizeof(Block);
    allowed_ = memory.own_bytes() > aside ? memory.own_bytes() - aside : 0;
    blocks_.reserve(max_blocks_);
  }
  GroupTally(const GroupTally&) = delete;
  GroupTally& operator=(const GroupTally&) = delete;
  ~GroupTally() { memory_.give_back(taken_); }

  // The most the groups held at any point.
  std::size_t most_held() const noexcept { return most_held_; }
  std::size_t size() const noexcept { return groups_.size(); }

  // Counts the row into its group when its hash falls in the class. While the groups would hold
  // more than the bound, the class is halved: the kept half was counted from the first row, and
  // the other half goes to `waiting` for a scan of its own. False when the bound cannot be kept
  // (the halves would pass kMaxScanPassLevels, or blocks run out).
  bool add(const RowKey& row, std::vector<HashClass>& waiting) {
    if (!class_.contains(row.hash)) return true;
    // The set grows here rather than inside absl, so that the moment it holds the old table
    // and the new one is counted too.
    while (groups_.size() >= room_) {
      const std::size_t room = std::max(2 * room_, kMinRoom);
      if (fits(block_bytes_ + table_bytes(groups_.capacity()) + table_bytes(capacity_for(room)))) {
        room_ = room;
        groups_.reserve(room_);
        break;
      }
      if (!halve(waiting)) return false;
      if (!class_.contains(row.hash)) return true;
    }
    bool stored = true;
    const auto it = groups_.lazy_emplace(row, [&](const auto& construct) {
      const std::optional<std::uint32_t> ref = store(row.value, row.alias, 0);
      stored = ref.has_value();
      construct(Slot{ref.value_or(0), row.hash});
    });
    if (!stored) return false;
    char* record = at(it->ref);
    std::uint64_t count = load_u64(record);
    if (collation_ != SqliteCollation::kBinary && (count & kCountMask) != 0 &&
        !(value_of(record) == row.value && alias_of(record) == row.alias)) {
      count |= kMixed;
    }
    store_u64(record, count + 1);
    while (!fits(held())) {
      if (!halve(waiting)) return false;
    }
    most_held_ = std::max(most_held_, held());
    return true;
  }

  // Hands `visit` every group, in the order they were first met.
  template <class Visit>
  void for_each(Visit visit) const {
    for_each_record([&](const char* record) { visit(view(record)); });
  }

 private:
  static constexpr std::size_t kHeader = 16;
  static constexpr std::uint64_t kMixed = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kCountMask = kMixed - 1;
  static constexpr std::size_t kMaxBlockSize = std::size_t{1} << 16;
  static constexpr std::size_t kMaxBlocks = std::size_t{1} << 16;
  static constexpr std::size_t kMinRoom = 16;
  // Shared memory is taken in steps of at least this much.
  static constexpr std::size_t kShareStep = std::size_t{1} << 20;
  // What the heap may hand out beyond the bytes asked for, per allocation.
  static constexpr std::size_t kAllocationSlack = 16;

  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t used = 0;
    std::size_t size = 0;
  };
  // An element of the set: a group's record and the top half of its hash.
  struct Slot {
    std::uint32_t ref;
    std::uint32_t hash;
  };

  static std::uint64_t load_u64(const char* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  static void store_u64(char* p, std::uint64_t v) noexcept { std::memcpy(p, &v, sizeof v); }
  static std::uint32_t load_u32(const char* p) noexcept {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  static std::string_view value_of(const char* record) noexcept {
    return {record + kHeader, load_u32(record + 8)};
  }
  static std::string_view alias_of(const char* record) noexcept {
    return {record + kHeader + load_u32(record + 8), load_u32(record + 12)};
  }
  static GroupView view(const char* record) noexcept {
    const std::uint64_t count = load_u64(record);
    return {value_of(record), alias_of(record), count & kCountMask, (count & kMixed) != 0};
  }

  // What the groups hold: their blocks and the set.
  std::size_t held() const noexcept { return block_bytes_ + table_bytes(groups_.capacity()); }

  // Whether the tally may hold `bytes`, taking shared memory when its own does not reach.
  bool fits(std::size_t bytes) noexcept {
    if (bytes <= allowed_ + taken_) return true;
    const std::size_t missing = bytes - allowed_ - taken_;
    for (const std::size_t step : {std::max(missing, kShareStep), missing}) {
      if (memory_.take(step)) {
        taken_ += step;
        return true;
      }
    }
    return false;
  }

  // Gives back the shared memory the groups no longer need.
  void give_back_unused() noexcept {
    const std::size_t needed = held() > allowed_ ? held() - allowed_ : 0;
    if (taken_ > needed) {
      memory_.give_back(taken_ - needed);
      taken_ = needed;
    }
  }

  // The table absl makes for `room` elements (its capacity: the smallest 2^k - 1 that holds
  // them at a load of 7/8), and its bytes.
  static std::size_t capacity_for(std::size_t room) noexcept {
    return std::bit_ceil(room + (room - 1) / 7 + 1) - 1;
  }
  static std::size_t table_bytes(std::size_t capacity) noexcept {
    return capacity * (sizeof(Slot) + 1) + 32 + kAllocationSlack;  // with absl's cloned bytes
  }

  // Keeps the groups of the first half of the class and hands the other half to `waiting`;
  // its groups are dropped. Blocks are copied one at a time and freed as they are done, so the
  // copy adds about one block to what the tally held. False when the class cannot be halved.
  bool halve(std::vector<HashClass>& waiting) {
    if (class_.level >= kMaxScanPassLevels) return false;
    const HashClass kept = class_.half(0);
    std::string scratch;
    const auto kept_hash = [&](const char* record) -> std::optional<std::uint32_t> {
      const std::uint32_t hash =
          top_half(group_hash(collation_, pairs_, value_of(record), alias_of(record), scratch));
      return kept.contains(hash) ? std::optional(hash) : std::nullopt;
    };
    std::size_t n = 0;
    for_each_record([&](const char* record) { n += kept_hash(record) ? 1 : 0; });
    groups_ = Set(SlotHash{}, SlotEq{this});
    room_ = std::max(n, kMinRoom);
    groups_.reserve(room_);
    std::vector<Block> old = std::exchange(blocks_, {});
    blocks_.reserve(max_blocks_);
    block_bytes_ = 0;
    for (Block& block : old) {
      for (std::size_t at = 0; at < block.used;) {
        const char* record = block.bytes.get() + at;
        at += record_size(record);
        if (const std::optional<std::uint32_t> hash = kept_hash(record)) {
          const std::optional<std::uint32_t> ref =
              store(value_of(record), alias_of(record), load_u64(record));
          if (!ref) return false;
          groups_.insert(Slot{*ref, *hash});
        }
      }
      block.bytes.reset();
    }
    waiting.push_back(class_.half(1));
    class_ = kept;
    give_back_unused();
    return true;
  }

  static std::size_t record_size(const char* record) noexcept {
    return kHeader + load_u32(record + 8) + load_u32(record + 12);
  }

  template <class Visit>
  void for_each_record(Visit visit) const {
    for (const Block& block : blocks_) {
      for (std::size_t at = 0; at < block.used; at += record_size(block.bytes.get() + at))
        visit(block.bytes.get() + at);
    }
  }

  char* at(std::uint32_t ref) const noexcept {
    return blocks_[ref >> 16].bytes.get() + (ref & 0xFFFF);
  }

  // Appends a record; its reference, or none when the blocks have run out.
  std::optional<std::uint32_t> store(std::string_view value, std::string_view alias,
                                     std::uint64_t count) {
    const std::size_t size = kHeader + value.size() + alias.size();
    if (blocks_.empty() || size > blocks_.back().size - blocks_.back().used) {
      if (blocks_.size() >= max_blocks_) return std::nullopt;
      const std::size_t block = std::max(block_size_, size);
      blocks_.push_back({std::make_unique_for_overwrite<char[]>(block), 0, block});
      block_bytes_ += block + kAllocationSlack;
    }
    Block& block = blocks_.back();
    const auto ref = static_cast<std::uint32_t>(((blocks_.size() - 1) << 16) | block.used);
    char* record = block.bytes.get() + block.used;
    const auto value_size = static_cast<std::uint32_t>(value.size());
    const auto alias_size = static_cast<std::uint32_t>(alias.size());
    store_u64(record, count);
    std::memcpy(record + 8, &value_size, 4);
    std::memcpy(record + 12, &alias_size, 4);
    if (!value.empty()) std::memcpy(record + kHeader, value.data(), value.size());
    if (!alias.empty()) std::memcpy(record + kHeader + value.size(), alias.data(), alias.size());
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
    std::size_t operator()(const RowKey& row) const noexcept { return spread(row.hash); }
  };
  struct SlotEq {
    using is_transparent = void;
    const GroupTally* tally;
    bool same(std::uint32_t ha, const char* record, std::uint32_t hb, std::string_view value,
              std::string_view alias) const noexcept {
      return ha == hb && equal_collated(tally->collation_, value_of(record), value) &&
             equal_collated(tally->collation_, alias_of(record), alias);
    }
    bool operator()(const Slot& a, const Slot& b) const noexcept {
      const char* rb = tally->at(b.ref);
      return same(a.hash, tally->at(a.ref), b.hash, value_of(rb), alias_of(rb));
    }
    bool operator()(const Slot& a, const RowKey& b) const noexcept {
      return same(a.hash, tally->at(a.ref), b.hash, b.value, b.alias);
    }
    bool operator()(const RowKey& a, const Slot& b) const noexcept { return (*this)(b, a); }
  };
  using Set = HashSet<Slot, SlotHash, SlotEq>;

  SqliteCollation collation_;
  bool pairs_;
  HashClass class_;
  ScanMemory& memory_;
  std::size_t block_size_;
  std::size_t max_blocks_;
  std::size_t allowed_ = 0;  // of the scan's own bytes
  std::size_t taken_ = 0;    // of the shared bytes
  std::size_t most_held_ = 0;
  std::size_t room_ = 0;  // the groups the set holds without growing
  std::vector<Block> blocks_;
  std::size_t block_bytes_ = 0;
  Set groups_;
};

// The row's key: its value (or its value and its alias), unless a cell is null, a blob or
// blank, or the two are equal under the collation.
Read read_row(const Scan& scan, RowKey& key, std::string& scratch) {
  sqlite3_stmt* stmt = scan.stmt.get();
  Read r = read_value(stmt, 0, key.value);
  if (r != Read::kValue) return r;
  if (scan.pairs) {
    r = read_value(stmt, 1, key.alias);
    if (r != Read::kValue) return r;
    if (equal_collated(scan.collation, key.value, key.alias)) return Read::kSkip;
  }
  key.hash = top_half(group_hash(scan.collation, scan.pairs, key.value, key.alias, scratch));
  return Read::kValue;
}

using FinishPass = absl::FunctionRef<void(const GroupTally&)>;

// A tally that held this much has its freed memory handed back to the system (malloc_trim).
constexpr std::size_t kTrimAfter = std::size_t{1} << 20;

// Runs the scan once per hash class, tallying the rows read_row keeps into the groups of that
// class within what `memory` allows, and hands each finished class to `finish`. A class halved
// during its scan leaves its other half waiting for a scan of its own. False on any failure,
// or when the bound cannot be kept.
bool tally_in_passes(const Scan& scan, ScanMemory& memory, FinishPass finish) {
  sqlite3_stmt* stmt = scan.stmt.get();
  std::string scratch;
  std::vector<HashClass> waiting = {HashClass{}};
  std::size_t most_held = 0;
  const auto run = [&] {
    while (!waiting.empty()) {
      GroupTally tally(scan.collation, scan.pairs, waiting.back(), memory);
      waiting.pop_back();
      for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return false;
        RowKey key;
        const Read r = read_row(scan, key, scratch);
        if (r == Read::kFailed) return false;
        const bool kept = r != Read::kValue || tally.add(key, waiting);
        most_held = std::max(most_held, tally.most_held());
        if (!kept) return false;
      }
      if (sqlite3_reset(stmt) != SQLITE_OK) return false;
      finish(tally);
    }
    return true;
  };
  const bool done = run();
  // The blocks of a large tally went back to this thread's part of the heap, which would keep
  // them from the rest of the process (and from scans on other threads) until asked to let
  // them go: every reader thread would end up holding as much as its largest scan.
  if (most_held >= kTrimAfter) malloc_trim(0);
  return done;
}

// ---- Top groups -----------------------------------------------------------------------------

struct Reported {
  std::string value;
  std::string alias;
  std::uint64_t count = 0;
  bool mixed = false;
};

// The best `limit` groups over all passes, by count descending, then value and alias ascending
// under the collation. Groups of different passes are different groups, so the order is total.
class TopGroups {
 public:
  TopGroups(SqliteCollation collation, std::uint64_t limit)
      : collation_(collation), limit_(limit) {}

  // Takes the best of a finished pass: the groups are read in the order they are stored, and a
  // heap of the best so far turns most of them away with one comparison (ordered by `before`,
  // the heap has the worst group it keeps on top).
  void add(const GroupTally& tally) {
    const auto first = [&](const GroupView& a, const GroupView& b) { return before(a, b); };
    std::vector<GroupView> heap;
    tally.for_each([&](const GroupView& group) {
      if (heap.size() < limit_) {
        heap.push_back(group);
        std::push_heap(heap.begin(), heap.end(), first);
      } else if (!heap.empty() && before(group, heap.front())) {
        std::pop_heap(heap.begin(), heap.end(), first);
        heap.back() = group;
        std::push_heap(heap.begin(), heap.end(), first);
      }
    });
    std::sort_heap(heap.begin(), heap.end(), first);
    const std::size_t old = best_.size();
    for (const GroupView& g : heap)
      best_.push_back({std::string(g.value), std::string(g.alias), g.count, g.mixed});
    std::inplace_merge(best_.begin(), best_.begin() + static_cast<std::ptrdiff_t>(old), best_.end(),
                       [&](const Reported& a, const Reported& b) {
                         return before({a.value, a.alias, a.count}, {b.value, b.alias, b.count});
                       });
    if (best_.size() > limit_) best_.resize(static_cast<std::size_t>(limit_));
  }

  // The groups, or none when one of them was spelt in more than one way.
  std::optional<std::vector<Reported>> take() && {
    for (const Reported& r : best_)
      if (r.mixed) return std::nullopt;
    return std::move(best_);
  }

 private:
  bool before(const GroupView& a, const GroupView& b) const noexcept {
    if (a.count != b.count) return a.count > b.count;
    if (const int c = compare_collated(collation_, a.value, b.value); c != 0) return c < 0;
    return compare_collated(collation_, a.alias, b.alias) < 0;
  }

  SqliteCollation collation_;
  std::uint64_t limit_;
  std::vector<Reported> best_;
};

// The best `limit` groups of the scan, or none when the SQL must answer. The limit is read as
// the SQL binds it: a signed 64-bit integer, negative meaning no limit.
std::optional<std::vector<Reported>> top_groups(const Scan& scan, std::uint64_t limit,
                                                ScanMemory& memory) {
  TopGroups top(scan.collation, limit > static_cast<std::uint64_t>(INT64_MAX) ? UINT64_MAX : limit);
  if (!tally_in_passes(scan, memory, [&](const GroupTally& tally) { top.add(tally); }))
    return std::nullopt;
  return std::move(top).take();
}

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

std::string utf8_text(std::string_view bytes) {
  if (validate_utf8(bytes).ok) return std::string(bytes);
  return encode_utf8(decode_utf8(bytes));
}

std::optional<std::optional<FieldCounts>> scan_field_counts(sqlite3* db, std::string_view table,
                                                            std::string_view column) {
  const std::optional<Scan> scan = open_scan(db, table, {column}, /*grouped=*/false);
  if (!scan) return std::nullopt;
  sqlite3_stmt* stmt = scan->stmt.get();
  FieldCounts counts;
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return std::nullopt;
    ++counts.row_count;
    switch (sqlite3_column_type(stmt, 0)) {
      case SQLITE_NULL:
        ++counts.null_count;
        break;
      case SQLITE_BLOB:
        break;
      case SQLITE_TEXT: {
        std::string_view text;
        const Read r = read_value(stmt, 0, text);
        if (r == Read::kFailed) return std::nullopt;
        ++(r == Read::kValue ? counts.non_empty_count : counts.empty_count);
        break;
      }
      default:  // a number's text is never blank
        ++counts.non_empty_count;
    }
  }
  // The SQL's sums are NULL over no rows.
  if (counts.row_count == 0) return std::optional<FieldCounts>();
  return std::optional<FieldCounts>(counts);
}

std::optional<std::vector<ValueCount>> scan_top_values(sqlite3* db, std::string_view table,
                                                       std::string_view column, std::uint64_t limit,
                                                       ScanMemory& memory) {
  if (limit == 0) return std::nullopt;
  const std::optional<Scan> scan = open_scan(db, table, {column}, /*grouped=*/true);
  if (!scan) return std::nullopt;
  const std::optional<std::vector<Reported>> best = top_groups(*scan, limit, memory);
  if (!best) return std::nullopt;
  std::vector<ValueCount> out;
  out.reserve(best->size());
  for (const Reported& r : *best) out.push_back({utf8_text(r.value), r.count});
  return out;
}

std::optional<std::uint64_t> scan_distinct_count(sqlite3* db, std::string_view table,
                                                 std::string_view column, ScanMemory& memory) {
  const std::optional<Scan> scan = open_scan(db, table, {column}, /*grouped=*/true);
  if (!scan) return std::nullopt;
  std::uint64_t count = 0;
  const bool done =
      tally_in_passes(*scan, memory, [&](const GroupTally& tally) { count += tally.size(); });
  if (!done) return std::nullopt;
  return count;
}

std::optional<std::vector<ValueAliasCount>> scan_value_alias_pairs(
    sqlite3* db, std::string_view table, std::string_view value_column,
    std::string_view alias_column, std::uint64_t limit, ScanMemory& memory) {
  if (limit == 0) return std::nullopt;
  const std::optional<Scan> scan =
      open_scan(db, table, {value_column, alias_column}, /*grouped=*/true);
  if (!scan) return std::nullopt;
  const std::optional<std::vector<Reported>> best = top_groups(*scan, limit, memory);
  if (!best) return std::nullopt;
  std::vector<ValueAliasCount> out;
  out.reserve(best->size());
  for (const Reported& r : *best) out.push_back({utf8_text(r.value), utf8_text(r.alias), r.count});
  return out;
}

}  // namespace vk::db
