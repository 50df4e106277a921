#pragma once
// The popup state that loads a state's own scene, then changes to that state. Requests that come
// during a load are coalesced: the running load completes, and only the latest request is loaded
// after it ("Ignoring." for the same state, "Stopping previous loading." for another).
// Asynchronous loads drive the progress bar, when there is one.
#include "engine/core/game_object.h"
#include "game/core/states/base_state.h"
#include "game/core/states/loading_progress_bar.h"

namespace game {

class LoadSceneState : public SceneLoadingStateBase {
 public:
  /// Load asynchronously with progress (true) or blocking (false).
  bool m_asyncLoad = true;
  /// The bar driven during an asynchronous load; may be absent.
  eng::Ref<LoadingProgressBar> m_progressBar;

  void LoadSceneAndSetState(BaseState* state) override;
  /// The state whose scene is loading, or the latest one requested during a load; none when idle.
  BaseState* currentlyLoadingSceneForState() const { return m_currentlyLoadingSceneForState.get(); }

 private:
  eng::Routine LoadBlocking(eng::Ref<BaseState> state);
  eng::Routine LoadAsync(eng::Ref<BaseState> state);
  bool RestartLevelLoadingIfNeeded(BaseState* loaded);

  eng::Ref<BaseState> m_currentlyLoadingSceneForState;
};

/// Keeps its object across scene loads.
class DontDestroy : public eng::Component {
 public:
  void Awake() override;
};

}  // namespace game
