// db/source/sqlite_scan.hpp
//
// The SQLite source's value questions answered from a plain scan of the column ("SELECT
// {column} FROM {table}", or the two columns of a pair), with the counting, grouping and
// ordering done here instead of inside the database. Each answer is exactly what the source's
// SQL gives (sqlite_source.hpp), or the scan declines and that SQL must answer.
//
// Why: the SQL allocates inside SQLite for every row it reads (trim's result, the GROUP BY
// sorter's records, the COUNT(DISTINCT ...) index), and while SQLite counts its allocations (it
// does when anything in the process, such as Python's sqlite3 module, started it before the
// pool could turn that off) every allocation takes one process-wide mutex, so connections
// reading side by side wait on each other. A plain scan allocates nothing per row.
//
// What the SQL means, as done here:
//   - A cell is null when SQL NULL; a blob is counted in row_count and nowhere else; any other
//     cell's value is its text as CAST(... AS TEXT) gives it (sqlite3_column_text renders a
//     number with the same routine), never trimmed. It is empty when its text holds nothing but
//     spaces (0x20: what SQLite's trim() removes).
//   - Values group, and equal counts order, under the column's declared collation, read with
//     sqlite3_table_column_metadata: BINARY, NOCASE or RTRIM (sqlite_collation.hpp). A pair's
//     columns share one collation, under which its value and alias are also compared.
//   - Reported texts that are not UTF-8 carry U+FFFD in place of each bad sequence, as the
//     SQL's rows do (texts are grouped and ordered on their bytes first).
//   - The collations and trim() are SQLite's built-in ones, written here: an extension that
//     redefines NOCASE, RTRIM or trim() on every connection of the process changes the SQL's
//     answers, not the scans' (docs/design.md, item 25). Where a scan declines, the SQL answers
//     with the connection's definitions.
//
// When a scan declines (none), and the SQL answers instead:
//   - the database's text encoding is not UTF-8 (the database would compare UTF-16 texts);
//   - the scan cannot be prepared (a missing table or column: the SQL then reports the error;
//     a name holding a NUL byte, which would end the SQL text);
//   - for the questions that group (all but field_counts): a column's collation is not one of
//     the three, or its metadata cannot be read (a view), or a pair's two columns declare
//     different collations;
//   - a reported group holds texts that differ in their bytes (under NOCASE or RTRIM: which
//     spelling the database reports for the group is its sorter's choice);
//   - any SQLite failure while scanning (the SQL meets it again and reports it);
//   - a limit of 0 (the SQL checks the names and returns nothing);
//   - counting fails (count_groups): a group whose texts alone pass what a scan may hold by
//     itself (ScanMemory's own_bytes), or a spill file that cannot be made, written or read
//     back.
//
// Memory and time. Each question reads its column once, in one statement, so from one state of
// the database (docs/design.md, item 25), and counts its rows with count_groups
// (group_counter.hpp): the groups held while counting (their texts, counts and hash table) stay
// within what ScanMemory allows a scan, and those that do not fit are spilled by hash to a
// temporary file (spill_file.hpp) and counted part by part, a group held in memory never written
// and a frequent one written once per buffer of its part, whatever shares its part and slot, or
// once in all when its record is longer than a buffer (docs/design.md, item 30). So the time
// grows with the rows as the SQL's sort does. The answer combines the tallies: counts are
// summed, top entries merged, and it holds at most `limit` entries, as the SQL's rows did.
//
// Every function reads through `db` alone; scans on different connections may run at once,
// sharing one ScanMemory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/source/group_counter.hpp"
#include "db/source/table_source.hpp"

struct sqlite3;

namespace vk::db {

// Each returns the answer, or none when the SQL must answer.
std::optional<std::optional<FieldCounts>> scan_field_counts(sqlite3* db, std::string_view table,
                                                            std::string_view column);
std::optional<std::vector<ValueCount>> scan_top_values(sqlite3* db, std::string_view table,
                                                       std::string_view column, std::uint64_t limit,
                                                       ScanMemory& memory);
std::optional<std::uint64_t> scan_distinct_count(sqlite3* db, std::string_view table,
                                                 std::string_view column, ScanMemory& memory);
std::optional<std::vector<ValueAliasCount>> scan_value_alias_pairs(
    sqlite3* db, std::string_view table, std::string_view value_column,
    std::string_view alias_column, std::uint64_t limit, ScanMemory& memory);

// `bytes` as valid UTF-8: unchanged when it is, else each bad sequence replaced by U+FFFD.
std::string utf8_text(std::string_view bytes);

}  // namespace vk::db
