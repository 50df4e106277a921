#pragma once
// A loaded resource of any type, as the loaders and memory caches keep it: a shared object and
// the type it was made as. Seen as another type it reads as none.
#include <exception>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace game::resources {

/// The library's error objects: an exception, or none.
using Error = std::exception_ptr;

/// The message of an error ("" for none).
inline std::string ErrorMessage(const Error& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

/// True when the error is an E (or derived from it).
template <class E>
bool ErrorIs(const Error& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

class AnyResource {
 public:
  AnyResource() = default;
  template <class T>
  static AnyResource Of(std::shared_ptr<T> object) {
    AnyResource r;
    if (object) {
      r.type_ = typeid(T);
      r.object_ = std::move(object);
    }
    return r;
  }
  /// An object made as `type` (its pointer must be a `type`); none for a null object.
  static AnyResource OfType(std::type_index type, std::shared_ptr<void> object) {
    AnyResource r;
    if (object) {
      r.type_ = type;
      r.object_ = std::move(object);
    }
    return r;
  }
  /// The object when it was made as exactly T, else none.
  template <class T>
  std::shared_ptr<T> As() const {
    return object_ && type_ == typeid(T) ? std::static_pointer_cast<T>(object_) : nullptr;
  }
  explicit operator bool() const { return object_ != nullptr; }
  /// The type it was made as (void for none).
  std::type_index type() const { return type_; }
  const void* get() const { return object_.get(); }
  bool operator==(const AnyResource& o) const { return object_ == o.object_; }

 private:
  std::shared_ptr<void> object_;
  std::type_index type_ = typeid(void);
};

}  // namespace game::resources
