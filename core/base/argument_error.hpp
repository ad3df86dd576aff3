// core/base/argument_error.hpp
//
// ArgumentError: a caller's argument or input refused with a plain message, such as
// "max_candidates must be greater than 0". Unlike CoreError and DbError it has no label: the
// message is the whole text, and the Python binding raises it as ValueError unchanged.
#pragma once

#include <string>
#include <utility>

#include "core/base/result.hpp"

namespace vk {

struct ArgumentError {
  std::string message;
};

template <class T>
using ArgumentResult = BasicResult<T, ArgumentError>;

}  // namespace vk
