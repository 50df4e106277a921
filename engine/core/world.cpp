#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/core/hierarchy_version.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace eng {
namespace {
// Live worlds, oldest first, each with the thread that made it. A thread's current world is the
// newest it made; a thread that made none sees the newest of all. g_epoch counts the changes, so a
// thread's cached answer is looked up again only after one.
struct LiveWorld {
  World* world;
  std::thread::id thread;
};
std::mutex g_worldsMutex;
std::vector<LiveWorld> g_worlds;
std::atomic<std::uint64_t> g_epoch{0};
thread_local World* t_current = nullptr;
// Starts at the largest value, so a thread's first lookup doesn't match the initial epoch of 0 and
// does the search.
thread_local std::uint64_t t_epoch = ~std::uint64_t{0};

// Answers from the thread's cache without locking while the epoch is unchanged. With world A made
// by thread 1 and then B by thread 2, thread 1 gets A, thread 2 gets B and a third thread gets B.
World* LookUpCurrent() {
  const std::uint64_t epoch = g_epoch.load(std::memory_order_acquire);
  if (epoch == t_epoch) return t_current;
  std::lock_guard<std::mutex> lock(g_worldsMutex);
  const std::thread::id self = std::this_thread::get_id();
  World* found = nullptr;
  for (auto it = g_worlds.rbegin(); it != g_worlds.rend() && !found; ++it)
    if (it->thread == self) found = it->world;
  if (!found && !g_worlds.empty()) found = g_worlds.back().world;
  t_current = found;
  // Read again under the lock: the epoch may have moved since the first load, and it changes only
  // while this mutex is held, so the stored value matches the list just searched.
  t_epoch = g_epoch.load(std::memory_order_acquire);
  return found;
}
constexpr const char* kKeptSceneName = "DontDestroyOnLoad";
}  // namespace

// --- construction -----------------------------------------------------------------------------

World::World(WorldSettings settings) : settings_(settings) {
  if (settings_.manualRealClock) realClock_ = std::make_shared<ManualClock>();
  else realClock_ = std::make_shared<SteadyClock>();
  clocks_.fixedDeltaTime = settings_.fixedDeltaTime;
  clocks_.maximumDeltaTime = settings_.maximumDeltaTime;
  clocks_.targetFrameRate = settings_.targetFrameRate;
  // Real time is measured from this reading, so the clock has to exist first.
  clocks_.realStart = realClock_->Seconds();

  auto kept = std::make_unique<Scene>();
  kept->name_ = kKeptSceneName;
  kept->loaded_ = true;
  kept->world_ = this;
  keptScene_ = kept.get();
  scenes_.push_back(std::move(kept));
  // An unnamed scene holds objects created before any scene is loaded.
  auto untitled = std::make_unique<Scene>();
  untitled->name_ = "";
  untitled->loaded_ = true;
  untitled->world_ = this;
  activeScene_ = untitled.get();
  scenes_.push_back(std::move(untitled));

  // The world is published last, after its clocks and scenes are set up, because other threads may
  // find it from here on.
  std::lock_guard<std::mutex> lock(g_worldsMutex);
  g_worlds.push_back({this, std::this_thread::get_id()});
  g_epoch.fetch_add(1, std::memory_order_acq_rel);
}

World::~World() {
  // Tear down without lifecycle calls into game code that may already be half gone: objects are
  // deleted in reverse creation order; routines first, since their frames may hold references.
  routines_.clear();
  for (auto& go : objects_) go->MarkDead();
  for (auto& go : objects_)
    for (auto& c : go->components_) c->MarkDead();
  objects_.clear();
  HierarchyVersion::Bump();
  systems_.clear();
  std::lock_guard<std::mutex> lock(g_worldsMutex);
  std::erase_if(g_worlds, [this](const LiveWorld& w) { return w.world == this; });
  g_epoch.fetch_add(1, std::memory_order_acq_rel);
}

World& World::current() {
  World* w = LookUpCurrent();
  if (!w) throw std::logic_error("no engine world exists");
  return *w;
}

World* World::currentOrNull() { return LookUpCurrent(); }

