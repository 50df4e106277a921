/*
 * Serves scene requests one at a time through a single field, m_currentlyLoadingSceneForState. The
 * first request fills it and starts one of two coroutines, which load the scene and then call
 * RestartLevelLoadingIfNeeded. That call empties the field and either begins again with a newer
 * state or lets the coroutine change to the state it loaded.
 */
#include "game/app/load_scene_state.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "game/core/states/states.h"

namespace game {
namespace {

const char* Mode(bool async) { return async ? "async mode" : "sync mode"; }

}  // namespace

void DontDestroy::Awake() { gameObject()->world()->DontDestroyOnLoad(gameObject()); }

void LoadSceneState::LoadSceneAndSetState(BaseState* state) {
  if (!state) return;
  if (!m_currentlyLoadingSceneForState) {
    m_currentlyLoadingSceneForState = state;
    if (States::isLogEnabled())
      eng::Log::Info("[LoadSceneState] Loading scene \"" + state->stateScene() + "\" for state " + state->ToString() +
                     " (" + Mode(m_asyncLoad) + ")");
    States::Push<LoadSceneState>();
    if (m_asyncLoad) StartCoroutine(LoadAsync(state));
    else StartCoroutine(LoadBlocking(state));
    return;
  }
  BaseState* loading = m_currentlyLoadingSceneForState.get();
  if (States::isLogEnabled())
    eng::Log::Warning("[LoadSceneState] Loading scene \"" + state->stateScene() + "\" for state " + state->ToString() +
                      " (" + Mode(m_asyncLoad) + ") request while already being loading scene for state " +
                      loading->gameObject()->name() + ". " +
                      (loading == state ? "Ignoring." : "Stopping previous loading."));
  // Only the record changes. The running coroutine keeps its own state argument, so if A is
  // loading and B then C are requested, C is loaded next and B never is.
  m_currentlyLoadingSceneForState = state;
}

bool LoadSceneState::RestartLevelLoadingIfNeeded(BaseState* loaded) {
  BaseState* latest = m_currentlyLoadingSceneForState.get();
  // Emptied before the call below, because LoadSceneAndSetState would take a filled field for a
  // load in progress and start nothing.
  m_currentlyLoadingSceneForState = nullptr;
  if (latest && latest != loaded) {
    LoadSceneAndSetState(latest);
    return true;
  }
  return false;
}

eng::Routine LoadSceneState::LoadBlocking(eng::Ref<BaseState> state) {
  States::InitiateLevelLoading(state->stateScene());
  co_await eng::NextFrame{};
  if (!RestartLevelLoadingIfNeeded(state.get()) && state) States::Change(state.get());
}

eng::Routine LoadSceneState::LoadAsync(eng::Ref<BaseState> state) {
  co_await eng::WaitForFixedUpdate{};
  if (m_progressBar) m_progressBar->Show();
  auto op = States::InitiateLevelLoadingAsync(state->stateScene());
  for (;;) {
    float reported = (!op || op->isDone()) ? 1.0f : op->progress();
    if (m_progressBar) m_progressBar->UpdateProgressStep(reported);
    co_await eng::NextFrame{};
    // Tests the value read before the frame wait, so a full bar stays up for one frame before
    // Done. A null operation counts as 1.0 and ends the loop the same way.
    if (reported >= 1.0f) break;
  }
  if (m_progressBar) m_progressBar->Done();
  if (!RestartLevelLoadingIfNeeded(state.get()) && state) States::Change(state.get());
}

}  // namespace game
