#pragma once
// `GarageOrbitRotator`: the orbit camera of the garage and of the decal editor, on the camera
// object. It circles an orbit centre (`currentTarget`) at `distance` metres with yaw `x` and pitch
// `y` in degrees, and turns the camera by `YAngleDelta` degrees about its own up axis.
//
// Per frame, in the update pass: the distance and the extra turn ease to their targets, and a
// pending target point pulls the orbit centre (reaching it places the camera at once, so the angle
// step runs twice in that frame, then its callback runs). After every component's update (the late
// pass): a static camera eases to (`targetX`, `targetY`); otherwise a pending one-shot angle turns by
// `autoChangeRotationSpeed` degrees per frame, else a drag that began on the garage's drag catcher
// turns the camera (mouse axes on a computer, the first touch on a phone), else it turns by itself
// when asked; then the pitch is clamped, the angles kept in -180..180 when no one-shot is pending,
// and the camera placed.
//
// One-shot targets pause dragging and self-turning; a static camera ignores them until it stops
// being static. All easing uses the engine's scaled frame time; the one-shot steps are per frame.
// Main thread only.
#include <functional>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"

namespace game {

class GarageOrbitRotator : public eng::Component {
 public:
  /// Name of the orbit centre made when none is set.
  static constexpr const char* kMovingTargetName = "MovingCameraTarget";

  /// A drag is in progress on the garage's drag catcher (copied every late pass).
  static inline bool isDrag = false;
  /// The pointer can drag: the left mouse button held (computer), or exactly one finger (phone).
  static inline bool canDrag = false;

  eng::Ref<eng::Transform> defaultTarget;
  eng::Ref<eng::Transform> currentTarget;
  /// Current and target distance from the centre, m.
  float distance = 10.0f;
  float targetDistance = 6.8f;
  float distanceChangeCoef = 1.0f;
  /// Drag sensitivities for yaw and pitch.
  float xSpeed = 250.0f;
  float ySpeed = 120.0f;
  /// Pitch limits in free control, degrees.
  float yMinLimit = -20.0f;
  float yMaxLimit = 80.0f;
  /// Self-turning speed factor.
  float rotationSpeed = 0.1f;
  /// Yaw and pitch, degrees.
  float x = 0.0f;
  float y = 0.0f;
  float YAngleDelta = 0.0f;
  float targetYAngleDelta = 0.0f;
  bool staticCamera = false;
  float targetX = 60.0f;
  float targetY = 10.0f;
  bool autoRotateCamera = false;
  /// Degrees per frame of the one-shot turns.
  float autoChangeRotationSpeed = 1.0f;
  bool canControl = true;

  float XRotation() const { return x; }
  float YRotation() const { return y; }
  std::optional<float> oneShotX() const { return oneShotX_; }
  std::optional<float> oneShotY() const { return oneShotY_; }
  std::optional<eng::Vector3> targetPoint() const { return targetPoint_; }

  void SetUsualAutoChangeRotationSpeed() { autoChangeRotationSpeed = 1.0f; }
  void SetDecalsEditorAutoChangeRotationSpeed() { autoChangeRotationSpeed = 3.0f; }
  void SetTargetDistanceAndYAngeDelta(float distance, float yAngleDelta, bool staticCamera, bool autoRotateCamera);
  void SetTargetDistanceAndXAndYAngle(float distance, float x, float y, bool staticCamera, bool autoRotateCamera);
  /// One-shot targets: the nearest equivalent of `x`, and `y`.
  void SetTargetXAndY(float x, float y);
  void SetTargetPosition(const eng::Vector3& point, std::function<void()> callback);
  void SetTargetPositionAndRotation(const eng::Vector3& point, float x, float y, std::function<void()> callback);
  void SetTargetDistance(float distance) { targetDistance = distance; }
  float GetTargetDistance() const { return targetDistance; }
  void CanControl() { canControl = !canControl; }

  /// target − 360 when target − current > 180; target + 360 when < −180; else target.
  static float GetNearestAngleTarget(float target, float current);
  /// One step of 360 towards [−360, 360], then clamped to [min, max].
  static float ClampAngle(float angle, float min, float max);

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  template <class V>
  static void Fields(V& v) {
    v("defaultTarget", &GarageOrbitRotator::defaultTarget);
    v("currentTarget", &GarageOrbitRotator::currentTarget);
    v("distance", &GarageOrbitRotator::distance);
    v("targetDistance", &GarageOrbitRotator::targetDistance);
    v("rotationSpeed", &GarageOrbitRotator::rotationSpeed);
    v("autoChangeRotationSpeed", &GarageOrbitRotator::autoChangeRotationSpeed);
  }

 private:
  /// The angles step and the camera is placed.
  void Place();
  void TurnAndPlace();

  std::optional<float> oneShotX_;
  std::optional<float> oneShotY_;
  std::optional<eng::Vector3> targetPoint_;
  std::function<void()> callbackOnPositionReached_;
  std::function<void()> callbackOnPositionAndRotationReached_;
};

}  // namespace game
