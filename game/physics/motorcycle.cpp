/*
 * Makes a two-wheeled bike out of the four-wheeled car simulation by balancing the rigid body and
 * posing a separate visual tree on top of it. PostInitialize records the rest poses that the later
 * steps measure from, so it has to run before the first PostFixedUpdate. Each fixed step applies
 * the balancing torque, then poses handlebar, lean, fork and swing arm, and last hangs the wheel
 * visuals on their anchors. Physical and shown lean are kept apart: the controller aims at zero,
 * while the lean of the turn goes to the visual body and the left wheels' leanAngle.
 */
#include "game/physics/motorcycle.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/motorcycle_lean.h"
#include "game/physics/wheel.h"
#include "game/physics/wheel_suspension_physics.h"
#include "engine/core/type_registry.h"

namespace game {

Motorcycle::Motorcycle() = default;
Motorcycle::~Motorcycle() = default;

// Members left out of this list fall back to their initialisers, so a copy starts with no lean
// controller and a fresh averaging window. A new template transform has to be added here, or
// copies will lose it.
Motorcycle::Motorcycle(const Motorcycle& other)
    : Car(other),
      bodyVisual(other.bodyVisual),
      steeringWheelVisual(other.steeringWheelVisual),
      frontForkVisual(other.frontForkVisual),
      frontWheelPoint(other.frontWheelPoint),
      rearSuspensionVisual(other.rearSuspensionVisual),
      rearWheelPoint(other.rearWheelPoint) {}

// After initialisation ---------------------------------------------------------------------------

void Motorcycle::PostInitialize() {
  // The physics keeps four wheels; only the left ones are shown.
  for (Wheel* right : {frontWheelRight(), rearWheelRight()}) {
    if (!right) continue;
    if (right->wheelVisual) eng::Destroy(right->wheelVisual->gameObject());
    if (right->staticWheelVisual) eng::Destroy(right->staticWheelVisual->gameObject());
  }
  if (m_frontWheelLeft && m_frontWheelLeft->wheelVisual) m_frontWheelVisual = m_frontWheelLeft->wheelVisual.get();
  if (steeringWheelVisual) m_steeringWheelStartLRotation = steeringWheelVisual->localRotation();
  if (rearWheelPoint) {
    // Without a visual body the copy rides on the body itself, so it still moves with the bike.
    eng::Transform* parent = bodyVisual ? bodyVisual.get() : transform();
    // In the built-in template rearWheelPoint hangs under the swing arm and moves when the arm
    // turns, so it cannot serve as the zero height. This copy hangs outside the arm and keeps the
    // rest pose.
    m_rearWheelPointInitial =
        Utils::CreateTransform("RearWheelPointInitial", parent, rearWheelPoint->position(), rearWheelPoint->rotation());
  }
}

// After every fixed step -------------------------------------------------------------------------

void Motorcycle::PostFixedUpdate() {
  HoldLeanAngle(0);
  UpdateHandlebar();
  UpdateVisualLean();
  UpdateFrontFork();
  UpdateSwingArm();
  AttachWheelVisuals(m_frontWheelLeft, frontWheelPoint.get());
  AttachWheelVisuals(m_rearWheelLeft, rearWheelPoint.get());
}

float Motorcycle::CalculateActualLeanAngle() const { return MotorcycleLean::MeasuredLean(m_transform->rotation()); }

float Motorcycle::CalcTargetLeanAngleRadius() const {
  const eng::Transform& body = *m_transform;
  const eng::Vector3 p = body.position();
  const eng::Vector3 f = body.forward();
  // TargetLean rebuilds the points p + f and p - f from the same p and f, so the velocities have
  // to be sampled exactly there.
  return MotorcycleLean::TargetLean(p, f, body.right(), m_rigidbody->GetPointVelocity(p + f),
                                    m_rigidbody->GetPointVelocity(p - f), m_rigidbody->velocity(),
                                    eng::Physics::gravity().magnitude(), settings()->maxLeaningAngle);
}

void Motorcycle::HoldLeanAngle(float targetLean) {
  if (!m_leanPID) {
    const BodySettings& s = *settings();
    m_leanPID.emplace(s.leanPIDpGain, s.leanPIDiGain, s.leanPIDdGain, s.leanPIDiMin, s.leanPIDiMax);
  }
  const float lean = CalculateActualLeanAngle();
  const float u = m_leanPID->Update(targetLean - lean, lean);
  // VelocityChange leaves mass and inertia out, so the same gains act alike on light and heavy
  // bodies.
  m_rigidbody->AddRelativeTorque(eng::Vector3(0, 0, u), eng::ForceMode::VelocityChange);
}

void Motorcycle::UpdateHandlebar() {
  if (!steeringWheelVisual || !m_frontWheelVisual) return;
  // The steering turn is composed with the stored start rotation, not the current one, so it does
  // not build up from step to step.
  steeringWheelVisual->SetLocalRotation(m_steeringWheelStartLRotation *
                                        eng::Quaternion::AngleAxis(m_frontWheelLeft->smoothedSteering(), eng::Vector3::up));
}

void Motorcycle::UpdateVisualLean() {
  m_lastTargetLeanAngle = CalcTargetLeanAngleRadius();
  // Averaged before the bodyVisual check, so visualLeanAngle() stays current even without a visual
  // body. From rest, a steady target of 35.5 degrees shows as 0.5 after one step and in full after
  // 71.
  const float lean = m_visualLeanAverage.AddValue(m_lastTargetLeanAngle);
  if (!bodyVisual) return;
  bodyVisual->SetLocalRotation(eng::Quaternion::AngleAxis(lean, eng::Vector3::forward));
  m_frontWheelLeft->leanAngle = lean;
  m_rearWheelLeft->leanAngle = lean;
}

void Motorcycle::UpdateFrontFork() {
  if (!frontForkVisual || !frontWheelPoint) return;
  const float h = frontWheelPoint->InverseTransformPoint(m_frontLeftWSP->position()).y;
  eng::Vector3 local = frontForkVisual->localPosition();
  // h is the error still left, not an absolute height: a wheel 0.02 above the point raises the
  // fork by 0.02, and the next step then measures only the new movement.
  local.y += h;
  frontForkVisual->SetLocalPosition(local);
}

void Motorcycle::UpdateSwingArm() {
  if (!m_rearWheelPointInitial || !rearSuspensionVisual) return;
  const float h = m_rearWheelPointInitial->InverseTransformPoint(m_rearLeftWSP->position()).y;
  const float length = eng::Vector3::Distance(m_rearWheelPointInitial->position(), rearSuspensionVisual->position());
  // Measured from the fixed rest anchor, so the angle is set outright rather than added as for the
  // fork. On the built-in sport bike the arm is 0.6 long, so a rise of 0.3 gives asin(0.5), which
  // is 30 degrees.
  rearSuspensionVisual->SetLocalRotation(eng::Quaternion::Euler(MotorcycleLean::SwingArmAngle(h, length), 0, 0));
}

void Motorcycle::AttachWheelVisuals(Wheel* wheel, eng::Transform* point) {
  if (!point || !wheel || !wheel->wheelVisual) return;
  eng::Transform* visual = wheel->wheelVisual.get();
  eng::Transform* fixed = wheel->staticWheelVisual.get();
  if (visual->parent() == point && (!fixed || fixed->parent() == point)) return;
  for (eng::Transform* t : {visual, fixed}) {
    if (!t) continue;
    t->SetParent(point, true);
    t->SetLocalPosition(eng::Vector3::zero);
  }
}

}  // namespace game

KV_COMPONENT(game::Motorcycle, "Motorcycle");
