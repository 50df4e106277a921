#include "game/ride/car/gd_vehicle_factory.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/cull_group.h"
#include "game/content/db.h"
#include "game/content/vehicle_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/utils_common.h"
#include "game/online/battle/server_network_vehicle.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/vehicle_factory.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/input_manager.h"
#include "game/ride/ride_manager.h"

namespace game {

BaseVehicle* GDVehicleFactory::CreateVehicle(const VehicleMeta& vehicle, const eng::Vector3& position,
                                             const eng::Quaternion& rotation, bool controlledByPlayer) {
  return CreateVehicle(vehicle, position, rotation, controlledByPlayer, nullptr);
}

BaseVehicle* GDVehicleFactory::CreateVehicle(const VehicleMeta& vehicle, const eng::Vector3& position,
                                             const eng::Quaternion& rotation, bool controlledByPlayer,
                                             std::shared_ptr<ProtocolPayloads::CarProxy> carRecord) {
  eng::Log::Info("CreateVehicle !!!");
  // The null participant is what makes SetupVehicle start the network component locally and create
  // a payload of its own.
  return Build(vehicle, position, rotation, controlledByPlayer, nullptr, std::move(carRecord));
}

BaseVehicle* GDVehicleFactory::CreateVehicle(const std::shared_ptr<ProtocolPayloads::PlayerInfoProxy>& player,
                                             const eng::Vector3& position, const eng::Quaternion& rotation) {
  DB* db = DI::DependencyInjector::Resolve<DB>();
  // An absent participant or car gives id 0, which is used for the log alone: the lookup below is
  // skipped in that case.
  const int carId = player && player->car ? player->car->dictId : 0;
  const VehicleMeta* meta = db && player && player->car ? db->GetVehicleById(carId) : nullptr;
  if (!meta) {
    eng::Log::Error("No vehicle record for the participant's car id " + std::to_string(carId));
    return nullptr;
  }
  // A record was found, so `player` and its car are known to be non-null here. The participant's
  // isYou decides whether the car takes user input.
  return Build(*meta, position, rotation, player->isYou, player, player->car);
}

BaseVehicle* GDVehicleFactory::Build(const VehicleMeta& meta, const eng::Vector3& position,
                                     const eng::Quaternion& rotation, bool controlled,
                                     std::shared_ptr<ProtocolPayloads::PlayerInfoProxy> player,
                                     std::shared_ptr<ProtocolPayloads::CarProxy> carRecord) {
  BaseVehicle* car = VehicleFactory::CreateVehicle(position, rotation, meta.vehicleSettingsName);
  if (!car) {
    eng::Log::Error("Could not build the physics car of vehicle " + std::to_string(meta.id) + " (" +
                    meta.vehicleSettingsName + ")");
    return nullptr;
  }
  SetupVehicle(*car, controlled, meta, std::move(player), std::move(carRecord));
  UtilsCommon::SetLayerForObject(car->gameObject(), eng::Layers::NameToLayer(VEHICLE_LAYER_NAME), true);
  if (hooks.spawnDriver) hooks.spawnDriver(*car);
  // One view test for the whole car and its driver instead of one per part. The parts that move on
  // the car (wheels on their suspension and steering, the driver) stay well within a metre of
  // where they are built.
  car->gameObject()->AddComponent<eng::CullGroup>()->Fit(1.0f);
  return car;
}

void GDVehicleFactory::SetupVehicle(BaseVehicle& car, bool controlled, const VehicleMeta& meta,
                                    std::shared_ptr<ProtocolPayloads::PlayerInfoProxy> player,
                                    std::shared_ptr<ProtocolPayloads::CarProxy> carRecord) {
  eng::GameObject* object = car.gameObject();
  // 1. The car component.
  auto* script = object->AddComponent<MainVehicleScript>();
  // The car is linked ahead of the full SetupScript because the sound hook is handed this script
  // earlier.
  script->SetBaseVehicle(&car);
  // 2. Sound.
  if (eng::GameObject* sound = LoadAndInstantiateTemplate(meta.soundPrefabName, car.transform()))
    if (hooks.setupSound) hooks.setupSound(*sound, car, *script);
  // 3. Tyre smoke and skidmarks.
  if (eng::GameObject* effects = LoadAndInstantiateTemplate(meta.skidAndSmokePrefabName, car.transform()))
    if (hooks.setupSkidmarks) hooks.setupSkidmarks(*effects, car);
  // 4. The drift detector.
  if (hooks.addDriftDetector) hooks.addDriftDetector(car);
  // 5. Input.
  if (controlled) {
    if (hooks.addFollowSpline) hooks.addFollowSpline(car);
    // Without an input manager the car's inputData is left as it was, though user input is still
    // switched on.
    if (InputManager* input = DI::DependencyInjector::Resolve<InputManager>()) car.inputData = input->inputData();
    car.SetIsUserInputEnabled(true);
  } else {
    // The record belongs to the car component and the car just points to it, so it must not be
    // used after that component is gone.
    car.inputData = script->MakeOwnInputRecord();
    car.SetIsUserInputEnabled(false);
  }
  car.SetIsTractionControlEnabled(false);
  // 6. The steering assistant (switched off again by the car component for user input).
  car.SetIsSteeringAssistantEnabled(controlled);
  // 7-8. The network component; a single-player car samples on its own clock and gets a local payload.
  auto* network = object->AddComponent<ServerNetworkVehicle>();
  // Each sample carries the local player's drift points of the ride (the HUD's figure).
  network->driftPointsSource = [] {
    // Looked up at each sample, not captured, so the figure follows the ride of the moment;
    // without a ride it is 0.
    RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
    return ride ? ride->totalRideDPForGUI() : 0;
  };
  if (!player) {
    network->SetupScript(&car, controlled, 0, TICK_DURATION_FOR_SERVER_NETWORK_VEHICLE, NetworkMode::Default);
    std::shared_ptr<ProtocolPayloads::UserInfoProxy> profile =
        hooks.localProfile ? hooks.localProfile() : nullptr;
    // The profile is copied because its id may be replaced just below, and the object the hook
    // returned must not change. With profile id 7 and a car record of player 42, the payload and
    // the customisation both get 42, while the hook's object still says 7.
    auto info = profile ? std::make_shared<ProtocolPayloads::UserInfoProxy>(*profile)
                        : std::make_shared<ProtocolPayloads::UserInfoProxy>();
    if (carRecord) info->id = carRecord->playerId;
    // The local payload is marked isYou even when the car is not controlled, so such a car gets no
    // opponent's map marker. From here on `player` is non-null, which the user id passed to the
    // customisation relies on.
    player = std::make_shared<ProtocolPayloads::PlayerInfoProxy>(0, true, false, info, carRecord);
  }
  // 9. The car component proper.
  script->SetupScript(&car, network, meta, player, true);
  // 10. Customisation.
  if (hooks.setupCustomization)
    hooks.setupCustomization(car, meta, *script, carRecord, player->info ? player->info->id : 0);
  // 11.
  FreezeVehicleIfNeeded(*script);
}

eng::GameObject* GDVehicleFactory::LoadAndInstantiateTemplate(std::string_view path, eng::Transform* parent) {
  if (path.empty()) {
    eng::Log::Error("prefabName is null!");
    return nullptr;
  }
  eng::World& world = eng::World::current();
  eng::GameObject* original = world.GetTemplate(path);
  if (!original) {
    eng::Log::Error("Cant load prefabName=" + std::string(path));
    return nullptr;
  }
  eng::GameObject* copy = world.Instantiate(original);
  // Parenting first and zeroing the position after it puts the copy at the parent's origin. In the
  // other order the copy would go to the world's origin and keep that place when parented.
  if (parent) copy->transform()->SetParent(parent, true);
  copy->transform()->SetLocalPosition(eng::Vector3::zero);
  return copy;
}

void GDVehicleFactory::FreezeVehicleIfNeeded(MainVehicleScript& script) {
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  if (!ride) return;
  // A car built in another state, such as while riding, is left free to move.
  const RideManager::RideState state = ride->currentRideState();
  if (state == RideManager::RideState::loading || state == RideManager::RideState::startCountDown)
    script.FreezePlanePosition();
}

}  // namespace game