void World::InsertSystem(std::unique_ptr<WorldSystem> system) {
  // upper_bound places a system behind those of the same phase, so equal phases run in the order
  // of insertion.
  auto at = std::upper_bound(systems_.begin(), systems_.end(), system->phase(),
                             [](SystemPhase p, const std::unique_ptr<WorldSystem>& s) { return p < s->phase(); });
  systems_.insert(at, std::move(system));
}

std::vector<WorldSystem*> World::systems() const {
  std::vector<WorldSystem*> out;
  out.reserve(systems_.size());  // one allocation: this runs several times a frame and a fixed step
  for (auto& s : systems_) out.push_back(s.get());
  return out;
}

void World::SetRealClock(std::shared_ptr<RealClock> clock) {
  realClock_ = std::move(clock);
  // The start is taken anew, since readings of the old and the new clock needn't share an origin.
  clocks_.realStart = realClock_->Seconds();
}

// --- frame ------------------------------------------------------------------------------------

void World::StepFrame(float gameDelta, float realDelta) {
  double realBefore = realClock_->Seconds();
  if (auto* manual = manualClock()) manual->Advance(realDelta);
  clocks_.realDeltaTime = float(realClock_->Seconds() - realBefore);
  // Without a manual clock a positive realDelta is taken as given; otherwise the measured
  // difference stands.
  if (!manualClock()) clocks_.realDeltaTime = realDelta > 0 ? realDelta : clocks_.realDeltaTime;

  ++clocks_.frameCount;
  // Negative deltas become 0 and long ones are cut: with a maximum of 0.1, a delta of 0.5 counts
  // as 0.1. The time scale is applied after the cut.
  float unscaled = std::min(std::max(gameDelta, 0.0f), clocks_.maximumDeltaTime);
  clocks_.unscaledDeltaTime = unscaled;
  clocks_.unscaledTime += unscaled;
  clocks_.deltaTime = unscaled * clocks_.timeScale;
  // Kept aside because the fixed steps below overwrite clocks_.time with their own time.
  double frameTime = clocks_.time + clocks_.deltaTime;

  input_.BeginFrame();
  for (WorldSystem* s : systems()) s->OnFrameStart();

  // Asynchronous scene loads: progress over two frames, then the scene is built.
  if (!pendingLoads_.empty()) {
    // The list is moved out first, so a load requested by a scene builder or a completion callback
    // joins the fresh list and waits for the next frame.
    auto loads = std::move(pendingLoads_);
    pendingLoads_.clear();
    for (auto& p : loads) {
      if (--p.framesLeft > 0) {
        p.op->progress_ = 0.5f;
        pendingLoads_.push_back(std::move(p));
        continue;
      }
      p.op->progress_ = 0.9f;
      LoadScene(p.name, p.mode);
      p.op->progress_ = 1.0f;
      p.op->done_ = true;
      if (p.op->completed) p.op->completed(*p.op);
    }
  }

  // Fixed steps catch game time up in whole steps.
  if (clocks_.fixedDeltaTime > 0) {
    const double eps = 1e-7;
    // With a step of 0.02 and a frame time of 0.05, steps run at 0.02 and 0.04, and the remaining
    // 0.01 carries over to later frames. The small tolerance keeps rounding from delaying a step
    // that is just due.
    while (clocks_.fixedTime + clocks_.fixedDeltaTime <= frameTime + eps) {
      clocks_.fixedTime += clocks_.fixedDeltaTime;
      clocks_.inFixedStep = true;
      // Code inside a fixed step reads the step's time as the current time; the frame's time is
      // put back after the loop.
      clocks_.time = clocks_.fixedTime;
      FixedStep();
      clocks_.inFixedStep = false;
    }
  }
  clocks_.time = frameTime;

  // Starts come before the updates, so a component enabled earlier in this frame has had Start
  // before its first Update.
  RunPendingStarts();
  RunPerFrame(updates_, &Component::Update);
  ResumeRoutines(WaitKind::NextFrame);
  RunPerFrame(lateUpdates_, &Component::LateUpdate);
  RunPerFrame(guis_, &Component::OnGUI);
  for (WorldSystem* s : systems()) s->OnGUI();
  for (WorldSystem* s : systems()) s->OnRender();
  ResumeRoutines(WaitKind::EndOfFrame);
  // Queued objects go last, so they stay in existence through rendering and the end-of-frame
  // routines.
  ProcessDestroys();
}

