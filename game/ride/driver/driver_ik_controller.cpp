/*
 * Holds the driver's hands, feet, knees and gaze on target transforms, and on a motorcycle also
 * moves those targets. SetTargets comes first and stores the slots; Start then records the rest
 * poses and subscribes to the animator's IK callback. Each Update runs Tick, which turns or moves
 * the parents of the slots (holders) and sets the animation blend. OnAnimatorIK reads the
 * resulting world poses and passes them to the animator. For other vehicles Tick does nothing, so
 * the targets just follow the vehicle.
 */
#include "game/ride/driver/driver_ik_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "game/core/utils_common.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/motorcycle.h"
#include "game/physics/vehicle_random.h"
#include "game/ride/driver/humanoid_animator.h"

namespace game {

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Accepts a null root, so a vehicle without a targets root just finds none of the optional
// objects.
eng::Transform* Find(eng::Transform* root, const char* name) {
  return root ? UtilsCommon::FindChild(root, name) : nullptr;
}

}  // namespace

void DriverIKController::SetTargets(eng::Transform* rightHand, eng::Transform* leftHand, eng::Transform* rightFoot,
                                    eng::Transform* leftFoot, eng::Transform* rightKneeHint,
                                    eng::Transform* leftKneeHint, BaseVehicle* vehicle) {
  m_vehicle = eng::Ref<BaseVehicle>(vehicle);
  // The cast also gives null for a null vehicle, which then counts as no motorcycle.
  m_isVehicleMoto = dynamic_cast<Motorcycle*>(vehicle) != nullptr;
  m_rightHand = rightHand;
  // The holders are the slots' parents. Moving a holder carries its slot along and leaves the
  // slot's own local pose untouched.
  m_rightHandHolder = rightHand ? rightHand->parent() : nullptr;
  m_leftHand = leftHand;
  m_rightFoot = rightFoot;
  m_leftFoot = leftFoot;
  m_leftFootHolder = leftFoot ? leftFoot->parent() : nullptr;
  m_rightKneeHint = rightKneeHint;
  m_leftKneeHint = leftKneeHint;
  // Two levels above the left foot slot; the stop spline and the look targets are searched under
  // this root.
  m_bodyTargetsRoot = m_leftFootHolder ? m_leftFootHolder->parent() : nullptr;
  m_ikActive = true;
  eng::Transform* root = m_bodyTargetsRoot.get();

  // The foot put down when stopping.
  m_stopAnimationHolder = Find(root, STOP_ANIMATION_SPLINE);
  m_hasStopSpline = false;
  if (m_stopAnimationHolder) {
    m_stopSpline = BezierSplineNM(m_stopAnimationHolder.get(), true);
    m_hasStopSpline = m_stopSpline.CanEvaluate();
    // Kept apart because StopAnimation overwrites the spline's last control point with the ground
    // it finds. Each stop probes from this original point, not from the previous stop's result.
    m_stopOriginalLastFramePos = m_stopSpline.GetPoint(1);
    m_stopFirstFrameRotation = m_leftFootHolder ? m_leftFootHolder->localRotation() : eng::Quaternion::identity;
    eng::Transform* last = Find(root, STOP_ANIMATION_LAST_FRAME);
    // Without a last-frame object both ends are equal and the foot keeps its rotation during the
    // move.
    m_stopLastFrameRotation = last ? last->localRotation() : m_stopFirstFrameRotation;
  } else {
    eng::Log::Error("Cant find StopAnimationSpline!");
  }

  // The look targets.
  m_lookTargetInitial = Find(root, LOOK_TARGET_INITIAL);
  m_lookTargetForward = Find(root, LOOK_TARGET_FORWARD);
  m_lookTargetBack = Find(root, LOOK_TARGET_BACK);
  if (m_lookTargetForward && m_lookTargetInitial) {
    eng::Transform* fwd = m_lookTargetForward.get();
    // The holder starts at the forward target's pose and is the pivot LookAround turns. The
    // current and initial targets hang under it, so both swing with it between forward and back.
    eng::GameObject* holder = UtilsCommon::CreateObject("LookTargetHolder", fwd->parent(), fwd->position(), fwd->rotation());
    m_lookTargetHolder = holder->transform();
    eng::GameObject* current = UtilsCommon::CreateObject("LookTargetCurrent", holder->transform(),
                                                         m_lookTargetInitial->position(), m_lookTargetInitial->rotation());
    m_lookTargetCurrent = current->transform();
    m_lookTargetInitial->SetParent(holder->transform(), true);
  }

  // The suit's shadow copy deforms with the suit's skeleton.
  eng::Transform* suit = UtilsCommon::FindChild(transform(), SUIT);
  eng::Transform* shadow = UtilsCommon::FindChild(transform(), SUIT_SHADOW);
  SkinnedMesh* suitMesh = suit ? suit->gameObject()->GetComponent<SkinnedMesh>() : nullptr;
  SkinnedMesh* shadowMesh = shadow ? shadow->gameObject()->GetComponent<SkinnedMesh>() : nullptr;
  if (suitMesh && shadowMesh) {
    shadowMesh->bones = suitMesh->bones;
    eng::Log::Warning("Bones setted!");
  }
}

