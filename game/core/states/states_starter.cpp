/*
 * Validates both settings before touching the machine, so a misconfigured starter changes nothing.
 */
#include "game/core/states/states_starter.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/core/states/states.h"

namespace game {

void StatesStarter::Start() {
  if (!m_statesTemplate) throw StatesError("States Template in StatesStarter not setted");
  if (m_startStateType.empty()) throw StatesError("startStateType in StatesStarter not setted");
  States::PrepareAutoStartState(m_startStateType);
  // Searches the world instead of asking isInited, so a machine present but not yet registered
  // also counts.
  if (!gameObject()->world()->FindObjectOfType<States>(true)) States::Spawn(m_statesTemplate.get());
  gameObject()->world()->Destroy(gameObject());
}

}  // namespace game