void World::StepFrames(int frames, float delta) {
  for (int i = 0; i < frames; ++i) StepFrame(delta, delta);
}

// Runs until Quit is called or maxFrames is reached; zero or less means no limit. Each delta is
// the time between the starts of two frames, so the first is close to zero.
void World::RunRealTime(int maxFrames) {
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  for (int frame = 0; !quitRequested_ && (maxFrames <= 0 || frame < maxFrames); ++frame) {
    auto now = clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (platformPump_) {
      try {
        platformPump_();
      } catch (const std::exception& e) {
        Log::Exception(e);
      }
      // The pump may have called Quit; no further frame is stepped then.
      if (quitRequested_) break;
    }
    StepFrame(dt, dt);
    if (clocks_.targetFrameRate > 0) {
      // The wait counts from the start of the frame, so work time is included: at a target of 50,
      // a frame that took 5 ms sleeps for about 15 ms.
      auto next = now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / clocks_.targetFrameRate));
      std::this_thread::sleep_until(next);
    }
  }
}

void World::FixedStep() {
  // Repeated for every step, so a component enabled during one step is started before FixedUpdate
  // in the next.
  RunPendingStarts();
  RunPerFrame(fixedUpdates_, &Component::FixedUpdate);
  for (WorldSystem* s : systems()) s->OnFixedStep(clocks_.fixedDeltaTime);
  ResumeRoutines(WaitKind::FixedUpdate);
}

bool World::IsLive(const Component* c) const { return c && !c->destroyed_; }

void World::RunPerFrame(std::vector<Component*>& list, void (Component::*call)()) {
  // Components added during the pass wait for the next one (as before: the size is taken first).
  // Compaction waits while a pass runs (a scene load or an immediate destroy may happen inside).
  ++passDepth_;
  // Goes by index because a callback may add components and reallocate the list.
  for (std::size_t i = 0, n = list.size(); i < n; ++i) {
    Component* c = list[i];
    // Null slots and destroyed components are passed over, as are those that are disabled or still
    // waiting for Start.
    if (IsLive(c) && c->started_ && c->enableCalled_) Guarded(c, call);
  }
  --passDepth_;
}

void World::Guarded(Component* c, void (Component::*call)()) {
  // A failing component is logged and the frame goes on with the others.
  try {
    (c->*call)();
  } catch (const std::exception& e) {
    Log::Exception(e);
  } catch (...) {
    Log::Exception(std::current_exception());
  }
}

// Empties the start queue in rounds, at most 64, so that components which keep creating new ones
// can't hold up the frame forever; what remains waits for the next call.
void World::RunPendingStarts() {
  // Starts may add components that want a start too; those run in the same pass.
  for (int guard = 0; !pendingStart_.empty() && guard < 64; ++guard) {
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    for (Component* c : pending) {
      // Cleared before the checks, so a component disabled in the meantime can be queued again
      // when it is next enabled.
      c->startQueued_ = false;
      if (!IsLive(c) || c->started_ || !c->enableCalled_) continue;
      // Set before the call, so Start isn't repeated if it throws.
      c->started_ = true;
      try {
        c->Start();
      } catch (const std::exception& e) {
        Log::Exception(e);
      }
    }
  }
}

// --- objects ----------------------------------------------------------------------------------

GameObject* World::CreateGameObjectWith(std::string name, Transform* parent, std::unique_ptr<Transform> t) {
  auto go = std::unique_ptr<GameObject>(new GameObject());
  GameObject* raw = go.get();
  raw->name_ = std::move(name);
  raw->world_ = this;
  raw->isTemplate_ = templateBuildDepth_ > 0;
  // Templates belong to no scene. Other objects go to the scene being built, if there is one, else
  // to the active scene.
  raw->scene_ = raw->isTemplate_ ? nullptr : (loadingScene_ ? loadingScene_ : activeScene_);
  objects_.push_back(std::move(go));
  raw->transform_ = static_cast<Transform*>(raw->AttachComponent(std::move(t)));
  // The local pose is kept, so a new object sits at its parent's origin unless its transform was
  // given another pose.
  if (parent) raw->transform_->SetParent(parent, false);
  return raw;
}

