/*
 * Builds a CoreError's display text: its kind's fixed label, then its detail.
 */
#include "core/base/core_error.hpp"

namespace vk {

std::string CoreError::message() const {
  const std::string_view label = kCoreErrorLabels[static_cast<std::size_t>(kind_)];
  std::string out;
  // Reserving the exact total makes both appends fit one allocation.
  out.reserve(label.size() + detail_.size());
  out.append(label);
  out.append(detail_);
  return out;
}

}  // namespace vk
