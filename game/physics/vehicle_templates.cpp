/*
 * Builds the shipped bodies, wheels and rim items from constant tables and the rim list in
 * CarModels. RegisterBuiltIn only hands the world a builder for each path; the objects are made
 * when a builder runs. A builder creates a root named after the last path segment, adds components
 * and child markers, and lets CarModels attach the visible model. The markers are wired into the
 * Car or Wheel component, so a clone has to remap those references.
 */
#include "game/physics/vehicle_templates.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/content/track/car_models.h"
#include "game/physics/car.h"
#include "game/physics/wheel.h"

namespace game {

namespace {

// The bodies sit on their springs with the collider's bottom clear of the ground.
constexpr VehicleTemplates::BodyTemplate kBodies[] = {
    //  path                   collider size             collider centre      CoM marker          exhaust (right)
    {"Vehicles/drift_coupe", {1.75f, 0.6f, 4.3f}, {0, 0.15f, 0}, {0, -0.1f, 0.05f}, {0.45f, -0.1f, -2.15f}},
    {"Vehicles/grip_sedan", {1.85f, 0.7f, 4.8f}, {0, 0.2f, 0}, {0, -0.05f, 0.2f}, {0.5f, -0.1f, -2.4f}},
    {"Vehicles/kestrel_s13", {1.7f, 0.6f, 4.4f}, {0, 0.15f, 0}, {0, -0.1f, 0.05f}, {0.45f, -0.1f, -2.2f}},
    {"Vehicles/vantor_gx", {1.82f, 0.7f, 4.75f}, {0, 0.2f, 0}, {0, -0.05f, 0.2f}, {0.5f, -0.1f, -2.37f}},
    {"Vehicles/ridgeback_86", {1.72f, 0.6f, 4.2f}, {0, 0.15f, 0}, {0, -0.12f, 0.05f}, {0.45f, -0.1f, -2.1f}},
    {"Vehicles/marlow_r34", {1.79f, 0.65f, 4.6f}, {0, 0.18f, 0}, {0, -0.08f, 0.15f}, {0.5f, -0.1f, -2.3f}},
    {"Vehicles/saltire_rx", {1.76f, 0.58f, 4.3f}, {0, 0.14f, 0}, {0, -0.12f, 0.05f}, {0.45f, -0.1f, -2.15f}},
    {"Vehicles/corvane_z", {1.95f, 0.55f, 4.55f}, {0, 0.12f, 0}, {0, -0.15f, -0.1f}, {0.55f, -0.12f, -2.27f}},
    {"Vehicles/brakk_hauler", {1.95f, 0.75f, 5.0f}, {0, 0.22f, 0}, {0, -0.02f, 0.25f}, {0.55f, -0.1f, -2.5f}},
    {"Vehicles/prototype", {1.9f, 0.55f, 4.5f}, {0, 0.12f, 0}, {0, -0.15f, -0.1f}, {0.55f, -0.12f, -2.25f}},
};

constexpr VehicleTemplates::WheelTemplate kWheels[] = {
    {"Vehicles/Wheels/rim_17", 0.31f},
    {"Vehicles/Wheels/rim_18", 0.33f},
};

// Gives "rim_17" for "Vehicles/Wheels/rim_17"; a path without a slash comes back whole.
std::string LastSegment(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The path's last segment serves both as the root's name and as the key CarModels gets for the
// model.
eng::GameObject* BuildBody(const VehicleTemplates::BodyTemplate& t) {
  eng::GameObject* root = eng::GameObject::Create(LastSegment(t.path));
  root->SetLayer(eng::Layers::NameToLayer("Vehicle"));
  auto* box = root->AddComponent<eng::BoxCollider>();
  box->SetSize(t.colliderSize);
  box->SetCenter(t.colliderCenter);
  root->AddComponent<eng::Rigidbody>();
  Car* car = root->AddComponent<Car>();
  eng::GameObject* com = eng::GameObject::Create("CoM", root->transform());
  com->transform()->SetLocalPosition(t.comMarker);
  car->comMarker = com->transform();
  // Only x is mirrored: an exhaust x of 0.45 puts the left outlet at -0.45 and the right at 0.45,
  // with the same y and z. The left one is first in exhaustPoints.
  for (float side : {-1.0f, 1.0f}) {
    eng::GameObject* outlet = eng::GameObject::Create(side < 0 ? "ExhaustLeft" : "ExhaustRight", root->transform());
    outlet->transform()->SetLocalPosition({t.exhaust.x * side, t.exhaust.y, t.exhaust.z});
    outlet->SetTag("exhaust_marker");  // where the backfire flames sit
    car->exhaustPoints.push_back(outlet->transform());
  }
  CarModels::AttachBody(root, LastSegment(t.path));
  // Runs last so that the markers and the attached model also get the root's layer; children added
  // after this would not.
  root->SetLayerRecursively(root->layer());
  return root;
}

// Rim and caliper are siblings under the root, so the rim can roll without turning the caliper.
// Only the rim gets a model here.
eng::GameObject* BuildWheel(const VehicleTemplates::WheelTemplate& t) {
  eng::GameObject* root = eng::GameObject::Create(LastSegment(t.path));
  Wheel* wheel = root->AddComponent<Wheel>();
  wheel->wheelVisual = eng::GameObject::Create("Rim", root->transform())->transform();
  CarModels::AttachWheel(wheel->wheelVisual->gameObject(), LastSegment(t.path), t.radius);
  wheel->staticWheelVisual = eng::GameObject::Create("Caliper", root->transform())->transform();
  return root;
}

// The rim items' models: "Rims/<style>", a root "rims_<style>" holding the rim's parts, sized for
// the shipped wheels' radius between 0.31 and 0.33 m.
constexpr float kRimItemRadius = 0.32f;

eng::GameObject* BuildRimItem(const std::string& style) {
  eng::GameObject* root = eng::GameObject::Create(std::string(CarModels::kRimPrefix) + style);
  root->SetLayer(eng::Layers::NameToLayer("Vehicle"));
  CarModels::AttachRim(root, style, kRimItemRadius);
  return root;
}

}  // namespace

std::span<const VehicleTemplates::BodyTemplate> VehicleTemplates::bodies() { return kBodies; }
std::span<const VehicleTemplates::WheelTemplate> VehicleTemplates::wheels() { return kWheels; }

// The HasTemplate checks make repeated calls harmless, which matters because the factory calls
// this for every vehicle. The body and wheel builders may capture their entry by reference, as the
// tables are static and outlive the world's use of them.
void VehicleTemplates::RegisterBuiltIn(eng::World& world) {
  for (const BodyTemplate& t : kBodies)
    if (!world.HasTemplate(t.path)) world.RegisterTemplate(std::string(t.path), [&t] { return BuildBody(t); });
  for (const WheelTemplate& t : kWheels)
    if (!world.HasTemplate(t.path)) world.RegisterTemplate(std::string(t.path), [&t] { return BuildWheel(t); });
  // The style is captured by value, so the builder does not depend on the list it was read from.
  for (const std::string& style : CarModels::rimItems())
    if (const std::string path = "Rims/" + style; !world.HasTemplate(path))
      world.RegisterTemplate(path, [style] { return BuildRimItem(style); });
}

}  // namespace game
