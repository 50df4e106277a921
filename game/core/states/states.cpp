/*
 * Moves an application through a tree of state objects, exiting, pausing, entering or resuming
 * them as the current position changes. Static operations look up the one registered instance and
 * forward to private members that do the work. Start-up runs from OnEnable through Init to
 * InitStates, which registers the states and enters the root; Start then changes to the named
 * first state. Later changes climb from the current state to a common point, flush what lies above
 * it, and either push the target or resume it.
 */
#include "game/core/states/states.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "game/core/states/states_starter.h"
#include "game/core/type_name.h"
#include "game/core/utils_common.h"

namespace game {
namespace {

// Held outside the component, so a start state can be named and handlers can subscribe before an
// instance exists.
struct StaticState {
  eng::Ref<States> instance;
  std::string autoStartState;
  eng::Event<BaseState*> onEnterToNewState;
  eng::Event<> onAboutToLoadLevel;
};

StaticState& Statics() {
  static StaticState s;
  return s;
}

KV_JOIN_RESET("states", eng::ResetOrder::Game, [] { States::ResetStaticState(); });

std::string ClassName(const std::type_info& type) { return TypeSimpleName(type); }

std::string NameOf(const BaseState* s) { return s ? s->ToString() : std::string("null"); }

}  // namespace

/// The nested-call guard: refuses a second change while one runs and clears itself on every exit.
struct States::Guard {
  explicit Guard(States& s) : states(s) {
    // Throws before the flag is set. A constructor that throws runs no destructor, so a refused
    // nested call leaves the outer change's flag in place.
    if (states.state_changing) throw StatesError("Nested call in state changing!");
    states.state_changing = true;
  }
  ~Guard() { states.state_changing = false; }
  States& states;
};

// ---- statics ------------------------------------------------------------------------------

States* States::instance() { return Statics().instance.get(); }

// Gives null when there is no instance, unlike the operations that go through Require and throw.
BaseState* States::current() {
  States* s = instance();
  return s ? s->m_current.get() : nullptr;
}

bool States::isLogEnabled() {
  States* s = instance();
  return s && s->m_debugLog;
}

eng::Event<BaseState*>& States::onEnterToNewState() { return Statics().onEnterToNewState; }
eng::Event<>& States::onAboutToLoadLevel() { return Statics().onAboutToLoadLevel; }

// Replaces the whole struct, so event subscribers and a pending start state go together with the
// instance. The objects in the world are not destroyed here.
void States::ResetStaticState() { Statics() = StaticState{}; }

States& States::Require() {
  States* s = instance();
  if (!s) throw StatesError("States not found in scene!");
  return *s;
}

void States::PrepareAutoStartState(std::string name) { Statics().autoStartState = std::move(name); }

void States::Spawn(const eng::GameObject* statesTemplate) {
  if (isInited() || !statesTemplate) return;
  eng::GameObject* go = eng::World::current().Instantiate(statesTemplate);
  std::string name = go->name();
  // A clone named "States(Clone)" ends up as "States".
  std::size_t cut = name.find('(');
  if (cut != std::string::npos) go->SetName(name.substr(0, cut));
}

void States::Init() {
  if (instance()) throw StatesError("States allready inited!");
  States* found = eng::World::current().FindObjectOfType<States>(true);
  if (!found) throw StatesError("States not found in scene!");
  // Registered before InitStates, because OnInit and the root's OnEnter may already reach the
  // machine through its static operations.
  Statics().instance = found;
  found->InitStates();
}

void States::ShowLoadingScreen() {
  States* s = instance();
  if (s && s->loadingScreenGO_) s->loadingScreenGO_->SetActive(true);
}

void States::HideLoadingScreen() {
  States* s = instance();
  if (s && s->loadingScreenGO_) s->loadingScreenGO_->SetActive(false);
}

void States::InitiateLevelLoading(std::string_view sceneName) {
  // Handlers finish before the load is requested, so they still see the old scene.
  onAboutToLoadLevel().Invoke();
  eng::World::current().LoadScene(sceneName, eng::LoadSceneMode::Single);
}

std::shared_ptr<eng::AsyncOperation> States::InitiateLevelLoadingAsync(std::string_view sceneName) {
  onAboutToLoadLevel().Invoke();
  return eng::World::current().LoadSceneAsync(sceneName, eng::LoadSceneMode::Single);
}

void States::UpdateCurrentState() {
  if (BaseState* c = current()) c->OnUpdate();
}

// Skips entries whose state is gone. The order is that of the type_index keys, not of the tree.
std::vector<BaseState*> States::allStates() const {
  std::vector<BaseState*> out;
  for (auto& [type, state] : m_states)
    if (state) out.push_back(state.get());
  return out;
}

void States::Change(const std::type_info& stateType) { Require().ChangeState(stateType); }

// The object supplies only its dynamic class; the change goes to the state registered for that
// class. Null is ignored.
void States::Change(const BaseState* state) {
  if (state) Change(typeid(*state));
}

void States::ChangeByName(std::string_view className) {
  if (className.empty()) return;
  States& s = Require();
  // Covers normal states only, so a popup's class name ends in the error log below.
  for (auto& [type, state] : s.m_states) {
    if (state && state->className() == className) {
      s.ChangeState(typeid(*state.get()));
      return;
    }
  }
  eng::Log::Error("[States] Type for state \"" + std::string(className) + "\" not found!");
}

bool States::TryRestart(const std::type_info& stateType) { return Require().Restart(stateType); }
void States::Push(const std::type_info& stateType) { Require().PushPopup(stateType); }
void States::Pop() { Require().PopTop(); }

BaseState* States::FindState(const std::type_info& stateType) {
  States& s = Require();
  if (BaseState* normal = s.NormalState(stateType)) return normal;
  for (auto& p : s.m_popupStates)
    if (p && typeid(*p.get()) == stateType) return p.get();
  throw StatesError("Popup State < " + ClassName(stateType) + " > not found");
}

// ---- lifecycle ----------------------------------------------------------------------------

void States::Awake() {
  if (!transform()->parent()) gameObject()->world()->DontDestroyOnLoad(gameObject());
}

// The first enabling spawns the loading screen before Init, so the screen is there when the root
// is entered. Later enablings skip that work and only register this component as the instance
// again.
void States::OnEnable() {
  if (!awakeOnInitDone) {
    awakeOnInitDone = true;
    eng::GameObject* screen = UtilsCommon::LoadAndSpawnTemplate(loadingScreenTemplatePath, eng::Vector3(0, 0, 0),
                                                                eng::Quaternion::identity);
    if (screen) gameObject()->world()->DontDestroyOnLoad(screen);
    loadingScreenGO_ = screen;
    Init();
  }
  Statics().instance = this;
}

// A name set through PrepareAutoStartState wins; the starter in the scene is asked only when there
// is none.
void States::Start() {
  std::string name = Statics().autoStartState;
  if (name.empty()) {
    StatesStarter* starter = gameObject()->world()->FindObjectOfType<StatesStarter>(true);
    if (!starter) throw StatesError("Use StatesStarter for set Start state");
    name = starter->startStateType();
  }
  if (!name.empty()) {
    // The root being current means no change has happened since Init. If another state was already
    // chosen, the start name is dropped without effect.
    if (dynamic_cast<RootState*>(m_current.get())) {
      if (isLogEnabled()) eng::Log::Info("[States] Start state: " + name);
      ChangeByName(name);
    }
    Statics().autoStartState.clear();
  }
}

void States::Update() {
  if (m_callOnUpdate && m_current) m_current->OnUpdate();
}

void States::FixedUpdate() {
  if (m_callOnUpdate && m_current) m_current->OnFixedUpdate();
}

void States::OnDestroy() {
  // Destroying a machine that is not the registered one must not unregister the live one.
  if (Statics().instance.get() == this) Statics().instance = nullptr;
}

void States::InitStates() {
  if (m_inited) return;
  m_inited = true;
  RootState* root = gameObject()->GetComponentInChildren<RootState>(true);
  if (!root) throw StatesError("Root not found in " + gameObject()->name());
  m_root = root;
  for (BaseState* state : root->gameObject()->GetComponentsInChildren<BaseState>(true)) {
    // The key is the exact dynamic class, which is how the type-based operations find a state, so
    // a class can appear only once in this tree.
    std::type_index type(typeid(*state));
    if (m_states.count(type))
      throw StatesError("Dublicates states with Type: " + state->className() +
                        ". Use State with parameters or Popup state.");
    m_states[type] = state;
    // States are put in their off-stack condition before OnInit, so OnInit must not rely on an
    // active object.
    state->gameObject()->SetActive(false);
    state->SetEnabled(false);
    state->OnInit();
  }
  eng::Transform* popupRoot = nullptr;
  for (eng::Transform* child : transform()->children())
    if (child->gameObject()->name() == kPopupStatesName) {
      popupRoot = child;
      break;
    }
  if (!popupRoot) throw StatesError("PopupStates child not found");
  m_popupRoot = popupRoot;
  std::vector<BaseState*> popups = popupRoot->gameObject()->GetComponentsInChildren<BaseState>(true);
  // This container stays inactive, so a popup can run only after PushState has moved it out from
  // under it.
  popupRoot->gameObject()->SetActive(false);
  for (BaseState* state : popups) {
    // Unlike normal states, popups are not checked for duplicate classes; searches take the first
    // match.
    m_popupStates.push_back(state);
    state->SetIsPopupState(true);
    state->gameObject()->SetActive(false);
    state->SetEnabled(false);
    state->OnInit();
  }
  // The root is entered directly, since nothing is current yet and there is no stack to walk.
  SetCurrent(root);
  EnterState(root);
}

// ---- the stack ----------------------------------------------------------------------------

BaseState* States::NormalState(const std::type_info& stateType) const {
  auto it = m_states.find(std::type_index(stateType));
  return it != m_states.end() ? it->second.get() : nullptr;
}

void States::ChangeState(const std::type_info& stateType) {
  ShowLoadingScreen();
  BaseState* target = NormalState(stateType);
  if (!target) {
    state_changing = false;
    throw StatesError("State < " + ClassName(stateType) + " > not found");
  }
  if (!target->stateScene().empty()) {
    eng::Scene* active = gameObject()->world()->activeScene();
    // An empty scene name skips this test. Otherwise the active scene must match by name.
    if (!active || active->name() != target->stateScene()) {
      SceneLoadingStateBase* sceneLoader = nullptr;
      for (auto& p : m_popupStates)
        if (auto* l = dynamic_cast<SceneLoadingStateBase*>(p.get())) {
          sceneLoader = l;
          break;
        }
      if (!sceneLoader) throw StatesError("Popup State < LoadSceneState > not found");
      // Runs before the guard is taken, so the loader can change state again without being refused
      // as nested.
      sceneLoader->LoadSceneAndSetState(target);
      return;
    }
  }
  Guard guard(*this);
  // Tested under the guard, so even a nested change to the current state is refused instead of
  // passing quietly.
  if (target == m_current.get()) return;
  if (target->isPopupState()) throw StatesError(target->ToString() + " is popup");
  if (!ChangeStackToState(target)) throw StatesError("Cannot Change to " + target->ToString());
}

// Finds the anchor, the lowest stack state that is either the target's parent or the target
// itself. With Root > A > B, B current and C under Root, the walk passes B and A and stops at
// Root; B and A exit, then C is pushed.
bool States::ChangeStackToState(BaseState* target) {
  BaseState* anchor = nullptr;
  for (BaseState* walk = m_current.get(); walk;) {
    eng::Transform* targetParent = target->transform()->parent();
    if (targetParent == walk->transform()) {
      anchor = walk;
      break;
    }
    BaseState* up = walk->parent();
    if (up == target) {
      anchor = target;
      break;
    }
    walk = up;
  }
  // A target two or more levels below the nearest shared ancestor has no anchor. Nothing has been
  // exited at this point, so the stack is unchanged.
  if (!anchor) return false;
  // Must be read before the flush, after which the current state equals the anchor in either case.
  // An anchor further down was paused when its child was pushed, so it gets no second OnPaused.
  bool pauseCurrent = anchor == m_current.get();
  while (m_current && m_current.get() != anchor) FlushTopState();
  if (m_current.get() != target) {
    PushState(target, pauseCurrent);
  } else {
    // The target was disabled while paused, so it is enabled again before OnResume.
    SetCurrent(target);
    target->OnResume();
  }
  return true;
}

// OnExit runs while the state is still active, enabled and current. The state below only becomes
// m_current here; the caller must use SetCurrent if it is to run.
void States::FlushTopState() {
  BaseState* top = m_current.get();
  BaseState* below = top->parent();  // before a popup goes back under "PopupStates"
  top->OnExit();
  RemoveCurrentTag(top);
  top->gameObject()->SetActive(false);
  top->SetEnabled(false);
  if (top->isPopupState() && m_popupRoot) top->transform()->SetParent(m_popupRoot.get(), false);
  m_current = below;
}

void States::PushState(BaseState* state, bool pauseCurrent) {
  BaseState* c = m_current.get();
  if (c && pauseCurrent) {
    c->OnPaused();
    RemoveCurrentTag(c);
    // Only the component is disabled. The object stays active because the new state sits below it
    // and would be inactive along with it.
    c->SetEnabled(false);
  }
  if (state->isPopupState() && c) state->transform()->SetParent(c->transform(), false);
  // Comes before EnterState, so OnEnter runs enabled and sees itself as the current state.
  SetCurrent(state);
  EnterState(state);
}

// Calls neither OnEnter nor OnResume; the caller picks the one that fits.
void States::SetCurrent(BaseState* state) {
  m_current = state;
  state->gameObject()->SetActive(true);
  state->SetEnabled(true);
  AddCurrentTag(state);
}

void States::EnterState(BaseState* state) {
  state->OnEnter();
  onEnterToNewState().Invoke(state);
}

void States::PushPopup(const std::type_info& stateType) {
  Guard guard(*this);
  BaseState* popup = nullptr;
  for (auto& p : m_popupStates)
    if (p && typeid(*p.get()) == stateType) {
      popup = p.get();
      break;
    }
  if (!popup) throw StatesError("Popup State < " + ClassName(stateType) + " > not found");
  // Pushing the popup that is already on top does nothing and raises no error.
  if (popup == m_current.get()) return;
  if (!popup->isPopupState()) throw StatesError(popup->ToString() + " is not popup");
  PushState(popup, true);
}

void States::PopTop() {
  Guard guard(*this);
  // A state without a parent state is the bottom of the stack, and leaving it would leave nothing
  // current.
  if (!m_current || !m_current->parent()) throw StatesError("Cannot Pop " + NameOf(m_current.get()));
  FlushTopState();
  // FlushTopState moved only the pointer, so the parent still needs its component enabled and its
  // tag restored.
  SetCurrent(m_current.get());
  m_current->OnResume();
}

// The state stays active and enabled between exit and entry, so OnEnable does not run again and
// the dependency fields are not refilled.
bool States::Restart(const std::type_info& stateType) {
  ShowLoadingScreen();
  BaseState* state = NormalState(stateType);
  if (!state) throw StatesError("State < " + ClassName(stateType) + " > not found");
  if (state != m_current.get()) return false;
  state->OnExit();
  EnterState(state);
  return true;
}

void States::AddCurrentTag(BaseState* state) {
  eng::GameObject* go = state->gameObject();
  if (go->name().find(CURRENT_TAGNAME) == std::string::npos) go->SetName(go->name() + std::string(CURRENT_TAGNAME));
}

void States::RemoveCurrentTag(BaseState* state) {
  eng::GameObject* go = state->gameObject();
  std::string name = go->name();
  std::size_t at = name.find(CURRENT_TAGNAME);
  // "Garage <Current>" has the tag at 6 and becomes "Garage". A tag at position 0 is kept, since
  // cutting there would leave an empty name.
  if (at != std::string::npos && at > 0) {
    name.resize(at);
    go->SetName(name);
  }
}

}  // namespace game
