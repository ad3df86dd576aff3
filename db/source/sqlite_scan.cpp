#include "db/source/sqlite_scan.hpp"

#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "absl/functional/function_ref.h"
#include "absl/hash/hash.h"
#include "core/base/hash_table.hpp"
#include "core/base/utf8.hpp"
#include "db/source/spill_file.hpp"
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

// ---- Counting groups in classes of their hashes ---------------------------------------------

// The groups whose hashes have `bits` as their top `level` bits (every group at level 0). A
// class is split into 2^n parts, the classes of level + n. Classes are taken from the top 32
// bits of a group's 64-bit hash (group_hash), which tallies and spilled records keep.
struct HashClass {
  unsigned level = 0;
  std::uint32_t bits = 0;

  // Whether the class splits into 2^n parts: its hashes have n bits left below `level`.
  bool splits(unsigned n) const noexcept { return level + n <= 32; }
  // Which of the 2^n parts of the class holds `hash` (a hash of the class).
  std::size_t part_of(unsigned n, std::uint32_t hash) const noexcept {
    return ((std::uint64_t{hash} << level) & 0xFFFFFFFFu) >> (32 - n);
  }
  HashClass part(unsigned n, std::size_t which) const noexcept {
    return {level + n, static_cast<std::uint32_t>((std::uint64_t{bits} << n) | which)};
  }
};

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

// Rows of a group, to be counted: one row as read (count 1), or a group's rows counted before
// it was spilled, read back.
struct Entry {
  std::string_view value;
  std::string_view alias;
  std::uint32_t hash = 0;  // the top half of the group's hash
  std::uint64_t count = 1;
  bool mixed = false;  // its rows spelt the group in more than one way
};

// One group as a tally holds it.
struct GroupView {
  std::string_view value;
  std::string_view alias;
  std::uint64_t count = 0;
  bool mixed = false;  // some row spelt the group otherwise than `value` and `alias`
};

// A group's record, as tallies hold it and spill files carry it:
//
//   offset  size   field
//   0       8      row count; the top bit set when a row spelt the group otherwise (possible
//                  under NOCASE and RTRIM only)
//   8       4      the top half of the group's hash
//   12      4      value size
//   16      4      alias size (0 for single values)
//   20      ...    the value's bytes as first read, then the alias's
namespace record {

constexpr std::size_t kHeader = 20;
constexpr std::uint64_t kMixed = std::uint64_t{1} << 63;
constexpr std::uint64_t kCountMask = kMixed - 1;

inline std::size_t size_of(const Entry& e) noexcept {
  return kHeader + e.value.size() + e.alias.size();
}
inline std::size_t size_of(const char* r) noexcept {
  return kHeader + load_raw<std::uint32_t>(r + 12) + load_raw<std::uint32_t>(r + 16);
}
inline std::uint32_t hash_of(const char* r) noexcept {
  return load_raw<std::uint32_t>(r + 8);
}
inline std::string_view value_of(const char* r) noexcept {
  return {r + kHeader, load_raw<std::uint32_t>(r + 12)};
}
inline std::string_view alias_of(const char* r) noexcept {
  return {r + kHeader + load_raw<std::uint32_t>(r + 12), load_raw<std::uint32_t>(r + 16)};
}

// Writes the record of `e` at `r` (size_of(e) bytes).
inline void write(char* r, const Entry& e) noexcept {
  store_raw<std::uint64_t>(r, e.count | (e.mixed ? kMixed : 0));
  store_raw<std::uint32_t>(r + 8, e.hash);
  store_raw<std::uint32_t>(r + 12, static_cast<std::uint32_t>(e.value.size()));
  store_raw<std::uint32_t>(r + 16, static_cast<std::uint32_t>(e.alias.size()));
  if (!e.value.empty()) std::memcpy(r + kHeader, e.value.data(), e.value.size());
  if (!e.alias.empty()) std::memcpy(r + kHeader + e.value.size(), e.alias.data(), e.alias.size());
}

// The entry of the record at the front of `bytes`, and its size; none when `bytes` does not
// hold a whole record.
inline std::optional<std::pair<Entry, std::size_t>> read(std::string_view bytes) noexcept {
  if (bytes.size() < kHeader) return std::nullopt;
  const char* r = bytes.data();
  const std::uint64_t value_size = load_raw<std::uint32_t>(r + 12);
  const std::uint64_t alias_size = load_raw<std::uint32_t>(r + 16);
  if (value_size + alias_size > bytes.size() - kHeader) return std::nullopt;
  const std::uint64_t count = load_raw<std::uint64_t>(r);
  return std::pair{
      Entry{value_of(r), alias_of(r), hash_of(r), count & kCountMask, (count & kMixed) != 0},
      kHeader + value_size + alias_size};
}

}  // namespace record

