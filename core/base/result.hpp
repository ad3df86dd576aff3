// core/base/result.hpp
//
// BasicResult<T, E>: a value or an error, with std::expected's member names (has_value,
// value, error) so that a later switch to C++23 stays mechanical. Each layer names its own
// Result<T> (core::Result with CoreError, db::Result with DbError).
//
// VK_TRY(expr)                  returns the error of a failed result from the enclosing function.
// VK_ASSIGN_OR_RETURN(lhs, expr) binds the value of a successful result to lhs, or returns.
// Both pass the error on as it is, or through the enclosing result's implicit conversion from
// it (the one conversion of each layer, e.g. db::DbError from CsvError).
#pragma once

#include <type_traits>
#include <utility>
#include <variant>

namespace vk {

template <class E>
class Unexpected {
 public:
  explicit Unexpected(E e) : error_(std::move(e)) {}
  E& error() & noexcept { return error_; }
  E&& error() && noexcept { return std::move(error_); }

 private:
  E error_;
};

template <class T, class E>
class [[nodiscard]] BasicResult {
 public:
  using value_type = T;
  using error_type = E;

  BasicResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(implicit)
  BasicResult(Unexpected<E> e) : v_(std::in_place_index<1>, std::move(e).error()) {}  // NOLINT
  BasicResult(E e) requires(!std::is_same_v<T, E>)  // NOLINT(implicit)
      : v_(std::in_place_index<1>, std::move(e)) {}
  // An error of another kind that E takes implicitly: a layer's one conversion of a lower
  // layer's errors (DbError from CoreError, CodecError and CsvError), so VK_TRY and
  // VK_ASSIGN_OR_RETURN apply it when they pass an error on.
  template <class G>
  requires(!std::is_same_v<std::remove_cvref_t<G>, E> &&
           !std::is_same_v<std::remove_cvref_t<G>, T> && std::is_convertible_v<G&&, E> &&
           !std::is_convertible_v<G&&, T>) BasicResult(G&& g)  // NOLINT(implicit)
      : v_(std::in_place_index<1>, E(std::forward<G>(g))) {}

  bool has_value() const noexcept { return v_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() & { return std::get<1>(v_); }
  const E& error() const& { return std::get<1>(v_); }
  E&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, E> v_;
};

// Result of an operation that yields nothing but may fail.
struct Ok {};

template <class E>
class [[nodiscard]] BasicResult<void, E> : public BasicResult<Ok, E> {
 public:
  using BasicResult<Ok, E>::BasicResult;
  BasicResult() : BasicResult<Ok, E>(Ok{}) {}
};

}  // namespace vk

#define VK_CONCAT_INNER_(a, b) a##b
#define VK_CONCAT_(a, b) VK_CONCAT_INNER_(a, b)

#define VK_TRY(expr)                                                           \
  do {                                                                         \
    auto vk_try_result_ = (expr);                                              \
    if (!vk_try_result_.has_value()) return std::move(vk_try_result_).error(); \
  } while (0)

#define VK_ASSIGN_OR_RETURN_IMPL_(tmp, lhs, expr)      \
  auto tmp = (expr);                                   \
  if (!tmp.has_value()) return std::move(tmp).error(); \
  lhs = std::move(tmp).value()

#define VK_ASSIGN_OR_RETURN(lhs, expr) \
  VK_ASSIGN_OR_RETURN_IMPL_(VK_CONCAT_(vk_result_, __LINE__), lhs, expr)