void World::RegisterComponent(Component* c) {
  components_.push_back(c);
  // A component enters only the lists its flags name, so a pass doesn't visit components without
  // that call.
  const unsigned calls = c->perFrameCalls_;
  if (calls & kCallsFixedUpdate) fixedUpdates_.push_back(c);
  if (calls & kCallsUpdate) updates_.push_back(c);
  if (calls & kCallsLateUpdate) lateUpdates_.push_back(c);
  if (calls & kCallsOnGUI) guis_.push_back(c);
}

void World::ForgetComponent(Component* c) {
  // Nulls only: a pass in progress keeps its indices; Compact removes them.
  for (auto* list : {&components_, &fixedUpdates_, &updates_, &lateUpdates_, &guis_})
    for (Component*& p : *list)
      if (p == c) p = nullptr;
}

// Brings a component as far as it can go now: Awake once in its life, OnEnable once per enabling,
// and Start queued once. Templates, inactive objects and scenes under construction are left alone,
// so calling it again later is how those components get woken.
void World::ActivateComponent(Component* c) {
  GameObject* go = c->gameObject_;
  if (!go || go->isTemplate_ || c->destroyed_) return;
  if (suspendWakeDepth_ > 0 || !go->activeInHierarchy()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    try {
      c->Awake();
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
  // The conditions are tested again because Awake may have disabled the component, deactivated its
  // object or destroyed it.
  if (c->enabled_ && !c->enableCalled_ && go->activeInHierarchy() && !c->destroyed_) {
    c->enableCalled_ = true;
    try {
      c->OnEnable();
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
    if (!c->started_ && !c->startQueued_) {
      c->startQueued_ = true;
      pendingStart_.push_back(c);
    }
  }
}

void World::DeactivateComponent(Component* c, bool stopRoutines) {
  if (c->enableCalled_) {
    // Cleared before OnDisable, so deactivating again from inside the callback doesn't call it
    // twice. A component that was never enabled gets no OnDisable.
    c->enableCalled_ = false;
    try {
      c->OnDisable();
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
  if (stopRoutines) StopRoutines(c);
}

void World::OnActiveChanged(GameObject* go, bool nowActive) {
  // Depth first, the object first; children whose own flag is off keep their state.
  if (go->isTemplate_) return;
  // Works on a copy, since a callback may add components and reallocate the object's own list.
  std::vector<Component*> comps;
  for (auto& c : go->components_) comps.push_back(c.get());
  for (Component* c : comps) {
    if (nowActive) ActivateComponent(c);
    else DeactivateComponent(c, true);
  }
  // Copied after the object's own callbacks, so children they added are included and later changes
  // don't disturb the loop.
  std::vector<Transform*> kids = go->transform_->children_;
  for (Transform* child : kids)
    if (child->gameObject_->activeSelf_) OnActiveChanged(child->gameObject_, nowActive);
}

void World::Destroy(Object* object) {
  if (!object || !object->alive()) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    if (go->destroyQueued_) return;
    go->destroyQueued_ = true;
    // The queue holds life records, not raw pointers, because the object may be deleted before the
    // queue is processed. The flag above keeps a repeated request from queuing it twice.
    destroyQueue_.push_back(go->life());
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("Destroying the transform component is not permitted. Destroy the object instead.");
      return;
    }
    if (c->destroyQueued_) return;
    c->destroyQueued_ = true;
    destroyQueue_.push_back(c->life());
  }
}

// Destroys during the call, without the queue. Null and dead objects are ignored, and so are
// transforms, which go only with their object.
void World::DestroyImmediate(Object* object) {
  if (!object || !object->alive()) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) DestroyNow(go);
  else if (auto* c = dynamic_cast<Component*>(object)) {
    if (!dynamic_cast<Transform*>(c)) DestroyComponentNow(c);
  }
  Compact();
}

void World::ProcessDestroys() {
  // Destroy callbacks may queue more objects, which are handled in further rounds, at most 64 per
  // call; the rest stays queued.
  for (int guard = 0; !destroyQueue_.empty() && guard < 64; ++guard) {
    auto lives = std::move(destroyQueue_);
    destroyQueue_.clear();
    // An entry may have been deleted already, with its parent or by a scene unload.
    for (auto& life : lives) {
      if (!life->alive || !life->object) continue;
      if (auto* go = dynamic_cast<GameObject*>(life->object)) DestroyNow(go);
      else if (auto* c = dynamic_cast<Component*>(life->object)) DestroyComponentNow(c);
    }
  }
  if (needsCompaction_) Compact();
}

// Lists a subtree with each parent ahead of its children. DestroyNow takes its callback order from
// this.
void World::CollectDestroyOrder(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  for (Transform* child : go->transform_->children_) CollectDestroyOrder(child->gameObject_, out);
}

void World::DestroyNow(GameObject* root) {
  std::vector<GameObject*> order;
  CollectDestroyOrder(root, order);
  // Disable, then destroy callbacks, parent first.
  for (GameObject* go : order) {
    go->destroyQueued_ = true;
    for (auto& c : go->components_) DeactivateComponent(c.get(), true);
  }
  for (GameObject* go : order)
    for (auto& c : go->components_)
      if (c->awoken_ && !c->destroyed_) {
        try {
          c->OnDestroy();
        } catch (const std::exception& e) {
          Log::Exception(e);
        }
      }
  Transform* formerParent = root->transform_->parent_;
  std::shared_ptr<ObjectLife> formerParentLife = formerParent ? formerParent->life() : nullptr;
  if (formerParent) formerParent->RemoveChild(root->transform_);
  root->transform_->parent_ = nullptr;
  root->transform_->InvalidatePose();
  for (GameObject* go : order) {
    for (auto& c : go->components_) {
      c->destroyed_ = true;
      for (WorldSystem* s : systems()) s->OnComponentDestroyed(*c);
      c->MarkDead();
    }
    go->MarkDead();
  }
  for (auto& r : routines_)
    if (r->owner && !r->owner->alive) r->stopRequested = true;
  std::erase_if(routines_, [](auto& r) { return r->stopRequested && !r->running; });
  for (auto* list : {&components_, &fixedUpdates_, &updates_, &lateUpdates_, &guis_})
    for (Component*& c : *list)
      if (c && c->destroyed_) c = nullptr;
  std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& g) { return !g->alive(); });
  HierarchyVersion::Bump();
  needsCompaction_ = true;
  if (formerParentLife && formerParentLife->alive && !formerParent->gameObject_->destroyQueued_)
    Transform::Notify(formerParent, &Component::OnTransformChildrenChanged);
}

