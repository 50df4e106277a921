#pragma once
// The motorcycle: a Car on the same four physics wheels, axles, powertrain, steering assistant and
// arcade drift layer, built by the vehicle factory for a body record of type Motorcycle. Only the
// two left wheels are shown. Through the car's two hooks it
//   after initialisation: removes the visuals of the right-hand wheels and prepares its anchors;
//   after every fixed step: holds the physics body upright with a PID lean controller, and shows
//     the lean of the turn on the visual body only (the moving average of the target lean over
//     kVisualLeanWindow steps), turns the handlebar with the front wheel's smoothed steering,
//     moves the front fork with the front wheel and turns the swing arm after the rear wheel.
//
// Template hierarchy the visual steps expect (each piece optional; a missing one skips its step):
//   body ─ bodyVisual ─┬─ steeringWheelVisual ─ frontForkVisual ─ frontWheelPoint
//                      └─ rearSuspensionVisual ─ rearWheelPoint
// frontWheelPoint lies under the fork, so adding the wheel's height in the point's frame to the
// fork's local y keeps the point on the wheel centre; the wheel visuals are parented to the points.
//
// Angles in degrees; the lean is a rotation about the body's forward axis, positive leaning left.
// The lean controller's output is applied as a change of the body's angular velocity about its
// own forward axis, in rad/s.
#include <optional>

#include "engine/math/quaternion.h"
#include "game/physics/car.h"
#include "game/physics/utils.h"

namespace game {

class Motorcycle : public Car {
 public:
  /// Fixed steps over which the visual lean is averaged.
  static constexpr int kVisualLeanWindow = 71;

  Motorcycle();
  /// The copy an instantiated template gets: the template's transforms (remapped into the copy's
  /// tree) and the car's configuration; nothing that initialisation creates.
  Motorcycle(const Motorcycle& other);
  ~Motorcycle() override;

  // Template transforms ------------------------------------------------------------------------
  eng::Ref<eng::Transform> bodyVisual;            ///< visual body that shows the lean
  eng::Ref<eng::Transform> steeringWheelVisual;   ///< handlebar
  eng::Ref<eng::Transform> frontForkVisual;       ///< front fork, moved up and down with the front wheel
  eng::Ref<eng::Transform> frontWheelPoint;       ///< anchor of the front wheel's visuals
  eng::Ref<eng::Transform> rearSuspensionVisual;  ///< rear swing arm, turned about its x axis
  eng::Ref<eng::Transform> rearWheelPoint;        ///< anchor of the rear wheel's visuals

  /// Copy of rearWheelPoint's initial pose under bodyVisual (created by initialisation).
  eng::Transform* rearWheelPointInitial() const { return m_rearWheelPointInitial.get(); }
  /// The front wheel's visual; its presence enables the handlebar turn.
  eng::Transform* frontWheelVisual() const { return m_frontWheelVisual.get(); }
  /// The handlebar's local rotation after initialisation.
  const eng::Quaternion& steeringWheelStartLRotation() const { return m_steeringWheelStartLRotation; }

  /// The lean shown on the visual body, degrees: the mean of the last kVisualLeanWindow targets
  /// (the window starts with zeros).
  float visualLeanAngle() const { return m_visualLeanAverage.average(); }
  /// The target lean of the last fixed step, degrees.
  float lastTargetLeanAngle() const { return m_lastTargetLeanAngle; }
  /// The lean controller; none before the first fixed step.
  const Utils::PID* leanPID() const { return m_leanPID ? &*m_leanPID : nullptr; }

  /// The physics body's lean now, degrees (-180..180).
  float CalculateActualLeanAngle() const;
  /// The lean the current turn asks for, degrees within ±maxLeaningAngle (MotorcycleLean::TargetLean
  /// on the rigid body's motion and the physics gravity).
  float CalcTargetLeanAngleRadius() const;

 protected:
  void PostInitialize() override;
  void PostFixedUpdate() override;

 private:
  /// Steers the body's lean toward `targetLean` (degrees) with the lean controller, which is made
  /// from the body record's five lean gains on first use.
  void HoldLeanAngle(float targetLean);
  void UpdateHandlebar();
  void UpdateVisualLean();
  void UpdateFrontFork();
  void UpdateSwingArm();
  /// Parents a wheel's visuals to their anchor (zero local position) unless they are there already.
  static void AttachWheelVisuals(Wheel* wheel, eng::Transform* point);

  eng::Ref<eng::Transform> m_rearWheelPointInitial;
  eng::Ref<eng::Transform> m_frontWheelVisual;
  eng::Quaternion m_steeringWheelStartLRotation = eng::Quaternion::identity;
  std::optional<Utils::PID> m_leanPID;
  Utils::Average m_visualLeanAverage{kVisualLeanWindow};
  float m_lastTargetLeanAngle = 0;  ///< degrees
};

}  // namespace game
