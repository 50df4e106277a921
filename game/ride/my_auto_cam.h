#pragma once
// The ride's follow camera rig. Each follow step (see MyTargetFollower for when it runs) the rig's
// position eases toward the target's and its rotation toward an aim:
//   - travel-direction mode (`m_FollowVelocity`): above `m_TargetVelocityLowerLimit` the aim mixes
//     the car's heading with its direction of travel by `m_TargetForwardToVelocityPart` (0.4 with
//     the player's dynamic camera on, else 1); rolling backwards it swings from the reversed heading
//     toward the travel direction; `lookToBackCamera` aims backwards; the turn amount settles at 1;
//   - heading mode: the aim is the car's heading, but a car spinning at `m_SpinTurnLimit` degrees
//     per second or faster stops the rig turning (the spin guard), full turning again at 3/4 of it.
// The turn amount is smoothed by a critically damped spring. A step in which the target stood
// still although its body reports speed is skipped (`m_dontMoveWhenTargetDontMove`), which keeps a
// per-frame rig from stuttering between physics steps. The rig's up follows the car's up at
// `m_RollSpeed`; with tilt steering the camera below the rig rolls with the smoothed tilt
// (65 degrees per unit), and its roll returns to 0 otherwise.
//
// Units: seconds, metres, degrees; rates per second. Main thread.
//
// Scene text / templates: component "MyAutoCam" with the fields listed in Fields.
#include <string>

#include "engine/math/vector3.h"
#include "game/core/dependency_injector.h"
#include "game/ride/my_target_follower.h"

namespace game {

class InputManager;
class SettingsManager;

class MyAutoCam : public MyPivotBasedCameraRig {
 public:
  /// The travel-direction share with the player's dynamic camera on (off: 1); the driving tuning
  /// panel changes it for the rest of the run (back to 0.4 in the services reset).
  static inline float DYNAMIC_CAMERA_ON_COEF_VALUE = 0.4f;

  /// A child object of the car to aim at instead of the car; empty: the car.
  std::string cameraTargetMarkerName;
  bool useTiltHorizont = true;
  float m_MoveSpeed = 3;       ///< position easing rate, 1/s
  float m_TurnSpeed = 1;       ///< rotation easing rate, 1/s
  float m_RollSpeed = 0.2f;    ///< up-vector following rate, 1/s; 0 or less: world up
  bool m_FollowVelocity = false;
  float m_TargetForwardToVelocityPart = 1;
  bool m_FollowTilt = true;
  float m_SpinTurnLimit = 90;  ///< degrees/s
  float m_TargetVelocityLowerLimit = 4;  ///< m/s
  float m_SmoothTurnTime = 0.2f;         ///< s
  float m_SmoothForwardYCoef = 2;        ///< 1/s
  bool lookToBackCamera = false;
  bool m_dontMoveWhenTargetDontMove = true;

  template <class V>
  static void Fields(V& v) {
    using C = MyAutoCam;
    eng::ReflectBase<MyPivotBasedCameraRig>(v);
    v("cameraTargetMarkerName", &C::cameraTargetMarkerName);
    v("useTiltHorizont", &C::useTiltHorizont);
    v("m_MoveSpeed", &C::m_MoveSpeed);
    v("m_TurnSpeed", &C::m_TurnSpeed);
    v("m_RollSpeed", &C::m_RollSpeed);
    v("m_FollowVelocity", &C::m_FollowVelocity);
    v("m_TargetForwardToVelocityPart", &C::m_TargetForwardToVelocityPart);
    v("m_FollowTilt", &C::m_FollowTilt);
    v("m_SpinTurnLimit", &C::m_SpinTurnLimit);
    v("m_TargetVelocityLowerLimit", &C::m_TargetVelocityLowerLimit);
    v("m_SmoothTurnTime", &C::m_SmoothTurnTime);
    v("m_SmoothForwardYCoef", &C::m_SmoothForwardYCoef);
    v("lookToBackCamera", &C::lookToBackCamera);
    v("m_dontMoveWhenTargetDontMove", &C::m_dontMoveWhenTargetDontMove);
    v("m_inputManager", &C::m_inputManager);
    v("m_settingsManager", &C::m_settingsManager);
  }

  MyAutoCam() = default;
  /// A clone starts with fresh follow state and its own subscriptions.
  MyAutoCam(const MyAutoCam& other);

  bool NeedSpecialTargetMarker() const { return !cameraTargetMarkerName.empty(); }
  /// From the player's dynamic-camera setting.
  void UpdateTargetForwardToVelocityPart();
  /// Rolls the camera below the rig by the tilt (see the header comment).
  void ApplyTiltRotation(float tilt);

  // Follow state, for inspection.
  float currentTurnAmount() const { return m_CurrentTurnAmount; }
  float lastFlatAngle() const { return m_LastFlatAngle; }
  eng::Transform* cameraTransform() const { return m_cameraTransform.get(); }

  void OnDestroy() override;
  /// One follow step (public for tests and tools; the tick calls it).
  void FollowTarget(float dt) override;

 protected:
  void OnStartSetup() override;
  void OnCreated() override;

 private:
  void OnDynamicCameraChanged(bool) { UpdateTargetForwardToVelocityPart(); }

  DI::Dependency<InputManager> m_inputManager;
  DI::Dependency<SettingsManager> m_settingsManager;
  float m_LastFlatAngle = 0;
  float m_CurrentTurnAmount = 0;
  float m_TurnSpeedVelocityChange = 0;
  eng::Vector3 m_RollUp = eng::Vector3::up;
  eng::Ref<eng::Transform> m_cameraTransform;
  float lastTargetForwardY = 0;
  eng::Vector3 lastTargetPos;
};

}  // namespace game
