#pragma once
// The game's service locator with field injection. There is no registration step: the first
// request for a class produces its single instance for the rest of the run, either by finding the
// scene component of that class or by constructing a plain class, and caches it.
//
// A class marks its service fields by declaring them as `DI::Dependency<T>` and listing them in its
// reflection field list (engine/core/reflect.h), beside any other listed fields:
//
//   class GDManager : public eng::Component {
//     DI::Dependency<SettingsManager> m_settingsManager;
//     DI::Dependency<ServerManager> m_serverManager;
//    public:
//     template <class V> static void Fields(V& v) {
//       v("m_settingsManager", &GDManager::m_settingsManager);
//       v("m_serverManager", &GDManager::m_serverManager);
//     }
//     void OnEnable() override { DI::DependencyInjector::MakeDependenciesInjected(this); }
//   };
//
// The field type is the marker: a listed field of type `Dependency<T>` (alias `DependencyAttribute<T>`)
// is a dependency; other listed fields are ignored here. A subclass lists its base first
// (`eng::ReflectBase<Base>(v)`), as everywhere; a subclass that lists nothing inherits its base's list.
// Fields are filled in this order: the class's own dependency fields, then those of its base class,
// then of that base's base, and so on; a field listed twice is filled once.
//
// Injection works on the static type given: `InjectObjectsInto(this)` inside a class fills the
// fields that class (and its bases) lists. A base class that injects on behalf of its subclasses
// does it through a virtual hook that each subclass overrides with its own call.
//
// Scene classes (derived from eng::Component) are looked up as the first active and enabled
// component of that class in the loaded scenes of the current world; a miss is cached as none until
// `RemoveObject` or `UpdateRegisteredObject` changes the entry. Cached scene objects are held
// weakly: once destroyed they read as none. Plain classes are default-constructed and kept alive for
// the rest of the run (RemoveObject drops the cache entry but never deletes an object another
// service may still point to).
//
// A request that reaches a class whose instance is still being constructed throws
// `CyclicDependencyError` ("Cyclic dependency detected in " + the class's full name). When
// constructing a plain class throws (a cycle or a failing constructor), its cache entry is removed
// again and the original exception goes to the caller, so a later request tries afresh.
//
// Main thread only.
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "game/core/type_name.h"

namespace game::DI {

class DependencyInjector;

/// A dependency field: the injected instance of T, or none. For engine objects (scene components)
/// it is a weak reference that reads as none once the object is destroyed.
template <class T>
class Dependency {
 public:
  using Type = T;

  Dependency() = default;
  Dependency(T* instance) { Set(instance); }  // NOLINT: implicit by design

  T* get() const { return life_ && !life_->alive ? nullptr : ptr_; }
  T* operator->() const {
    T* p = get();
    if (!p) throw std::logic_error("Dependency " + TypeFullName<T>() + " is not set");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  Dependency& operator=(T* instance) {
    Set(instance);
    return *this;
  }

 private:
  // The class may be incomplete where the field is declared, so the engine-object test waits
  // until a value is set.
  void Set(T* instance) {
    ptr_ = instance;
    if constexpr (std::is_base_of_v<eng::Object, T>) life_ = instance ? instance->life() : nullptr;
  }
  T* ptr_ = nullptr;
  std::shared_ptr<eng::ObjectLife> life_;
};

/// The marker's own name, for readers who look for it.
template <class T>
using DependencyAttribute = Dependency<T>;

/// Raised when a class is requested again while its instance is still being created.
class CyclicDependencyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DependencyInjector {
 public:
  /// The single instance of T: cached, found in the loaded scenes (components) or constructed
  /// (plain classes); null when a scene class has no active object.
  template <class T>
  static T* Resolve();

  /// Sets every dependency field of the target, in the order described above.
  template <class T>
  static void InjectObjectsInto(T* target);

  /// The same as InjectObjectsInto, for a scene component.
  template <class T>
    requires std::is_base_of_v<eng::Component, T>
  static void MakeDependenciesInjected(T* component) {
    InjectObjectsInto(component);
  }

  /// Removes the cache entry of the object's exact class, whichever instance it holds.
  template <class T>
  static void RemoveObject(T* object);

  /// When the object's exact class has a cache entry, the entry now holds this object.
  template <class T>
  static void UpdateRegisteredObject(T* object);

  /// Whether the class has a cache entry (found, constructed, cached as none, or being created).
  template <class T>
  static bool IsCached() {
    return Find(std::type_index(typeid(T))) != nullptr;
  }

  /// Forgets every entry and every object it made. The game never calls it; tests do between cases.
  static void Reset();

 private:
  struct Entry {
    std::type_index type;
    bool placeholder = false;
    /// The instance as a pointer to the entry's exact class; null for none.
    void* instance = nullptr;
    /// Liveness of a cached engine object (null for plain objects).
    std::shared_ptr<eng::ObjectLife> life;
  };

  template <class T>
  static void* Create();
  template <class T>
  static void Store(T* object);
  template <class T>
  static std::type_index ExactType(T* object);
  template <class T>
  static void* MostDerived(T* object);