// Runs as a routine: IK stays on for one more second, then OnAnimatorIK releases the right hand
// and the gaze.
eng::Routine DriverIKController::StopIK() {
  co_await eng::WaitForSeconds{1.0f};
  m_ikActive = false;
}

void DriverIKController::Start() {
  m_started = true;
  m_animator = gameObject()->GetComponent<HumanoidAnimator>();
  if (HumanoidAnimator* a = m_animator.get()) {
    a->Play("idle");
    // Removing first keeps a single subscription if Start runs again.
    a->onAnimatorIK.Remove(eng::Callback<int>(this, &DriverIKController::OnAnimatorIK));
    a->onAnimatorIK.Add(this, &DriverIKController::OnAnimatorIK);
  }
  if (m_lookTargetInitial && m_vehicle) {
    m_lookTargetStartPositionLocal = m_vehicle->transform()->InverseTransformPoint(m_lookTargetInitial->position());
    m_newLookPosLocal = m_lookTargetStartPositionLocal;
  }
  if (m_rightHandHolder) {
    m_startThrottleRotation = m_rightHandHolder->localRotation();
    // Full throttle is the rest rotation turned by maxThrottleAngle degrees about the holder's own
    // up axis.
    m_maxThrottleRotation = m_startThrottleRotation * eng::Quaternion::AngleAxis(maxThrottleAngle, eng::Vector3::up);
  }
}

void DriverIKController::Update() {
  if (!m_started) Start();
  Tick(eng::Time::deltaTime());
}

// Signed speed along the vehicle's own z axis: negative when rolling backwards, 0 without a
// vehicle. The sign picks the look direction and the blend's sign.
float DriverIKController::LocalForwardSpeed() const { return m_vehicle ? m_vehicle->localVelocity().z : 0.0f; }

void DriverIKController::Tick(float dt) {
  // Past this line the vehicle is known to exist, which ThrottleHand, StopAnimation and
  // DrivingParameters rely on without checking.
  if (!m_isVehicleMoto || !m_vehicle) return;
  LookAround(dt);
  ThrottleHand();
  StopAnimation(dt);
  DrivingParameters(dt);
}

void DriverIKController::LookAround(float dt) {
  if (!m_lookTargetInitial || !m_lookTargetHolder || !m_lookTargetCurrent) return;
  eng::Transform* direction = LocalForwardSpeed() >= 0 ? m_lookTargetForward.get() : m_lookTargetBack.get();
  // Covers a share of the remaining turn per step: 6 % at dt = 0.02. The clamp makes a long frame
  // land on the target instead of passing it.
  if (direction)
    m_lookTargetHolder->SetRotation(
        eng::Quaternion::Lerp(m_lookTargetHolder->rotation(), direction->rotation(), Clamp01(3 * dt)));
  if (m_sightLengthLeft <= 0) {
    eng::Vector3 offset;
    // With percentOfCenterLook at 70, about 30 % of the picks look off centre; the others keep a
    // zero offset.
    if (VehicleRandom::Range(0.0f, 100.0f) > percentOfCenterLook) {
      eng::Vector3 r;
      // Draws points in a square until one falls inside the unit circle, which makes all
      // directions equally likely. Points almost at the centre are redrawn because they have no
      // usable direction. Normalizing then puts the offset on a circle of radius
      // lookPosRandomRange.
      do {
        r = {VehicleRandom::Range(-1.0f, 1.0f), VehicleRandom::Range(-1.0f, 1.0f), 0};
      } while (r.sqrMagnitude() > 1 || r.sqrMagnitude() < 1e-6f);
      offset = r.normalized() * lookPosRandomRange;
    }
    // Stored in the holder's space so that the chosen point turns with the holder while it is
    // being looked at.
    m_newLookPosLocal = m_lookTargetHolder->InverseTransformPoint(m_lookTargetInitial->position() + offset);
    m_sightLengthLeft = VehicleRandom::Range(sightLengthMin, sightLengthMax);
  } else {
    m_sightLengthLeft -= dt;
  }
  const eng::Vector3 goal = m_lookTargetHolder->TransformPoint(m_newLookPosLocal);
  // Follows slowly: at 60 frames per second about 37 % of the distance to a fixed goal is left
  // after one second.
  m_lookTargetCurrent->SetPosition(eng::Vector3::Lerp(m_lookTargetCurrent->position(), goal, Clamp01(dt)));
}

void DriverIKController::ThrottleHand() {
  if (!m_rightHandHolder) return;
  // Blends between two fixed rotations, so nothing accumulates. Negative input counts as no
  // throttle, and 0.5 turns the hand halfway.
  m_rightHandHolder->SetLocalRotation(
      eng::Quaternion::Lerp(m_startThrottleRotation, m_maxThrottleRotation, Clamp01(m_vehicle->lastInputThrottle())));
}

