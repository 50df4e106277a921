/*
 * Builds two objects for the tutorial ride in code: trigger slabs under the road that mark the
 * drift zones, and a coloured ribbon that follows the racing line. Registration only stores the
 * builders under their resource paths. The ribbon builder reads the spline of the loaded tutorial
 * configuration, so that configuration has to be present when the template is built, not when it
 * is registered.
 */
#include "game/ride/tutorial_ride_templates.h"

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/ribbon_mesh.h"
#include "game/content/track/track_layout.h"
#include "game/ride/bezier_spline_nm.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/zones/special_zone.h"

namespace game {
namespace {

constexpr std::string_view kTutorialConfig = "cfg_tutorial";
constexpr int kPerfectLineSamples = 600;
constexpr float kPerfectLineWidth = 1.2f;  // m
constexpr float kPerfectLineLift = 0.03f;  // m over the spline

eng::GameObject* BuildClippingZones() {
  eng::GameObject* root = eng::GameObject::Create("TutorialClippingZones");
  const int layer = eng::Layers::NameToLayer("SpecialZone");
  for (const TutorialClippingZoneDesc& zone : kTutorialClippingZones) {
    eng::GameObject* go = eng::GameObject::Create(zone.name, root->transform());
    // The box is centred on its object, so the object goes down by the gap plus half the depth:
    // 0.1 + 1 / 2 = 0.6 m. For a road at y = 0 the slab then reaches from -1.1 to -0.1.
    go->transform()->SetPosition(zone.centre -
                                 eng::Vector3(0, kTutorialClippingZoneTop + kTutorialClippingZoneSize.y / 2, 0));
    // Turns the local z axis to the driving direction, so the 40 m side of the box lies along the
    // road.
    go->transform()->SetRotation(eng::Quaternion::LookRotation(zone.forward.normalized(), eng::Vector3::up));
    go->SetLayer(layer);
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize(kTutorialClippingZoneSize);
    // The same 40 m as the box's z size, so driving through the whole slab counts as the full
    // length.
    go->AddComponent<SpecialZoneDriftKing>()->length = kTutorialClippingZoneSize.z;
  }
  return root;
}

eng::GameObject* BuildPerfectLine() {
  eng::GameObject* root = eng::GameObject::Create("Port_perfect_line");
  eng::GameObject* config = TrackLayout::FindConfig(kTutorialConfig);
  eng::GameObject* splineGo = config ? TrackLayout::Find(config).splinePointsHolder : nullptr;
  auto* holder = splineGo ? splineGo->GetComponent<SplinePointsHolder>() : nullptr;
  BezierSplineNM* spline = holder ? holder->GetSpline() : nullptr;
  // Any missing link in the chain above ends here as a null spline. The bare root is returned, so
  // the template still yields an object, just without a mesh.
  if (!spline || !spline->CanEvaluate()) {
    eng::Log::Warning("Perfect line: no cfg_tutorial racing line is loaded");
    return root;
  }
  auto ribbon = std::make_shared<eng::RibbonMesh>(kPerfectLineSamples + 1);
  // Both ends are included: 600 steps need 601 points, and i / 600 runs from 0 to exactly 1.
  for (int i = 0; i <= kPerfectLineSamples; ++i) {
    const eng::Vector3 p = spline->GetPoint(float(i) / float(kPerfectLineSamples));
    ribbon->AddPoint(p + eng::Vector3(0, kPerfectLineLift, 0), eng::Vector3::up, kPerfectLineWidth,
                     eng::Color32(255, 214, 40, 255));
  }
  root->AddComponent<eng::MeshFilter>()->mesh = ribbon->mesh();
  auto material = std::make_shared<eng::Material>("Unlit/Color");
  material->SetColor("_Color", eng::Color(1.0f, 0.84f, 0.16f, 1.0f));
  root->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(material);
  return root;
}

}  // namespace

void RegisterTutorialRideTemplates(eng::World& world) {
  if (!world.HasTemplate(kTutorialClippingZonesPath))
    world.RegisterTemplate(std::string(kTutorialClippingZonesPath), [] { return BuildClippingZones(); });
  if (!world.HasTemplate(kPortPerfectLinePath))
    world.RegisterTemplate(std::string(kPortPerfectLinePath), [] { return BuildPerfectLine(); });
}

}  // namespace game