// What the heap may hand out beyond the bytes asked for, per allocation: the scans count it.
constexpr std::size_t kAllocationSlack = 16;

// How a class is spilled when its groups outgrow a scan's memory: into 2^bits parts, each
// collected in a buffer of `buffer` bytes before it is written. Parts and buffers scale with
// the scan's own bytes: the buffers take an eighth of them, up to 64 parts of 16 KiB (64 of
// 4 KiB at the default 2 MiB).
struct SpillPlan {
  unsigned bits = 1;
  std::size_t buffer = 0;

  explicit SpillPlan(std::size_t own_bytes)
      : buffer(std::clamp<std::size_t>(own_bytes / 512, 64, std::size_t{16} << 10)) {
    while (bits < kMaxBits && (std::size_t{2} << bits) * buffer * 8 <= own_bytes) ++bits;
  }
  std::size_t parts() const noexcept { return std::size_t{1} << bits; }
  // The memory the buffers take: one per part, and one to read back with.
  std::size_t bytes() const noexcept {
    return (parts() + 1) * (buffer + SpillFile::kChunkHeader + kAllocationSlack);
  }

  static constexpr unsigned kMaxBits = 6;
};

// The groups of one hash class, held within what a scan may hold. Each group is one
// record (above) in blocks of bytes, and a hash set finds them by the top half of their hash and
// a 32-bit reference (block number in the high 16 bits, offset in the low 16), so growing the
// set reads no record. A block holds up to 64 KiB of records, or a single larger record. A group
// costs its texts, 20 bytes and about 10 bytes of the set.
class GroupTally {
 public:
  // Groups held within what `memory` allows one scan, less `aside` of its own bytes (the spill
  // buffers) and the list of blocks (reserved here, so it never grows).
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
  // About what the tally may hold now: its own bytes and the shared ones left.
  std::size_t room() const noexcept { return allowed_ + taken_.bytes + memory_.shared_left(); }
  std::size_t size() const noexcept { return groups_.size(); }

  // Whether the tally could hold a group of `record_size` bytes by itself, with no other group
  // and none of the shared memory. A group that cannot is never counted by a scan.
  bool holds_alone(std::size_t record_size) const noexcept {
    return std::max(block_size_, record_size) + kAllocationSlack + table_bytes(0) +
               table_bytes(capacity_for(kMinRoom)) <=
           allowed_;
  }

  // Counts the entry into its group. False, changing nothing, when a new group would not fit in
  // the memory the tally may hold.
  bool add(const Entry& entry) {
    const auto it = groups_.find(entry);
    if (it != groups_.end()) {
      char* r = at(it->ref);
      std::uint64_t count = load_raw<std::uint64_t>(r);
      if (collation_ != SqliteCollation::kBinary &&
          (entry.mixed ||
           !(record::value_of(r) == entry.value && record::alias_of(r) == entry.alias))) {
        count |= record::kMixed;
      }
      store_raw<std::uint64_t>(r, count + entry.count);
      return true;
    }
    // A new group: the set grows here rather than inside absl, so that the moment it holds the
    // old table and the new one is counted too; and the group's block is counted before it is
    // opened.
    const std::size_t size = record::size_of(entry);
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
    groups_.insert(Slot{store(entry), entry.hash});
    most_held_ = std::max(most_held_, held());
    return true;
  }

  // Hands `visit` every group, in the order they were first met.
  template <class Visit>
  void for_each(Visit visit) const {
    for_each_record([&](const char* r) {
      const std::uint64_t count = load_raw<std::uint64_t>(r);
      visit(GroupView{record::value_of(r), record::alias_of(r), count & record::kCountMask,
                      (count & record::kMixed) != 0});
    });
  }

