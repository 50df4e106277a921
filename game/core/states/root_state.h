#pragma once
// The root of the state tree. It is current only during start-up, between registration and the
// machine's first frame, and refuses per-frame calls ("Root not allowed to be current!").
#include "game/core/states/base_state.h"

namespace game {

class RootState : public BaseState {
 public:
  void OnUpdate() override;
};

}  // namespace game
