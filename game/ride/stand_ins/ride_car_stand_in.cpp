/*
 * Both factory overloads go through Build, which makes the physics car, attaches the script
 * component and points the car's input at that component's record. The player's car is then
 * repointed at the InputManager's record if the scene has one; otherwise it keeps its own. Cars
 * leave the factory frozen, and UnFreezePlanePosition releases them.
 */
#include "game/ride/stand_ins/ride_car_stand_in.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/content/db.h"
#include "game/content/vehicle_meta.h"
#include "game/core/dependency_injector.h"
#include "game/online/protocol/account_payloads.h"
#include "game/physics/base_vehicle.h"
#include "engine/core/world.h"
#include "game/physics/vehicle_factory.h"
#include "game/ride/input_manager.h"

namespace game {
namespace {

BaseVehicle* Build(const VehicleMeta& meta, const eng::Vector3& position, const eng::Quaternion& rotation,
                   std::shared_ptr<ProtocolPayloads::PlayerInfoProxy> player) {
  BaseVehicle* car = VehicleFactory::CreateVehicle(position, rotation, meta.vehicleSettingsName);
  if (!car) return nullptr;
  auto* script = car->gameObject()->AddComponent<StandInMainVehicleScript>();
  script->vehicle = car;
  script->playerInfoProxy = std::move(player);
  car->inputData = &script->input;
  car->SetIsUserInputEnabled(true);
  car->SetIsFrozen(true);
  return car;
}

// The local player's car reads the ride's driving input when the ride scene has one.
void FollowPlayerInput(BaseVehicle* car) {
  eng::World* world = eng::World::currentOrNull();
  if (InputManager* input = world ? world->FindObjectOfType<InputManager>() : nullptr) car->inputData = input->inputData();
}

}  // namespace

void StandInMainVehicleScript::Mute(bool mute, bool stopSources) {
  muted = mute;
  // Sticky: once a call has asked for the sources to stop, a later Mute(false, false) clears muted
  // but leaves this true.
  sourcesStopped = sourcesStopped || stopSources;
  ++muteCalls;
}

void StandInMainVehicleScript::UnFreezePlanePosition() {
  // The car may be gone by now; the flag below is set either way.
  if (BaseVehicle* car = vehicle.get()) car->SetIsFrozen(false);
  unfrozen = true;
}

BaseVehicle* StandInVehicleFactory::CreateVehicle(const VehicleMeta& vehicle, const eng::Vector3& position,
                                                  const eng::Quaternion& rotation, bool controlledByPlayer) {
  BaseVehicle* car = Build(vehicle, position, rotation, nullptr);
  if (!car) return nullptr;
  // Counted only after a successful build, so a failed one leaves the count as it was.
  ++created;
  if (controlledByPlayer) FollowPlayerInput(car);
  return car;
}

BaseVehicle* StandInVehicleFactory::CreateVehicle(const std::shared_ptr<ProtocolPayloads::PlayerInfoProxy>& player,
                                                  const eng::Vector3& position, const eng::Quaternion& rotation) {
  DB* db = DI::DependencyInjector::Resolve<DB>();
  // The tests run left to right, so a missing DB, player or car gives a null record and ends in
  // the error below before anything is built.
  const VehicleMeta* meta = db && player && player->car ? db->GetVehicleById(player->car->dictId) : nullptr;
  if (!meta) {
    eng::Log::Error("No vehicle record for the battle participant's car");
    return nullptr;
  }
  BaseVehicle* car = Build(*meta, position, rotation, player);
  if (!car) return nullptr;
  ++created;
  if (player->isYou) FollowPlayerInput(car);
  return car;
}

}  // namespace game
