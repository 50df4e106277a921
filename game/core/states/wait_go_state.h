#pragma once
// A popup state that waits for an object to be destroyed and then pops itself.
#include "engine/core/game_object.h"
#include "game/core/states/base_state.h"

namespace eng {
class GameObject;
}

namespace game {

class WaitGOState : public BaseState {
 public:
  /// Stores the target and pushes the WaitGOState.
  static void PushWaiting(eng::GameObject* target);
  void OnUpdate() override;

  eng::Ref<eng::GameObject> m_targetGO;
};

}  // namespace game
