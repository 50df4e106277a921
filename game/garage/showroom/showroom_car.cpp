/*
 * Builds and tends the car shown in the garage. Start looks up the selected vehicle and hands it
 * to RespawnVehicle, which replaces the scene's car, prepares the new one and registers it with
 * the manager; Update then reads it back from there to hold it over the stand. A helper added to
 * each new car damps its body after a delay. The free function at the end wires the spawner and
 * the orbit camera into a loaded scene by object name.
 */
#include "game/garage/showroom/showroom_car.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/type_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/content/db.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/settings_proxy.h"
#include "game/physics/settings/vehicle_settings.h"
#include "game/garage/showroom/garage_orbit_rotator.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/car_sound_templates.h"
#include "game/ride/ride_effects_templates.h"
#include "game/ride/ride_neighbours.h"

namespace game {

void BikeSpawner::Start() {
  DI::DependencyInjector::MakeDependenciesInjected(this);
  GDManager* gd = m_gdManager.get();
  DB* db = m_db.get();
  const int carId = gd ? gd->lastSelectedCarId() : -1;
  const VehicleMeta* meta = db ? db->GetVehicleById(carId) : nullptr;
  // With no vehicle found, the scene stays as it is, including a car already in it.
  if (!meta) {
    eng::Log::Error("BikeSpawner: no dictionary vehicle " + std::to_string(carId));
    return;
  }
  RespawnVehicle(*meta);
}

void BikeSpawner::RespawnVehicle(const VehicleMeta& vehicle) {
  eng::World& world = eng::World::current();
  // The search has to come before the new car is created, or it could find and destroy that one.
  // The old car goes even if the steps below stop early.
  if (BaseVehicle* old = world.FindObjectOfType<BaseVehicle>()) world.Destroy(old->gameObject());
  eng::Transform* stand = m_positionHolder.get();
  if (!stand) {
    eng::Log::Error("BikeSpawner: no stand");
    return;
  }
  // The engine sounds and tyre effects the dictionary's cars name, as in a ride.
  GlobalOverallSettings();
  CarSoundTemplates::Register(world);
  RideEffectsTemplates::Register(world);
  CarsController* cars = ExtensionsCommon::carsController();
  // May be null, when there is no controller or no record of this car; the factory is called
  // either way.
  std::shared_ptr<ProtocolPayloads::CarProxy> owned = cars ? cars->GetCarData(vehicle.id) : nullptr;
  BaseVehicle* car = RideNeighbours::gameVehicleFactory().CreateVehicle(vehicle, stand->position(), stand->rotation(),
                                                                        true, std::move(owned));
  if (!car) return;
  car->SetIsFrozen(false);
  // Rotation about X stays free, so the body can still pitch as it settles on its suspension.
  if (eng::Rigidbody* body = car->rigidbody())
    body->SetConstraints(eng::RigidbodyConstraints::FreezeRotationY | eng::RigidbodyConstraints::FreezeRotationZ);
  if (auto* proxy = car->gameObject()->GetComponent<SettingsProxy>(); proxy && proxy->settings.vehicleSettings) {
    // The loop runs over the addresses of the two settings pointers, so an axle without settings
    // is skipped and the other is still changed.
    for (auto* axle : {&proxy->settings.vehicleSettings->frontSuspensionSettings,
                       &proxy->settings.vehicleSettings->rearSuspensionSettings})
      if (*axle) {
        (*axle)->spring = kShowroomSpring;
        (*axle)->damperRelaxation = kShowroomDamperRelaxation;
      }
  }
  car->transform()->SetParent(stand, true);
  auto* script = car->gameObject()->GetComponent<MainVehicleScript>();
  // Muting, brakes, registration and damping all need the script; a car without one stays on the
  // stand with none of them.
  if (!script) return;
  script->Mute(true, false);
  InputDataHolder* input = script->MakeOwnInputRecord();
  // Both flags are set before the record is given to the car, so it never reads this record with
  // the brakes off.
  input->forcedPermanentFrontHandbreak = true;
  input->forcedPermanentRearHandbreak = true;
  car->inputData = input;
  // Update finds the car through this registration and does nothing without it.
  if (GDManager* gd = m_gdManager.get()) gd->SetGarageCarInstance(script);
  // Each respawned car gets a new helper, so the delay before damping starts afresh with every
  // car.
  script->gameObject()->AddComponent<GarageCarAntishaker>();
}

void BikeSpawner::Update() {
  GDManager* gd = m_gdManager.get();
  MainVehicleScript* car = gd ? gd->garageCarInstance<MainVehicleScript>() : nullptr;
  eng::Transform* stand = m_positionHolder.get();
  if (!car || !stand) return;
  eng::Transform* t = car->transform();
  // Height is kept so that the suspension can work: with the stand at (3, 0, 5), a car at (3.1,
  // 0.6, 4.9) moves to (3, 0.6, 5).
  eng::Vector3 p = t->position();
  const eng::Vector3 s = stand->position();
  p.x = s.x;
  p.z = s.z;
  t->SetPosition(p);
}

void BikeSpawner::OnDestroy() { DI::DependencyInjector::RemoveObject(this); }

void GarageCarAntishaker::Start() {
  startTime = eng::Time::realtimeSinceStartup();
  // The vehicle's own body is preferred, with the one on this object as fallback. If neither
  // exists, Update returns at once.
  if (auto* car = gameObject()->GetComponent<MainVehicleScript>(); car && car->baseVehicle())
    rigidbody_ = car->baseVehicle()->rigidbody();
  if (!rigidbody_) rigidbody_ = gameObject()->GetComponent<eng::Rigidbody>();
}

void GarageCarAntishaker::Update() {
  eng::Rigidbody* body = rigidbody_.get();
  // High drag from the first frame would slow the car's drop onto its springs, so it gets time to
  // settle first.
  if (!body || eng::Time::realtimeSinceStartup() - startTime < startDeltaTime) return;
  // With 0.02 s frames, drag rising from 0 toward 10 goes 0.2, 0.396 and so on. The clamp stops a
  // long frame from overshooting.
  const float k = std::clamp(eng::Time::deltaTime(), 0.0f, 1.0f);
  body->SetDrag(body->drag() + (targetDrag - body->drag()) * k);
  body->SetAngularDrag(body->angularDrag() + (targetAngularDrag - body->angularDrag()) * k);
}

void PositionAndRotationLinker::Update() {
  eng::Transform* from = target.get();
  if (!from) return;
  transform()->SetPositionAndRotation(from->position(), from->rotation());
}

namespace {

// Walks every transform in the world and returns the first with this name, or null; fit for
// one-time setup rather than per-frame use.
eng::Transform* FindNamed(std::string_view name) {
  for (eng::Transform* t : eng::World::current().FindObjectsOfType<eng::Transform>())
    if (t->gameObject()->name() == name) return t;
  return nullptr;
}

}  // namespace

void AddShowroomToGarageScene() {
  if (eng::Transform* stand = FindNamed("CarStand")) {
    auto* spawner = eng::GameObject::Create("BikeSpawner")->AddComponent<BikeSpawner>();
    // Must be set before the spawner's Start runs, since RespawnVehicle gives up without a stand.
    spawner->m_positionHolder = stand;
  } else {
    eng::Log::Error("The garage has no CarStand");
  }
  if (eng::Transform* camera = FindNamed("Main Camera")) {
    auto* orbit = camera->gameObject()->AddComponent<GarageOrbitRotator>();
    // This may be null; the rotator's Start then puts its orbit centre at the camera's own
    // position.
    orbit->defaultTarget = FindNamed("CameraTarget");
    orbit->SetUsualAutoChangeRotationSpeed();
  } else {
    eng::Log::Error("The garage has no Main Camera");
  }
}

}  // namespace game

KV_COMPONENT(game::BikeSpawner, "BikeSpawner");
KV_COMPONENT(game::GarageCarAntishaker, "GarageCarAntishaker");
KV_COMPONENT(game::PositionAndRotationLinker, "PositionAndRotationLinker");