void World::DestroyComponentNow(Component* c) {
  GameObject* go = c->gameObject_;
  DeactivateComponent(c, true);
  if (c->awoken_) {
    try {
      c->OnDestroy();
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
  c->destroyed_ = true;
  for (WorldSystem* s : systems()) s->OnComponentDestroyed(*c);
  c->MarkDead();
  ForgetComponent(c);
  std::erase(pendingStart_, c);
  if (go) std::erase_if(go->components_, [c](auto& u) { return u.get() == c; });
  HierarchyVersion::Bump();
  needsCompaction_ = true;
}

void World::Compact() {
  // Erasing during a pass would shift entries: with A, null, B and the pass at index 1, B would
  // move to index 1 and be missed. The flag leaves the work to a later call.
  if (passDepth_ > 0) {
    needsCompaction_ = true;
    return;
  }
  for (auto* list : {&components_, &fixedUpdates_, &updates_, &lateUpdates_, &guis_}) std::erase(*list, nullptr);
  needsCompaction_ = false;
}

GameObject* World::CloneTree(const GameObject* src, Transform* parent, CloneScope& scope,
                             std::vector<GameObject*>& created) {
  auto go = std::unique_ptr<GameObject>(new GameObject());
  GameObject* raw = go.get();
  raw->name_ = src->name_;
  raw->tag_ = src->tag_;
  raw->layer_ = src->layer_;
  raw->activeSelf_ = src->activeSelf_;
  raw->world_ = this;
  raw->isTemplate_ = templateBuildDepth_ > 0;
  raw->scene_ = raw->isTemplate_ ? nullptr : (parent ? parent->gameObject_->scene_ : (loadingScene_ ? loadingScene_ : activeScene_));
  objects_.push_back(std::move(go));
  created.push_back(raw);
  scope.Map(src, raw);
  for (auto& c : src->components_) {
    if (c->destroyed_) continue;
    if (!c->cloner_) {
      const Component& uncopyable = *c;
      Log::Error("Component " + std::string(typeid(uncopyable).name()) + " can't be copied; the clone of " + src->name_ +
                 " goes without it");
      continue;
    }
    std::unique_ptr<Component> copy = c->cloner_(*c);
    copy->gameObject_ = raw;
    scope.Map(c.get(), copy.get());
    Component* cr = copy.get();
    raw->components_.push_back(std::move(copy));
    RegisterComponent(cr);
    if (auto* t = dynamic_cast<Transform*>(cr)) raw->transform_ = t;
  }
  if (parent) {
    raw->transform_->parent_ = parent;
    parent->children_.push_back(raw->transform_);
    parent->EndMarkedSubtree();  // the clone below it is not known to be marked
    raw->transform_->DropPoseCache();
  }
  for (Transform* child : src->transform_->children_)
    CloneTree(child->gameObject_, raw->transform_, scope, created);
  HierarchyVersion::Bump();
  return raw;
}

GameObject* World::CloneUnwoken(const GameObject* original) {
  if (!original || !original->alive()) {
    Log::Error("The object you want to instantiate is null.");
    return nullptr;
  }
  std::vector<GameObject*> created;
  CloneScope scope;
  GameObject* root = CloneTree(original, nullptr, scope, created);
  // Waits for the whole tree, because a component on the root may refer to a child that is copied
  // after it.
  scope.Remap();
  return root;
}

// Runs the activation walk over the finished clone. Templates and clones under an inactive object
// stay asleep.
void World::WakeClone(GameObject* root) {
  if (!root->isTemplate_ && root->activeInHierarchy()) OnActiveChanged(root, true);
}

GameObject* World::Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
  GameObject* root = CloneUnwoken(original);
  if (!root) return nullptr;
  // Take a source at world x 5 whose parent is at x 3, so local x 2, with no rotation or scale.
  // Under a new parent at x 10 the clone ends at 5 with the flag and at 12 without it.
  if (worldPositionStays) {
    Vector3 worldPos = original->transform_->position();
    Quaternion worldRot = original->transform_->rotation();
    if (parent) root->transform_->SetParent(parent, false);
    root->transform_->SetPositionAndRotation(worldPos, worldRot);
  } else if (parent) {
    root->transform_->SetParent(parent, false);
  }
  WakeClone(root);
  return root;
}

GameObject* World::Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                               Transform* parent) {
  GameObject* root = CloneUnwoken(original);
  if (!root) return nullptr;
  // Placed before waking, so that Awake and OnEnable see the final pose.
  if (parent) root->transform_->SetParent(parent, false);
  // Set after the parent, since a later re-parenting that keeps the local pose would move the
  // clone away from the requested place.
  root->transform_->SetPositionAndRotation(position, rotation);
  WakeClone(root);
  return root;
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  Transform* t = object->transform_;
  if (t->parent_) {
    Log::Warning("DontDestroyOnLoad only works for root objects.");
    return;
  }
  std::vector<GameObject*> all;
  CollectDestroyOrder(object, all);
  // Moving the whole subtree into the kept scene takes it out of reach of scene unloads, which go
  // by scene_. A child can't be moved alone, hence the root check above.
  for (GameObject* g : all) g->scene_ = keptScene_;
}

