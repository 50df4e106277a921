/*
 * Polls the watched object on each update and treats a pending destruction as gone.
 */
#include "game/core/states/wait_go_state.h"

#include "engine/core/game_object.h"
#include "game/core/states/states.h"

namespace game {

void WaitGOState::PushWaiting(eng::GameObject* target) {
  // Stored before the push; a null target makes the first update pop.
  States::State<WaitGOState>()->m_targetGO = target;
  States::Push<WaitGOState>();
}

void WaitGOState::OnUpdate() {
  eng::GameObject* target = m_targetGO.get();
  if (!target || target->destroyPending()) States::Pop();
}

}  // namespace game
