/*
 * Builds motorcycle bodies and wheels in code from constant tables of positions and sizes.
 * RegisterBuiltIn hands the world one builder per table row under that row's path. The body
 * builder sets up the physics root first and then grows the visual tree from parent to child,
 * since a node needs its parent to exist. The transforms it stores in the Motorcycle component are
 * the ones that component later poses at run time, so the nesting chosen here decides which parts
 * move together.
 */
#include "game/physics/motorcycle_templates.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/content/track/car_models.h"
#include "game/physics/motorcycle.h"
#include "game/physics/wheel.h"

namespace game {

namespace {

// The wheel centres are where the wheels sit on their springs with the record of the same name
// (axle shifts 700 mm, mounting points 250 mm down, about 50 mm of compression out of 120 mm).
constexpr MotorcycleTemplates::BodyTemplate kBodies[] = {
    {.path = "Vehicles/sport_bike",
     .colliderSize = {0.5f, 0.6f, 1.9f},
     .colliderCenter = {0, 0.15f, 0},
     .comMarker = {0, -0.05f, 0},
     .exhaust = {0.18f, -0.15f, -0.95f},
     .steeringHead = {0, 0.35f, 0.62f},
     .frontWheel = {0, -0.32f, 0.7f},
     .swingArmPivot = {0, -0.32f, -0.1f},
     .rearWheel = {0, -0.32f, -0.7f}},
};

constexpr MotorcycleTemplates::WheelTemplate kWheels[] = {
    {"Vehicles/Wheels/moto_17", 0.3f},
};

std::string LastSegment(std::string_view path) {
  // "Vehicles/sport_bike" gives "sport_bike", and a path without a slash is returned whole. The
  // result serves both as object name and as the model name passed to CarModels.
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

/// A child of `parent` at a position given in the body's axes.
eng::Transform* Child(const char* name, eng::Transform* parent, eng::Transform* body, const eng::Vector3& bodyLocal) {
  eng::Transform* t = eng::GameObject::Create(name, parent)->transform();
  // The world position is set after parenting, so the table can stay in body axes whatever the
  // parent is. The fork, at (0, 0.015, 0.66) in the body, ends up at local (0, -0.335, 0.04) under
  // the handlebar at (0, 0.35, 0.62).
  t->SetPosition(body->TransformPoint(bodyLocal));
  return t;
}

eng::GameObject* BuildBody(const MotorcycleTemplates::BodyTemplate& t) {
  eng::GameObject* root = eng::GameObject::Create(LastSegment(t.path));
  eng::Transform* body = root->transform();
  root->SetLayer(eng::Layers::NameToLayer("Vehicle"));
  auto* box = root->AddComponent<eng::BoxCollider>();
  box->SetSize(t.colliderSize);
  box->SetCenter(t.colliderCenter);
  root->AddComponent<eng::Rigidbody>();
  Motorcycle* bike = root->AddComponent<Motorcycle>();
  bike->comMarker = Child("CoM", body, body, t.comMarker);
  bike->exhaustPoints.push_back(Child("ExhaustRight", body, body, t.exhaust));
  bike->exhaustPoints.back()->gameObject()->SetTag("exhaust_marker");  // where the backfire flames sit

  eng::Transform* visual = Child("BodyVisual", body, body, eng::Vector3::zero);
  bike->bodyVisual = visual;
  bike->steeringWheelVisual = Child("Handlebar", visual, body, t.steeringHead);
  // The fork hangs from the handlebar, so it steers with it; its top sits halfway down to the wheel.
  bike->frontForkVisual = Child("FrontFork", bike->steeringWheelVisual.get(), body,
                                eng::Vector3::Lerp(t.steeringHead, t.frontWheel, 0.5f));
  bike->frontWheelPoint = Child("FrontWheelPoint", bike->frontForkVisual.get(), body, t.frontWheel);
  bike->rearSuspensionVisual = Child("SwingArm", visual, body, t.swingArmPivot);
  bike->rearWheelPoint = Child("RearWheelPoint", bike->rearSuspensionVisual.get(), body, t.rearWheel);
  // The model is attached to BodyVisual and not to the root, because the shown lean is applied to
  // BodyVisual while the root is held upright.
  CarModels::AttachBody(visual->gameObject(), LastSegment(t.path));
  // Done last, so that the nodes created above also get the root's layer; a child added after this
  // call would not.
  root->SetLayerRecursively(root->layer());
  return root;
}

// Both visuals start under the wheel's own root. On a motorcycle, AttachWheelVisuals later moves
// those of the left wheels to the body's anchors, and PostInitialize destroys those of the right
// wheels.
eng::GameObject* BuildWheel(const MotorcycleTemplates::WheelTemplate& t) {
  eng::GameObject* root = eng::GameObject::Create(LastSegment(t.path));
  Wheel* wheel = root->AddComponent<Wheel>();
  wheel->wheelVisual = eng::GameObject::Create("Rim", root->transform())->transform();
  CarModels::AttachWheel(wheel->wheelVisual->gameObject(), LastSegment(t.path), t.radius);
  wheel->staticWheelVisual = eng::GameObject::Create("BrakeDisc", root->transform())->transform();
  return root;
}

}  // namespace

std::span<const MotorcycleTemplates::BodyTemplate> MotorcycleTemplates::bodies() { return kBodies; }
std::span<const MotorcycleTemplates::WheelTemplate> MotorcycleTemplates::wheels() { return kWheels; }

void MotorcycleTemplates::RegisterBuiltIn(eng::World& world) {
  // The builder keeps a reference to t, which stays valid because t is an element of a static
  // array. Looping by value would leave the stored builder with a dangling reference. The
  // HasTemplate check lets this function be called repeatedly for the same world.
  for (const BodyTemplate& t : kBodies)
    if (!world.HasTemplate(t.path)) world.RegisterTemplate(std::string(t.path), [&t] { return BuildBody(t); });
  for (const WheelTemplate& t : kWheels)
    if (!world.HasTemplate(t.path)) world.RegisterTemplate(std::string(t.path), [&t] { return BuildWheel(t); });
}

}  // namespace game
