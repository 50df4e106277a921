#pragma once
// The app state machine: one component per run, created from an object template, kept across
// scene loads and reached through its static operations.
//
// The template's object tree is the state tree. Normal states live under the root state (a
// RootState on a child object of the States object); popup states live under the direct child
// "PopupStates" and are moved under the current state while they are on the stack. The current
// state and its ancestors form the stack: the current state is active and enabled and its object
// name carries " <Current>"; paused states below it are active and disabled; states off the stack
// are inactive and disabled.
//
// Transitions (C the current state, T the target), calls in this order:
//   Change, T a direct child of C          C.OnPaused; T.OnEnter; onEnterToNewState(T)
//   Change, T a child of an ancestor A     OnExit of C and each state up to A (top first);
//                                          T.OnEnter; onEnterToNewState(T)
//   Change, T an ancestor of C             OnExit of each state above T (top first); T.OnResume
//   Change, T is C                         nothing (the loading screen is shown)
//   Change, T needs a scene not loaded     the scene-loading popup loads it and changes again
//   Push of popup T                        C.OnPaused; T moved under C; T.OnEnter; onEnterToNewState(T)
//   Pop                                    C.OnExit (back under "PopupStates" if popup); parent.OnResume
//   TryRestart, T is C                     C.OnExit; C.OnEnter; onEnterToNewState(C)
// Change, Push and Pop refuse a nested call ("Nested call in state changing!"), which includes
// calls from state operations and from onEnterToNewState handlers; the guard is cleared on every
// exit, so the machine stays usable after an exception. TryRestart and the root's first entry
// take no guard.
//
// The loading screen is shown at the start of every Change and TryRestart and never hidden here:
// whichever screen finishes the change calls HideLoadingScreen.
//
// Misuse and misconfiguration raise StatesError with the plain message texts documented at each
// operation. Main thread only; the events outlive scenes, so subscribers remove before adding.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "game/core/states/base_state.h"
#include "game/core/states/root_state.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace game {

class RootState;  // root_state.h

/// A misconfiguration or misuse of the state machine.
class StatesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class States : public eng::Component {
 public:
  static constexpr std::string_view loadingScreenTemplatePath = "GUI/LoadingScreens/LoadingScreenCanvasKV";
  static constexpr std::string_view CURRENT_TAGNAME = " <Current>";
  static constexpr std::string_view kPopupStatesName = "PopupStates";

  /// Enables the state log lines.
  bool m_debugLog = false;
  /// Forward per-frame and fixed-step calls to the current state.
  bool m_callOnUpdate = true;

  // ---- changes ----
  template <class T>
  static void Change() {
    Change(typeid(T));
  }
  /// Changes to the registered normal state of that exact class. Raises "State < X > not found",
  /// "Nested call in state changing!", "<state> is popup", "Cannot Change to <state>".
  static void Change(const std::type_info& stateType);
  /// The class of the given state object.
  static void Change(const BaseState* state);
  /// By class name: empty does nothing; an unknown name logs
  /// "[States] Type for state \"{0}\" not found!" and changes nothing.
  static void ChangeByName(std::string_view className);
  /// Restarts the current state when it is of class T; false (loading screen left shown) otherwise.
  template <class T>
  static bool TryRestart() {
    return TryRestart(typeid(T));
  }
  static bool TryRestart(const std::type_info& stateType);
  /// Pushes the popup state of class T over the current state.
  template <class T>
  static void Push() {
    Push(typeid(T));
  }
  static void Push(const std::type_info& stateType);
  /// Leaves the top state and resumes its parent.
  static void Pop();

  /// The normal state of class T if registered and alive, else the popup state of class T; raises
  /// "Popup State < X > not found" when neither exists.
  template <class T>
  static T* State() {
    return static_cast<T*>(FindState(typeid(T)));
  }
  static BaseState* FindState(const std::type_info& stateType);

  static BaseState* current();
  static States* instance();
  /// An instance exists.
  static bool isInited() { return instance() != nullptr; }
  /// An instance exists and its m_debugLog is set.
  static bool isLogEnabled();

  // ---- loading screen and scenes ----
  static void ShowLoadingScreen();
  static void HideLoadingScreen();
  /// The loading screen spawned at start; none before.
  eng::GameObject* loadingScreenGO() const { return loadingScreenGO_.get(); }
  /// Raises onAboutToLoadLevel, then loads the scene in place of the loaded ones, blocking.
  static void InitiateLevelLoading(std::string_view sceneName);
  static std::shared_ptr<eng::AsyncOperation> InitiateLevelLoadingAsync(std::string_view sceneName);

  // ---- start-up ----
  /// Instantiates the template unless an instance exists; the clone's name is cut at its first "(".
  static void Spawn(const eng::GameObject* statesTemplate);
  /// Registers the instance found in the loaded scenes. Raises "States allready inited!",
  /// "States not found in scene!".
  static void Init();
  static void PrepareAutoStartState(std::string name);
  /// Calls the current state's OnUpdate once, whatever m_callOnUpdate says.
  static void UpdateCurrentState();
  /// The registered normal states, the root included.
  std::vector<BaseState*> allStates() const;

  /// Raised after each state entry with the entered state (a plain call: a handler's exception
  /// reaches the caller of the change).
  static eng::Event<BaseState*>& onEnterToNewState();
  /// Raised before a state's scene is loaded.
  static eng::Event<>& onAboutToLoadLevel();

  /// Forgets the instance and the static state. The game never calls it; tests do.
  static void ResetStaticState();

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  struct Guard;
  void InitStates();
  void ChangeState(const std::type_info& stateType);
  bool ChangeStackToState(BaseState* target);
  void FlushTopState();
  void PushState(BaseState* state, bool pauseCurrent);
  void SetCurrent(BaseState* state);
  void EnterState(BaseState* state);
  void PushPopup(const std::type_info& stateType);
  void PopTop();
  bool Restart(const std::type_info& stateType);
  BaseState* NormalState(const std::type_info& stateType) const;
  static void AddCurrentTag(BaseState* state);
  static void RemoveCurrentTag(BaseState* state);
  static States& Require();

  eng::Ref<eng::GameObject> loadingScreenGO_;
  eng::Ref<eng::Transform> m_popupRoot;
  eng::Ref<RootState> m_root;
  eng::Ref<BaseState> m_current;
  std::map<std::type_index, eng::Ref<BaseState>> m_states;
  std::vector<eng::Ref<BaseState>> m_popupStates;
  bool m_inited = false;
  bool awakeOnInitDone = false;
  bool state_changing = false;
};

}  // namespace game
