/*
 * Carries the outcome of a call that can fail: a value or an Err converts implicitly, so a
 * function can simply return either. The general template keeps both cases in one variant, while
 * Status needs only an optional message. Callers test ok() before they read the value or the
 * error.
 */
#pragma once
// A value or one error message: how every fallible operation of the core answers.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace norvix {

struct Err {
  std::string message;
};

inline Err err(std::string message) {
  return Err{std::move(message)};
}

template <class T>
class [[nodiscard]] Result {
 public:
  // The alternative is picked by index, not by type, so Result<std::string> still tells a value
  // from an error.
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}    // NOLINT(google-explicit-constructor)
  Result(Err e) : v_(std::in_place_index<1>, std::move(e.message)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  // Throws std::bad_variant_access when a value is held.
  const std::string& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, std::string> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Err e) : error_(std::move(e.message)) {}  // NOLINT(google-explicit-constructor)
  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Requires !ok(): the empty optional is dereferenced without a check.
  const std::string& error() const { return *error_; }

 private:
  std::optional<std::string> error_;
};

using Status = Result<void>;

}  // namespace norvix
