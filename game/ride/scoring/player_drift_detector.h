#pragma once
// `PlayerDriftDetector`: the drift test repeated on the physical car in every physics step. The
// velocity is the change of the car's position over the fixed step (m/s); the car drifts above
// `minDriftingSpeedKmH` (strictly) with |drift angle| within [`minDriftingAngle`,
// `maxDriftingAngle`] degrees, and the drift is permitted when any grounded wheel stands on a
// surface whose skid-smoke type is ASPHALT. Nothing in the ride reads the results: points are
// scored on the sampled states (CarPositionSimulator).
//
// The game car factory adds it to every car through its drift-detector hook
// (InstallPlayerDriftDetectorHook). Main thread; physics steps.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace game {

class BaseVehicle;
struct GDVehicleFactoryHooks;

class PlayerDriftDetector : public eng::Component {
 public:
  float minDriftingSpeedKmH = 30;  ///< km/h, strictly above
  float minDriftingAngle = 10;     ///< degrees, inclusive
  float maxDriftingAngle = 120;    ///< degrees, inclusive

  bool isDrifting() const { return isDrifting_; }
  bool isDriftPointsPermitted() const { return isDriftPointsPermitted_; }
  /// The last step's velocity from the position change, m/s.
  const eng::Vector3& velocity() const { return velocity_; }
  /// The last step's signed drift angle, degrees.
  float driftAngle() const { return driftAngle_; }

  void Start() override;
  void FixedUpdate() override;

 private:
  eng::Ref<BaseVehicle> vehicle_;
  std::optional<eng::Vector3> lastPosition_;
  eng::Vector3 velocity_;
  float driftAngle_ = 0;
  bool isDrifting_ = false;
  bool isDriftPointsPermitted_ = false;
};

/// Sets the factory's drift-detector hook: every game car gets a PlayerDriftDetector.
void InstallPlayerDriftDetectorHook(GDVehicleFactoryHooks& hooks);

}  // namespace game
