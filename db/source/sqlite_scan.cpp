#include "db/source/sqlite_scan.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "absl/functional/function_ref.h"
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

// The row's key: its value (or its value and its alias), unless a cell is null, a blob or
// blank, or the two are equal under the collation.
Read read_row(const Scan& scan, GroupRows& rows, std::string& scratch) {
  sqlite3_stmt* stmt = scan.stmt.get();
  Read r = read_value(stmt, 0, rows.value);
  if (r != Read::kValue) return r;
  if (scan.pairs) {
    r = read_value(stmt, 1, rows.alias);
    if (r != Read::kValue) return r;
    if (equal_collated(scan.collation, rows.value, rows.alias)) return Read::kSkip;
  }
  rows.hash = group_hash(scan.collation, scan.pairs, rows.value, rows.alias, scratch);
  return Read::kValue;
}

// Counts the groups of the scan's rows (group_counter.hpp), handing each finished tally to
// `finish`. False on any failure, or when a group cannot be held: the scan declines.
bool count_rows(const Scan& scan, ScanMemory& memory,
                absl::FunctionRef<void(const CountedGroups&)> finish) {
  sqlite3_stmt* stmt = scan.stmt.get();
  std::string scratch;
  const auto next = [&](GroupRows& rows) {
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) return RowStep::kEnd;
      if (rc != SQLITE_ROW) return RowStep::kFailed;
      rows = GroupRows{};
      const Read r = read_row(scan, rows, scratch);
      if (r == Read::kFailed) return RowStep::kFailed;
      if (r == Read::kValue) return RowStep::kRow;
    }
  };
  return count_groups(scan.collation, memory, next, finish).has_value();
}

// ---- Top groups -----------------------------------------------------------------------------

struct Reported {
  std::string value;
  std::string alias;
  std::uint64_t count = 0;
  bool mixed = false;
};

// The best `limit` groups over all tallies, by count descending, then value and alias ascending
// under the collation. Groups of different tallies are different groups, so the order is total.
class TopGroups {
 public:
  TopGroups(SqliteCollation collation, std::uint64_t limit)
      : collation_(collation), limit_(limit) {}

  // Takes the best of a finished tally: the groups are read in the order they are stored, and a
  // heap of the best so far turns most of them away with one comparison (ordered by `before`,
  // the heap has the worst group it keeps on top).
  void add(const CountedGroups& groups) {
    const auto first = [&](const GroupRows& a, const GroupRows& b) { return before(a, b); };
    std::vector<GroupRows> heap;
    groups.for_each([&](const GroupRows& group) {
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
    for (const GroupRows& g : heap)
      best_.push_back({std::string(g.value), std::string(g.alias), g.count, g.mixed});
    std::inplace_merge(best_.begin(), best_.begin() + static_cast<std::ptrdiff_t>(old), best_.end(),
                       [&](const Reported& a, const Reported& b) {
                         return before({.value = a.value, .alias = a.alias, .count = a.count},
                                       {.value = b.value, .alias = b.alias, .count = b.count});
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
  bool before(const GroupRows& a, const GroupRows& b) const noexcept {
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
  if (!count_rows(scan, memory, [&](const CountedGroups& groups) { top.add(groups); }))
    return std::nullopt;
  return std::move(top).take();
}

}  // namespace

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
      count_rows(*scan, memory, [&](const CountedGroups& groups) { count += groups.size(); });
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