  static std::vector<Entry>& Cache();
  static Entry* Find(std::type_index type);
  static Entry& Insert(std::type_index type);
  static void Erase(std::type_index type);
  static void KeepAlive(std::shared_ptr<void> owned);
  [[noreturn]] static void ThrowCycle(const std::string& fullName);
  static void LogSceneSearch(const std::string& simpleName, const std::string& result);
};

// ---------------------------------------------------------------------------------------------

namespace detail {

template <class M>
struct IsDependency : std::false_type {};
template <class T>
struct IsDependency<Dependency<T>> : std::true_type {};

/// One dependency field: the class that declares it and a setter for it.
template <class Target>
struct DependencyField {
  std::type_index owner;
  std::vector<unsigned char> memberBytes;  // identity of the member pointer, for removing duplicates
  void (*set)(Target& target, const void* member);
  const void* member;
};

/// Collects the dependency fields of Target's field list, grouped by declaring class.
template <class Target>
struct DependencyCollector {
  std::vector<DependencyField<Target>> fields;
  std::vector<std::unique_ptr<void, void (*)(void*)>> storage;

  template <class C, class M>
  void operator()(std::string_view, M C::*member, eng::FieldFlags = eng::FieldFlags::None) {
    if constexpr (IsDependency<M>::value && std::is_base_of_v<C, Target>) {
      using Ptr = M C::*;
      auto* held = new Ptr(member);
      storage.emplace_back(held, [](void* p) { delete static_cast<Ptr*>(p); });
      std::vector<unsigned char> bytes(sizeof(Ptr));
      std::memcpy(bytes.data(), held, sizeof(Ptr));
      fields.push_back({std::type_index(typeid(C)), std::move(bytes),
                        [](Target& target, const void* m) {
                          Ptr p = *static_cast<const Ptr*>(m);
                          (target.*p) = DependencyInjector::Resolve<typename M::Type>();
                        },
                        held});
    }
  }
};

}  // namespace detail

template <class T>
T* DependencyInjector::Resolve() {
  static_assert(!std::is_reference_v<T> && !std::is_const_v<T>, "resolve a plain class type");
  const std::type_index type(typeid(T));
  if (Entry* e = Find(type)) {
    if (e->placeholder) ThrowCycle(TypeFullName<T>());
    if (e->life && !e->life->alive) return nullptr;
    return static_cast<T*>(e->instance);
  }
  Insert(type).placeholder = true;
  void* instance = nullptr;
  try {
    instance = Create<T>();
  } catch (...) {
    Erase(type);
    throw;
  }
  Store(static_cast<T*>(instance));
  return static_cast<T*>(instance);
}

template <class T>
void* DependencyInjector::Create() {
  if constexpr (std::is_base_of_v<eng::Component, T>) {
    eng::World* world = eng::World::currentOrNull();
    T* found = world ? world->FindObjectOfType<T>() : nullptr;
    LogSceneSearch(TypeSimpleName<T>(), found && found->gameObject() ? found->gameObject()->name() + " (" + TypeFullName<T>() + ")" : std::string());
    return found;
  } else if constexpr (std::is_base_of_v<eng::Object, T>) {
    // Other engine objects are never looked up by class: none.
    LogSceneSearch(TypeSimpleName<T>(), std::string());
    return nullptr;
  } else {
    static_assert(std::is_default_constructible_v<T>, "plain classes are built with their parameterless constructor");
    auto owned = std::make_shared<T>();
    T* raw = owned.get();
    KeepAlive(std::shared_ptr<void>(std::move(owned)));
    return raw;
  }
}

template <class T>
void DependencyInjector::Store(T* object) {
  Entry* e = Find(std::type_index(typeid(T)));
  if (!e) e = &Insert(std::type_index(typeid(T)));
  e->placeholder = false;
  e->instance = object;
  if constexpr (std::is_base_of_v<eng::Object, T>) {
    e->life = object ? object->life() : nullptr;
  } else {
    e->life = nullptr;
  }
}

template <class T>
std::type_index DependencyInjector::ExactType(T* object) {
  if constexpr (std::is_polymorphic_v<T>) return std::type_index(typeid(*object));
  else return std::type_index(typeid(T));
}

template <class T>
void* DependencyInjector::MostDerived(T* object) {
  if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<void*>(object);
  else return static_cast<void*>(object);
}

template <class T>
void DependencyInjector::InjectObjectsInto(T* target) {
  if (!target) return;
  detail::DependencyCollector<T> collector;
  if constexpr (eng::Reflected<T>) T::Fields(collector);
  // The listing runs base first; the fill order is the class's own fields, then its base's, and so
  // on: the groups of declaring classes are taken in reverse order of first appearance.
  std::vector<std::type_index> groups;
  for (auto& f : collector.fields) {
    bool seen = false;
    for (auto& g : groups) seen = seen || g == f.owner;
    if (!seen) groups.push_back(f.owner);
  }
  std::vector<const detail::DependencyField<T>*> done;
  for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
    for (auto& f : collector.fields) {
      if (f.owner != *g) continue;
      bool duplicate = false;
      for (auto* d : done) duplicate = duplicate || (d->owner == f.owner && d->memberBytes == f.memberBytes);
      if (duplicate) continue;
      done.push_back(&f);
      f.set(*target, f.member);
    }
  }
}

template <class T>
void DependencyInjector::RemoveObject(T* object) {
  if (!object) return;
  Erase(ExactType(object));
}

template <class T>
void DependencyInjector::UpdateRegisteredObject(T* object) {
  if (!object) return;
  Entry* e = Find(ExactType(object));
  if (!e) return;
  e->placeholder = false;
  e->instance = MostDerived(object);
  if constexpr (std::is_base_of_v<eng::Object, T>) e->life = object->life();
  else e->life = nullptr;
}

}  // namespace game::DI
