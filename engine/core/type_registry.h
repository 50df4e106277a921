#pragma once
// The runtime type registry of components: one registration per component type gives its name,
// a factory and its reflected fields (reflect.h), references included. Scene files, developer tools
// and the clone-safety check read it.
//
//   class Spinner : public Component {
//    public:
//     float speed = 90;               ///< degrees/s
//     Ref<Transform> pivot;
//     template <class V> static void Fields(V& v) { v("speed", &Spinner::speed); v("pivot", &Spinner::pivot); }
//   };
//   KV_COMPONENT(Spinner, "Spinner")   // in the type's source file, at namespace scope
//
// The clone-safety rule: a clone never shares mutable state with its source. References between
// scene objects are Ref<T> (rewritten by the clone scope); state built from the scene is rebuilt
// in Awake (or by a copy constructor written for it), never copied as a raw or shared pointer into
// the source tree. FindPointersIntoSource checks a clone against that rule.
// Registration happens during static initialisation; lookups are safe from any thread after it.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/listener_event.h"
#include "engine/core/method_registry.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace eng {

class GameObject;
class Transform;
class World;

/// What a reflected field holds, for generic readers and writers. Listeners: a `ListenerEvent`
/// whose persistent listeners (target and method name) are the value; StringList: a
/// `std::vector<std::string>`.
enum class FieldKind { Bool, Int, Float, String, Vector2, Vector3, Quaternion, Color, Enum, Reference, Other, Listeners, StringList };

/// One persistent listener as generic readers see it: the target object and the method's name.
struct PersistentListenerInfo {
  Object* target = nullptr;
  std::string method;
};

struct ComponentField {
  std::string name;
  FieldKind kind = FieldKind::Other;
  FieldFlags flags = FieldFlags::None;
  std::size_t size = 0;  ///< sizeof the field, bytes
  bool isSigned = false;  ///< Int fields
  /// The field inside a component of the registered type.
  std::function<void*(Component&)> address;
  /// For Reference fields: the Ref inside the component.
  std::function<RefBase*(Component&)> reference;
  /// For Reference fields: points the Ref at the object, or at its component of the Ref's type;
  /// false when the object has none.
  std::function<bool(Component&, GameObject*)> assign;
  /// For fields behind a getter and a setter (`address` is then empty): copy the value out into,
  /// or in from, a value of the field's type.
  std::function<void(Component&, void*)> get;
  std::function<void(Component&, const void*)> set;
  /// For Listeners fields: the event's type (`typeid(ListenerEvent<Args...>)`), its persistent
  /// listeners in order, and binding one more to a registered method of the target's type (false
  /// when the target's type has no registered method of that name taking the event's arguments).
  std::type_index eventType = typeid(void);
  std::function<std::vector<PersistentListenerInfo>(Component&)> listeners;
  std::function<bool(Component&, Component& target, std::string_view method)> bindListener;
};

struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  std::size_t size = 0;  ///< sizeof the type, bytes
  /// Adds a component of the type to an object (as AddComponent does). For a transform kind: the
  /// object's transform when it is of the kind, else null.
  std::function<Component*(GameObject&)> add;
  /// Transform kinds only: creates an object whose transform is of the kind (as
  /// `World::CreateGameObject<T>`), in the loading or active scene or under `parent`.
  std::function<GameObject*(World&, std::string name, Transform* parent)> create;
  std::vector<ComponentField> fields;
};

class TypeRegistry {
 public:
  /// Registers a type; false (and logged) when the name is taken by another type.
  static bool Register(ComponentType type);
  static const ComponentType* Find(std::string_view name);
  /// The registered type of a component's exact class; null when unregistered.
  static const ComponentType* Of(const Component& c);
  static std::vector<const ComponentType*> all();
};

class World;

/// The clone-safety check of one type: builds a small tree in `world` with a component of the type
/// on its root, clones it, and describes every breach of the rule (a clone of another type, a
/// field or Ref of the clone that points into the source tree); empty when there is none. The
/// component's own bytes are scanned, not the memory its members own. Both trees are destroyed.
std::string CheckCloneSafety(World& world, const ComponentType& type);

/// The clone-safety check: the byte offsets inside `clone` (a component of `type`) that hold the
/// address of an object of the source tree (any object or component under `sourceRoot`). Empty
/// when the clone follows the rule.
std::vector<std::size_t> FindPointersIntoSource(const ComponentType& type, const Component& clone,
                                                const GameObject& sourceRoot);