// Scans all objects in creation order and leaves out templates and objects inactive in the
// hierarchy; the two single lookups below return the first match under the same rules.
std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& g : objects_)
    if (!g->isTemplate_ && g->tag_ == tag && g->activeInHierarchy()) out.push_back(g.get());
  return out;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (auto& g : objects_)
    if (!g->isTemplate_ && g->tag_ == tag && g->activeInHierarchy()) return g.get();
  return nullptr;
}

GameObject* World::Find(std::string_view name) const {
  for (auto& g : objects_)
    if (!g->isTemplate_ && g->name_ == name && g->activeInHierarchy()) return g.get();
  return nullptr;
}

// --- templates --------------------------------------------------------------------------------

void World::RegisterTemplate(std::string path, std::function<GameObject*()> builder) {
  // Registering a path again replaces the builder and forgets the built root, so the next request
  // builds anew.
  templates_[std::move(path)] = TemplateEntry{std::move(builder), nullptr};
}

bool World::HasTemplate(std::string_view path) const { return templates_.find(path) != templates_.end(); }

// Builds a template on first request and returns the same root afterwards, building again only if
// that root was destroyed or the builder gave nothing. An unknown path yields null.
GameObject* World::GetTemplate(std::string_view path) {
  auto it = templates_.find(path);
  if (it == templates_.end()) return nullptr;
  if (it->second.root && it->second.root->alive()) return it->second.root;
  // While this is above zero, new objects are marked as templates, which keeps them asleep and out
  // of searches. It is a counter so that a builder may request another template.
  ++templateBuildDepth_;
  GameObject* root = nullptr;
  try {
    root = it->second.builder();
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
  --templateBuildDepth_;
  it->second.root = root;
  return root;
}

// --- scenes -----------------------------------------------------------------------------------

void World::RegisterScene(std::string name, SceneBuilder builder) {
  // Read before the insertion below enlarges the map, so the first scene gets 0 and the second 1.
  int index = int(sceneRegistry_.size());
  sceneRegistry_[std::move(name)] = SceneEntry{std::move(builder), index};
}

void World::AddSceneProvider(std::function<SceneBuilder(std::string_view)> provider) {
  sceneProviders_.push_back(std::move(provider));
}

// Registered scenes win over providers, which are asked in the order they were added; an empty
// builder means the name is unknown.
SceneBuilder World::FindSceneBuilder(std::string_view name) const {
  auto it = sceneRegistry_.find(name);
  if (it != sceneRegistry_.end()) return it->second.builder;
  for (auto& p : sceneProviders_)
    if (SceneBuilder b = p(name)) return b;
  return {};
}

bool World::CanLoadScene(std::string_view name) const { return bool(FindSceneBuilder(name)); }

Scene* World::GetScene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->loaded_ && s->name_ == name && s.get() != keptScene_) return s.get();
  return nullptr;
}

