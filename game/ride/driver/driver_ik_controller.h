#pragma once
// The seated driver's inverse kinematics, added to the figure by DriverFactory: every IK pass puts
// both hands and feet on the car's slots, points the knees at their hints and the head at a look
// target. On a motorcycle it also drives, every frame: the look-around (the look target wanders
// within lookPosRandomRange of its start, and turns to the back direction while rolling
// backwards), the throttle hand (turned up to maxThrottleAngle about its local Y with the throttle),
// the left foot put down along the stop spline at 1 km/h or less (its end moved onto the ground
// found straight below, 0.1 m up) and lifted again above it, and the animator's "slowFast"
// (forward speed up to maxSlowFastValue, backward speed down to -maxBackSlowFastValue) and
// "leftRight" (0) floats.
//
// Units: degrees, seconds of game time, m/s (km/h where named). Random draws from VehicleRandom.
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "game/ride/bezier_spline_nm.h"
#include "game/ride/driver/humanoid_animator.h"

namespace eng {
class Transform;
}

namespace game {

class BaseVehicle;

class DriverIKController : public eng::Component {
 public:
  static constexpr const char* STOP_ANIMATION_SPLINE = "StopAnimationSpline";
  static constexpr const char* STOP_ANIMATION_LAST_FRAME = "StopAnimationLastFrame";
  static constexpr const char* LOOK_TARGET_INITIAL = "LookTargetInitial";
  static constexpr const char* LOOK_TARGET_FORWARD = "LookTargetForwardDirectionHolder";
  static constexpr const char* LOOK_TARGET_BACK = "LookTargetBackDirectionHolder";
  static constexpr const char* SUIT = "streetbiker_leathersuit";
  static constexpr const char* SUIT_SHADOW = "streetbiker_leathersuit_shadow";

  // ---- tuning ----
  float percentOfCenterLook = 50;  ///< % chance of looking straight at the start point
  float sightLengthMin = 3, sightLengthMax = 5;  ///< s
  float lookPosRandomRange = 0.5f;               ///< m
  float maxThrottleAngle = 30;                   ///< degrees
  float stopAnimationSpeedMult = 1.5f;           ///< spline fraction per second
  float maxSlowFastValue = 0.8f, maxSlowFastValueSpeed = 100;         ///< m/s
  float maxBackSlowFastValue = 1, maxBackSlowFastValueSpeed = 5;      ///< m/s

  DriverIKController() = default;
  DriverIKController(const DriverIKController&) = delete;  // bound to one car at run time

  void SetTargets(eng::Transform* rightHand, eng::Transform* leftHand, eng::Transform* rightFoot,
                  eng::Transform* leftFoot, eng::Transform* rightKneeHint, eng::Transform* leftKneeHint,
                  BaseVehicle* vehicle);
  /// Ends the IK goals after 1 s of game time.
  eng::Routine StopIK();

  bool ikActive() const { return m_ikActive; }
  bool isVehicleMoto() const { return m_isVehicleMoto; }
  float slowFast() const { return m_slowFast; }
  float currentStopAnimationFrame() const { return m_currentStopFrame; }
  float targetStopAnimationFrame() const { return m_targetStopFrame; }
  const BezierSplineNM* stopAnimationSpline() const { return m_hasStopSpline ? &m_stopSpline : nullptr; }
  eng::Transform* lookTargetCurrent() const { return m_lookTargetCurrent.get(); }
  eng::Transform* lookTargetHolder() const { return m_lookTargetHolder.get(); }
  eng::Transform* bodyTargetsRoot() const { return m_bodyTargetsRoot.get(); }
  HumanoidAnimator* animator() const { return m_animator.get(); }

  /// One frame of the motorcycle behaviour with `dt` seconds.
  void Tick(float dt);
  /// The animator's IK pass.
  void OnAnimatorIK(int layer);

  void Start() override;
  void Update() override;

 private:
  void LookAround(float dt);
  void ThrottleHand();
  void StopAnimation(float dt);
  void DrivingParameters(float dt);
  float LocalForwardSpeed() const;

  eng::Ref<BaseVehicle> m_vehicle;
  eng::Ref<HumanoidAnimator> m_animator;
  bool m_ikActive = false;
  bool m_isVehicleMoto = false;
  bool m_started = false;
  eng::Ref<eng::Transform> m_rightHand, m_rightHandHolder, m_leftHand, m_rightFoot, m_leftFoot, m_leftFootHolder,
      m_leftKneeHint, m_rightKneeHint, m_bodyTargetsRoot;
  // Look-around.
  eng::Ref<eng::Transform> m_lookTargetHolder, m_lookTargetCurrent, m_lookTargetInitial, m_lookTargetBack,
      m_lookTargetForward;
  eng::Vector3 m_lookTargetStartPositionLocal, m_newLookPosLocal;
  float m_sightLengthLeft = 0;
  // Throttle hand.
  eng::Quaternion m_startThrottleRotation, m_maxThrottleRotation;
  // Stop animation.
  eng::Ref<eng::Transform> m_stopAnimationHolder;
  BezierSplineNM m_stopSpline;
  bool m_hasStopSpline = false;
  float m_targetStopFrame = 0, m_currentStopFrame = 0;
  eng::Vector3 m_stopOriginalLastFramePos;
  eng::Quaternion m_stopFirstFrameRotation, m_stopLastFrameRotation;
  // Driving parameters.
  float m_slowFast = 0;
};

}  // namespace game