namespace detail {

template <class M>
constexpr FieldKind KindOf();

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class R>
bool AssignRef(R& ref, GameObject* go);

template <class T>
struct IsListenerEvent : std::false_type {};
template <class... Args>
struct IsListenerEvent<ListenerEvent<Args...>> : std::true_type {};

template <class... Args>
std::vector<PersistentListenerInfo> ListenersOf(const ListenerEvent<Args...>& event) {
  std::vector<PersistentListenerInfo> out;
  for (int i = 0; i < event.persistentListenerCount(); ++i)
    out.push_back(PersistentListenerInfo{event.GetPersistentTarget(i), event.GetPersistentMethodName(i)});
  return out;
}

template <class T>
struct FieldCollector {
  std::vector<ComponentField>& out;
  template <class C, class M>
  void operator()(std::string_view name, M C::*member, FieldFlags flags = FieldFlags::None) {
    static_assert(!std::is_pointer_v<M> || !std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<M>>>,
                  "a reference to a scene object is a Ref<T>, never a raw pointer");
    ComponentField f;
    f.name = std::string(name);
    f.kind = KindOf<M>();
    f.flags = flags;
    f.size = sizeof(M);
    if constexpr (std::is_integral_v<M>) f.isSigned = std::is_signed_v<M>;
    f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
    if constexpr (IsListenerEvent<M>::value) {
      f.kind = FieldKind::Listeners;
      f.eventType = typeid(M);
      f.listeners = [member](Component& c) { return ListenersOf(static_cast<T&>(c).*member); };
      f.bindListener = [member](Component& c, Component& target, std::string_view method) {
        return MethodRegistry::Bind(static_cast<T&>(c).*member, target, method);
      };
    }
    if constexpr (IsRef<M>::value) {
      f.reference = [member](Component& c) -> RefBase* { return &(static_cast<T&>(c).*member); };
      f.assign = [member](Component& c, GameObject* go) { return AssignRef(static_cast<T&>(c).*member, go); };
    }
    out.push_back(std::move(f));
  }
  /// A field inside a record member of the component (plain values, not references).
  template <class C, class R, class M>
  void operator()(std::string_view name, R C::*record, M R::*member) {
    static_assert(!IsRef<M>::value && !std::is_pointer_v<M>, "record members hold plain values");
    ComponentField f;
    f.name = std::string(name);
    f.kind = KindOf<M>();
    f.size = sizeof(M);
    if constexpr (std::is_integral_v<M>) f.isSigned = std::is_signed_v<M>;
    f.address = [record, member](Component& c) -> void* { return &((static_cast<T&>(c).*record).*member); };
    out.push_back(std::move(f));
  }
  /// A value behind a getter and a setter (plain values, not references).
  template <class C, class G, class S>
  void operator()(std::string_view name, G (C::*get)() const, void (C::*set)(S)) {
    using M = std::remove_cvref_t<G>;
    static_assert(std::is_same_v<M, std::remove_cvref_t<S>>, "the getter and the setter take one type");
    static_assert(!IsRef<M>::value && !std::is_pointer_v<M>, "accessor fields hold plain values");
    static_assert(std::is_same_v<M, std::string> || (std::is_trivially_copyable_v<M> && sizeof(M) <= 16),
                  "accessor fields hold texts or small plain values");
    ComponentField f;
    f.name = std::string(name);
    f.kind = KindOf<M>();
    f.size = sizeof(M);
    if constexpr (std::is_integral_v<M>) f.isSigned = std::is_signed_v<M>;
    f.get = [get](Component& c, void* out) { *static_cast<M*>(out) = (static_cast<const T&>(c).*get)(); };
    f.set = [set](Component& c, const void* in) { (static_cast<T&>(c).*set)(*static_cast<const M*>(in)); };
    out.push_back(std::move(f));
  }
};

}  // namespace detail

/// The registration record of T (used by KV_COMPONENT).
template <class T>
ComponentType MakeComponentType(std::string name);

}  // namespace eng

#define KV_REGISTRY_CAT2(a, b) a##b
#define KV_REGISTRY_CAT(a, b) KV_REGISTRY_CAT2(a, b)
/// Registers a component type under a name (in its source file, at namespace scope).
#define KV_COMPONENT(Type, name)                                              \
  [[maybe_unused]] static const bool KV_REGISTRY_CAT(kvRegistered_, __LINE__) = \
      ::eng::TypeRegistry::Register(::eng::MakeComponentType<Type>(name))

#include "engine/core/type_registry_impl.h"
