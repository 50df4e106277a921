/*
 * Raises StatesError when the root still receives a per-frame call.
 */
#include "game/core/states/root_state.h"

#include "game/core/states/states.h"

namespace game {

void RootState::OnUpdate() { throw StatesError("Root not allowed to be current!"); }

}  // namespace game
