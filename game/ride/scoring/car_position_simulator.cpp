/*
 * Works out wheel contacts and drifting for a car known only by its reported state, without
 * simulating its physics. Initialize builds an empty object with four wheel probes at the car's
 * axle positions; each new state then moves it, casts the probes down, tests for a drift and
 * notifies the listeners. Initialize has to come first, since without probes no wheel finds
 * asphalt and no points are permitted. The two layer masks are shared by all simulators.
 */
#include "game/ride/scoring/car_position_simulator.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/overall_settings.h"
#include "game/physics/utils.h"

namespace game {

namespace {
constexpr const char* kProbeNames[4] = {"frontLeftWheel", "frontRightWheel", "rearLeftWheel", "rearRightWheel"};
}

CarPositionSimulator::~CarPositionSimulator() { ClearAll(); }

void CarPositionSimulator::Initialize(const BodySettings& body, const OverallSettings& overall) {
  ClearAll();
  eng::GameObject* imitator = eng::GameObject::Create("carImitator");
  carTransform_ = imitator->transform();
  const float down = -body.carWheelsDownshiftMm / 1000.0f;
  // Settings are in millimetres and the widths span the whole axle, so dividing by 2000 gives half
  // of it in metres: 1500 mm puts the wheels at -0.75 and +0.75. The rear shift is negated to lie
  // behind the origin.
  const eng::Vector3 local[4] = {
      {-body.carFrontAxleWidthMm / 2000.0f, down, body.carFrontAxleShiftMm / 1000.0f},
      {body.carFrontAxleWidthMm / 2000.0f, down, body.carFrontAxleShiftMm / 1000.0f},
      {-body.carRearAxleWidthMm / 2000.0f, down, -body.carRearAxleShiftMm / 1000.0f},
      {body.carRearAxleWidthMm / 2000.0f, down, -body.carRearAxleShiftMm / 1000.0f},
  };
  // One index ties the name, the position and the wheel together, so the three arrays must keep
  // the same order.
  for (int i = 0; i < 4; ++i) {
    eng::GameObject* probe = eng::GameObject::Create(kProbeNames[i], carTransform_.get());
    probe->transform()->SetLocalPosition(local[i]);
    allWheels[i]->transform = probe->transform();
  }
  specialZonesMask = eng::Layers::GetMask({"SpecialZone"});
  // The zone layer is added so that one cast finds both the road surface and the special zones.
  raycastMask = overall.layerMaskToWheelCollide() | specialZonesMask;
}

void CarPositionSimulator::SetCarState(const CarStateData* state) {
  // A null state changes nothing and notifies nobody; the previous results stay.
  if (!state) return;
  currentStateData_ = *state;
  // The probes are children of this object and read their world positions, so it must move before
  // they are cast.
  if (carTransform_) carTransform_->SetPositionAndRotation(state->position, state->rotation);
  bool anyOnAsphalt = false;
  for (WheelSimulator* wheel : allWheels) {
    // Cast for every wheel even once asphalt is found, as each wheel keeps its own contact
    // results.
    CastProbe(*wheel);
    anyOnAsphalt = anyOnAsphalt || wheel->isOnAsphalt;
  }
  const DriftTest test = Test(Utils::MperSecToKmPerHour(state->velocity.magnitude()), GetDriftAngle(), anyOnAsphalt);
  isDrifting = test.isDrifting;
  isDriftPointsPermitted = test.isDriftPointsPermitted;
  // Listeners run after the wheels and both drift flags are updated; the late event lets some of
  // them run after all the others.
  onStateUpdated.SafeInvoke();
  onStateUpdatedLate.SafeInvoke();
}

void CarPositionSimulator::CastProbe(WheelSimulator& wheel) {
  // Cleared first, so a wheel without a probe or without hits does not keep the contacts of the
  // previous state.
  wheel.clippingZoneCollider = nullptr;
  wheel.isOnClippingZone = false;
  wheel.isOnAsphalt = false;
  wheel.isOnGround = false;
  if (!wheel.transform) return;
  const eng::Vector3 origin = wheel.transform->position();
  const eng::Vector3 down = -wheel.transform->up();
  // All hits are needed because a zone can lie over the asphalt, and the nearest hit alone would
  // hide one of them. With several zones under a wheel, the last in the list is kept.
  const std::vector<eng::RaycastHit> hits = eng::Physics::RaycastAll(origin, down, wheel.hitDistance, raycastMask);
  wheel.isOnGround = !hits.empty();
  for (const eng::RaycastHit& hit : hits) {
    eng::Collider* collider = hit.collider();
    if (!collider) continue;
    if (collider->gameObject()->CompareTag(SURFACE_ASPHALT_NAME)) wheel.isOnAsphalt = true;
    if (eng::Layers::Bit(collider->gameObject()->layer()) & specialZonesMask) {
      wheel.isOnClippingZone = true;
      wheel.clippingZoneCollider = collider;
    }
  }
}

CarPositionSimulator::DriftTest CarPositionSimulator::Test(float speedKmH, float driftAngle, bool anyOnAsphalt) const {
  DriftTest out;
  const float angle = std::fabs(driftAngle);
  // The speed must exceed its limit, while both angle limits are inclusive. The sign is dropped,
  // so -30 and 30 degrees count alike. Off the asphalt the car still drifts but earns no points.
  if (speedKmH > minDriftingSpeedKmH && angle >= minDriftingAngle && angle <= maxDriftingAngle) {
    out.isDrifting = true;
    out.isDriftPointsPermitted = anyOnAsphalt;
  }
  return out;
}

eng::Vector3 CarPositionSimulator::velocity() const {
  return currentStateData_ ? currentStateData_->velocity : eng::Vector3();
}

float CarPositionSimulator::GetDriftAngle() const {
  if (!currentStateData_) return 0;
  return Utils::GetDriftAngle(currentStateData_->rotation, currentStateData_->velocity);
}

void CarPositionSimulator::ClearAll() {
  if (carTransform_) {
    // The world may already be gone at shutdown; then only the pointers are dropped.
    if (eng::World* world = eng::World::currentOrNull()) world->Destroy(carTransform_->gameObject());
  }
  carTransform_ = nullptr;
  for (WheelSimulator* wheel : allWheels) wheel->transform = nullptr;
}

// Both masks stay 0 until the next Initialize sets them again.
void CarPositionSimulator::ResetStatics() {
  specialZonesMask = 0;
  raycastMask = 0;
}

KV_JOIN_RESET("car position simulator masks", eng::ResetOrder::Game, [] { CarPositionSimulator::ResetStatics(); });

}  // namespace game
