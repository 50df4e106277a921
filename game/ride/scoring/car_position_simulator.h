#pragma once
// A car's invisible probe body, moved to each sampled state of the car.
//
// Contract: main thread only. `Initialize` builds a bare scene object "carImitator" with four probe
// children placed from the car's body record (millimetres there, metres here). `SetCarState`
// moves it to the state's pose, casts one ray of `hitDistance` metres straight down from every
// probe against the wheel layers plus "SpecialZone" (all hits, nearest first), then decides whether
// the car drifts (speed in km/h strictly above `minDriftingSpeedKmH`, |drift angle| in degrees
// within [`minDriftingAngle`, `maxDriftingAngle`] inclusive) and whether that drift may score (a
// probe on a collider tagged "surface_asphalt"). It then raises `onStateUpdated` (drift scoring)
// and `onStateUpdatedLate` (zones and missions), each through SafeInvoke.
//
// Without a state the simulator reports zero velocity and drift angle 0.
#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "game/online/battle/car_state_data.h"

namespace eng {
class Collider;
class Transform;
}  // namespace eng

namespace game {

struct BodySettings;
struct OverallSettings;

class CarPositionSimulator {
 public:
  static constexpr std::string_view SURFACE_ASPHALT_NAME = "surface_asphalt";

  /// One downward probe.
  struct WheelSimulator {
    eng::Ref<eng::Transform> transform;
    bool isOnGround = false;
    bool isOnClippingZone = false;
    bool isOnAsphalt = false;
    /// The zone collider under the probe (the last zone hit in distance order), or null.
    eng::Ref<eng::Collider> clippingZoneCollider;
    float hitDistance = 1;  ///< ray length, m
  };

  /// The result of the drift test on one state.
  struct DriftTest {
    bool isDrifting = false;
    bool isDriftPointsPermitted = false;
  };

  float minDriftingSpeedKmH = 30;  ///< km/h, strictly above
  float minDriftingAngle = 10;     ///< degrees, inclusive
  float maxDriftingAngle = 120;    ///< degrees, inclusive

  bool isDrifting = false;
  bool isDriftPointsPermitted = false;

  WheelSimulator frontLeftWheel, frontRightWheel, rearLeftWheel, rearRightWheel;
  std::array<WheelSimulator*, 4> allWheels{&frontLeftWheel, &frontRightWheel, &rearLeftWheel, &rearRightWheel};

  /// Layer mask of "SpecialZone", and the wheel layers of the overall settings or that mask; shared
  /// by all simulators and recomputed by every Initialize.
  static inline int specialZonesMask = 0;
  static inline int raycastMask = 0;

  eng::Event<> onStateUpdated;
  eng::Event<> onStateUpdatedLate;

  CarPositionSimulator() = default;
  CarPositionSimulator(const CarPositionSimulator&) = delete;
  CarPositionSimulator& operator=(const CarPositionSimulator&) = delete;
  ~CarPositionSimulator();

  /// Builds "carImitator" (replacing an earlier one) and its probes; sets both masks.
  void Initialize(const BodySettings& body, const OverallSettings& overall);
  /// Applies a state (see the header comment); none is ignored.
  void SetCarState(const CarStateData* state);
  void SetCarState(const CarStateData& state) { SetCarState(&state); }

  /// The last state's velocity, m/s; zero without a state.
  eng::Vector3 velocity() const;
  /// Signed degrees between the simulated body's forward axis and its velocity; 0 without a state.
  float GetDriftAngle() const;
  const std::optional<CarStateData>& currentStateData() const { return currentStateData_; }
  eng::Transform* carTransform() const { return carTransform_.get(); }

  /// Destroys "carImitator" with its probes when it exists.
  void ClearAll();

  /// The drift test on a speed (km/h), a signed drift angle (degrees) and the asphalt verdict.
  DriftTest Test(float speedKmH, float driftAngle, bool anyOnAsphalt) const;

  /// Resets the shared masks (joins the test reset).
  static void ResetStatics();

  /// Expires when this simulator is destroyed.
  std::weak_ptr<void> lifeToken() const { return life_; }

 private:
  void CastProbe(WheelSimulator& wheel);

  eng::Ref<eng::Transform> carTransform_;
  std::optional<CarStateData> currentStateData_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace game
