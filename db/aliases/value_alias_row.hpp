// db/aliases/value_alias_row.hpp
//
// One row that catalog building samples from two columns of one table: a value of the first
// column, the text beside it in the second, and the number of table rows holding that pair.
// The paired-column and domain miners read such rows in the order given.
#pragma once

#include <cstdint>
#include <string>

namespace vk::db {

struct ValueAliasRow {
  std::string value;
  std::string alias;
  std::uint64_t count = 0;

  friend bool operator==(const ValueAliasRow&, const ValueAliasRow&) = default;
};

}  // namespace vk::db
