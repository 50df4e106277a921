#pragma once
// The world: owner of every scene object, the frame loop, the clocks, scenes, templates, routines
// and the engine systems (physics, rendering, web pumps) that plug into the frame.
//
// One frame (StepFrame):
//   1. clocks advance; the input queue is folded; systems' OnFrameStart (web and socket pumps)
//   2. pending asynchronous scene loads progress or complete
//   3. zero or more fixed steps, each: pending Starts, FixedUpdate of every active and enabled
//      component, systems' OnFixedStep (physics integration, then trigger and collision callbacks),
//      routines waiting for the fixed step
//   4. pending Starts, Update of every active and enabled component
//   5. routines waiting for the next frame, game or real seconds, predicates, objects, routines
//   6. LateUpdate
//   7. immediate-mode pass: OnGUI of components, systems' OnGUI
//   8. systems' OnRender
//   9. routines waiting for the end of the frame
//  10. deferred destroys
// Components run in creation order in every phase; systems run in the fixed order of their
// phases (world_system.h: input, network, web, physics, UI, render, audio) in every hook.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/world_system.h"

namespace eng {

struct WorldSettings {
  /// Real time from a manual clock (headless, deterministic) or the machine's steady clock.
  bool manualRealClock = true;
  float fixedDeltaTime = 0.02f;   ///< s
  float maximumDeltaTime = 1.0f / 3.0f;  ///< s
  int targetFrameRate = 60;
};

class World {
 public:
  explicit World(WorldSettings settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world the static facades (Time, Input, GameObject::Create, ...) act on: the most recently
  /// constructed one that is still alive (worlds may end in any order) of those made on the calling
  /// thread, so a world made on another thread (an in-process server's) never takes a thread's
  /// place; a thread that made none gets the most recent of all.
  static World& current();
  static World* currentOrNull();

  // Frame ----------------------------------------------------------------------------------
  /// Steps one frame: `gameDelta` unscaled game seconds, `realDelta` real seconds (the manual real
  /// clock is advanced by it; with the steady clock it is measured and the argument ignored).
  void StepFrame(float gameDelta, float realDelta);
  /// Steps `frames` frames of `delta` seconds of game and real time.
  void StepFrames(int frames, float delta = 1.0f / 60.0f);
  /// Runs frames in real time at the target frame rate until Quit (or `maxFrames`, when > 0).
  /// Before each frame it runs the platform pump, then steps the frame (which folds the input).
  void RunRealTime(int maxFrames = 0);
  /// The platform's event pump (window and device events into input(), quit requests): run by
  /// RunRealTime once per frame before the input is folded. Null: none.
  void SetPlatformPump(std::function<void()> pump) { platformPump_ = std::move(pump); }

  // Objects --------------------------------------------------------------------------------
  /// Creates an object whose transform is of kind T (Transform or a derived kind, which its clones
  /// keep), in the loading or active scene, or under `parent`.
  template <class T = Transform>
    requires std::is_base_of_v<Transform, T>
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr) {
    auto t = std::make_unique<T>();
    t->cloner_ = [](const Component& src) -> std::unique_ptr<Component> {
      auto copy = std::make_unique<T>(static_cast<const T&>(src));
      copy->cloner_ = src.cloner_;
      return copy;
    };
    return CreateGameObjectWith(std::move(name), parent, std::move(t));
  }
  /// Destroys at the end of the frame (an object with its subtree, or one component).
  void Destroy(Object* object);
  /// Destroys now; for tools and tests, never from inside a lifecycle call of the same object.
  void DestroyImmediate(Object* object);
  /// Clones a tree (a template or a live object) with all components, rewriting references that
  /// point inside it to the clone. The clone keeps the source's active flag and is woken and
  /// enabled before this returns when active in the hierarchy.
  GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
  GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr);
  template <class T>
    requires std::is_base_of_v<Component, T>
  T* Instantiate(const T* original, Transform* parent = nullptr) {
    GameObject* go = Instantiate(original->gameObject(), parent);
    return ComponentAtSameIndex(original, go);
  }
  /// Keeps an object (a root) across single scene loads.
  void DontDestroyOnLoad(GameObject* object);

