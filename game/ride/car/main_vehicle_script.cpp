#include "game/ride/car/main_vehicle_script.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"
#include "game/core/utils_common.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/car.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/vehicle_settings.h"
#include "game/physics/wheel.h"
#include "game/ride/bezier_spline_nm.h"
#include "game/ride/car_sound.h"
#include "game/ride/map_marker.h"
#include "game/ride/presentation/wheel_visuals.h"
#include "game/ride/ride_manager.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_holder.h"

namespace game {
namespace {

RideManager* Ride() { return DI::DependencyInjector::Resolve<RideManager>(); }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The settings manager while it lives, for unsubscribing; never made anew (a car going away after
// the services were reset has nothing left to unsubscribe from).
SettingsManager* LiveSettingsManager() {
  return DI::DependencyInjector::IsCached<SettingsManager>() ? DI::DependencyInjector::Resolve<SettingsManager>()
                                                              : nullptr;
}

// A car body (not a motorcycle, which is built on the car too).
Car* CarBody(BaseVehicle* vehicle) {
  auto* car = dynamic_cast<Car*>(vehicle);
  return car && car->settings() && car->settings()->type == BodySettings::BodyType::Car ? car : nullptr;
}

}  // namespace

// The colours are static and shared by all cars, so a change made for one ride would otherwise
// outlast the reset.
KV_JOIN_RESET("opponent marker colours", eng::ResetOrder::Game,
              [] { MainVehicleScript::opponentColors.fill(eng::Color::white); });

int MainVehicleScript::OpponentColorIndex(int playerNum) {
  // SetupMapMarker uses the result as an array index without another check, so it must stay below
  // the number of colours.
  return UtilsCommon::RoundClamp(playerNum, 0, static_cast<int>(opponentColors.size()));
}

bool MainVehicleScript::UseWindowSearch(float t, float lastDistance, float dt) {
  // Here dt is a span of the spline's parameter, not time. The narrow search needs the whole
  // window inside 0 to 1 and a car that was last near the track. With dt 0.05, t = 0.5 allows a
  // search from 0.45 to 0.55, while t = 0.03 calls for the full search, as the window would start
  // below 0.
  return t > dt && t < 1.0f - dt && std::fabs(lastDistance) < WINDOW_SEARCH_MAX_DISTANCE;
}

float MainVehicleScript::BodyRollTarget(float driftAngleDeg, float zAxisRotationLimit, float minAngle,
                                        float maxAngle) {
  const float a = std::fabs(driftAngleDeg);
  if (a <= minAngle) return 0.0f;
  const float sign = driftAngleDeg >= 0.0f ? 1.0f : -1.0f;
  // The lean is opposite in sign to the drift and grows linearly beyond minAngle. With a limit of
  // 5, minAngle 10 and maxAngle 40, a drift of 30 gives (30 - 10) / 40 = 0.5 and so -2.5, and a
  // drift of -30 gives 2.5. The clamp holds it at the limit from 50 degrees on.
  return -sign * zAxisRotationLimit * Clamp01((a - minAngle) / maxAngle);
}

// Can be called again for the event subscriptions: each is removed before it is added, so a
// handler is not called twice for one event.
void MainVehicleScript::SetupScript(BaseVehicle* car, ServerNetworkVehicle* network, const VehicleMeta& meta,
                                    std::shared_ptr<ProtocolPayloads::PlayerInfoProxy> player,
                                    bool manualSampling) {
  baseVehicle_ = car;
  networkVehicle_ = network;
  meta_ = meta;
  player_ = std::move(player);
  manualSampling_ = manualSampling;
  // The first sample is due at once, so the first Update during the ride sends it without waiting
  // a period.
  nextSampleTime_ = eng::Time::time();
  // The sound is searched for once, here, so its object must already hang under the car; the
  // factory instantiates it in an earlier step.
  if (BaseVehicle* v = baseVehicle_.get()) carSound_ = v->gameObject()->GetComponentInChildren<CarSound>(true);
  if (car && car->settings()) carPositionSim_.Initialize(*car->settings(), *GlobalOverallSettings());
  if (network) {
    // Opponents' drift points come from their network states.
    network->driftPointsSink = [this](int points) { SetCurrentDriftPoints(points); };
    network->onInterpolationWindowShift.Remove(this, &MainVehicleScript::OnInterpolationWindowShift);
    network->onInterpolationWindowShift.Add(this, &MainVehicleScript::OnInterpolationWindowShift);
  }
  SetupNetIndicator();
  SetupMapMarker();
  if (SettingsManager* settings = DI::DependencyInjector::Resolve<SettingsManager>()) {
    settings->onControlsTypeChanged().Remove(this, &MainVehicleScript::OnControlsTypeChanged);
    settings->onControlsTypeChanged().Add(this, &MainVehicleScript::OnControlsTypeChanged);
    // The handler is also called directly, so the rule applies from the start and not just after
    // the first change of controls. It ignores its argument, so the branch without a settings
    // manager has the same effect.
    OnControlsTypeChanged(settings->controlsType());
  } else {
    OnControlsTypeChanged(ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS);
  }
  SetupSuspensionVisuals();
  if (auto found = UtilsCommon::FindChildsByTag(transform(), BODY_TO_ROTATE_TAG); found && !found->empty())
    bodyToRotate_ = found->front();
}

void MainVehicleScript::SetupNetIndicator() {
  BaseVehicle* car = baseVehicle_.get();
  eng::World& world = eng::World::current();
  eng::GameObject* original = car ? world.GetTemplate(NET_INDICATOR_TEMPLATE) : nullptr;
  if (!original) return;
  eng::Transform* t = car->transform();
  netIndicator_ = world.Instantiate(original, t->position() + eng::Vector3::up * NET_INDICATOR_HEIGHT, t->rotation(), t);
  // Every car gets the icon, hidden at first; UpdateNetIndicator turns it on for opponents alone.
  netIndicator_->SetActive(false);
}

void MainVehicleScript::SetupMapMarker() {
  BaseVehicle* car = baseVehicle_.get();
  // The player's own car and a car without a participant get no marker.
  if (!car || !player_ || player_->isYou) return;
  eng::World& world = eng::World::current();
  eng::GameObject* original = world.GetTemplate(MAP_MARKER_TEMPLATE);
  if (!original) return;
  eng::GameObject* marker = world.Instantiate(original, car->transform());
  marker->transform()->SetLocalPosition(eng::Vector3::zero);
  marker->transform()->SetLocalRotation(eng::Quaternion::identity);
  if (auto* m = marker->GetComponent<MapMarker>()) m->color = opponentColors[OpponentColorIndex(player_->playerNum)];
}

void MainVehicleScript::SetupSuspensionVisuals() {
  Car* car = CarBody(baseVehicle_.get());
  if (!car) return;
  eng::World& world = eng::World::current();
  // The car's wheels hang from their suspension points: those are the wheels' rest transforms.
  auto place = [&](const char* path, eng::Transform* suspension, Wheel* wheel) -> VisualSuspension* {
    eng::GameObject* original = world.GetTemplate(path);
    if (!original || !suspension) return nullptr;
    eng::GameObject* copy = world.Instantiate(original, suspension->position(), car->transform()->rotation());
    // The copy is placed in world space at the suspension point and then parented with that pose
    // kept, so it stays at the wheel's rest position. Resetting the local rotation afterwards
    // lines its arms up with the car's axes exactly.
    copy->transform()->SetParent(car->transform(), true);
    copy->transform()->SetLocalRotation(eng::Quaternion::identity);
    auto* visual = copy->GetComponent<VisualSuspension>();
    // A missing wheel does not stop the visual: it is still placed and gets a null wheel target.
    if (visual) visual->SetupTarget(suspension, wheel ? wheel->transform() : nullptr);
    return visual;
  };
  rightSuspensionVisual_ = place(RIGHT_SUSPENSION_VISUAL_TEMPLATE, car->frontRightSuspTransform(), car->frontWheelRight());
  leftSuspensionVisual_ = place(LEFT_SUSPENSION_VISUAL_TEMPLATE, car->frontLeftSuspTransform(), car->frontWheelLeft());
}

VisualSuspension* MainVehicleScript::carRightSuspensionVisual() const {
  // The cast holds because SetupSuspensionVisuals stores a VisualSuspension or null in this
  // reference.
  return static_cast<VisualSuspension*>(rightSuspensionVisual_.get());
}

VisualSuspension* MainVehicleScript::carLeftSuspensionVisual() const {
  return static_cast<VisualSuspension*>(leftSuspensionVisual_.get());
}

void MainVehicleScript::OnControlsTypeChanged(ControlsType) {
  // Whatever the controls, the player's own car drifts without the steering assistant.
  try {
    BaseVehicle* car = baseVehicle_.get();
    // Undoes the assistant the factory switched on for a controlled car. The factory must enable
    // user input before SetupScript for this test to find the player's car. An exception is logged
    // and stopped here, so it cannot break off the set-up or the event that called.
    if (car && car->isUserInputEnabled()) car->SetIsSteeringAssistantEnabled(false);
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  }
}

void MainVehicleScript::SetVisualCamberFront(float degrees) {
  visualCamberFront_ = degrees;
  if (BaseVehicle* car = baseVehicle_.get())
    for (Wheel* wheel : car->frontWheels())
      if (wheel) wheel->visualCamber = degrees;
}

void MainVehicleScript::SetVisualCamberRear(float degrees) {
  visualCamberRear_ = degrees;
  if (BaseVehicle* car = baseVehicle_.get())
    for (Wheel* wheel : car->rearWheels())
      if (wheel) wheel->visualCamber = degrees;
}

void MainVehicleScript::UpdateSuspTransformsFromSettings() {
  // The cast alone decides, so a motorcycle built on Car is updated as well, unlike in
  // SetupSuspensionVisuals, which asks for a car body.
  if (auto* car = dynamic_cast<Car*>(baseVehicle_.get())) car->UpdateSuspTransformsFromSettings();
}

// Takes over a chosen part of the given settings: steering limit, centre of mass, rear
// differential and tyre friction. Each group is copied only if both sides have it, so a partial
// source leaves the car's other values alone.
void MainVehicleScript::SetupBodySettings(const VehicleSettings& from) {
  BaseVehicle* car = baseVehicle_.get();
  if (!car) return;
  if (BodySettings* body = car->settings(); body && from.bodySettings) {
    body->steeringAssistantSteerAngleLimit = from.bodySettings->steeringAssistantSteerAngleLimit;
    body->overrideCoM = from.bodySettings->overrideCoM;
    body->CoM = from.bodySettings->CoM;
  }
  if (SuspensionSettings* rear = car->rearSuspensionSettings(); rear && from.rearSuspensionSettings) {
    rear->differentialLockDelayMs = from.rearSuspensionSettings->differentialLockDelayMs;
    rear->differentialLockability = from.rearSuspensionSettings->differentialLockability;
  }
  // An axle without source settings keeps its friction. Otherwise both wheels of the axle get the
  // same four values, and a missing wheel or one without settings is passed over.
  auto copyFriction = [](const std::array<Wheel*, 2>& wheels, const std::optional<WheelSettings>& source) {
    if (!source) return;
    const WheelSettingsSimple& s = source->simpleSettings;
    for (Wheel* wheel : wheels) {
      WheelSettings* w = wheel ? wheel->settings() : nullptr;
      if (!w) continue;
      w->simpleSettings.raceFrictionForward = s.raceFrictionForward;
      w->simpleSettings.raceFrictionSideways = s.raceFrictionSideways;
      w->simpleSettings.driftFrictionForward = s.driftFrictionForward;
      w->simpleSettings.driftFrictionSideways = s.driftFrictionSideways;
    }
  };
  copyFriction(car->frontWheels(), from.frontWheelsSettings);
  copyFriction(car->rearWheels(), from.rearWheelsSettings);
  // Must come after the copying above, since it applies the centre of mass just written to the
  // settings.
  car->UpdateComFromSettings();
}

void MainVehicleScript::OnInterpolationWindowShift(ServerNetworkVehicle::StateRef, ServerNetworkVehicle::StateRef next) {
  // The simulation is given the later state of the window; the earlier one is not used.
  carPositionSim_.SetCarState(next.get());
}

float MainVehicleScript::tickDuration() const {
  // Without a network component the answer is the manual sampling period, so callers still get a
  // usable duration.
  ServerNetworkVehicle* network = networkVehicle_.get();
  return network ? network->tickDuration() : SAMPLING_PERIOD;
}

eng::Vector3 MainVehicleScript::vehicleVelocity() const {
  BaseVehicle* car = baseVehicle_.get();
  return car ? car->velocity() : eng::Vector3::zero;
}

eng::Vector3 MainVehicleScript::vehicleLocalVelocity() const {
  BaseVehicle* car = baseVehicle_.get();
  return car ? car->localVelocity() : eng::Vector3::zero;
}

CarSound* MainVehicleScript::carSound() const { return static_cast<CarSound*>(carSound_.get()); }

void MainVehicleScript::Mute(bool mute, bool stopSources) {
  if (CarSound* sound = carSound()) sound->Mute(mute, stopSources);
}

InputDataHolder* MainVehicleScript::MakeOwnInputRecord() {
  // A second call destroys the earlier record, so a car still pointing to that one has to be given
  // the new pointer.
  ownInput_ = std::make_unique<InputDataHolder>();
  return ownInput_.get();
}

void MainVehicleScript::Start() {
  // Any link of this chain may be absent. The spline then stays unset, and both the search for the
  // car's place on it and RespawnOnTrack are skipped.
  if (RideManager* ride = Ride()) {
    if (TrackConfigHolder* config = ride->trackConfigHolder())
      if (SplinePointsHolder* holder = config->splinePointsHolderScript()) trackSpline_ = holder->GetSpline();
  }
  // Starting from the present position keeps the distance from the world's origin out of
  // ridedDistance_.
  lastFramePosition_ = transform()->position();
}

bool MainVehicleScript::Riding() const {
  RideManager* ride = Ride();
  return ride && ride->currentRideState() == RideManager::RideState::riding;
}

void MainVehicleScript::Update() {
  const float dt = eng::Time::deltaTime();
  if (isYou() && Riding()) {
    // The position comes first because the respawn flag tests the distance from the spline that it
    // stores.
    UpdateSplinePosition();
    UpdateRespawnFlag(dt);
  }
  UpdateNetIndicator();
  UpdateBodyRoll(dt);
  UpdateSampling();
}

void MainVehicleScript::UpdateNetIndicator() {
  eng::GameObject* icon = netIndicator_.get();
  ServerNetworkVehicle* network = networkVehicle_.get();
  if (isYou() || !icon || !network || !Ride()) return;
  // The active state is set only when it differs from the network's, so the icon is not switched
  // again on every frame.
  if (network->hasNetFail() != icon->activeSelf()) icon->SetActive(network->hasNetFail());
}

void MainVehicleScript::UpdateSplinePosition() {
  const eng::Vector3 position = transform()->position();
  if (trackSpline_) {
    // The search starts from the last frame's parameter, since a car moves just a little along the
    // track between two frames.
    float t = currentPositionOnSpline_;
    float distance = 0.0f;
    if (UseWindowSearch(t, lastTimeDistanceFromSpline_, dtDistanceToOptimize))
      t = trackSpline_->GetNearestT(position, distance, t - dtDistanceToOptimize, t + dtDistanceToOptimize, 0.001f,
                                    false);
    else
      t = trackSpline_->GetNearestT(position, distance, 0.001f, false);
    lastTimeDistanceFromSpline_ = distance;
    currentPositionOnSpline_ = t;
  }
  // The distance is summed from straight steps between frames and does not need a spline: at 20
  // m/s and 0.02 s per frame each step adds 0.4 m.
  ridedDistance_ += (position - lastFramePosition_).magnitude();
  lastFramePosition_ = position;
}

void MainVehicleScript::UpdateRespawnFlag(float dt) {
  // The flag is worked out anew each frame, so it drops by itself once the car is back on the
  // track with its wheels down. Being too far away settles it at once, and the time in the air is
  // then left as it stands.
  needToShowRespawnButton_ = false;
  if (std::fabs(lastTimeDistanceFromSpline_) > MIN_DISTANCE_FROM_SPLINE_TO_SHOW_RESPAWN) {
    needToShowRespawnButton_ = true;
    return;
  }
  UpdateWheelInAirTime(dt);
  if (wheelInAirTime_ > MIN_WHEEL_IN_AIR_TIME_TO_SHOW_RESPAWN) needToShowRespawnButton_ = true;
}

void MainVehicleScript::UpdateWheelInAirTime(float dt) {
  BaseVehicle* car = baseVehicle_.get();
  if (!car) return;
  for (Wheel* wheel : car->allWheels()) {
    // One wheel off the ground is enough, and the return adds dt once per frame however many are
    // in the air. A single frame with all wheels touching sets the time back to 0, so only an
    // unbroken spell counts.
    if (wheel && !wheel->hitInfo()) {
      wheelInAirTime_ += dt;
      return;
    }
  }
  wheelInAirTime_ = 0.0f;
}

void MainVehicleScript::UpdateBodyRoll(float dt) {
  eng::Transform* body = bodyToRotate_.get();
  BaseVehicle* car = baseVehicle_.get();
  if (!body || !car) return;
  // Folds the angle into the range around zero, so a body at 358 degrees counts as rolled by -2
  // and turns back the short way.
  const float roll = eng::Mathf::DeltaAngle(0.0f, body->localEulerAngles().z);
  const float drift = car->driftAngleDeg();
  const float zLimit = car->settings() ? car->settings()->cheatPhysicsSettings.zAxisRotationLimit : 0.0f;
  float step;
  // The factor 3.6 turns m/s into km/h, so the body leans only above 15 km/h, about 4.2 m/s. The
  // drift parameter must be exactly 1; a blend below it sends the body upright.
  if (car->velocity().magnitude() * 3.6f > 15.0f && car->raceOrDriftParam() == 1.0f &&
      std::fabs(drift) > minDriftAngleToRotate) {
    const float target = BodyRollTarget(drift, zLimit, minDriftAngleToRotate, maxDriftAngleToRotate);
    // The step is a share of the angle still to go, so the lean slows as it nears the target. From
    // 1 to -2.5 degrees with dt 0.02 and a coefficient of 5, it is -3.5 * 0.02 * 5 = -0.35.
    step = eng::Mathf::DeltaAngle(roll, target) * dt * rotationSpeedCoef;
  } else {
    // Brings the body upright by a share of its roll: at dt 0.02 a roll of 4 degrees loses 0.8.
    // The clamp keeps a frame longer than 0.1 s from turning it past upright.
    step = -roll * Clamp01(10.0f * dt);
  }
  // Rotate adds to the present rotation, which is why both branches work out a step and not an
  // angle to set.
  body->Rotate(eng::Vector3(0.0f, 0.0f, step));
}

void MainVehicleScript::UpdateSampling() {
  if (!manualSampling_) return;
  const float now = eng::Time::time();
  if (now < nextSampleTime_) return;
  if (Riding()) {
    if (ServerNetworkVehicle* network = networkVehicle_.get()) {
      network->SendCarState(0, true);
      ++samplesTaken_;
    }
  }
  // The next time counts from this frame, not from the time that was due, so a long frame is
  // followed by one sample and not a burst. The clock also runs outside the riding state, where
  // nothing is sent.
  nextSampleTime_ = now + SAMPLING_PERIOD;
}

void MainVehicleScript::FreezePlanePosition() {
  BaseVehicle* car = baseVehicle_.get();
  if (!car) return;
  unfrozen_ = false;
  // The car's own frozen state is switched off here: the constraints, forced handbrakes and high
  // drag do the holding instead. Only x and z are locked, so the car can still settle vertically
  // on its suspension.
  car->SetIsFrozen(false);
  if (car->inputData) {
    car->inputData->forcedPermanentFrontHandbreak = true;
    car->inputData->forcedPermanentRearHandbreak = true;
  }
  if (eng::Rigidbody* body = car->rigidbody()) {
    body->SetConstraints(static_cast<eng::RigidbodyConstraints>(
        static_cast<int>(eng::RigidbodyConstraints::FreezePositionX) |
        static_cast<int>(eng::RigidbodyConstraints::FreezePositionZ)));
    body->SetDrag(10.0f);
    body->SetAngularDrag(10000.0f);
  }
}

void MainVehicleScript::UnFreezePlanePosition() {
  BaseVehicle* car = baseVehicle_.get();
  if (!car) return;
  unfrozen_ = true;
  // A car without user input becomes frozen at this point, and the player's car does not.
  car->SetIsFrozen(!car->isUserInputEnabled());
  if (car->inputData) {
    // Resetting removes the override altogether, which gives the handbrakes back to the ordinary
    // input; a stored false would still be a value.
    car->inputData->forcedPermanentFrontHandbreak.reset();
    car->inputData->forcedPermanentRearHandbreak.reset();
  }
  if (eng::Rigidbody* body = car->rigidbody()) {
    body->SetConstraints(eng::RigidbodyConstraints::None);
    body->SetDrag(0.0f);
    // Restores the damping from the car's settings, or 0.05 when it has none, in place of the very
    // high value used for holding it.
    body->SetAngularDrag(car->settings() ? car->settings()->angularDrag : 0.05f);
  }
}

void MainVehicleScript::RespawnOnTrack() {
  BaseVehicle* car = baseVehicle_.get();
  if (!car || !trackSpline_) return;
  const float t = currentPositionOnSpline_;
  // The spline runs along the road's surface: the car goes onto the ground under its point, raised
  // as on a spawn marker, so its body does not start inside the road.
  const eng::Vector3 point = trackSpline_->GetPoint(t);
  eng::Vector3 position = point;
  // The ray starts above the spline point and reaches as far below it, so ground slightly higher
  // or lower than the spline is found. If nothing is hit, the spline point itself is used.
  if (auto hit = eng::Physics::Raycast(point + eng::Vector3::up * RESPAWN_PROBE_HEIGHT, eng::Vector3::down,
                                       RESPAWN_PROBE_HEIGHT * 2.0f, GlobalOverallSettings()->layerMaskToWheelCollide(),
                                       eng::QueryTriggerInteraction::Ignore))
    position = hit->point;
  // The spline's velocity at t gives its direction there, so the car faces along the track
  // whichever way it stood before.
  car->transform()->SetPositionAndRotation(position + eng::Vector3::up * RESPAWN_LIFT,
                                           eng::Quaternion::LookRotation(trackSpline_->GetVelocity(t)));
  if (eng::Rigidbody* body = car->rigidbody()) {
    // Both speeds are cleared, or the car would leave the new place with the motion it had before.
    body->SetVelocity(eng::Vector3::zero);
    body->SetAngularVelocity(eng::Vector3::zero);
  }
}

void MainVehicleScript::RespawnOnStartPoint() {
  BaseVehicle* car = baseVehicle_.get();
  RideManager* ride = Ride();
  TrackConfigHolder* config = ride ? ride->trackConfigHolder() : nullptr;
  if (!car || !config) return;
  // Without a participant the first marker is used. The number is checked against the list because
  // it comes from the payload, and a slot in the list may also be empty.
  const int n = player_ ? player_->playerNum : 0;
  // A participant without a marker of its own stays where it is.
  if (n < 0 || n >= static_cast<int>(config->spawnMarkers.size()) || !config->spawnMarkers[n]) return;
  eng::Transform* marker = config->spawnMarkers[n]->transform();
  // The lift of 0.5 starts the car above the marker, and the marker's rotation sets its heading.
  car->transform()->SetPositionAndRotation(marker->position() + eng::Vector3::up * 0.5f, marker->rotation());
  if (eng::Rigidbody* body = car->rigidbody()) {
    body->SetVelocity(eng::Vector3::zero);
    body->SetAngularVelocity(eng::Vector3::zero);
  }
}

void MainVehicleScript::OnCollisionEnter(const eng::Collision& collision) { onCollisionEnter.SafeInvoke(collision); }

void MainVehicleScript::OnDisable() {
  if (ServerNetworkVehicle* network = networkVehicle_.get()) {
    // The sink holds a bare pointer to this object, so it has to be cleared in case the network
    // component goes on receiving states. Enabling the component again does not restore it here;
    // SetupScript does.
    network->driftPointsSink = nullptr;
    network->onInterpolationWindowShift.Remove(this, &MainVehicleScript::OnInterpolationWindowShift);
  }
  if (SettingsManager* settings = LiveSettingsManager())
    settings->onControlsTypeChanged().Remove(this, &MainVehicleScript::OnControlsTypeChanged);
  carPositionSim_.ClearAll();
}

}  // namespace game
