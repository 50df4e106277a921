#pragma once
// The general errors the resource library raises where a managed platform would raise its own:
// a missing object, a bad argument (with the argument's name), an operation that is not allowed or
// not available, and a failed cast.
#include <stdexcept>
#include <string>

namespace game::resources {

class NullReferenceException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ArgumentException : public std::invalid_argument {
 public:
  ArgumentException(const std::string& message, std::string paramName)
      : std::invalid_argument(message), paramName_(std::move(paramName)) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

/// A required argument was none; the message names the argument.
class ArgumentNullException : public ArgumentException {
 public:
  explicit ArgumentNullException(const std::string& paramName)
      : ArgumentException("Value cannot be null. (Parameter '" + paramName + "')", paramName) {}
};

class InvalidOperationException : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class InvalidCastException : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// A key a map does not hold.
class KeyNotFoundException : public std::out_of_range {
 public:
  explicit KeyNotFoundException(const std::string& key)
      : std::out_of_range("The given key '" + key + "' was not present in the dictionary.") {}
};

/// A key a map holds already.
class DuplicateKeyException : public ArgumentException {
 public:
  explicit DuplicateKeyException(const std::string& key)
      : ArgumentException("An item with the same key has already been added. Key: " + key, "key") {}
};

class NotImplementedException : public std::logic_error {
 public:
  NotImplementedException() : std::logic_error("The method or operation is not implemented.") {}
};

}  // namespace game::resources