  // Hands `visit` every group's record (record::size_of bytes), in the order they were first
  // met; false as soon as `visit` is.
  template <class Visit>
  bool for_each_record(Visit visit) const {
    for (const Block& block : blocks_) {
      for (std::size_t at = 0; at < block.used; at += record::size_of(block.bytes.get() + at)) {
        if constexpr (std::is_same_v<decltype(visit(block.bytes.get())), bool>) {
          if (!visit(block.bytes.get() + at)) return false;
        } else {
          visit(block.bytes.get() + at);
        }
      }
    }
    return true;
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
  // An element of the set: a group's record and the top half of its hash.
  struct Slot {
    std::uint32_t ref;
    std::uint32_t hash;
  };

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

  // Appends the entry's record, in a new block when the last one has no room for it (add has
  // checked that one may be opened); its reference.
  std::uint32_t store(const Entry& entry) {
    const std::size_t size = record::size_of(entry);
    if (blocks_.empty() || size > blocks_.back().size - blocks_.back().used) {
      const std::size_t block = std::max(block_size_, size);
      blocks_.push_back({std::make_unique_for_overwrite<char[]>(block), 0, block});
      block_bytes_ += block + kAllocationSlack;
    }
    Block& block = blocks_.back();
    const auto ref = static_cast<std::uint32_t>(((blocks_.size() - 1) << 16) | block.used);
    record::write(block.bytes.get() + block.used, entry);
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
    std::size_t operator()(const Entry& entry) const noexcept { return spread(entry.hash); }
  };
  struct SlotEq {
    using is_transparent = void;
    const GroupTally* tally;
    bool same(std::uint32_t ha, const char* r, std::uint32_t hb, std::string_view value,
              std::string_view alias) const noexcept {
      return ha == hb && equal_collated(tally->collation_, record::value_of(r), value) &&
             equal_collated(tally->collation_, record::alias_of(r), alias);
    }
    bool operator()(const Slot& a, const Slot& b) const noexcept {
      const char* rb = tally->at(b.ref);
      return same(a.hash, tally->at(a.ref), b.hash, record::value_of(rb), record::alias_of(rb));
    }
    bool operator()(const Slot& a, const Entry& b) const noexcept {
      return same(a.hash, tally->at(a.ref), b.hash, b.value, b.alias);
    }
    bool operator()(const Entry& a, const Slot& b) const noexcept { return (*this)(b, a); }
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
  std::vector<Block> blocks_;
  std::size_t block_bytes_ = 0;
  Set groups_;
};

// ---- Spilled parts --------------------------------------------------------------------------

// The records of one part of a spilled class, gathered in a buffer and written to the spill
// file a chunk at a time. A record larger than the buffer is a chunk of its own.
class SpillPart {
 public:
  explicit SpillPart(std::size_t buffer) : buffer_size_(buffer) {}

  bool put(SpillFile& file, const Entry& entry) {
    return put(file, record::size_of(entry), [&](char* r) { record::write(r, entry); });
  }
  bool put_record(SpillFile& file, const char* r) {
    const std::size_t size = record::size_of(r);
    return put(file, size, [&](char* to) { std::memcpy(to, r, size); });
  }

  // The records put so far, and their bytes.
  std::uint64_t records() const noexcept { return records_; }
  std::uint64_t bytes() const noexcept { return bytes_; }

  // Writes what the buffer holds and lets the buffer go; the chain's end.
  std::optional<SpillChunk> finish(SpillFile& file) {
    if (!flush(file)) return std::nullopt;
    std::string().swap(chunk_);
    return last_;
  }

 private:
  template <class Write>
  bool put(SpillFile& file, std::size_t size, Write write) {
    if (chunk_.empty()) {
      chunk_.reserve(SpillFile::kChunkHeader + buffer_size_);
      chunk_.resize(SpillFile::kChunkHeader);
    }
    const std::size_t used = chunk_.size() - SpillFile::kChunkHeader;
    if (used > 0 && size > buffer_size_ - std::min(used, buffer_size_) && !flush(file))
      return false;
    const std::size_t from = chunk_.size();
    chunk_.resize(from + size);
    write(chunk_.data() + from);
    ++records_;
    bytes_ += size;
    if (chunk_.size() - SpillFile::kChunkHeader < buffer_size_) return true;
    if (!flush(file)) return false;
    if (chunk_.capacity() > SpillFile::kChunkHeader + buffer_size_) {  // a record of its own
      std::string().swap(chunk_);
    }
    return true;
  }

  bool flush(SpillFile& file) {
    if (chunk_.size() <= SpillFile::kChunkHeader) return true;
    if (!file.append(last_, chunk_)) return false;
    chunk_.resize(SpillFile::kChunkHeader);
    return true;
  }

  std::size_t buffer_size_;
  std::string chunk_;  // room for the chunk's header, then records
  SpillChunk last_;
  std::uint64_t records_ = 0;
  std::uint64_t bytes_ = 0;
};

// What reading the next entry of a scan or a spilled part gave.
enum class Step : std::uint8_t { kEntry, kEnd, kFailed };

// Reads a spilled part back, entry by entry (each valid until the next is read).
class SpillReader {
 public:
  SpillReader(SpillFile& file, SpillChunk last, std::size_t max_chunk)
      : file_(file), next_(last), max_chunk_(max_chunk) {}

  Step next(Entry& entry) {
    while (at_ >= chunk_.size()) {
      if (next_.size == 0) return Step::kEnd;
      if (!file_.read(next_, max_chunk_, chunk_)) return Step::kFailed;
      at_ = SpillFile::kChunkHeader;
    }
    const auto read = record::read(std::string_view(chunk_).substr(at_));
    if (!read) return Step::kFailed;
    entry = read->first;
    at_ += read->second;
    return Step::kEntry;
  }

 private:
  SpillFile& file_;
  SpillChunk next_;
  std::size_t max_chunk_;
  std::string chunk_;
  std::size_t at_ = 0;
};

// The row's key: its value (or its value and its alias), unless a cell is null, a blob or
// blank, or the two are equal under the collation.
Read read_row(const Scan& scan, Entry& entry, std::string& scratch) {
  sqlite3_stmt* stmt = scan.stmt.get();
  Read r = read_value(stmt, 0, entry.value);
  if (r != Read::kValue) return r;
  if (scan.pairs) {
    r = read_value(stmt, 1, entry.alias);
    if (r != Read::kValue) return r;
    if (equal_collated(scan.collation, entry.value, entry.alias)) return Read::kSkip;
  }
  entry.hash = top_half(group_hash(scan.collation, scan.pairs, entry.value, entry.alias, scratch));
  return Read::kValue;
}

using FinishClass = absl::FunctionRef<void(const GroupTally&)>;

// A tally that held this much has its freed memory handed back to the system (malloc_trim).
constexpr std::size_t kTrimAfter = std::size_t{1} << 20;

// Counts the groups of one question: reads the scan's rows once, tallying them in memory while
// they fit within what `memory` allows. When they outgrow it, the class is split into parts by
// hash: the groups counted so far and every later row are written to a spill file, each to its
// part, and each part is then read back and counted by itself, split again when it outgrows the
// memory too. Every finished class goes to `finish`.
class GroupCounter {
 public:
  GroupCounter(const Scan& scan, ScanMemory& memory, FinishClass finish)
      : scan_(scan), memory_(memory), finish_(finish), plan_(memory.own_bytes()) {}

  // False on any failure, or when a group cannot be held: the scan declines.
  bool run() {
    sqlite3_stmt* stmt = scan_.stmt.get();
    std::string scratch;
    const auto rows = [&](Entry& entry) {
      for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) return Step::kEnd;
        if (rc != SQLITE_ROW) return Step::kFailed;
        entry = Entry{};
        const Read r = read_row(scan_, entry, scratch);
        if (r == Read::kFailed) return Step::kFailed;
        if (r == Read::kValue) return Step::kEntry;
      }
    };
    bool done = count(HashClass{}, nullptr, rows);
    while (done && !waiting_.empty()) {
      const Waiting part = waiting_.back();
      waiting_.pop_back();
      SpillReader reader(*file_, part.last, max_chunk());
      done = count(part.hash_class, &part, [&](Entry& entry) { return reader.next(entry); });
    }
    // The blocks of a large tally went back to this thread's part of the heap, which would keep
    // them from the rest of the process (and from scans on other threads) until asked to let
    // them go: every reader thread would end up holding as much as its largest scan.
    if (most_held_ >= kTrimAfter) malloc_trim(0);
    return done;
  }

