#pragma once
// The base of every app state: a scene component on its own object in the state machine's
// template. The object tree is the state tree: a state's parent state is the state on its parent
// object. See states.h for how the machine moves between states.
//
// Each time the component is enabled (whenever the state becomes current) its dependency fields
// are filled through InjectDependencies, so services are in place before OnEnter. A subclass with
// dependency fields overrides InjectDependencies with its own
// `DI::DependencyInjector::MakeDependenciesInjected(this)`.
//
// Copyable: the machine's template is cloned by copy. Main thread only.
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace game {

class BaseState : public eng::Component {
 public:
  /// Name of the scene this state needs; empty: any scene.
  const std::string& stateScene() const { return m_stateScene; }
  void SetStateScene(std::string scene) { m_stateScene = std::move(scene); }
  bool isPopupState() const { return m_isPopupState; }
  void SetIsPopupState(bool popup) { m_isPopupState = popup; }
  /// The state on the parent object of this state's object; none when there is none.
  BaseState* parent() const;
  /// This state is the machine's current state.
  bool isCurrent() const;

  /// "{0} ({1})": the object name without the current tag, and the state's class name.
  virtual std::string ToString() const;
  /// Log lines "ENTER", "EXIT", "PAUSED", "RESUME" (when state logging is on).
  virtual void OnEnter();
  virtual void OnExit();
  virtual void OnPaused();
  virtual void OnResume();
  /// Once, at registration.
  virtual void OnInit() {}
  /// Every frame / fixed step while current.
  virtual void OnUpdate() {}
  virtual void OnFixedUpdate() {}

  /// The state's class name ("GarageState").
  std::string className() const;

  /// Writes "[States] \t{0}: {1}" ({0} the message, {1} the state) when state logging is on.
  static void LogState(const BaseState* state, std::string_view message);
  /// The state on the child object of that name under the root, or none.
  static BaseState* FindChildState(eng::Transform* root, std::string_view name);

  void OnEnable() override;

 protected:
  /// Fills the dependency fields of the concrete class; nothing here.
  virtual void InjectDependencies() {}

  std::string m_stateScene;
  bool m_isPopupState = false;
};

/// A popup state that loads another state's scene and then changes to it (the machine hands a
/// change over to it when the target state needs a scene that is not loaded).
class SceneLoadingStateBase : public BaseState {
 public:
  virtual void LoadSceneAndSetState(BaseState* state) = 0;
};

}  // namespace game
