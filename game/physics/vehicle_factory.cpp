/*
 * Turns a named vehicle record into an initialised vehicle in the current world. CreateVehicle
 * loads the record, registers the templates and picks the component class from the body type;
 * Build then spawns the body, hangs four wheels on it, adds engine and transmission and runs
 * Initialize. The parts hold pointers into the one loaded record, so it lives as long as any of
 * them does. A failed step returns null up the chain, and the event is raised only after a
 * complete build.
 */
#include "game/physics/vehicle_factory.h"

#include <string>

#include "engine/core/enum_table.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/physics/car.h"
#include "game/physics/engine.h"
#include "game/physics/extensions.h"
#include "game/physics/motorcycle.h"
#include "game/physics/motorcycle_templates.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/settings_proxy.h"
#include "game/physics/settings/vehicle_settings.h"
#include "game/physics/transmission.h"
#include "game/physics/vehicle_templates.h"
#include "game/physics/wheel.h"

namespace game {

namespace {

// The class names the error texts give.
template <class T>
constexpr std::string_view kComponentName = "";
// Spawn puts this name in its error texts; a component type without a specialisation would be
// logged with an empty name.
template <>
constexpr std::string_view kComponentName<Car> = "Car";
template <>
constexpr std::string_view kComponentName<Wheel> = "Wheel";
template <>
constexpr std::string_view kComponentName<Motorcycle> = "Motorcycle";

/// A record of the vehicle record that shares the vehicle record's lifetime.
template <class T>
std::shared_ptr<T> Part(const std::shared_ptr<VehicleSettings>& vehicle, std::optional<T>& part) {
  // The aliasing constructor points at the part but counts references on the whole vehicle record,
  // so nothing is copied and the part cannot outlive its owner. An absent part becomes null, which
  // Spawn rejects.
  return part ? std::shared_ptr<T>(vehicle, &*part) : nullptr;
}

// A value without a name in the enum table is written as its number, so the error text still
// identifies it.
std::string BodyTypeName(BodySettings::BodyType type) {
  std::string_view name = eng::EnumToString(type);
  return name.empty() ? std::to_string(eng::EnumToInt(type)) : std::string(name);
}

// The body comes first because its transform is the slot that the wheels are parented to. From
// then on, each failure destroys the body object before returning null.
template <class V>
V* Build(const std::shared_ptr<VehicleSettings>& v, const eng::Vector3& position, const eng::Quaternion& rotation) {
  V* body = VehicleFactory::Spawn<V>(Part(v, v->bodySettings), position, rotation);
  if (!body) return nullptr;
  eng::GameObject* bodyObject = body->gameObject();
  eng::Transform* slot = body->transform();
  // Front left, front right, rear left, rear right; Initialize moves them into place.
  Wheel* wheels[4] = {};
  for (int k = 0; k < 4; ++k) {
    // The index encodes the position: k < 2 is front and odd is right, so k = 3 takes the rear
    // record and becomes the right wheel. Initialize receives them in this same order.
    wheels[k] = VehicleFactory::Spawn<Wheel>(Part(v, k < 2 ? v->frontWheelsSettings : v->rearWheelsSettings), slot);
    if (!wheels[k]) {
      eng::World::current().DestroyImmediate(bodyObject);
      return nullptr;
    }
    wheels[k]->isRightWheel = k % 2 == 1;
  }
  auto* engine = bodyObject->AddComponent<Engine>();
  engine->SetSettings(Part(v, v->engineSettings));
  auto* transmission = bodyObject->AddComponent<Transmission>();
  transmission->SetSettings(Part(v, v->transmissionSettings));
  if (!body->Initialize(engine, transmission, Part(v, v->frontSuspensionSettings), Part(v, v->rearSuspensionSettings),
                        wheels[0], wheels[1], wheels[2], wheels[3])) {
    // A car that could not be set up would never step; its reason is in the log.
    eng::World::current().DestroyImmediate(bodyObject);
    return nullptr;
  }
  // Added only once Initialize has succeeded; it shares the record the components use, not a copy.
  auto* proxy = bodyObject->AddComponent<SettingsProxy>();
  proxy->settings = SettingsProxy::CarSettings{GlobalOverallSettings(), v};
  return body;
}

}  // namespace

template <class T, class R>
T* VehicleFactory::Spawn(std::shared_ptr<R> record, const eng::Vector3& position, const eng::Quaternion& rotation) {
  const std::string name(kComponentName<T>);
  if (!record) {
    eng::Log::Error("Could not spawn " + name + " from null settings");
    return nullptr;
  }
  eng::World& world = eng::World::current();
  eng::GameObject* prefab = world.GetTemplate(record->prefabPath);
  if (!prefab) {
    eng::Log::Error("Could not load template for " + name + " from path " + record->prefabPath);
    return nullptr;
  }
  // A failed instantiation and a missing component end in the same error; only the latter leaves
  // an instance to destroy.
  eng::GameObject* instance = world.Instantiate(prefab, position, rotation);
  T* component = instance ? instance->GetComponent<T>() : nullptr;
  if (!component) {
    eng::Log::Error("Template for " + name + " from path " + record->prefabPath + " does not contain required script " +
                    name);
    if (instance) world.DestroyImmediate(instance);
    return nullptr;
  }
  // The record is moved only here, since the error text above still reads its prefabPath.
  component->SetSettings(std::move(record));
  return component;
}

template <class T, class R>
T* VehicleFactory::Spawn(std::shared_ptr<R> record, eng::Transform* slot) {
  if (!record || !slot) {
    eng::Log::Error("Could not spawn " + std::string(kComponentName<T>) + " from null settings or slot");
    return nullptr;
  }
  T* component = Spawn<T>(std::move(record), slot->position(), slot->rotation());
  if (component) component->transform()->SetParent(slot, true);
  return component;
}

// The template bodies live in this source file, so other files can link only against the
// combinations instantiated here. Motorcycle is instantiated implicitly through Build.
template Car* VehicleFactory::Spawn<Car, BodySettings>(std::shared_ptr<BodySettings>, const eng::Vector3&,
                                                       const eng::Quaternion&);
template Car* VehicleFactory::Spawn<Car, BodySettings>(std::shared_ptr<BodySettings>, eng::Transform*);
template Wheel* VehicleFactory::Spawn<Wheel, WheelSettings>(std::shared_ptr<WheelSettings>, const eng::Vector3&,
                                                            const eng::Quaternion&);
template Wheel* VehicleFactory::Spawn<Wheel, WheelSettings>(std::shared_ptr<WheelSettings>, eng::Transform*);

BaseVehicle* VehicleFactory::CreateVehicle(const eng::Vector3& position, const eng::Quaternion& rotation,
                                           std::string_view vehicleSettingsName) {
  std::shared_ptr<VehicleSettings> v = BaseSettings::LoadSettings<VehicleSettings>(vehicleSettingsName);
  if (!v) return nullptr;  // the loader's error stands in the log
  // Must precede Build, because Spawn looks the prefab paths up in the world.
  VehicleTemplates::RegisterBuiltIn(eng::World::current());

  BaseVehicle* vehicle = nullptr;
  switch (v->bodySettings->type) {
    case BodySettings::BodyType::Car:
      vehicle = Build<Car>(v, position, rotation);
      break;
    case BodySettings::BodyType::Motorcycle:
      MotorcycleTemplates::RegisterBuiltIn(eng::World::current());
      vehicle = Build<Motorcycle>(v, position, rotation);
      break;
    default:
      eng::Log::Error("Unsupported vehicle type: " + BodyTypeName(v->bodySettings->type));
      return nullptr;
  }
  if (!vehicle) return nullptr;
  Extensions::SafeCall(onVehicleCreated, vehicle);
  return vehicle;
}

}  // namespace game
