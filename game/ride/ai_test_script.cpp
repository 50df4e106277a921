#include "game/ride/ai_test_script.h"

#include "engine/core/game_object.h"
#include "game/ride/ride_manager.h"

namespace game {

void AITestScript::FixedUpdate() {
  auto* car = GetComponent<RideManager::MainVehicleScript>();
  if (!car) return;
  car->input.SetThrottle(1.0f);
  car->input.SetSteer(0.0f);
}

}  // namespace game
