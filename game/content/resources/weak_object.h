#pragma once
// A weak, identity-compared handle to "any object": the targets of routines and the owners of
// resources. It is made from an engine object (a component or scene object: gone once destroyed)
// or from a shared_ptr (gone once the last strong reference is dropped). It never keeps its object
// alive. Two handles are the same object when they were made from the same address.
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/object.h"
#include "game/core/type_name.h"

namespace game::resources {

class WeakObject {
 public:
  WeakObject() = default;
  WeakObject(std::nullptr_t) {}
  /// An engine object; gone when destroyed.
  WeakObject(const eng::Object* object) {
    if (!object) return;
    identity_ = object;
    life_ = object->life();
    engine_ = true;
    text_ = object->name() + " (" + TypeFullName(typeid(*object)) + ")";
  }
  /// Any shared object; gone once it has been freed.
  template <class T>
  WeakObject(const std::shared_ptr<T>& object) {
    if (!object) return;
    if constexpr (std::is_base_of_v<eng::Object, T>) {
      *this = WeakObject(static_cast<const eng::Object*>(object.get()));
    } else {
      identity_ = static_cast<const void*>(object.get());
      weak_ = std::static_pointer_cast<const void>(std::shared_ptr<const T>(object));
      text_ = TypeFullName(typeid(*object));
    }
  }

  /// True when made from no object.
  bool empty() const { return identity_ == nullptr; }
  explicit operator bool() const { return !empty(); }
  /// The object was an engine object when the handle was made.
  bool isEngineObject() const { return engine_; }
  /// The object is still there (not destroyed, not freed).
  bool alive() const {
    if (!identity_) return false;
    if (engine_) return life_ && life_->alive;
    return !weak_.expired();
  }
  /// The object's address while it is alive, else null.
  const void* target() const { return alive() ? identity_ : nullptr; }
  /// The address it was made from (also once gone); the identity compared by ==.
  const void* identity() const { return identity_; }
  /// The object as text: its type's full name (an engine object's name first); "null" when empty.
  const std::string& ToString() const {
    static const std::string kNull = "null";
    return identity_ ? text_ : kNull;
  }

  bool operator==(const WeakObject& other) const { return identity_ == other.identity_; }
  bool Is(const void* object) const { return object && identity_ == object; }

 private:
  const void* identity_ = nullptr;
  bool engine_ = false;
  std::shared_ptr<eng::ObjectLife> life_;
  std::weak_ptr<const void> weak_;
  std::string text_;
};

}  // namespace game::resources