 private:
  // A spilled part waiting to be counted.
  struct Waiting {
    HashClass hash_class;
    SpillChunk last;
    std::uint64_t records = 0;
    std::uint64_t bytes = 0;
  };

  // What a tally holds beyond a group's record, about: its slot in the set, which is at most
  // 7/8 full and briefly held twice while it grows.
  static constexpr std::size_t kSlotBytes = 24;

  // The largest chunk a part may hold: a buffer, or one record as large as a tally may hold.
  std::size_t max_chunk() const noexcept {
    return SpillFile::kChunkHeader + std::max(plan_.buffer, memory_.own_bytes());
  }

  // Counts the entries `next` gives, all of `hash_class`. When they outgrow the memory, spills
  // them to parts that wait to be counted. A part read back (`known`) that will outgrow the
  // tally is split at once, into as few sub-parts as leave the first one room in the tally:
  // only the others are written again.
  template <class Next>
  bool count(HashClass hash_class, const Waiting* known, Next next) {
    std::optional<GroupTally> tally(std::in_place, scan_.collation, memory_, plan_.bytes());
    unsigned bits = 0;  // the class is split into 2^bits parts, once it is split
    if (known != nullptr) {
      const std::uint64_t needs = known->bytes + kSlotBytes * known->records;
      while (bits < plan_.bits && (needs >> bits) > tally->room() && hash_class.splits(bits + 1)) {
        ++bits;
      }
    }
    std::vector<SpillPart> parts(bits == 0 ? 0 : std::size_t{1} << bits, SpillPart(plan_.buffer));
    Entry entry;
    for (;;) {
      const Step step = next(entry);
      if (step == Step::kEnd) break;
      if (step == Step::kFailed) return false;
      if (tally && (parts.empty() || hash_class.part_of(bits, entry.hash) == 0)) {
        if (tally->add(entry)) continue;
        if (!tally->holds_alone(record::size_of(entry))) return false;
        if (parts.empty()) {
          bits = plan_.bits;
          if (!spill(*tally, hash_class, bits, parts)) return false;
        } else if (!tally->for_each_record(
                       [&](const char* r) { return parts[0].put_record(*file_, r); })) {
          return false;
        }
        most_held_ = std::max(most_held_, tally->most_held());
        tally.reset();
      }
      if (record::size_of(entry) > memory_.own_bytes()) return false;  // no tally could hold it
      if (!parts[hash_class.part_of(bits, entry.hash)].put(*file_, entry)) return false;
    }
    if (tally) {
      most_held_ = std::max(most_held_, tally->most_held());
      finish_(*tally);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const std::optional<SpillChunk> last = parts[i].finish(*file_);
      if (!last) return false;
      if (last->size != 0) {
        waiting_.push_back({hash_class.part(bits, i), *last, parts[i].records(), parts[i].bytes()});
      }
    }
    return true;
  }

