#pragma once
// Developer test driver: drives the car on its object at full throttle, straight ahead, from the
// physics step after it is added. The car must follow the input record of the ride's car
// component; without one it does nothing.
#include "engine/core/component.h"

namespace game {

class AITestScript : public eng::Component {
 public:
  void FixedUpdate() override;
};

}  // namespace game
