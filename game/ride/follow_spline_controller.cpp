/*
 * Compares the car's position and heading with a sampled track line and, when the heading is
 * slightly off, writes a small forced steer into the car's input data. OnEnable looks up the
 * components and caches the line; Update then passes through three gates, from the cheap checks on
 * steer, drift and speed to distance and angle. Leaving at a gate keeps the results computed by
 * earlier frames or steps.
 */
#include "game/ride/follow_spline_controller.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/ride/input_manager.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_holder.h"

namespace game {

using eng::Vector3;

namespace {
Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0, v.z); }
}  // namespace

void FollowSplineController::CacheSpline(const BezierSplineNM& spline) {
  m_spCachedPoints.clear();
  const int count = std::max(spCachedPointsCount, 1);
  float t = 0;
  // The bound on k matters because the rounded steps may add up to slightly less than 1 after
  // count additions. A count of 4 samples t = 0, 0.25, 0.5 and 0.75; the end at t = 1 is not
  // sampled.
  for (int k = 0; t < 1.0f && k < count; ++k) {
    m_spCachedPoints.push_back(spline.GetPoint(t));
    t += 1.0f / float(count);
  }
}

void FollowSplineController::OnEnable() {
  m_vehicle = GetComponent<BaseVehicle>();
  m_rigidbody = GetComponent<eng::Rigidbody>();
  DI::DependencyInjector::MakeDependenciesInjected(this);
  if (TrackConfigHolder* config = trackConfig.get()) {
    if (SplinePointsHolder* holder = config->splinePointsHolderScript()) CacheSpline(*holder->GetSpline());
  }
}

void FollowSplineController::Update() {
  BaseVehicle* car = m_vehicle.get();
  if (!isActive || m_spCachedPoints.empty() || !car) {
    statusString = "not active";
    return;
  }
  const InputManager* input = m_inputManager.get();
  const float playerSteer = input ? input->steer() : 0.0f;
  if (std::fabs(playerSteer) > maxSteerToFollowSpline || std::fabs(car->driftAngleDeg()) > maxDriftAngleToFollowSpline ||
      std::fabs(car->speedometerSpeed()) <= minSpeedToFollowSpline) {
    statusString = "step 1 out";
    return;
  }
  // The nearest cached point and the line's horizontal direction there.
  const Vector3 pos = car->transform()->position();
  size_t nearest = 0;
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0; i < m_spCachedPoints.size(); ++i) {
    // Squared distances are enough to rank the points; the root is taken once, at the distance
    // gate. Height differences count too.
    const float d = (m_spCachedPoints[i] - pos).sqrMagnitude();
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  nearestSplinePoint = m_spCachedPoints[nearest];
  // The last point has no successor, so it borrows the segment before it. A single cached point
  // gives a zero direction, hence an angle of 0 and no correction.
  const Vector3 along = nearest + 1 < m_spCachedPoints.size() ? m_spCachedPoints[nearest + 1] - nearestSplinePoint
                        : nearest > 0                         ? nearestSplinePoint - m_spCachedPoints[nearest - 1]
                                                              : Vector3::zero;
  nearestSplinePointDirection = Flat(along).normalized();

  // The heading error, folded so that driving the line backwards counts as aligned.
  const Vector3 f = Flat(car->transform()->forward());
  const Vector3& d = nearestSplinePointDirection;
  const float lengths = f.magnitude() * d.magnitude();
  float angle = lengths < 1e-15f ? 0.0f
                                 : std::acos(eng::Mathf::Clamp(Vector3::Dot(f, d) / lengths, -1.0f, 1.0f)) * eng::Mathf::Rad2Deg;
  // A line direction 170 degrees to the right becomes -10, because the same line driven backwards
  // runs 10 degrees to the left.
  if (angle > 90) angle = -(180 - angle);
  // The cross product's sign tells the side: a car facing +z with the line along +x gives +1, so
  // the line runs to the right.
  angleToSpline = f.z * d.x - f.x * d.z >= 0 ? angle : -angle;

  if (std::sqrt(best) > maxDistanceToFollowSpline || std::fabs(angleToSpline) > maxAngleToFollowSpline) {
    statusString = "step 2 out";
    return;
  }
  if (std::fabs(angleToSpline) <= minAngleToFollowSpline) {
    statusString = "step 3 out";
    return;
  }
  statusString = "correcting!";
  if (car->inputData) car->inputData->forcedSteer = angleToSpline >= 0 ? steerToFollowSpline : -steerToFollowSpline;
}

}  // namespace game

KV_COMPONENT(game::FollowSplineController, "FollowSplineController");