  // Writes the tally's groups to the 2^bits parts of its class, made here.
  bool spill(const GroupTally& tally, HashClass hash_class, unsigned bits,
             std::vector<SpillPart>& parts) {
    if (!hash_class.splits(bits)) return false;
    if (!file_) file_ = SpillFile::create(SpillFile::temporary_folders());
    if (!file_) return false;
    parts.assign(std::size_t{1} << bits, SpillPart(plan_.buffer));
    return tally.for_each_record([&](const char* r) {
      return parts[hash_class.part_of(bits, record::hash_of(r))].put_record(*file_, r);
    });
  }

  const Scan& scan_;
  ScanMemory& memory_;
  FinishClass finish_;
  SpillPlan plan_;
  std::unique_ptr<SpillFile> file_;  // made at the first spill
  std::vector<Waiting> waiting_;
  std::size_t most_held_ = 0;
};

// Counts the groups of the scan's rows, handing each finished class to `finish`. False on any
// failure, or when a group cannot be held: the scan declines.
bool count_groups(const Scan& scan, ScanMemory& memory, FinishClass finish) {
  return GroupCounter(scan, memory, finish).run();
}

// ---- Top groups -----------------------------------------------------------------------------

struct Reported {
  std::string value;
  std::string alias;
  std::uint64_t count = 0;
  bool mixed = false;
};

// The best `limit` groups over all classes, by count descending, then value and alias ascending
// under the collation. Groups of different classes are different groups, so the order is total.
class TopGroups {
 public:
  TopGroups(SqliteCollation collation, std::uint64_t limit)
      : collation_(collation), limit_(limit) {}

  // Takes the best of a finished class: the groups are read in the order they are stored, and a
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
  if (!count_groups(scan, memory, [&](const GroupTally& tally) { top.add(tally); }))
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
      count_groups(*scan, memory, [&](const GroupTally& tally) { count += tally.size(); });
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
