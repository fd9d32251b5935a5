// Error values and results shared by every component.
//
// Failures are returned, never thrown. Each layer adds its context as a
// prefix ("pm7: name.pm7: truncated run"), keeping the kind of the root cause
// so that a caller can still ask whether the work was cancelled.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace core {

enum class ErrorKind {
  Generic,
  Cancelled,  // the work was stopped through its cancellation token
  NotFound,   // a file, member or entry does not exist
};

class Error {
 public:
  explicit Error(std::string message, ErrorKind kind = ErrorKind::Generic)
      : message_(std::move(message)), kind_(kind) {}

  const std::string& Message() const { return message_; }
  ErrorKind Kind() const { return kind_; }
  bool IsCancelled() const { return kind_ == ErrorKind::Cancelled; }

  // Returns "prefix: message" with the same kind.
  Error Prefixed(std::string_view prefix) const {
    return Error(std::string(prefix) + ": " + message_, kind_);
  }

 private:
  std::string message_;
  ErrorKind kind_;
};

// The error every cancelled task returns.
inline Error Cancelled() { return Error("cancelled", ErrorKind::Cancelled); }

// Result<T> holds a value or an error; Result<void> (alias Status) only the
// outcome.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(v_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(v_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(v_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const {
    assert(!ok());
    return std::get<1>(v_);
  }

  // The same result with the error's message prefixed.
  Result Prefixed(std::string_view prefix) && {
    if (ok()) return std::move(*this);
    return error().Prefixed(prefix);
  }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : e_(std::move(error)) {}

  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const {
    assert(!ok());
    return *e_;
  }
  Result Prefixed(std::string_view prefix) const {
    if (ok()) return {};
    return e_->Prefixed(prefix);
  }

 private:
  std::optional<Error> e_;
};

using Status = Result<void>;

inline Status Ok() { return {}; }

}  // namespace core

// Returns the error of a Status or Result expression from the enclosing
// function, optionally prefixed.
#define CORE_TRY(expr)                          \
  do {                                          \
    auto core_try_status_ = (expr);             \
    if (!core_try_status_.ok()) return core_try_status_.error(); \
  } while (0)
