#include "game/ride/driver/driver_factory.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "game/core/utils_common.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/driver/driver_ik_controller.h"
#include "game/ride/driver/humanoid_animator.h"

namespace game {

// ---------------------------------------------------------------------------------------------
// Seating.

eng::GameObject* DriverFactory::SpawnDriver(BaseVehicle* vehicle) {
  if (!vehicle) return nullptr;
  const std::vector<std::string> names = {LEFT_HAND_TARGET,      RIGHT_HAND_TARGET,      LEFT_FOOT_TARGET,
                                          RIGHT_FOOT_TARGET,     LEFT_KNEE_HINT_TARGET,  RIGHT_KNEE_HINT_TARGET,
                                          DRIVER_POSITION_SLOT};
  const auto slots = UtilsCommon::FindChilds(vehicle->transform(), names);
  // All seven names must be present before the at() lookups below. Leaving here also skips handing
  // the vehicle to the wheel controller, whose Update does nothing without one.
  if (!slots || slots->size() < names.size()) {
    eng::Log::Warning("Cant find some driver position slots!");
    return nullptr;
  }
  // Only the first controller found gets the vehicle; a car without one is still given its driver.
  if (auto wheels = vehicle->GetComponentsInChildren<DriverWheelController>(true); !wheels.empty())
    wheels.front()->m_vehile = eng::Ref<BaseVehicle>(vehicle);
  eng::World& world = eng::World::current();
  // Registering on demand lets a driver be spawned even if nobody registered the template earlier;
  // a repeated call changes nothing.
  RegisterDriverTemplate(world);
  eng::GameObject* tmpl = world.GetTemplate(DRIVER_TEMPLATE);
  if (!tmpl) return nullptr;
  const eng::Transform* seat = slots->at(DRIVER_POSITION_SLOT);
  eng::GameObject* driver = world.Instantiate(tmpl, seat->position(), seat->rotation());
  // The figure becomes a sibling of the slot, not its child, so later changes to the slot's own
  // transform do not move it.
  driver->transform()->SetParent(seat->parent(), true);
  auto* ik = driver->AddComponent<DriverIKController>();
  // SetTargets takes right before left, while the name list above has left first. All six are
  // plain transforms, so a swapped pair would still compile.
  ik->SetTargets(slots->at(RIGHT_HAND_TARGET), slots->at(LEFT_HAND_TARGET), slots->at(RIGHT_FOOT_TARGET),
                 slots->at(LEFT_FOOT_TARGET), slots->at(RIGHT_KNEE_HINT_TARGET), slots->at(LEFT_KNEE_HINT_TARGET),
                 vehicle);
  return driver;
}

// ---------------------------------------------------------------------------------------------
// Steering wheel and pinned bones.

void DriverWheelController::Start() {
  // This must be captured while the wheel is unturned, because Update builds each pose on top of
  // it.
  m_startLocalRotation = transform()->localRotation();
  m_started = true;
}

void DriverWheelController::Update() {
  // Covers an Update that comes before Start, which would otherwise turn the wheel from an
  // uncaptured rotation.
  if (!m_started) Start();
  BaseVehicle* v = m_vehile.get();
  if (!v) return;
  // Rebuilt from the start rotation each time, so the angle cannot drift. With maxAngle 60, a
  // steer of 0.5 gives -30 degrees and a steer of -1 gives +60. Multiplying on the right makes it
  // a turn about the wheel's own axis.
  transform()->SetLocalRotation(m_startLocalRotation *
                                eng::Quaternion::AngleAxis(-(v->lastInputSteer() * maxAngle), eng::Vector3::forward));
}

// Sets an absolute local rotation, so an animated pose from earlier in the frame is replaced, not
// added to.
void DriverCustomRotation::LateUpdate() { transform()->SetLocalRotation(eng::Quaternion::Euler(targetRotation)); }

// ---------------------------------------------------------------------------------------------
// The figure: a stout driver of boxes on a humanoid skeleton, seated (thighs forward, shins down),
// origin at the hips, facing +z. Metres.

namespace {

// `at` and `tip` are figure-space points, not offsets from the parent, so moving a joint means
// editing the rows of its children too. A parent's row must come before its children's, because
// BuildDriver looks parents up among the bones already made. `look` indexes the three colours in
// Look.
struct BoneDesc {
  const char* name;
  const char* parent;     ///< "" for the root's child
  eng::Vector3 at;        ///< figure space at rest
  eng::Vector3 size;      ///< the part's box (0: none), centred toward `tip`
  eng::Vector3 tip;       ///< figure-space end of the part
  int look;               ///< 0 suit, 1 helmet, 2 gloves and boots
};

// One table for the skeleton and its parts.
constexpr BoneDesc kBones[] = {
    {"Hips", "", {0, 0, 0}, {0.34f, 0.16f, 0.24f}, {0, 0.08f, 0}, 0},
    {"Chest", "Hips", {0, 0.1f, 0}, {0.38f, 0.3f, 0.22f}, {0, 0.34f, 0}, 0},
    {"Head", "Chest", {0, 0.42f, 0}, {0.22f, 0.24f, 0.24f}, {0, 0.64f, 0.01f}, 1},
    {"LeftUpperArm", "Chest", {-0.2f, 0.36f, 0}, {0.1f, 0.1f, 0.26f}, {-0.22f, 0.12f, 0}, 0},
    {"LeftLowerArm", "LeftUpperArm", {-0.22f, 0.12f, 0}, {0.09f, 0.09f, 0.24f}, {-0.22f, -0.1f, 0}, 0},
    {"LeftHand", "LeftLowerArm", {-0.22f, -0.1f, 0}, {0.08f, 0.08f, 0.1f}, {-0.22f, -0.18f, 0}, 2},
    {"RightUpperArm", "Chest", {0.2f, 0.36f, 0}, {0.1f, 0.1f, 0.26f}, {0.22f, 0.12f, 0}, 0},
    {"RightLowerArm", "RightUpperArm", {0.22f, 0.12f, 0}, {0.09f, 0.09f, 0.24f}, {0.22f, -0.1f, 0}, 0},
    {"RightHand", "RightLowerArm", {0.22f, -0.1f, 0}, {0.08f, 0.08f, 0.1f}, {0.22f, -0.18f, 0}, 2},
    {"LeftUpperLeg", "Hips", {-0.1f, 0, 0}, {0.14f, 0.14f, 0.4f}, {-0.1f, 0, 0.4f}, 0},
    {"LeftLowerLeg", "LeftUpperLeg", {-0.1f, 0, 0.4f}, {0.11f, 0.11f, 0.4f}, {-0.1f, -0.4f, 0.4f}, 0},
    {"LeftFoot", "LeftLowerLeg", {-0.1f, -0.4f, 0.4f}, {0.1f, 0.08f, 0.22f}, {-0.1f, -0.42f, 0.6f}, 2},
    {"RightUpperLeg", "Hips", {0.1f, 0, 0}, {0.14f, 0.14f, 0.4f}, {0.1f, 0, 0.4f}, 0},
    {"RightLowerLeg", "RightUpperLeg", {0.1f, 0, 0.4f}, {0.11f, 0.11f, 0.4f}, {0.1f, -0.4f, 0.4f}, 0},
    {"RightFoot", "RightLowerLeg", {0.1f, -0.4f, 0.4f}, {0.1f, 0.08f, 0.22f}, {0.1f, -0.42f, 0.6f}, 2},
};

// Makes a new material on each call; `look` must be 0 to 2, as it is not checked.
std::shared_ptr<eng::Material> Look(int look) {
  static const eng::Color kColors[] = {{0.16f, 0.2f, 0.32f}, {0.92f, 0.9f, 0.86f}, {0.08f, 0.08f, 0.08f}};
  auto m = std::make_shared<eng::Material>("Standard");
  m->SetColor(kColors[look]);
  return m;
}

eng::GameObject* BuildDriver() {
  eng::GameObject* root = eng::GameObject::Create("Driver_stout");
  auto* animator = root->AddComponent<HumanoidAnimator>();
  eng::GameObject* suit = eng::GameObject::Create(DriverIKController::SUIT, root->transform());
  eng::GameObject* shadow = eng::GameObject::Create(DriverIKController::SUIT_SHADOW, root->transform());
  auto* suitMesh = suit->AddComponent<SkinnedMesh>();
  shadow->AddComponent<SkinnedMesh>();
  const std::shared_ptr<eng::Material> looks[] = {Look(0), Look(1), Look(2)};
  // A unit box of each look's own: the draw list groups its draws by mesh, and a group of one look
  // goes as one call.
  const std::shared_ptr<eng::Mesh> boxes[] = {eng::ProceduralMesh::Box(), eng::ProceduralMesh::Box(),
                                              eng::ProceduralMesh::Box()};
  std::vector<std::pair<std::string, eng::Transform*>> bones;
  auto find = [&bones](const std::string& name) -> eng::Transform* {
    for (auto& [n, t] : bones)
      if (n == name) return t;
    return nullptr;
  };
  for (const BoneDesc& b : kBones) {
    eng::Transform* parent = *b.parent ? find(b.parent) : root->transform();
    eng::GameObject* bone = eng::GameObject::Create(b.name, parent);
    bone->transform()->SetPosition(b.at);
    bones.emplace_back(b.name, bone->transform());
    suitMesh->bones.emplace_back(bone->transform());
    // The part hangs from its bone toward its tip.
    const eng::Vector3 along = b.tip - b.at;
    eng::GameObject* part = eng::GameObject::Create(std::string(b.name) + "_part", bone->transform());
    part->transform()->SetPositionAndRotation(b.at + along * 0.5f,
                                              along.magnitude() > 1e-4f && std::abs(along.normalized().y) < 0.99f
                                                  ? eng::Quaternion::LookRotation(along)
                                                  : eng::Quaternion::identity);
    // Plain boxes: seen through a car's glass from the ride camera, a rounded edge of a few
    // centimetres is under a pixel, and a rounded box has nine times the triangles (with eight
    // drivers, a third of a ride frame's). Every part is its look's unit box scaled to its size,
    // so the parts of a look are drawn together, as instances of one call.
    part->transform()->SetLocalScale(b.size);
    part->AddComponent<eng::MeshFilter>()->mesh = boxes[b.look];
    part->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(looks[b.look]);
  }
  auto chain = [&find](const char* u, const char* l, const char* e) {
    return HumanoidAnimator::Chain{find(u), find(l), find(e)};
  };
  animator->limbs[std::size_t(AvatarIKGoal::LeftFoot)] = chain("LeftUpperLeg", "LeftLowerLeg", "LeftFoot");
  animator->limbs[std::size_t(AvatarIKGoal::RightFoot)] = chain("RightUpperLeg", "RightLowerLeg", "RightFoot");
  animator->limbs[std::size_t(AvatarIKGoal::LeftHand)] = chain("LeftUpperArm", "LeftLowerArm", "LeftHand");
  animator->limbs[std::size_t(AvatarIKGoal::RightHand)] = chain("RightUpperArm", "RightLowerArm", "RightHand");
  animator->head = find("Head");
  return root;
}

}  // namespace

void RegisterDriverTemplate(eng::World& world) {
  // The check keeps a template that is already registered under this name.
  if (!world.HasTemplate(DriverFactory::DRIVER_TEMPLATE))
    world.RegisterTemplate(DriverFactory::DRIVER_TEMPLATE, BuildDriver);
}

void InstallDriverHook(GDVehicleFactoryHooks& hooks) {
  // Replaces a spawnDriver hook set earlier. The lambda captures nothing, so it depends on no
  // object's lifetime.
  hooks.spawnDriver = [](BaseVehicle& car) {
    // Done before SpawnDriver, which looks for the controller to give it the vehicle. An existing
    // controller is kept with its settings.
    if (eng::Transform* wheel = UtilsCommon::FindChild(car.transform(), "SteeringWheel"))
      if (!wheel->gameObject()->GetComponent<DriverWheelController>())
        wheel->gameObject()->AddComponent<DriverWheelController>();
    // The result is dropped: a car without the slots simply stays without a driver.
    DriverFactory::SpawnDriver(&car);
  };
}

}  // namespace game
