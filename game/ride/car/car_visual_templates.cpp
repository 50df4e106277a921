/*
 * Builds small objects from procedural meshes and bare transforms, and gives the world one builder
 * function for each resource path. Paint, Part and Marker do the repeated work: a material, a
 * visible piece, and a joint without a mesh. The suspension builder serves both wheels by
 * mirroring its x offsets, then wires its joints into a VisualSuspension. Register and the path
 * list are separate, so a new template needs an entry in both.
 */
#include "game/ride/car/car_visual_templates.h"

#include <array>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/car/main_vehicle_script.h"
#include "engine/ui/builtin_look.h"
#include "game/ride/map_marker.h"
#include "game/ride/presentation/wheel_visuals.h"

namespace game {
namespace {

using eng::Color;
using eng::Vector3;

// Served by begin() and end(). Nothing ties this list to the calls in Register, so a path added
// just here would be announced without a builder behind it.
constexpr std::array<std::string_view, 4> kPaths{
    MainVehicleScript::NET_INDICATOR_TEMPLATE,
    MainVehicleScript::MAP_MARKER_TEMPLATE,
    MainVehicleScript::RIGHT_SUSPENSION_VISUAL_TEMPLATE,
    MainVehicleScript::LEFT_SUSPENSION_VISUAL_TEMPLATE,
};

// Makes a new material on each call. A builder whose parts should share one calls this once and
// passes the same pointer on, as the white bars and the metal parts do.
std::shared_ptr<eng::Material> Paint(const char* shader, const Color& color) {
  auto m = std::make_shared<eng::Material>(shader);
  m->SetColor(color);
  return m;
}

// `at` is in the parent's space. Mesh and material come by value, so moving them on leaves a
// caller's own pointer intact for the next part.
eng::GameObject* Part(const char* name, eng::Transform* parent, const Vector3& at,
                      std::shared_ptr<eng::Mesh> mesh, std::shared_ptr<eng::Material> material) {
  eng::GameObject* go = eng::GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(at);
  go->AddComponent<eng::MeshFilter>()->mesh = std::move(mesh);
  go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(std::move(material));
  return go;
}

eng::Transform* Marker(const char* name, eng::Transform* parent, const Vector3& at) {
  eng::GameObject* go = eng::GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(at);
  return go->transform();
}

// An amber plate with three white signal bars, 0.5 m across, readable from both sides.
eng::GameObject* BuildWifiIcon() {
  eng::GameObject* root = eng::GameObject::Create("Wifi_icon");
  Part("Plate", root->transform(), Vector3::zero, eng::ProceduralMesh::RoundedBox({0.5f, 0.5f, 0.04f}, 0.08f),
       Paint("Unlit/Color", Color(1.0f, 0.55f, 0.08f, 1.0f)));
  auto white = Paint("Unlit/Color", Color::white);
  const float heights[] = {0.1f, 0.18f, 0.26f};
  for (int i = 0; i < 3; ++i) {
    const float h = heights[i];
    // The bars stand on one base line: the centre is -0.15 plus half the height, so the 0.26 bar
    // is centred at -0.02 and reaches from -0.15 to 0.11. Their depth of 0.06 against the plate's
    // 0.04 lets them stand out by 0.01 on each face.
    Part("Bar", root->transform(), {-0.12f + 0.12f * float(i), -0.15f + h * 0.5f, 0},
         eng::ProceduralMesh::Box({0.08f, h, 0.06f}), white);
  }
  return root;
}

// No colour is chosen here; MainVehicleScript::SetupMapMarker colours each opponent's copy by its
// player number.
eng::GameObject* BuildMapMarker() {
  eng::GameObject* root = eng::GameObject::Create("common_MapMarker");
  // The opponent's arrow on the minimap, pointing along the car.
  root->AddComponent<MapMarker>()->markerSprite = eng::BuiltinLook::Get(eng::LookIcon::ArrowUp);
  return root;
}

// `inboard` is -1 for the right wheel (the car's centre lies towards -x) and +1 for the left.
eng::GameObject* BuildSuspensionVisual(const char* name, float inboard) {
  eng::GameObject* root = eng::GameObject::Create(name);
  auto* visual = root->AddComponent<VisualSuspension>();
  auto metal = Paint("Standard", Color(0.32f, 0.33f, 0.35f, 1.0f));
  auto spring = Paint("Standard", Color(0.9f, 0.75f, 0.1f, 1.0f));

  // The hub follows the wheel; the knuckle and the strut sit just inside the rim.
  eng::Transform* hub = Marker("Hub", root->transform(), Vector3::zero);
  // Multiplying by `inboard` mirrors the x offsets: the knuckle sits at -0.13 for the right wheel
  // and at 0.13 for the left.
  Part("Knuckle", hub, {inboard * 0.13f, 0, 0}, eng::ProceduralMesh::Box({0.05f, 0.26f, 0.09f}), metal);
  Part("Strut", hub, {inboard * 0.17f, 0.27f, 0}, eng::ProceduralMesh::Cylinder(0.04f, 0.36f, 12), spring);
  Part("Damper", hub, {inboard * 0.17f, 0.12f, 0}, eng::ProceduralMesh::Cylinder(0.022f, 0.2f, 10), metal);
  // The arm targets are children of the hub, so they move with it. At 0.15 inboard and 0.11 up or
  // down they lie within the knuckle's box, which spans 0.105 to 0.155 and 0.13 either way.
  eng::Transform* upTarget = Marker("UpArmTarget", hub, {inboard * 0.15f, 0.11f, 0});
  eng::Transform* downTarget = Marker("DownArmTarget", hub, {inboard * 0.15f, -0.11f, 0});

  // The arms keep the body's axes and follow the knuckle's joints, reaching inboard from them.
  eng::Transform* upArm = Marker("UpArm", root->transform(), upTarget->localPosition());
  // The mesh is shifted by half its length, 0.16 of 0.32, so its outer end lies on the pivot and
  // turning the pivot swings the arm about the knuckle. The lower arm does the same with 0.18 of
  // 0.36.
  Part("UpArmMesh", upArm, {inboard * 0.16f, 0, 0}, eng::ProceduralMesh::Box({0.32f, 0.035f, 0.05f}), metal);
  // A position local to the hub can be used under the root because the hub is created at the
  // root's origin.
  eng::Transform* downArm = Marker("DownArm", root->transform(), downTarget->localPosition());
  Part("DownArmMesh", downArm, {inboard * 0.18f, 0, 0}, eng::ProceduralMesh::Box({0.36f, 0.045f, 0.07f}), metal);

  visual->wheelConnectionHub = hub;
  visual->upArm = upArm;
  visual->downArm = downArm;
  visual->upArmTarget = upTarget;
  visual->downArmTarget = downTarget;
  return root;
}

}  // namespace

void CarVisualTemplates::Register(eng::World& world) {
  // The builder is a plain function pointer, so the lambdas passed below must not capture; each
  // fixes its name and side as constants.
  auto add = [&world](std::string_view path, eng::GameObject* (*build)()) {
    if (!world.HasTemplate(path)) world.RegisterTemplate(std::string(path), build);
  };
  add(MainVehicleScript::NET_INDICATOR_TEMPLATE, BuildWifiIcon);
  add(MainVehicleScript::MAP_MARKER_TEMPLATE, BuildMapMarker);
  add(MainVehicleScript::RIGHT_SUSPENSION_VISUAL_TEMPLATE,
      [] { return BuildSuspensionVisual("RightSuspensionVisual", -1.0f); });
  add(MainVehicleScript::LEFT_SUSPENSION_VISUAL_TEMPLATE,
      [] { return BuildSuspensionVisual("LeftSuspensionVisual", 1.0f); });
}

const std::string_view* CarVisualTemplates::begin() { return kPaths.data(); }
const std::string_view* CarVisualTemplates::end() { return kPaths.data() + kPaths.size(); }

}  // namespace game
