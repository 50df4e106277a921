/*
 * Eases a camera rig toward a target by one step per call of FollowTarget. A step picks a heading
 * and a turn amount, from the body's velocity or the target's own heading, then eases position and
 * rotation from values kept since earlier steps. The turn amount scales only the rotation, so the
 * rig still follows the position while turning is held back. Start-time set-up injects the
 * services before reading the settings, whose change event then keeps the blend factor current.
 */
#include "game/ride/my_auto_cam.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/core/settings_manager.h"
#include "game/ride/critical_spring.h"
#include "game/ride/input_manager.h"

namespace game {

using eng::Mathf;
using eng::Quaternion;
using eng::Vector3;

namespace {

/// Spherical interpolation of directions (magnitudes interpolated linearly); t clamped to 0..1.
Vector3 SlerpVector(const Vector3& a, const Vector3& b, float t) {
  t = Mathf::Clamp01(t);
  const float la = a.magnitude(), lb = b.magnitude();
  if (la < 1e-6f || lb < 1e-6f) return Vector3::Lerp(a, b, t);
  const Vector3 na = a * (1.0f / la), nb = b * (1.0f / lb);
  const float angle = std::acos(Mathf::Clamp(Vector3::Dot(na, nb), -1.0f, 1.0f)) * Mathf::Rad2Deg;
  // Nearly parallel directions give no usable cross product to turn about, and a linear blend is
  // as good there.
  if (angle < 1e-4f) return Vector3::Lerp(a, b, t);
  Vector3 axis = Vector3::Cross(na, nb);
  if (axis.sqrMagnitude() < 1e-12f) {  // opposite: any axis across a
    // The helper vector must not be nearly parallel to a, so for (1, 0, 0) up is used instead of
    // right.
    axis = Vector3::Cross(na, std::fabs(na.x) < 0.9f ? Vector3::right : Vector3::up);
  }
  return (Quaternion::AngleAxis(angle * t, axis.normalized()) * na) * Mathf::Lerp(la, lb, t);
}

}  // namespace

// Only the base and the tuning fields are copied; follow state, camera reference and services
// start from their defaults. A new tuning field must be added here too, or clones lose it.
MyAutoCam::MyAutoCam(const MyAutoCam& other)
    : MyPivotBasedCameraRig(other),
      cameraTargetMarkerName(other.cameraTargetMarkerName),
      useTiltHorizont(other.useTiltHorizont),
      m_MoveSpeed(other.m_MoveSpeed),
      m_TurnSpeed(other.m_TurnSpeed),
      m_RollSpeed(other.m_RollSpeed),
      m_FollowVelocity(other.m_FollowVelocity),
      m_TargetForwardToVelocityPart(other.m_TargetForwardToVelocityPart),
      m_FollowTilt(other.m_FollowTilt),
      m_SpinTurnLimit(other.m_SpinTurnLimit),
      m_TargetVelocityLowerLimit(other.m_TargetVelocityLowerLimit),
      m_SmoothTurnTime(other.m_SmoothTurnTime),
      m_SmoothForwardYCoef(other.m_SmoothForwardYCoef),
      lookToBackCamera(other.lookToBackCamera),
      m_dontMoveWhenTargetDontMove(other.m_dontMoveWhenTargetDontMove) {}

void MyAutoCam::OnCreated() {
  MyPivotBasedCameraRig::OnCreated();
  if (eng::Camera* cam = GetComponentInChildren<eng::Camera>(true)) m_cameraTransform = cam->transform();
}

void MyAutoCam::OnStartSetup() {
  DI::DependencyInjector::MakeDependenciesInjected(this);
  if (eng::Camera* cam = GetComponentInChildren<eng::Camera>(true)) m_cameraTransform = cam->transform();
  if (SettingsManager* s = m_settingsManager.get()) {
    auto& ev = s->isDynamicCameraEnabled().onValueChangedAction();
    // Removing first keeps a single subscription if set-up runs again.
    ev.Remove(this, &MyAutoCam::OnDynamicCameraChanged);
    ev.Add(this, &MyAutoCam::OnDynamicCameraChanged);
  }
  UpdateTargetForwardToVelocityPart();
  if (m_AutoTargetPlayer) FindAndTargetPlayer();
}

void MyAutoCam::OnDestroy() {
  // The settings object may be gone with a services reset; only a still-known one is touched.
  SettingsManager* s = m_settingsManager.get();
  if (s && DI::DependencyInjector::IsCached<SettingsManager>() && DI::DependencyInjector::Resolve<SettingsManager>() == s)
    s->isDynamicCameraEnabled().onValueChangedAction().Remove(this, &MyAutoCam::OnDynamicCameraChanged);
}

// Overwrites any value loaded from the scene, since set-up calls this too; without a settings
// manager the factor is 1.
void MyAutoCam::UpdateTargetForwardToVelocityPart() {
  SettingsManager* s = m_settingsManager.get();
  m_TargetForwardToVelocityPart = s && s->isDynamicCameraEnabled().GetValue() ? DYNAMIC_CAMERA_ON_COEF_VALUE : 1.0f;
}

void MyAutoCam::ApplyTiltRotation(float tilt) {
  eng::Transform* cam = m_cameraTransform.get();
  if (!cam) return;
  Vector3 e = cam->localEulerAngles();
  InputManager* input = m_inputManager.get();
  if (useTiltHorizont && input && input->IsTiltControl()) {
    float r = std::fabs(tilt) <= SettingsManager::CAMERA_ACCELEROMETER_DEAD_ZONE ? 0.0f : tilt;
    if constexpr (SettingsManager::CAMERA_CLAMP_MAX_TILT_ANGLE) {
      const float sensitivity = m_settingsManager ? m_settingsManager->tiltSensivity().GetValue() : 1.0f;
      // The limit shrinks as sensitivity grows: at 2 the tilt stays within 0.5 either way, which
      // is 32.5 degrees at 65 per unit. A sensitivity of 0 or less skips the clamp and the
      // division.
      if (sensitivity > 0) r = Mathf::Clamp(r, -1.0f / sensitivity, 1.0f / sensitivity);
    }
    e.z = r * SettingsManager::CAMERA_TILT_COEF_FOR_ACCELEROMETER;
    cam->SetLocalEulerAngles(e);
  } else if (e.z != 0) {
    e.z = 0;
    cam->SetLocalEulerAngles(e);
  }
}

void MyAutoCam::FollowTarget(float dt) {
  eng::Transform* target = m_Target.get();
  eng::Rigidbody* body = targetRigidbody.get();
  // The spin rate below divides by dt, so a zero step must leave here.
  if (dt <= 0 || !target || !body) return;
  eng::Transform* rig = transform();
  Vector3 F = target->forward();
  Vector3 U = target->up();

  if (m_FollowVelocity) {
    const Vector3 v = body->velocity();
    if (v.magnitude() > m_TargetVelocityLowerLimit) {
      // p = 0 keeps the heading and p = 1 gives the pure travel direction n. At 0.4 the forward
      // case is 0.6 F + 0.4 n; the backward case is 0.4 n - 0.6 F, so the reversed heading takes
      // the larger share.
      const float p = Mathf::Clamp01(m_TargetForwardToVelocityPart);
      const Vector3 n = v.normalized();
      if (target->InverseTransformDirection(v).z > 0)
        F = F + (n - F) * p;
      else
        F = (F + n) * p - F;  // rolling backwards: from the reversed heading toward the travel
    }
    // World up lets the roll settle level in this mode, whatever the car's own lean.
    U = Vector3::up;
    if (lookToBackCamera) F = F * -1.0f;
    m_CurrentTurnAmount = CriticalSpringStep(m_CurrentTurnAmount, 1.0f, m_TurnSpeedVelocityChange, m_SmoothTurnTime, dt);
  } else {
    const float flat = std::atan2(F.x, F.z) * Mathf::Rad2Deg;
    if (m_SpinTurnLimit > 0) {
      // Wraps the change to the short way round: from -179 to 179 degrees the raw 358 becomes -2,
      // not a near full turn.
      float delta = std::fmod(flat - m_LastFlatAngle, 360.0f);
      if (delta < 0) delta += 360.0f;
      if (delta > 180.0f) delta -= 360.0f;
      const float spin = std::fabs(delta) / dt;
      // The bounds run downwards, so with a limit of 90 a spin of 90 gives 0, 78.75 gives 0.5 and
      // 67.5 gives 1.
      const float desired = Mathf::Clamp01(Mathf::InverseLerp(m_SpinTurnLimit, m_SpinTurnLimit * 0.75f, spin));
      // Turning is cut quickly when a spin begins and comes back ten times more slowly.
      const float smoothTime = m_CurrentTurnAmount > desired ? 0.1f : 1.0f;
      m_CurrentTurnAmount = CriticalSpringStep(m_CurrentTurnAmount, desired, m_TurnSpeedVelocityChange, smoothTime, dt);
    } else {
      m_CurrentTurnAmount = 1;
    }
    m_LastFlatAngle = flat;
  }

  // Hold still: a target that has not moved although its body has speed (between physics steps).
  const Vector3 targetPos = target->position();
  // lastTargetPos is stored only by a completed step, so movements too small to count add up until
  // they pass the threshold.
  if (m_dontMoveWhenTargetDontMove && (targetPos - lastTargetPos).magnitude() < 0.001f &&
      body->velocity().magnitude() > 0.01f)
    return;

  rig->SetPosition(Vector3::Lerp(rig->position(), targetPos, Mathf::Clamp01(m_MoveSpeed * dt)));

  float y;
  if (m_FollowTilt) {
    y = lastTargetForwardY + (F.y - lastTargetForwardY) * Mathf::Clamp01(m_SmoothForwardYCoef * dt);
  } else {
    y = 0;
    // A target pointing straight up or down has no flat heading, so the rig keeps its own forward
    // direction.
    if (F.x * F.x + F.z * F.z < std::numeric_limits<float>::denorm_min()) {
      F = rig->forward();
      y = F.y;
    }
  }
  // The aim uses the up vector from before this step; the one computed next takes effect in the
  // following step.
  const Quaternion aim = Quaternion::LookRotation(Vector3(F.x, y, F.z), m_RollUp);
  m_RollUp = m_RollSpeed > 0 ? SlerpVector(m_RollUp, U, m_RollSpeed * dt) : Vector3::up;
  const Quaternion rotation = Quaternion::Lerp(rig->rotation(), aim, m_TurnSpeed * m_CurrentTurnAmount * dt);
  const InputManager* input = m_inputManager.get();
  ApplyTiltRotation(input ? -input->lastRowAccelXValue : 0.0f);
  rig->SetRotation(rotation);
  lastTargetForwardY = y;
  lastTargetPos = targetPos;
}

}  // namespace game

KV_COMPONENT(game::MyAutoCam, "MyAutoCam");
