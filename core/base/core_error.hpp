// core/base/core_error.hpp
//
// CoreError: the one error value of the matching core. Nine kinds, each displayed as its fixed
// label followed directly by the detail (nothing after it). Only the resolver snapshot code makes
// errors inside the core; everything else in core/ always yields a result.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "core/base/result.hpp"

namespace vk {

enum class CoreErrorKind : std::uint8_t {
  kNormalization,
  kTokenization,
  kIndex,
  kScoring,
  kNer,
  kPipeline,
  kSerialization,
  kInvalidIdentifier,
  kIo,
};

// Indexed by CoreErrorKind; these MUST match the enumerators above.
inline constexpr auto kCoreErrorLabels = std::to_array<std::string_view>(
    {"normalization error: ", "tokenization error: ", "index error: ", "scoring error: ",
     "NER error: ", "pipeline error: ", "serialization error: ", "invalid identifier: ",
     "io error: "});
static_assert(kCoreErrorLabels.size() == 9);
static_assert(kCoreErrorLabels.size() == static_cast<std::size_t>(CoreErrorKind::kIo) + 1);

class CoreError {
 public:
  static CoreError normalization(std::string d) {
    return {CoreErrorKind::kNormalization, std::move(d)};
  }
  static CoreError tokenization(std::string d) {
    return {CoreErrorKind::kTokenization, std::move(d)};
  }
  static CoreError index(std::string d) { return {CoreErrorKind::kIndex, std::move(d)}; }
  static CoreError scoring(std::string d) { return {CoreErrorKind::kScoring, std::move(d)}; }
  static CoreError ner(std::string d) { return {CoreErrorKind::kNer, std::move(d)}; }
  static CoreError pipeline(std::string d) { return {CoreErrorKind::kPipeline, std::move(d)}; }
  // detail: the binary codec's own error text.
  static CoreError serialization(std::string codec_text) {
    return {CoreErrorKind::kSerialization, std::move(codec_text)};
  }
  static CoreError invalid_identifier(std::string d) {
    return {CoreErrorKind::kInvalidIdentifier, std::move(d)};
  }
  // detail: the platform I/O error's own text.
  static CoreError io(std::string io_text) { return {CoreErrorKind::kIo, std::move(io_text)}; }

  CoreErrorKind kind() const noexcept { return kind_; }
  const std::string& detail() const noexcept { return detail_; }
  // The display text: label, then detail.
  std::string message() const;

 private:
  CoreError(CoreErrorKind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  CoreErrorKind kind_;
  std::string detail_;
};

namespace core {
template <class T>
using Result = BasicResult<T, CoreError>;
}  // namespace core

// A broken internal invariant. Thrown only inside C++ and caught at the Python boundary, where
// it becomes the panic exception; never used for bad input.
class InternalError : public std::exception {
 public:
  explicit InternalError(std::string what) : what_(std::move(what)) {}
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

}  // namespace vk