  /// Every component of type T in the loaded scenes (not templates); active and enabled only
  /// unless includeInactive. Creation order.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  /// Active objects with this tag.
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  GameObject* FindWithTag(std::string_view tag) const;
  /// An active object by name (first in creation order).
  GameObject* Find(std::string_view name) const;
  std::size_t objectCount() const { return objects_.size(); }

  // Templates ------------------------------------------------------------------------------
  /// Registers a template by resource path ("GUI/Panels/StorePanel"); the builder creates the tree
  /// once, on first use, and returns its root. Template objects are never woken or updated.
  void RegisterTemplate(std::string path, std::function<GameObject*()> builder);
  bool HasTemplate(std::string_view path) const;
  /// The template's root, building it on first use; null for an unknown path.
  GameObject* GetTemplate(std::string_view path);

  // Scenes ---------------------------------------------------------------------------------
  void RegisterScene(std::string name, SceneBuilder builder);
  /// A provider consulted for scenes that are not registered (for example scenes in asset bundles).
  void AddSceneProvider(std::function<SceneBuilder(std::string_view name)> provider);
  bool CanLoadScene(std::string_view name) const;
  /// Loads now. Single: every loaded scene is unloaded first (kept objects stay). False when unknown.
  bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  /// Loads over the next frames; the operation reaches progress 1 and done when the scene is built.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  bool UnloadScene(std::string_view name);
  Scene* GetScene(std::string_view name) const;
  Scene* activeScene() const { return activeScene_; }
  void SetActiveScene(Scene* scene) { if (scene && scene->isLoaded()) activeScene_ = scene; }
  std::vector<Scene*> loadedScenes() const;
  /// Root objects of a scene in creation order, templates excluded.
  std::vector<GameObject*> RootObjectsOf(const Scene* scene) const;
  /// Raised after every load, additive ones included.
  Event<Scene*, LoadSceneMode> sceneLoaded;
  Event<Scene*> sceneUnloaded;

