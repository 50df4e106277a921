/*
 * Connects the car pictures to the ride's car building and to the car's sound through two
 * callbacks. Neither captures anything: the vehicle factory is looked up when a picture's car is
 * built, so the one in force then is used, not the one at install time.
 */
#include "game/ride/car/car_picture_hooks.h"

#include <memory>

#include "engine/core/game_object.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/ride_neighbours.h"
#include "game/shortcuts/car_picture.h"

namespace game {

void InstallCarPictureHooks() {
  CarPictureNeighbours::SetVehicleFactory([](const VehicleMeta& record, const eng::Vector3& position,
                                             const eng::Quaternion& rotation, bool controlledByPlayer,
                                             const ProtocolPayloads::CarProxy& car) {
    // The picture keeps the record as it is when taken.
    return RideNeighbours::vehicleFactory().CreateVehicle(record, position, rotation, controlledByPlayer,
                                                          std::make_shared<ProtocolPayloads::CarProxy>(car));
  });
  CarPictureNeighbours::SetCarSoundMute([](eng::GameObject* car, bool muted, bool stopPlaying) {
    // A null car, a car without the component and a car without a sound all give false, so true
    // tells the caller that the mute was passed on.
    MainVehicleScript* script = car ? car->GetComponent<MainVehicleScript>() : nullptr;
    if (!script || !script->hasCarSound()) return false;
    script->Mute(muted, stopPlaying);
    return true;
  });
}

}  // namespace game
