#pragma once
// Components: the behaviour attached to scene objects, driven by the world's lifecycle calls.
//
// Lifecycle, in the order the world calls it (see docs/architecture.md for the whole frame):
//   Awake       once, when the component is created on an active object, or when its object first
//               becomes active in the hierarchy (whether or not the component is enabled)
//   OnEnable    every time it becomes active and enabled (right after Awake the first time)
//   Start       once, deferred to just before its first FixedUpdate or Update (never at creation)
//   FixedUpdate every fixed step, Update every frame, LateUpdate after every Update of the frame,
//   OnGUI       in the immediate-mode pass
//   OnDisable   every time it stops being active and enabled (also before OnDestroy)
//   OnDestroy   once, when destroyed (at the end of the frame of Destroy, or when its scene unloads),
//               only if it was woken
//   OnApplicationPause(paused), OnApplicationQuit
// Hierarchy notices (transform.h), to woken components: OnTransformParentChanged,
// OnTransformChildrenChanged, OnSiblingOrderChanged.
// Cloning a tree wakes and enables the clone's components before Instantiate returns, so code that
// fills a freshly cloned cell runs after their Awake and OnEnable, and before their Start.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

/// The per-frame calls, as bits of Component::perFrameCalls().
enum PerFrameCall : unsigned {
  kCallsFixedUpdate = 1u << 0,
  kCallsUpdate = 1u << 1,
  kCallsLateUpdate = 1u << 2,
  kCallsOnGUI = 1u << 3,
};

/// The per-frame calls type T overrides (an override anywhere between Component and T counts).
template <class T>
constexpr unsigned PerFrameCallsOf() {
  using Plain = void (Component::*)();
  unsigned bits = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Plain>) bits |= kCallsFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::Update), Plain>) bits |= kCallsUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Plain>) bits |= kCallsLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnGUI), Plain>) bits |= kCallsOnGUI;
  return bits;
}

class Component : public Object {
 public:
  Component() = default;
  /// A copy is a fresh, unattached, never-woken component with the same settings.
  Component(const Component& other);
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  /// The enabled flag of the component itself.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Routines owned by this component: they end when it is destroyed or its object is deactivated.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(const RoutineHandle& handle);
  void StopAllCoroutines();

  // Lifecycle (public so that systems and tests can reason about them; the world calls them).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Hierarchy notices (see transform.h): once per change, never for a set that changes nothing.
  /// This object's parent changed, or an ancestor's.
  virtual void OnTransformParentChanged() {}
  /// This object gained or lost a direct child.
  virtual void OnTransformChildrenChanged() {}
  /// This object's direct children changed order.
  virtual void OnSiblingOrderChanged() {}

  // Physics callbacks, after each fixed step's integration.
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}

  /// Which per-frame calls this component's type overrides (PerFrameCall bits), decided when it
  /// was added; the world calls only those.
  unsigned perFrameCalls() const { return perFrameCalls_; }

  bool started() const { return started_; }
  bool awoken() const { return awoken_; }

 private:
  friend class World;
  friend class GameObject;
  friend class Transform;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyQueued_ = false;
  bool destroyed_ = false;
  unsigned perFrameCalls_ = 0;
  // Makes a copy of the concrete type (set by AddComponent); null for types that can't be copied.
  std::unique_ptr<Component> (*cloner_)(const Component&) = nullptr;
};

}  // namespace eng