  // Routines -------------------------------------------------------------------------------
  RoutineHandle StartRoutine(Component* owner, Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopRoutines(Component* owner);
  std::size_t runningRoutineCount() const { return routines_.size(); }

  // Application ----------------------------------------------------------------------------
  void SetApplicationPause(bool paused);
  /// Calls OnApplicationQuit everywhere and ends RunRealTime.
  void Quit();
  bool quitRequested() const { return quitRequested_; }

  // Services -------------------------------------------------------------------------------
  InputState& input() { return input_; }
  RealClock& realClock() { return *realClock_; }
  /// Replaces the real clock (for example a ManualClock shared with other services).
  void SetRealClock(std::shared_ptr<RealClock> clock);
  ManualClock* manualClock() { return dynamic_cast<ManualClock*>(realClock_.get()); }

  /// Adds a system; it runs in its phase's place (world_system.h), after the systems of the same
  /// phase added before it.
  template <class T>
    requires std::is_base_of_v<WorldSystem, T>
  T* AddSystem(std::unique_ptr<T> system) {
    T* raw = system.get();
    InsertSystem(std::move(system));
    return raw;
  }
  /// The systems in the order they run.
  std::vector<WorldSystem*> systems() const;
  template <class T>
  T* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // Clock state (read through eng::Time) ---------------------------------------------------
  struct Clocks {
    double time = 0, unscaledTime = 0, fixedTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, realDeltaTime = 0;
    float fixedDeltaTime = 0.02f, timeScale = 1, maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0, targetFrameRate = 60;
    bool inFixedStep = false;
    double realStart = 0;
  };
  Clocks& clocks() { return clocks_; }
  const Clocks& clocks() const { return clocks_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  void InsertSystem(std::unique_ptr<WorldSystem> system);
  GameObject* CreateGameObjectWith(std::string name, Transform* parent, std::unique_ptr<Transform> t);
  void RegisterComponent(Component* c);
  void ActivateComponent(Component* c);
  void DeactivateComponent(Component* c, bool stopRoutines);
  void OnActiveChanged(GameObject* go, bool nowActive);
  void RunPendingStarts();
  void FixedStep();
  void ResumeRoutines(WaitKind phase);
  void Resume(const std::shared_ptr<RoutineState>& s);
  void FinishRoutine(const std::shared_ptr<RoutineState>& s);
  void ProcessDestroys();
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void CollectDestroyOrder(GameObject* go, std::vector<GameObject*>& out);
  void Compact();
  void UnloadSceneObjects(Scene* scene);
  Scene* BeginSceneLoad(std::string_view name, LoadSceneMode mode);
  void BuildScene(Scene* scene, const SceneBuilder& builder, LoadSceneMode mode);
  SceneBuilder FindSceneBuilder(std::string_view name) const;
  GameObject* CloneTree(const GameObject* src, Transform* parent, CloneScope& scope, std::vector<GameObject*>& created);
  GameObject* CloneUnwoken(const GameObject* original);
  void WakeClone(GameObject* root);
  template <class T>
  T* ComponentAtSameIndex(const T* original, GameObject* clone);
  bool IsLive(const Component* c) const;
  static void Guarded(Component* c, void (Component::*call)());

  WorldSettings settings_;
  Clocks clocks_;
  std::shared_ptr<RealClock> realClock_;
  InputState input_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // creation order; null where deleted until compaction
  // The components whose type overrides each per-frame call (same order, same nulls).
  std::vector<Component*> fixedUpdates_, updates_, lateUpdates_, guis_;
  void RunPerFrame(std::vector<Component*>& list, void (Component::*call)());
  void ForgetComponent(Component* c);
  std::vector<Component*> pendingStart_;
  // Held by their lives: an object queued here may be deleted before the queue is processed (a scene
  // unload deletes its objects at once), and then reads as dead.
  std::vector<std::shared_ptr<ObjectLife>> destroyQueue_;
  bool needsCompaction_ = false;
  int passDepth_ = 0;  // passes over the component lists in progress: compaction waits

  struct TemplateEntry {
    std::function<GameObject*()> builder;
    GameObject* root = nullptr;
  };
  std::map<std::string, TemplateEntry, std::less<>> templates_;
  int templateBuildDepth_ = 0;
  int suspendWakeDepth_ = 0;  // while a scene builder runs

  struct SceneEntry {
    SceneBuilder builder;
    int buildIndex = 0;
  };
  std::map<std::string, SceneEntry, std::less<>> sceneRegistry_;
  std::vector<std::function<SceneBuilder(std::string_view)>> sceneProviders_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  Scene* keptScene_ = nullptr;
  Scene* loadingScene_ = nullptr;
  struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> op;
    int framesLeft;
  };
  std::vector<PendingLoad> pendingLoads_;

  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::uint64_t nextRoutineId_ = 1;

  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::function<void()> platformPump_;
  bool quitRequested_ = false;
};

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (Component* c : components_) {
    if (!c || c->destroyed_ || !c->gameObject_ || c->gameObject_->isTemplate_) continue;
    if (!includeInactive && !c->isActiveAndEnabled()) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (Component* c : components_) {
    if (!c || c->destroyed_ || !c->gameObject_ || c->gameObject_->isTemplate_) continue;
    if (!includeInactive && !c->isActiveAndEnabled()) continue;
    if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

template <class T>
T* World::ComponentAtSameIndex(const T* original, GameObject* clone) {
  const auto& src = original->gameObject()->components();
  for (std::size_t i = 0; i < src.size(); ++i)
    if (src[i].get() == original) return static_cast<T*>(clone->components()[i].get());
  return nullptr;
}

template <class T>
GameObject* GameObject::CreateWith(std::string name, Transform* parent) {
  return World::current().CreateGameObject<T>(std::move(name), parent);
}

/// Shorthands on the current world.
inline void Destroy(Object* object) { World::current().Destroy(object); }
inline void DontDestroyOnLoad(GameObject* object) { World::current().DontDestroyOnLoad(object); }
inline GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr) {
  return World::current().Instantiate(original, parent);
}

}  // namespace eng
