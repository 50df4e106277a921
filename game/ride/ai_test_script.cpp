#include "game/ride/ai_test_script.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/core/dependency_injector.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/ride/bezier_spline_nm.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/ride_manager.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_holder.h"

namespace game {
namespace {

constexpr float kLineSpacing = 1.0f;       // m between sampled points
constexpr int kWindowAhead = 40;           // points searched ahead of the last nearest
constexpr float kFarFromLine = 15.0f;      // m: beyond this the whole line is searched
constexpr float kMinLookAhead = 7.0f;      // m
constexpr float kLookAheadPerSpeed = 0.45f;  // m per m/s
constexpr float kFullSteerAngle = 25.0f;   // degrees of heading error for full steer
constexpr float kLateralGrip = 6.0f;       // m/s² the driver asks of the tyres in a bend
constexpr float kBraking = 5.0f;           // m/s² the driver counts on when braking
constexpr float kMaxSpeedKmh = 140.0f;
constexpr float kMinSpeedKmh = 35.0f;
constexpr float kRadToDeg = 57.29578f;

float SignedAngleY(eng::Vector3 from, eng::Vector3 to) {
  from.y = to.y = 0;
  // Height is ignored. The angle is positive when the target lies clockwise seen from above: from
  // +z to +x gives +90.
  return std::atan2(from.z * to.x - from.x * to.z, from.x * to.x + from.z * to.z) * kRadToDeg;
}

}  // namespace

void AITestScript::Start() {
  DI::DependencyInjector::MakeDependenciesInjected(this);
  mvs = GetComponent<MainVehicleScript>();
  if (RideManager* ride = rideManager.get())
    if (TrackConfigHolder* config = ride->trackConfigHolder()) splinePointsHolderScript = config->splinePointsHolderScript();
}

const BezierSplineNM* AITestScript::FindSpline() const {
  SplinePointsHolder* holder = nullptr;
  if (TrackConfigHolder* config = trackConfig.get()) {
    holder = config->splinePointsHolderScript();
  } else {
    holder = splinePointsHolderScript.get();
    // A configuration loaded after the start.
    if (!holder)
      if (RideManager* ride = DI::DependencyInjector::Resolve<RideManager>())
        if (TrackConfigHolder* config = ride->trackConfigHolder()) holder = config->splinePointsHolderScript();
  }
  const BezierSplineNM* spline = holder ? holder->GetSpline() : nullptr;
  return spline && spline->CanEvaluate() ? spline : nullptr;
}

void AITestScript::SampleLine(const BezierSplineNM& spline) {
  // Dense first, then evenly spaced by distance, so indices count metres.
  const int dense = std::max(64, spline.CurveCount() * 200);
  std::vector<eng::Vector3> points;
  // Running distance at each dense point. Equal steps of the spline parameter do not cover equal
  // distances, so this table is needed to place points by length.
  std::vector<float> at{0};
  for (int k = 0; k <= dense; ++k) {
    points.push_back(spline.GetPoint(float(k) / float(dense)));
    if (k > 0) at.push_back(at.back() + (points[std::size_t(k)] - points[std::size_t(k - 1)]).magnitude());
  }
  const float length = at.back();
  const int n = std::max(2, int(length / kLineSpacing));
  // The spacing is stretched so that the last point lands on the line's end: 250.5 m gives 250
  // steps of 1.002 m and 251 points.
  spacing_ = length / float(n);
  line_.clear();
  // j is never reset, because d only grows; the whole resampling is one pass over the table.
  std::size_t j = 1;
  for (int i = 0; i <= n; ++i) {
    const float d = spacing_ * float(i);
    while (j + 1 < at.size() && at[j] < d) ++j;
    const float span = at[j] - at[j - 1];
    const float u = span > 0 ? std::clamp((d - at[j - 1]) / span, 0.0f, 1.0f) : 0.0f;
    line_.push_back(eng::Vector3::Lerp(points[j - 1], points[j], u));
  }
}

void AITestScript::UpdateIndex(const eng::Vector3& position) {
  const int n = int(line_.size());
  auto distance2 = [&](int k) { return (line_[std::size_t(k)] - position).sqrMagnitude(); };
  int best = index_;
  if (index_ >= 0) {
    float bestD = distance2(index_);
    // Looks only forward, so a nearby part of the track driven in the other direction cannot
    // capture the index. The modulo carries the search past the line's end.
    for (int k = index_ + 1; k <= index_ + kWindowAhead; ++k) {
      const int i = k % n;
      if (const float d = distance2(i); d < bestD) bestD = d, best = i;
    }
    if (bestD <= kFarFromLine * kFarFromLine) {
      // In the forward window a smaller index can only come from wrapping, so it counts as a lap.
      // The full search below never counts one.
      if (best < index_) ++laps_;  // wrapped past the line's end
      index_ = best;
      return;
    }
  }
  // Reached on the first call, after a respawn, or when the best point in the window is over 15 m
  // away.
  float bestD = 1e30f;
  for (int k = 0; k < n; ++k)
    if (const float d = distance2(k); d < bestD) bestD = d, best = k;
  index_ = best;
}

float AITestScript::AllowedSpeedKmh(float distance) const {
  const int n = int(line_.size());
  // The distance becomes a number of points, so at 1 m spacing 30 m is 30 steps and the loop below
  // checks k = 0 and 5.
  const int steps = std::max(1, int(distance / spacing_));
  float allowed = kMaxSpeedKmh / 3.6f;
  // Over every stretch of about 10 m ahead: the bend's radius from the heading change, and the
  // speed from which the car can brake down to that bend's speed before it reaches it.
  const int chord = std::max(2, int(10.0f / spacing_));
  for (int k = 0; k + 2 * chord < steps; k += chord / 2) {
    const eng::Vector3 a = line_[std::size_t((index_ + k) % n)], b = line_[std::size_t((index_ + k + chord) % n)],
                       c = line_[std::size_t((index_ + k + 2 * chord) % n)];
    const float turn = std::fabs(SignedAngleY(b - a, c - b)) / kRadToDeg;  // rad over one chord
    // A nearly straight stretch sets no limit, and skipping it avoids dividing by zero.
    if (turn < 1e-4f) continue;
    const float radius = float(chord) * spacing_ / turn;
    const float bend = std::sqrt(kLateralGrip * radius);
    const float ahead = float(k) * spacing_;
    // With 1 m spacing, a turn of 0.5 rad over 10 m means a 20 m radius and about 39 km/h. If that
    // bend starts 30 m ahead, about 74 km/h is still allowed now.
    allowed = std::min(allowed, std::sqrt(bend * bend + 2 * kBraking * ahead));
  }
  return std::clamp(allowed * 3.6f, kMinSpeedKmh, kMaxSpeedKmh);
}

void AITestScript::FixedUpdate() {
  auto* car = GetComponent<BaseVehicle>();
  if (!car || !car->inputData) return;
  InputDataHolder& input = *car->inputData;
  if (line_.empty())
    if (const BezierSplineNM* spline = FindSpline()) SampleLine(*spline);
  if (line_.empty()) {
    input.forcedPermanentThrottle = 1.0f;
    input.forcedPermanentSteer = 0.0f;
    return;
  }
  if (!mvs) mvs = GetComponent<MainVehicleScript>();  // a script added after the start
  if (MainVehicleScript* script = mvs.get(); script && script->needToShowRespawnButton()) {
    script->RespawnOnTrack();
    index_ = -1;
  }
  const eng::Vector3 position = transform()->position();
  UpdateIndex(position);
  const float speed = car->velocity().magnitude();
  const int n = int(line_.size());
  int ahead = index_;
  const float look = kMinLookAhead + kLookAheadPerSpeed * speed;
  for (int k = 0; k < n && (line_[std::size_t(ahead)] - position).magnitude() < look; ++k) ahead = (ahead + 1) % n;
  const float angle = SignedAngleY(transform()->forward(), line_[std::size_t(ahead)] - position);
  input.forcedPermanentSteer = std::clamp(angle / kFullSteerAngle, -1.0f, 1.0f);
  targetKmh_ = AllowedSpeedKmh(speed * speed / (2 * kBraking) + 30.0f);
  const float kmh = speed * 3.6f;
  input.forcedPermanentThrottle = kmh < targetKmh_ ? 1.0f : kmh > targetKmh_ + 8.0f ? -1.0f : 0.2f;
}

}  // namespace game
