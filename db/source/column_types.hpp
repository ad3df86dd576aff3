// db/source/column_types.hpp
//
// The declared type that the CSV and records sources give a column, inferred from its cells.
// Every non-empty (trimmed) cell is tested against four shapes, and the column's type is the
// first of BOOLEAN, DATE, INTEGER, REAL that every non-empty cell has; TEXT otherwise, and TEXT
// for a column without a non-empty cell.
//
// The shapes, on the trimmed text:
//   integer  an optional "+" or "-" and one or more ASCII digits, inside the signed 64-bit
//            range ("+5" and "-0" pass; "1.0", "1e3", "1_000" and a lone sign do not).
//   real     a decimal number: optional sign, digits with an optional decimal point (at least
//            one digit on either side of it), optional exponent "e"/"E" with optional sign and
//            digits, whose 64-bit value is finite. Every integer passes; "inf", "infinity" and
//            "nan" are numbers but not finite, so they do not pass, nor does "1e400".
//   boolean  after ASCII lower-casing, one of "0", "1", "n", "y", "no", "yes", "true", "false".
//   date     8 ASCII digits; or is_date_like with "-" or with "/"; or three "/"-separated parts
//            of 1-2, 1-2 and exactly 4 ASCII digits. Months and days are not range-tested.
#pragma once

#include <cstdint>
#include <string_view>

namespace vk::db {

// Three parts at `separator`: exactly 4 ASCII digits, then 1 or 2, then 1 or 2.
bool is_date_like(std::string_view text, char separator) noexcept;

bool is_integer_cell(std::string_view text) noexcept;
bool is_finite_real_cell(std::string_view text) noexcept;
bool is_boolean_cell(std::string_view text) noexcept;
bool is_date_cell(std::string_view text) noexcept;

// Counts of one column's non-empty cells and of those that pass each shape.
struct ColumnTypeCounts {
  std::uint64_t non_empty = 0;
  std::uint64_t integers = 0;
  std::uint64_t reals = 0;
  std::uint64_t booleans = 0;
  std::uint64_t dates = 0;

  // Counts one cell, already trimmed; an empty cell changes nothing.
  void add(std::string_view trimmed);

  // "BOOLEAN", "DATE", "INTEGER", "REAL" or "TEXT", by the rule above.
  std::string_view declared_type() const noexcept;
};

// The cell with Unicode White_Space removed at both ends.
std::string_view trim_cell(std::string_view text) noexcept;

}  // namespace vk::db
