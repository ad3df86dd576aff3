// A prior without years, for the tests of priors, prior contexts and resolvers.
#pragma once

#include <string>
#include <utility>

#include "core/pipeline/priors.hpp"

namespace vk::testing {

inline Prior prior(std::string value, double score) {
  Prior p;
  p.value = std::move(value);
  p.score = score;
  return p;
}

}  // namespace vk::testing
