// The arcade drift layer of the car: the mode logic (ProcessCheats, right after the input is read)
// and the velocity and yaw part (ProcessDriftPhysics, at the end of the fixed step).
//
// Until the layer is in, both leave the car to its tyres: driftCheatEnabledParam stays 0, so the
// wheels put their lateral, deflection and drive forces on the body.
#include "game/physics/car.h"

namespace game {

void Car::ProcessCheats() {}

void Car::ProcessDriftPhysics() {}

}  // namespace game
