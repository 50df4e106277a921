#pragma once
// The developer pose replay of a ride's player car.
//
// `MotoPosData`: one frame, the car's position and rotation (a quaternion) with two forces, the
// engine speed and the torque; 32-bit floats as recorded.
//
// `MotoRecorder` (a component on a car): when enabled it takes the car's vehicle and transform,
// starts with an empty frame list and records. Its physics step adds nothing: a real recorder is
// not part of this game, so a replay has only the frames handed to `StartReplay`.
//
// `ReplayManager` (a scene component): STOP -> PLAY (`StartReplay`) -> PAUSE (`PauseReplay` or a
// frame step) -> PLAY (`ContinuePlay`) -> STOP (`StopReplay`). While replaying, the player's
// vehicle component is disabled and its rigid body kinematic, and every rendered frame in PLAY
// applies the current frame's pose and moves on by one (past the end nothing is applied and the
// state stays PLAY). The frame number is kept within 0..count, count meaning past the end. Stop
// gives the car back to the physics (component enabled, body dynamic) and restarts its recorder.
//
// Developer tool (the ride cheats' replay panel, developer switch on). Main thread only.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "game/core/dependency_injector.h"

namespace game {

class BaseVehicle;
class GDManager;
class GUIManager;
class RideManager;

struct MotoPosData {
  float position_x = 0, position_y = 0, position_z = 0;
  float rotation_x = 0, rotation_y = 0, rotation_z = 0, rotation_w = 1;
  float F_x = 0, F_y = 0, engineRPM = 0, torque = 0;

  MotoPosData() = default;
  MotoPosData(const eng::Vector3& position, const eng::Quaternion& rotation);
  MotoPosData(const eng::Vector3& position, const eng::Quaternion& rotation, float fX, float fY, float engineRPM,
              float torque);
  eng::Vector3 position() const { return {position_x, position_y, position_z}; }
  eng::Quaternion rotation() const { return {rotation_x, rotation_y, rotation_z, rotation_w}; }
};

class MotoRecorder : public eng::Component {
 public:
  eng::Ref<BaseVehicle> moto;
  eng::Ref<eng::Transform> motoTransform;

  const std::vector<MotoPosData>& recordedData() const { return recordedData_; }
  bool isRecording() const { return isRecording_; }
  /// Nothing when unchanged; switching on empties the frame list.
  void SetIsRecording(bool value);

  void OnEnable() override;
  void FixedUpdate() override {}

 private:
  std::vector<MotoPosData> recordedData_;
  bool isRecording_ = false;
};

class ReplayManager : public eng::Component {
 public:
  enum class ReplayState { STOP = 0, PLAY = 1, PAUSE = 2 };

  ReplayState currentState() const { return currentState_; }
  int currentFrame() const { return m_currentFrame; }
  /// The frame last applied (none applied yet: a default frame).
  const MotoPosData& currentFrameData() const { return m_currentFrameData; }
  const std::vector<MotoPosData>& frames() const { return m_repData; }

  void StartReplay(std::vector<MotoPosData> frames);
  void StopReplay();
  void PauseReplay() { SetState(ReplayState::PAUSE); }
  void ContinuePlay() { SetState(ReplayState::PLAY); }
  void PlayNextFrame() { StepFrame(+1); }
  void PlayPrevFrame() { StepFrame(-1); }
  /// Frame = truncate(clamp01(percent / 100) x count); applied at the next PLAY frame or step.
  void SetFrameNumberByPercent(float percent);
  void SetState(ReplayState state) { currentState_ = state; }

  void Update() override;

  template <class V>
  static void Fields(V& v) {
    v("m_gdManager", &ReplayManager::m_gdManager);
    v("m_guiManager", &ReplayManager::m_guiManager);
    v("m_rideManager", &ReplayManager::m_rideManager);
  }

 private:
  void StepFrame(int delta);
  void PlayCurrentFrame();

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<RideManager> m_rideManager;
  std::vector<MotoPosData> m_repData;
  int m_currentFrame = 0;
  ReplayState currentState_ = ReplayState::STOP;
  eng::Ref<BaseVehicle> m_moto;
  eng::Ref<eng::Transform> m_motoTransform;
  MotoPosData m_currentFrameData;
};

}  // namespace game
