// db/source/sqlite_collation.hpp
//
// SQLite's three built-in collations over texts as the database holds them (UTF-8 bytes, any
// byte allowed, NUL included), so that values read from a column group and order in C++ exactly
// as the database's GROUP BY and ORDER BY on that column would:
//
//   BINARY  bytes compared as unsigned (memcmp over the shorter length), then the shorter first.
//   NOCASE  the same with the letters A to Z read as a to z (no other byte changes); the
//           byte-wise walk stops at a NUL in the left text, as SQLite's own does: texts that
//           agree up to a NUL they both hold at the same place compare by length alone, so
//           "a\0x" and "A\0y" are one value.
//   RTRIM   BINARY after dropping trailing spaces (0x20 only) from both texts.
//
// compare_collated is a total preorder under each collation; equal_collated is its equality, and
// hash_collated gives equal texts equal hashes. Collation names are matched as SQLite matches
// them: ASCII letters in any case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vk::db {

enum class SqliteCollation : std::uint8_t { kBinary, kNocase, kRtrim };

// The built-in collation of that name, or none for any other name.
std::optional<SqliteCollation> builtin_collation(std::string_view name) noexcept;

// Negative, zero or positive as `a` sorts before, with or after `b`.
int compare_collated(SqliteCollation collation, std::string_view a, std::string_view b) noexcept;

bool equal_collated(SqliteCollation collation, std::string_view a, std::string_view b) noexcept;

// A hash of the text's class under the collation. `scratch` is working space (NOCASE folds the
// text into it), so that hashing row after row allocates nothing once it has grown.
std::size_t hash_collated(SqliteCollation collation, std::string_view text, std::string& scratch);

}  // namespace vk::db
