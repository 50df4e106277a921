#pragma once
// What turns on a car's wheels besides the wheel itself.
//   WheelRimsController  on a physics wheel's object: below the first rpm threshold the spoked rim
//                        ("spokes" under the wheel's visual) shows; from it on the motion-blurred
//                        disc ("cap") shows instead, its main texture offset set per stage. The
//                        renderers are looked up again when the wheel's visual changes or one is
//                        destroyed (a rim change).
//   VisualSuspension     a suspension arm visual: the hub follows the wheel's position and the
//                        suspension's rotation, the arms their targets' positions.
// Units: rpm, texture offsets in texture units. Main thread only.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector2.h"
#include "engine/render/mesh_renderer.h"

namespace eng {
class Transform;
}  // namespace eng

namespace game {

class Wheel;

class WheelRimsController : public eng::Component {
 public:
  /// Ascending wheel-speed thresholds (rpm), one per stage.
  std::vector<float> rpmStages;
  /// The disc's texture offset per stage.
  std::vector<eng::Vector2> offsetByRPMStage;
  /// A forced wheel speed when above 0.
  int debugRPM = 0;

  WheelRimsController() = default;
  WheelRimsController(const WheelRimsController& other)
      : eng::Component(other), rpmStages(other.rpmStages), offsetByRPMStage(other.offsetByRPMStage),
        debugRPM(other.debugRPM) {}

  /// The stage of a wheel speed: the first index whose threshold exceeds it, else the last.
  static int StageOf(const std::vector<float>& stages, float rpm);
  int GetCurrentRPMStage();
  void ApplyRPMStage(int stage);
  void UpdateMeshRenderers();

  int lastRPMStage() const { return m_lastRPMStage; }
  int debugShowRPM() const { return m_debugShowRPM; }
  eng::MeshRenderer* mrCap() const { return m_mrCap.get(); }
  eng::MeshRenderer* mrSpokes() const { return m_mrSpokes.get(); }

  void Start() override;
  void Update() override;

 private:
  eng::Ref<Wheel> m_wheel;
  eng::Ref<eng::Transform> m_lastWheelVisual;
  eng::Ref<eng::MeshRenderer> m_mrCap, m_mrSpokes;
  int m_lastRPMStage = 0;
  int m_debugShowRPM = 0;
};

class BaseVehicle;

/// Gives every wheel of the car whose visual has "cap" and "spokes" parts (the car models' rims) a
/// WheelRimsController with the shipped stages: spokes below 250 rpm, then the disc with the blur
/// strip's frames 1, 2 and 3 from 600, 1000 and 1500 rpm. Returns the controllers added.
int AddWheelRims(BaseVehicle& car);

class VisualSuspension : public eng::Component {
 public:
  eng::Ref<eng::Transform> wheelConnectionHub, upArm, downArm, upArmTarget, downArmTarget;

  void SetupTarget(eng::Transform* suspension, eng::Transform* wheel);
  void LateUpdate() override;

 private:
  eng::Ref<eng::Transform> m_suspensionTransformTarget, m_wheelTransformTarget;
};

}  // namespace game
