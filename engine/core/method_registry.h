#pragma once
// The methods a persistent listener may name in scene text. A control's persistent listener
// (listener_event.h) is a target component plus a method; scene text writes it as the target's
// path and "Type.Method" (Type the target's registered component name, type_registry.h), and the
// loader binds it again through this registry:
//
//   class RenamePanel : public BaseGUIPanel { public: void OnSaveButtonClick(); };
//   KV_METHOD(game::RenamePanel, OnSaveButtonClick);   // in the type's source file, namespace scope
//
// A method is registered for one exact component type (a method a derived type inherits is
// registered again for it) and takes the arguments of the events it can listen to: a method
// `void (T::*)(Args...)` binds to a `ListenerEvent<Args...>`. Registration happens during static
// initialisation; lookups are safe from any thread after it; binding runs on the main thread.
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/listener_event.h"

namespace eng {

class MethodRegistry {
 public:
  struct Entry {
    std::type_index owner = typeid(void);  ///< the exact component type
    std::string name;                      ///< "OnSaveButtonClick"
    std::type_index event = typeid(void);  ///< typeid(ListenerEvent<Args...>)
    /// Adds the persistent listener to the event (a ListenerEvent of type `event`) on the target
    /// (a component of type `owner`).
    std::function<void(void* event, Component& target)> bind;
  };

  /// Registers a method; false (and logged) when the type already has a method of that name.
  static bool Register(Entry entry);
  /// The method of this exact type by name; null when none.
  static const Entry* Find(std::type_index owner, std::string_view name);

  /// Binds a persistent listener calling the target's registered method; false when the target's
  /// type has no method of that name, or it takes other arguments than the event gives.
  template <class... Args>
  static bool Bind(ListenerEvent<Args...>& event, Component& target, std::string_view method) {
    const Entry* e = Find(typeid(target), method);
    if (!e || e->event != std::type_index(typeid(ListenerEvent<Args...>))) return false;
    e->bind(&event, target);
    return true;
  }
};

/// The registration record of a method of Owner (used by KV_METHOD).
template <class Owner, class T, class... Args>
MethodRegistry::Entry MakeMethodEntry(std::string name, void (T::*method)(Args...)) {
  static_assert(std::is_base_of_v<Component, Owner> && std::is_base_of_v<T, Owner>,
                "KV_METHOD registers methods of component types");
  MethodRegistry::Entry e;
  e.owner = typeid(Owner);
  e.name = name;
  e.event = typeid(ListenerEvent<Args...>);
  e.bind = [name, method](void* event, Component& target) {
    T* self = static_cast<Owner*>(&target);
    static_cast<ListenerEvent<Args...>*>(event)->AddPersistentListener(self, name, method);
  };
  return e;
}

}  // namespace eng

#define KV_METHOD_CAT2(a, b) a##b
#define KV_METHOD_CAT(a, b) KV_METHOD_CAT2(a, b)
/// Registers a method of a component type for persistent listeners named in scene text.
#define KV_METHOD(Type, Method)                                             \
  [[maybe_unused]] static const bool KV_METHOD_CAT(kvMethod_, __LINE__) = \
      ::eng::MethodRegistry::Register(::eng::MakeMethodEntry<Type>(#Method, &Type::Method))