std::vector<Scene*> World::loadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_)
    if (s->loaded_ && s.get() != keptScene_) out.push_back(s.get());
  return out;
}

// Collects the roots before destroying any, because DestroyNow erases from objects_. Life records
// are kept since the callbacks of one root may destroy another.
void World::UnloadSceneObjects(Scene* scene) {
  std::vector<GameObject*> roots;
  for (auto& g : objects_)
    if (g->scene_ == scene && !g->transform_->parent_) roots.push_back(g.get());
  std::vector<std::shared_ptr<ObjectLife>> lives;
  for (GameObject* g : roots) lives.push_back(g->life());
  for (auto& l : lives)
    if (l->alive) DestroyNow(static_cast<GameObject*>(l->object));
  Compact();
}

bool World::LoadScene(std::string_view name, LoadSceneMode mode) {
  // Looked up before anything is unloaded, so an unknown name leaves the current scenes in place.
  SceneBuilder builder = FindSceneBuilder(name);
  if (!builder) {
    Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been added to the build settings or the bundle has not been loaded.");
    return false;
  }
  if (mode == LoadSceneMode::Single) {
    for (auto& s : scenes_) {
      if (!s->loaded_ || s.get() == keptScene_) continue;
      UnloadSceneObjects(s.get());
      s->loaded_ = false;
      // Listeners get a scene that still exists; the Scene objects are erased only after the loop.
      sceneUnloaded.SafeInvoke(s.get());
    }
    std::erase_if(scenes_, [this](auto& s) { return !s->loaded_ && s.get() != keptScene_; });
  }
  auto scene = std::make_unique<Scene>();
  scene->name_ = std::string(name);
  scene->world_ = this;
  auto it = sceneRegistry_.find(name);
  // A scene that comes from a provider has no place in the registry and gets -1.
  scene->buildIndex_ = it != sceneRegistry_.end() ? it->second.buildIndex : -1;
  Scene* raw = scene.get();
  scenes_.push_back(std::move(scene));
  BuildScene(raw, builder, mode);
  return true;
}

