/*
 * Builds a DbError's display text: its kind's label directly followed by the detail.
 */
#include "db/base/db_error.hpp"

namespace vk::db {

std::string DbError::message() const {
  const std::string_view label = kDbErrorLabels[static_cast<std::size_t>(kind_)];
  std::string out;
  out.reserve(label.size() + detail_.size());
  out.append(label);
  out.append(detail_);
  return out;
}

}  // namespace vk::db
