#include "game/devtools/ride/ride_cheats_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/content/ride_mode.h"
#include "game/devtools/ride/replay_panel.h"
#include "game/devtools/tuning/driving_tuning_panel.h"
#include "game/devtools/tuning/steering_assist_tuning_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/settings_proxy.h"
#include "game/progress/gd_manager.h"
#include "game/ride/checkpoints/check_point_manager.h"
#include "game/ride/ride_manager.h"
#include "game/online/connection/server_manager.h"

namespace game {
namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get()) g->SetActive(on);
}

}  // namespace

void RideCheatsPanel::InjectDependencies() { DI::DependencyInjector::MakeDependenciesInjected(this); }

OverallSettings* RideCheatsPanel::PlayerOverallSettings() const {
  RideManager* ride = m_rideManager.get();
  BaseVehicle* car = ride ? ride->playerVehicleInst() : nullptr;
  auto* proxy = car ? car->gameObject()->GetComponent<SettingsProxy>() : nullptr;
  return proxy ? proxy->settings.overallSettings.get() : nullptr;
}

void RideCheatsPanel::ShowControlType() {
  OverallSettings* settings = PlayerOverallSettings();
  if (saModeButtonText && settings)
    saModeButtonText->SetText(settings->controlType == OverallSettings::ControlType::Analog ? "Analog" : "Digital");
}

bool RideCheatsPanel::CanShowWinLooseButtons() const {
  GDManager* gd = m_gdManager.get();
  const RideMode mode = gd ? gd->lastSelectedRideMode() : RideMode::TIME_ATTACK;
  return mode == RideMode::MULTIPLAYER_DRIFT_KING || mode == RideMode::CAR_MISSION;
}

void RideCheatsPanel::Show() {
  BaseGUIPanel::Show();
  ShowControlType();
  GDManager* gd = m_gdManager.get();
  const bool driftKing = gd && gd->lastSelectedRideMode() == RideMode::MULTIPLAYER_DRIFT_KING;
  SetActive(finishSingleButtonGO, !driftKing);
  const bool winLose = CanShowWinLooseButtons();
  SetActive(winMultButtonGO, winLose);
  SetActive(loseMultButtonGO, winLose);
}

void RideCheatsPanel::OnSAModeButtonClick() {
  OverallSettings* settings = PlayerOverallSettings();
  if (!settings) return;
  settings->controlType = settings->controlType == OverallSettings::ControlType::Analog
                              ? OverallSettings::ControlType::Digital
                              : OverallSettings::ControlType::Analog;
  ShowControlType();
}

void RideCheatsPanel::OnShowDrivingTuningPanelButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<DrivingTuningPanel>();
  Hide();
}

void RideCheatsPanel::OnShowSATuningPanelButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<SteeringAssistTuningPanel>();
  Hide();
}

void RideCheatsPanel::OnShowReplayPanelButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<ReplayPanel>();
  Hide();
}

void RideCheatsPanel::OnRespawnButtonClick() {
  if (RideManager* ride = m_rideManager.get()) ride->RespawnVehicleOnTrack();
  Hide();
}

void RideCheatsPanel::OnResetspawnButtonClick() {
  if (RideManager* ride = m_rideManager.get()) ride->ResetSpawnPlayerVehicle();
  Hide();
}

void RideCheatsPanel::OnCheatFinishButtonClick() {
  GDManager* gd = m_gdManager.get();
  if (gd && gd->lastSelectedRideMode() == RideMode::MULTIPLAYER_DRIFT_KING) return;
  if (CheckPointManager* checkpoints = DI::DependencyInjector::Resolve<CheckPointManager>())
    checkpoints->CheatReachFinish();
}

// --- ReplayPanel --------------------------------------------------------------------------------

void ReplayPanel::OnEnable() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void ReplayPanel::OnPlayButtonClick() {
  ReplayManager* replay = replayManager.get();
  if (!replay) return;
  switch (replay->currentState()) {
    case ReplayManager::ReplayState::STOP: {
      RideManager* ride = m_rideManager.get();
      BaseVehicle* car = ride ? ride->playerVehicleInst() : nullptr;
      MotoRecorder* recorder = car ? car->gameObject()->GetComponent<MotoRecorder>() : nullptr;
      replay->StartReplay(recorder ? recorder->recordedData() : std::vector<MotoPosData>{});
      break;
    }
    case ReplayManager::ReplayState::PAUSE: replay->ContinuePlay(); break;
    case ReplayManager::ReplayState::PLAY:
      replay->PauseReplay();
      if (playButtonText) playButtonText->SetText("Play");
      return;
  }
  if (playButtonText) playButtonText->SetText("Pause");
}

void ReplayPanel::OnStopButtonClick() {
  if (ReplayManager* replay = replayManager.get()) replay->StopReplay();
}

void ReplayPanel::OnNextFrameButtonClick() {
  if (ReplayManager* replay = replayManager.get()) replay->PlayNextFrame();
}

void ReplayPanel::OnPrevFrameButtonClick() {
  if (ReplayManager* replay = replayManager.get()) replay->PlayPrevFrame();
}

void ReplayPanel::OnSliderValuseChange(float value) {
  if (ReplayManager* replay = replayManager.get()) replay->SetFrameNumberByPercent(value * 100.0f);
}

void ReplayPanel::OnDisable() {
  ReplayManager* replay = replayManager.get();
  if (replay && replay->currentState() != ReplayManager::ReplayState::STOP) replay->StopReplay();
}

}  // namespace game

KV_COMPONENT(game::RideCheatsPanel, "RideCheatsPanel");
KV_COMPONENT(game::ReplayPanel, "ReplayPanel");
