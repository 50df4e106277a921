#include "game/devtools/ride/replay_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/ride_manager.h"
#include "game/progress/gd_manager.h"
#include "game/gui/framework/gui_manager.h"

namespace game {

MotoPosData::MotoPosData(const eng::Vector3& position, const eng::Quaternion& rotation)
    : position_x(position.x), position_y(position.y), position_z(position.z), rotation_x(rotation.x),
      rotation_y(rotation.y), rotation_z(rotation.z), rotation_w(rotation.w) {}

MotoPosData::MotoPosData(const eng::Vector3& position, const eng::Quaternion& rotation, float fX, float fY,
                         float rpm, float engineTorque)
    : MotoPosData(position, rotation) {
  F_x = fX;
  F_y = fY;
  engineRPM = rpm;
  torque = engineTorque;
}

// --- recorder -----------------------------------------------------------------------------------

void MotoRecorder::OnEnable() {
  moto = gameObject()->GetComponent<BaseVehicle>();
  motoTransform = transform();
  recordedData_.clear();
  isRecording_ = false;
  SetIsRecording(true);
}

void MotoRecorder::SetIsRecording(bool value) {
  if (value == isRecording_) return;
  isRecording_ = value;
  if (value) recordedData_.clear();
}

// --- player -------------------------------------------------------------------------------------

void ReplayManager::StartReplay(std::vector<MotoPosData> frames) {
  m_repData = std::move(frames);
  m_currentFrame = 0;
  currentState_ = ReplayState::PLAY;
  if (!m_rideManager) DI::DependencyInjector::MakeDependenciesInjected(this);
  RideManager* ride = m_rideManager.get();
  if (!ride) return;
  m_moto = ride->playerVehicleInst();
  BaseVehicle* moto = m_moto.get();
  if (!moto) return;
  m_motoTransform = moto->transform();
  if (auto* recorder = moto->gameObject()->GetComponent<MotoRecorder>()) recorder->SetIsRecording(false);
  moto->SetEnabled(false);
  if (eng::Rigidbody* body = moto->rigidbody()) body->SetIsKinematic(true);
}

void ReplayManager::StopReplay() {
  currentState_ = ReplayState::STOP;
  BaseVehicle* moto = m_moto.get();
  if (!moto) return;
  if (auto* recorder = moto->gameObject()->GetComponent<MotoRecorder>()) recorder->SetIsRecording(true);
  moto->SetEnabled(true);
  if (eng::Rigidbody* body = moto->rigidbody()) body->SetIsKinematic(false);
}

void ReplayManager::SetFrameNumberByPercent(float percent) {
  m_currentFrame = int(std::clamp(percent / 100.0f, 0.0f, 1.0f) * float(m_repData.size()));
}

void ReplayManager::StepFrame(int delta) {
  if (currentState_ == ReplayState::STOP) return;
  currentState_ = ReplayState::PAUSE;
  m_currentFrame += delta;
  PlayCurrentFrame();
}

void ReplayManager::PlayCurrentFrame() {
  const int count = int(m_repData.size());
  m_currentFrame = std::clamp(m_currentFrame, 0, count);
  if (m_currentFrame >= count) return;
  m_currentFrameData = m_repData[std::size_t(m_currentFrame)];
  if (eng::Transform* t = m_motoTransform.get())
    t->SetPositionAndRotation(m_currentFrameData.position(), m_currentFrameData.rotation());
}

void ReplayManager::Update() {
  if (currentState_ != ReplayState::PLAY) return;
  PlayCurrentFrame();
  ++m_currentFrame;
}

}  // namespace game

KV_COMPONENT(game::MotoRecorder, "MotoRecorder");
KV_COMPONENT(game::ReplayManager, "ReplayManager");
