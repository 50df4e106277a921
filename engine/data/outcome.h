#pragma once
// Outcome<T>: a value or an error text, returned by the data services (files, gzip, JSON readers)
// instead of throwing. Errors are plain English text meant for the log.
//
//   eng::Outcome<std::string> text = eng::Files::ReadText(path);
//   if (!text) eng::Log::Error("Could not read " + path + ": " + text.error());
#include <optional>
#include <string>
#include <utility>

namespace eng {

template <class T>
class Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  static Outcome Failure(std::string error) {
    Outcome o;
    o.error_ = std::move(error);
    return o;
  }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  /// The value; only valid when ok().
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }

  /// The value, or `fallback` on failure.
  T ValueOr(T fallback) const& { return value_ ? *value_ : std::move(fallback); }

  /// Empty when ok().
  const std::string& error() const { return error_; }

 private:
  Outcome() = default;
  std::optional<T> value_;
  std::string error_;
};

/// Success or an error text, for operations that produce no value.
class Status {
 public:
  Status() = default;  // success
  static Status Failure(std::string error) {
    Status s;
    s.failed_ = true;
    s.error_ = std::move(error);
    return s;
  }
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  bool failed_ = false;
  std::string error_;
};

}  // namespace eng
