/*
 * Turns the local car's sampled states into drift points, through two entry points that share
 * state. `OnCarStateUpdated` runs from the bound simulator's event and drives the state machine,
 * while `UpdateState` refreshes the segment verdict and the wrong-way count that gate the next
 * samples. Points gather in `activeDP` during a drift and move into the ride totals when
 * `FinishCurrentDrift` closes it. The simulator is held as a raw pointer beside a weak life token,
 * and the token is checked before later use.
 */
#include "game/ride/scoring/drift_points_controller.h"

#include <algorithm>

#include "engine/core/time.h"
#include "game/content/ride_mode.h"
#include "game/physics/utils.h"
#include "game/progress/gd_manager.h"
#include "game/ride/ride_manager.h"
#include "game/ride/scoring/car_position_simulator.h"

namespace game {

DriftPointsController::DriftPointsController(DriftPointsParamsHolder params) : params_(std::move(params)) {
  gameTime = [] { return eng::Time::time(); };
  lastSplinePos = -1;
  minWrongWayDetector = 5;
  DI::DependencyInjector::InjectObjectsInto(this);
  // Removing first keeps the handler registered once. The events are static and outlive this
  // object, so `ClearAll` has to take it off them.
  RideManager::onUserVehicleCreated.Remove(this, &DriftPointsController::OnUserVehicleCreated);
  RideManager::onUserVehicleCreated.Add(this, &DriftPointsController::OnUserVehicleCreated);
  RideManager::onNewLapStarted.Remove(this, &DriftPointsController::OnNewLapStarted);
  RideManager::onNewLapStarted.Add(this, &DriftPointsController::OnNewLapStarted);
}

DriftPointsController::~DriftPointsController() { ClearAll(); }

void DriftPointsController::OnUserVehicleCreated(BaseVehicle* vehicle) {
  BindLocalCar(scoredCarOf ? scoredCarOf(vehicle) : nullptr);
}

void DriftPointsController::BindLocalCar(IDriftScoredCar* car) {
  // The old simulator must be released while `boundSim_` still points to it, or its event would go
  // on calling this scorer.
  UnbindSimulator();
  car_ = car;
  boundSim_ = car ? car->carPositionSim() : nullptr;
  if (boundSim_) boundSimLife_ = boundSim_->lifeToken();
  // Segment values are 0 for not visited, 1 for entered and 2 for left.
  splineSegments.assign(SPLINE_SEGMENTS_COUNT, 0);
  if (boundSim_) {
    boundSim_->onStateUpdated.Remove(this, &DriftPointsController::OnCarStateUpdated);
    boundSim_->onStateUpdated.Add(this, &DriftPointsController::OnCarStateUpdated);
  }
}

CarPositionSimulator* DriftPointsController::carPositionSim() const {
  return boundSim_ && !boundSimLife_.expired() ? boundSim_ : nullptr;
}

void DriftPointsController::OnNewLapStarted(int /*lap*/) { std::fill(splineSegments.begin(), splineSegments.end(), 0); }

bool DriftPointsController::rideIsRiding() const {
  return m_rideManager && m_rideManager->currentRideState() == RideManager::RideState::riding;
}

bool DriftPointsController::isFreeRoam() const {
  return m_gdManager && m_gdManager->lastSelectedRideMode() == RideMode::MULTIPLAYER_FREEROAM;
}

void DriftPointsController::OnCarStateUpdated() {
  CarPositionSimulator* sim = carPositionSim();
  if (!car_ || !sim) return;
  const bool debugDrift = m_rideManager && m_rideManager->debugDriftIsOn();
  // The debug switch replaces the simulator's verdict only; the segment and wrong-way gates below
  // still apply.
  isDrifting_ = debugDrift || sim->isDriftPointsPermitted;
  const float dt = car_->tickDuration();
  // `isDriftOnSegmentEnabled` starts false, so nothing scores until `UpdateState` has set it.
  const bool permitted = isDrifting_ && isDriftOnSegmentEnabled && !wrongWay();
  switch (currentDriftState) {
    case DriftState::NONE:
      currentDriftStateTime = 0;
      if (permitted) {
        currentDriftState = DriftState::PREDRIFT;
        onDriftStateChanged.SafeInvoke(DriftState::PREDRIFT, nullptr);
      }
      break;
    case DriftState::PREDRIFT:
      if (permitted) {
        currentDriftStateTime += dt;
        // With a 0.2 s tick and a 0.3 s delay, the first permitted sample enters PREDRIFT at 0,
        // the second reaches 0.2 and the third reaches 0.4 and starts the drift. Points begin with
        // the sample after that.
        if (currentDriftStateTime >= params_.preDriftDelay) {
          currentDriftState = DriftState::DRIFT;
          currentDriftStateTime = 0;
          driftEndTime = params_.driftEndDelay;
          onDriftStateChanged.SafeInvoke(DriftState::DRIFT, nullptr);
        }
      } else {
        currentDriftStateTime = 0;
        currentDriftState = DriftState::NONE;
        onDriftStateChanged.SafeInvoke(DriftState::NONE, nullptr);
      }
      break;
    case DriftState::DRIFT:
      if (permitted) {
        DriftingUpdate(dt);
      } else {
        currentDriftStateTime += dt;
        // The grace time runs down without points, and a permitted sample refills it. With a 0.25
        // s tick and a 1 s delay, the fourth unpermitted sample in a row ends the drift.
        driftEndTime -= dt;
        if (driftEndTime <= 0) FinishCurrentDrift();
      }
      break;
  }
}

void DriftPointsController::DriftingUpdate(float dt) {
  // Not checked here: the only caller has already ruled out a null car and simulator.
  CarPositionSimulator* sim = carPositionSim();
  currentDriftStateTime += dt;
  const float speedFactor =
      params_.dpSpeedCoefByVehicleSpeedValue.Evaluate(Utils::MperSecToKmPerHour(sim->velocity().magnitude()));
  const float angleFactor = params_.dpSpeedCoefByDriftAngleValue.Evaluate(std::fabs(sim->GetDriftAngle()));
  const float mult = activeDP.mult;
  const float coef = car_->GetTotalDriftPointsCoef();
  // With the ride scene's curves at 80 km/h and 30 degrees both factors are 1, so coefficient 1,
  // multiplier 1 and a 0.2 s tick give 10 * 0.2 = 2 points. The multiplier is the one from before
  // this sample's combo step.
  activeDP.DP += coef * (mult * (angleFactor * (speedFactor * params_.driftPointsPerSecond)) * dt);
  const float now = gameTime ? gameTime() : 0.0f;
  if (currentDriftStateTime > 1.0f && now > driftPointsMultIncrementLastTime + params_.driftPointsMultIncrementPeriod) {
    // The clamp keeps a step between zero and the full increment. With the default curve, a
    // multiplier of 1 gains 0.2, and at 6 the share is 0 and growth stops.
    const float share = std::clamp(params_.dpMultSpeedCoefByMultValue.Evaluate(activeDP.mult), 0.0f, 1.0f);
    activeDP.mult += params_.driftPointsMultIncrementValue * share;
    driftPointsMultIncrementLastTime = now;
  }
  activeDP.driftDurationMeters += car_->vehicleVelocity().magnitude() * dt;
  activeDP.driftDurationSeconds += dt;
  driftEndTime = params_.driftEndDelay;
}

void DriftPointsController::FinishCurrentDrift() {
  currentDriftState = DriftState::NONE;
  totalRideDP += static_cast<int>(activeDP.DP);
  totalRideDriftTime += activeDP.driftDurationSeconds;
  if (activeDP.mult > maxComboMult) maxComboMult = activeDP.mult;
  // The record is copied and `activeDP` reset before the event, so listeners find the scorer ready
  // for a new drift. The pointer they get is to this local and is valid only during the call.
  const DriftPointsHolder finished = activeDP;
  activeDP = DriftPointsHolder();
  onDriftStateChanged.SafeInvoke(DriftState::NONE, &finished);
}

void DriftPointsController::IncreaseDriftComboMultiplayer(float value) {
  if (isDrifting_) activeDP.mult += value;
}

void DriftPointsController::UpdateState() {
  if (!rideIsRiding() || !car_) return;
  if (isFreeRoam()) {
    isDriftOnSegmentEnabled = true;
  } else {
    if (splineSegments.size() != SPLINE_SEGMENTS_COUNT) splineSegments.assign(SPLINE_SEGMENTS_COUNT, 0);
    currentSplinePos = car_->currentPositionOnSpline();
    // A position of exactly 1 gives 1000, one past the last index, hence the clamp to 999.
    const int now = std::clamp(GetSegmentNum(currentSplinePos), 0, SPLINE_SEGMENTS_COUNT - 1);
    const int old = GetSegmentNum(lastSplinePos);
    if (now != old) {
      if (splineSegments[now] == 0) splineSegments[now] = 1;
      // Going from segment 41 to 42 sets 42 to 1 and 41 to 2; returning to 41 finds it closed. The
      // starting position of -1 gives segment -1000, which the range check skips.
      if (old >= 0 && old < SPLINE_SEGMENTS_COUNT) splineSegments[old] = 2;
      // Crossing the line from 999 to 0 counts as one backward change, and the next forward change
      // clears it.
      wrongWayDetector = now < old ? wrongWayDetector + 1 : 0;
    }
    isDriftOnSegmentEnabled = GetIsDriftEnabledBySegmentState(now);
  }
  lastFrameWasDrifting = isDrifting_;
  lastSplinePos = currentSplinePos;
}

bool DriftPointsController::GetIsDriftEnabledBySegmentState(int segment) const {
  if (segment < 0 || segment >= static_cast<int>(splineSegments.size())) return true;
  return splineSegments[segment] < 2;
}

bool DriftPointsController::wrongWay() const {
  if (!car_) return false;
  // The forward speed test leaves out a car that is reversing along the track, which also moves
  // back through the segments.
  return wrongWayDetector > minWrongWayDetector && car_->vehicleLocalVelocity().z > 0.1f;
}

void DriftPointsController::ClearAll() {
  RideManager::onUserVehicleCreated.Remove(this, &DriftPointsController::OnUserVehicleCreated);
  RideManager::onNewLapStarted.Remove(this, &DriftPointsController::OnNewLapStarted);
  UnbindSimulator();
}

void DriftPointsController::UnbindSimulator() {
  // The car (and its simulator) may be gone before the ride manager.
  if (boundSim_ && !boundSimLife_.expired())
    boundSim_->onStateUpdated.Remove(this, &DriftPointsController::OnCarStateUpdated);
  boundSim_ = nullptr;
  boundSimLife_.reset();
}

}  // namespace game
