#pragma once
// Developer test driver: drives the car on its object at full throttle, straight ahead, from the
// physics step after it is added, by forcing the throttle and steer of the input record the car
// reads (whatever else writes to it); a car without a record is left alone.
#include "engine/core/component.h"

namespace game {

class AITestScript : public eng::Component {
 public:
  void FixedUpdate() override;
};

}  // namespace game
