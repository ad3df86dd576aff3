// core/base/argument_error.hpp
//
// ArgumentError: a bad argument value, reported with the system's own message and nothing else
// (no kind label). The binding raises it as a ValueError whose text is message().
#pragma once

#include <string>
#include <utility>

#include "core/base/result.hpp"

namespace vk {

class ArgumentError {
 public:
  explicit ArgumentError(std::string message) : message_(std::move(message)) {}
  const std::string& message() const noexcept { return message_; }

  friend bool operator==(const ArgumentError&, const ArgumentError&) = default;

 private:
  std::string message_;
};

template <class T>
using ArgumentResult = BasicResult<T, ArgumentError>;

}  // namespace vk