void World::BuildScene(Scene* scene, const SceneBuilder& builder, LoadSceneMode mode) {
  // Wake calls wait until the builder is done, so that a scene's Awake calls see the whole scene
  // with the values the builder set.
  Scene* previousLoading = loadingScene_;
  // New objects go to this scene while the builder runs. The previous value is restored
  // afterwards, so one build may be nested in another.
  loadingScene_ = scene;
  ++suspendWakeDepth_;
  std::size_t firstObject = objects_.size();
  try {
    builder(*scene);
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
  --suspendWakeDepth_;
  loadingScene_ = previousLoading;
  scene->loaded_ = true;
  // Single is tested first: the former active scene has been erased by then, so activeScene_ must
  // not be read in that case.
  if (mode == LoadSceneMode::Single || !activeScene_ || !activeScene_->loaded_) activeScene_ = scene;
  std::vector<std::shared_ptr<ObjectLife>> built;
  for (std::size_t i = firstObject; i < objects_.size(); ++i)
    if (!objects_[i]->isTemplate_) built.push_back(objects_[i]->life());
  // A build nested in another leaves its objects asleep; the outer build wakes them, as its own
  // range covers them.
  if (suspendWakeDepth_ == 0) {
    for (auto& life : built) {
      if (!life->alive) continue;
      auto* g = static_cast<GameObject*>(life->object);
      // Tested at its turn, since the Awake of an earlier object may have switched this one off.
      // Components already woken are recognised by their flags and not called twice.
      if (!g->activeInHierarchy()) continue;
      std::vector<Component*> comps;
      for (auto& c : g->components_) comps.push_back(c.get());
      for (Component* c : comps) ActivateComponent(c);
    }
  }
  sceneLoaded.SafeInvoke(scene, mode);
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  if (!CanLoadScene(name)) {
    Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been added to the build settings or the bundle has not been loaded.");
    // An unknown name gives an operation that is already done, so a caller polling it doesn't wait
    // forever.
    op->done_ = true;
    return op;
  }
  // Two frames: the first StepFrame lowers the count to 1 and reports 0.5, the second reaches 0
  // and loads the scene.
  pendingLoads_.push_back(PendingLoad{std::string(name), mode, op, 2});
  return op;
}

bool World::UnloadScene(std::string_view name) {
  Scene* s = GetScene(name);
  if (!s) return false;
  UnloadSceneObjects(s);
  s->loaded_ = false;
  sceneUnloaded.SafeInvoke(s);
  if (activeScene_ == s) {
    activeScene_ = nullptr;
    // The loop doesn't stop at a match, so the most recently added of the remaining scenes becomes
    // active.
    for (auto& other : scenes_)
      if (other->loaded_ && other.get() != keptScene_ && other.get() != s) activeScene_ = other.get();
    // When no scene is left, an empty unnamed one takes over, so that new objects still have an
    // active scene to go to.
    if (!activeScene_) {
      auto untitled = std::make_unique<Scene>();
      untitled->loaded_ = true;
      untitled->world_ = this;
      activeScene_ = untitled.get();
      scenes_.push_back(std::move(untitled));
    }
  }
  std::erase_if(scenes_, [s](auto& p) { return p.get() == s; });
  return true;
}

std::vector<GameObject*> World::RootObjectsOf(const Scene* scene) const {
  std::vector<GameObject*> out;
  // Templates have a null scene_, so the flag is needed to keep them out when the scene asked for
  // is null.
  for (auto& g : objects_)
    if (g->scene_ == scene && !g->transform_->parent_ && !g->isTemplate_) out.push_back(g.get());
  return out;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  return world_ ? world_->RootObjectsOf(this) : std::vector<GameObject*>{};
}

// --- application ------------------------------------------------------------------------------

void World::SetApplicationPause(bool paused) {
  // Counts as a pass, so a component destroyed by a callback leaves a null slot and the indices
  // hold. Enabled components are told even if Start hasn't run yet.
  ++passDepth_;
  for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
    Component* c = components_[i];
    if (IsLive(c) && c->enableCalled_) {
      try {
        c->OnApplicationPause(paused);
      } catch (const std::exception& e) {
        Log::Exception(e);
      }
    }
  }
  --passDepth_;
}

void World::Quit() {
  if (quitRequested_) return;
  ++passDepth_;
  for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
    Component* c = components_[i];
    if (IsLive(c) && c->enableCalled_) {
      try {
        c->OnApplicationQuit();
      } catch (const std::exception& e) {
        Log::Exception(e);
      }
    }
  }
  --passDepth_;
  // Only a request: the current frame runs to its end, and RunRealTime stops before stepping
  // another.
  quitRequested_ = true;
}

}  // namespace eng
