#include "game/ride/ai_test_script.h"

#include "engine/core/game_object.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"

namespace game {

void AITestScript::FixedUpdate() {
  auto* car = GetComponent<BaseVehicle>();
  if (!car || !car->inputData) return;
  car->inputData->forcedPermanentThrottle = 1.0f;
  car->inputData->forcedPermanentSteer = 0.0f;
}

}  // namespace game