void DriverIKController::StopAnimation(float dt) {
  if (!m_hasStopSpline || !m_bodyTargetsRoot || !m_leftFootHolder) return;
  eng::Transform* root = m_bodyTargetsRoot.get();
  // Metres per second to km/h; the limit of 1 km/h is about 0.28 m/s.
  const float kmh = m_vehicle->velocity().magnitude() * 3.6f;
  if (kmh > 1) {
    m_targetStopFrame = 0;
  } else if (m_targetStopFrame == 0) {
    // Setting the target first makes the ground probe run once per stop, not on every frame at
    // rest.
    m_targetStopFrame = 1;
    const eng::Vector3 from = root->TransformPoint(m_stopOriginalLastFramePos);
    // Looks up to 1 m down. A hit ends the spline 0.1 above the ground; a miss leaves the last
    // control point as it was.
    if (auto hit = eng::Physics::Raycast(from, eng::Vector3::down, 1.0f))
      m_stopSpline.SetControlPoint(m_stopSpline.ControlPointCount() - 1,
                                   root->InverseTransformPoint(hit->point + eng::Vector3::up * 0.1f));
  }
  if (m_currentStopFrame != m_targetStopFrame) {
    const float step = stopAnimationSpeedMult * dt;
    // Moves at a constant rate, and min and max stop it exactly on the target, which ends the
    // inequality above. With stopAnimationSpeedMult at 2 the whole move takes half a second.
    m_currentStopFrame = m_targetStopFrame > m_currentStopFrame ? std::min(m_currentStopFrame + step, m_targetStopFrame)
                                                                : std::max(m_currentStopFrame - step, m_targetStopFrame);
    m_currentStopFrame = Clamp01(m_currentStopFrame);
  }
  // Written on every step, also while riding at frame 0, so a position set on this holder
  // elsewhere does not last.
  m_leftFootHolder->SetPosition(root->TransformPoint(m_stopSpline.GetPoint(m_currentStopFrame)));
  m_leftFootHolder->SetLocalRotation(
      eng::Quaternion::Lerp(m_stopFirstFrameRotation, m_stopLastFrameRotation, m_currentStopFrame));
}

void DriverIKController::DrivingParameters(float dt) {
  const float v = m_vehicle->velocity().magnitude();
  // The amount comes from the full speed, sideways motion included; the forward speed gives only
  // the sign. Reversing has its own scale and limit and yields a negative value.
  const float target = LocalForwardSpeed() >= 0 ? std::clamp(v / maxSlowFastValueSpeed, 0.0f, maxSlowFastValue)
                                                 : -std::clamp(v / maxBackSlowFastValueSpeed, 0.0f, maxBackSlowFastValue);
  // Eases toward the target so that a change between forward and reverse does not make the blend
  // jump.
  m_slowFast += (target - m_slowFast) * Clamp01(3 * dt);
  if (HumanoidAnimator* a = m_animator.get()) {
    a->SetFloat("slowFast", m_slowFast);
    a->SetFloat("leftRight", 0);
  }
}

void DriverIKController::OnAnimatorIK(int) {
  HumanoidAnimator* a = m_animator.get();
  if (!a) return;
  if (!m_ikActive) {
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, 0);
    a->SetIKRotationWeight(AvatarIKGoal::RightHand, 0);
    a->SetLookAtWeight(0);
    return;
  }
  if (m_lookTargetCurrent) {
    a->SetLookAtWeight(1);
    a->SetLookAtPosition(m_lookTargetCurrent->position());
  }
  // Full weight on position and rotation makes the slot alone decide the limb's end pose. A
  // missing slot is skipped, so its goal gets no weight here.
  auto goal = [a](AvatarIKGoal g, const eng::Ref<eng::Transform>& t) {
    if (!t) return;
    a->SetIKPositionWeight(g, 1);
    a->SetIKRotationWeight(g, 1);
    a->SetIKPosition(g, t->position());
    a->SetIKRotation(g, t->rotation());
  };
  goal(AvatarIKGoal::RightHand, m_rightHand);
  goal(AvatarIKGoal::LeftHand, m_leftHand);
  goal(AvatarIKGoal::RightFoot, m_rightFoot);
  goal(AvatarIKGoal::LeftFoot, m_leftFoot);
  // A hint has a position but no rotation, as it only guides which way the knee bends.
  auto hint = [a](AvatarIKHint h, const eng::Ref<eng::Transform>& t) {
    if (!t) return;
    a->SetIKHintPositionWeight(h, 1);
    a->SetIKHintPosition(h, t->position());
  };
  hint(AvatarIKHint::LeftKnee, m_leftKneeHint);
  hint(AvatarIKHint::RightKnee, m_rightKneeHint);
}

}  // namespace game
