/*
 * Keeps a shadow rig above the player's car and lets track receivers find its projector. The rig
 * publishes itself in a static reference when enabled, and receivers poll that reference, so
 * either side may appear first. The car comes from the ride manager, directly or by event, and the
 * graphics quality switches the rig's child objects.
 */
#include "game/ride/presentation/shadows.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "game/core/settings_manager.h"
#include "game/core/utils_common.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/ride_manager.h"

namespace game {

KV_JOIN_RESET("shadow rig", eng::ResetOrder::Game, [] { ShadowProjectorController::ResetInstance(); });

// ---------------------------------------------------------------------------------------------
// The rig.

void ShadowProjectorController::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  auto projectors = GetComponentsInChildren<ShadowProjector>(true);
  m_projector = projectors.empty() ? nullptr : projectors.front();
  auto cameras = GetComponentsInChildren<eng::Camera>(true);
  m_shadowCamera = cameras.empty() ? nullptr : cameras.front();
  s_instance = this;
  if (SettingsManager* s = m_settingsManager.get()) {
    auto& ev = s->graphicsQuality().onValueChangedAction();
    ev.Remove(this, &ShadowProjectorController::OnQualityChanged);
    ev.Add(this, &ShadowProjectorController::OnQualityChanged);
    // Remembers which settings object holds the subscription, so that OnDisable removes it from
    // that same object.
    m_subscribedSettings = s;
    ApplyQuality(s->graphicsQuality().GetValue());
  }
}

void ShadowProjectorController::ApplyQuality(GraphicsQualitySettings quality) {
  const bool on = quality != GraphicsQualitySettings::LOW;
  if (eng::Camera* c = m_shadowCamera.get()) c->gameObject()->SetActive(on);
  if (ShadowProjector* p = m_projector.get()) p->gameObject()->SetActive(on);
}

// The car may exist before the rig starts or be created later, so both the current one and the
// creation event are used.
void ShadowProjectorController::Start() {
  if (RideManager* ride = m_rideManager.get())
    if (BaseVehicle* car = ride->playerVehicleInst()) SetTarget(car);
  RideManager::onUserVehicleCreated.Remove(this, &ShadowProjectorController::OnUserVehicleCreated);
  RideManager::onUserVehicleCreated.Add(this, &ShadowProjectorController::OnUserVehicleCreated);
}

void ShadowProjectorController::SetTarget(BaseVehicle* vehicle) {
  m_target = vehicle ? vehicle->transform() : nullptr;
  // Cleared first, so a car without a tagged box does not keep the previous car's collider.
  m_targetBoxCollider = nullptr;
  if (!vehicle) return;
  if (auto tagged = UtilsCommon::FindChildsByTag(vehicle->transform(), VEHICLE_MAIN_COLLIDER); tagged && !tagged->empty())
    m_targetBoxCollider = tagged->front()->gameObject()->GetComponent<eng::BoxCollider>();
}

float ShadowProjectorController::GetFarPointDistance() const {
  const eng::BoxCollider* box = m_targetBoxCollider.get();
  if (!box) return -1;
  const eng::Transform* t = box->transform();
  const eng::Vector3 c = box->center(), h = box->size() * 0.5f;
  // The points are in the box's local space and are converted to the rig's space below. For a
  // level, unscaled car with the rig 2 m above its origin looking down and the box centre at 0.5
  // m, the corners lie at depth 1.5 and the raised point at 1.3, so the result is 1.3.
  const eng::Vector3 points[5] = {c + eng::Vector3{h.x, 0, h.z}, c + eng::Vector3{-h.x, 0, h.z},
                                  c + eng::Vector3{h.x, 0, -h.z}, c + eng::Vector3{-h.x, 0, -h.z},
                                  c + eng::Vector3{0, 0.2f, 0}};
  float nearest = 0;
  bool first = true;
  for (const eng::Vector3& p : points) {
    const float depth = transform()->InverseTransformPoint(t->TransformPoint(p)).z;
    // The first depth replaces the starting 0, which would otherwise beat every positive depth.
    nearest = first ? depth : std::min(nearest, depth);
    first = false;
  }
  return nearest;
}

void ShadowProjectorController::LateUpdate() {
  // The offset is along world up, so a leaning car does not push the rig sideways.
  if (eng::Transform* t = m_target.get()) transform()->SetPosition(t->position() + eng::Vector3::up * height);
}

void ShadowProjectorController::OnDisable() {
  s_instance = {};
  if (m_subscribedSettings)
    m_subscribedSettings->graphicsQuality().onValueChangedAction().Remove(this, &ShadowProjectorController::OnQualityChanged);
  m_subscribedSettings = nullptr;
  RideManager::onUserVehicleCreated.Remove(this, &ShadowProjectorController::OnUserVehicleCreated);
}

// ---------------------------------------------------------------------------------------------
// Receivers and the simple shadow.

void MeshShadowReceiverController::OnEnable() {
  m_receiver = gameObject()->GetComponent<MeshShadowReceiver>();
  Take();
}

void MeshShadowReceiverController::Update() { Take(); }

// Runs on enable and every frame because the rig may be enabled later than the receiver. A
// projector already set is kept, even if another rig has become the current one.
void MeshShadowReceiverController::Take() {
  MeshShadowReceiver* r = m_receiver.get();
  ShadowProjectorController* rig = ShadowProjectorController::instance();
  if (r && !r->hasProjector() && rig) r->projector = rig->projector();
}

// Without a target the object stays where it last was.
void SimpleShadowController::Update() {
  if (eng::Transform* t = target.get()) transform()->SetPosition(t->position() + eng::Vector3{0, height, 0});
}

}  // namespace game
