#include "game/gui/ride/ride_pause_menu_panel.h"

#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/core/dependency_injector.h"
#include "game/core/panel_names.h"
#include "game/core/time_helper.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/gd_manager.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/ride_manager.h"
#include "game/ride/ride_neighbours.h"

KV_COMPONENT(game::RidePauseMenuPanel, "RidePauseMenuPanel");

namespace game {
namespace {

constexpr std::string_view kRideTopPanel = "RideTopPanel";
constexpr std::string_view kInputPanel = "InputPanel";
constexpr std::string_view kSettingsPanel = "SettingsPanel";
KV_PANEL_NAMES(kHudPanels, "RidePauseMenuPanel", kRideTopPanel, kInputPanel, kSettingsPanel);

GDManager* Director() { return DI::DependencyInjector::Resolve<GDManager>(); }
RideManager* Ride() { return DI::DependencyInjector::Resolve<RideManager>(); }

}  // namespace

void RidePauseMenuPanel::OnEnable() {
  // Without this, reopening the menu within the resume delay would let the old callback unpause
  // the game behind the open menu.
  if (pendingUnpause_) TimeHelper::RemoveCallback(pendingUnpause_);
  pendingUnpause_.reset();
  GDManager* gd = Director();
  if (gd) gd->SetPause(true);
  // Without a director the menu falls back to TIME_ATTACK and so shows singleSubpanel.
  const RideMode mode = gd ? gd->lastSelectedRideMode() : RideMode::TIME_ATTACK;
  const std::pair<eng::GameObject*, bool> subpanels[] = {
      {singleSubpanel.get(), mode == RideMode::TIME_ATTACK || mode == RideMode::DRIFT || mode == RideMode::DRIFT_KING ||
                                 mode == RideMode::DRIFT_KNOCKOUT || mode == RideMode::CAR_MISSION},
      {tutorialSubpanel.get(), mode == RideMode::TUTORIAL},
      {multiplayerLeaguesSubpanel.get(), mode == RideMode::MULTIPLAYER_DRIFT_KING},
      {multiplayerFreeroamSubpanel.get(), mode == RideMode::MULTIPLAYER_FREEROAM},
      {grindSubpanel.get(), mode == RideMode::GRIND},
  };
  // Every subpanel is set on each show, which clears the choice of the previous ride. A mode
  // matched by no row leaves them all hidden.
  for (const auto& [go, shown] : subpanels)
    if (go) go->SetActive(shown);
  IRideScreens& screens = RideNeighbours::screens();
  screens.Hide(kRideTopPanel);
  screens.Hide(kInputPanel);
}

void RidePauseMenuPanel::OnSettingsButtonClick() { RideNeighbours::screens().Show(kSettingsPanel); }

void RidePauseMenuPanel::ResumeAfterDelay(float delay) {
  Hide();
  RideManager* ride = Ride();
  // A missing ride manager counts as a finished ride, so the game unpauses at once and the HUD
  // stays hidden.
  const auto state = ride ? ride->currentRideState() : RideManager::RideState::rideFinished;
  if (state != RideManager::RideState::startCountDown && state != RideManager::RideState::riding) {
    UnpauseGame();
    return;
  }
  IRideScreens& screens = RideNeighbours::screens();
  screens.Show(kRideTopPanel);
  screens.Show(kInputPanel);
  // The callback may fire after the panel is gone, so it holds a reference and checks it instead
  // of using `this`.
  eng::Ref<RidePauseMenuPanel> self(this);
  pendingUnpause_ = TimeHelper::AddCallback(delay, [self] {
    if (RidePauseMenuPanel* panel = self.get()) panel->UnpauseGame();
  });
}

void RidePauseMenuPanel::UnpauseGame() {
  // Drops the handle of a callback that has run, so the next OnEnable has nothing to cancel.
  pendingUnpause_.reset();
  if (GDManager* gd = Director()) gd->SetPause(false);
}

void RidePauseMenuPanel::OnRespawnButtonClick() {
  RideManager* ride = Ride();
  // Without a car nothing respawns, but the menu still closes and the game resumes.
  if (MainVehicleScript* car = ride ? ride->playerMainVehicleScript() : nullptr) car->RespawnOnStartPoint();
  ResumeAfterDelay(kRespawnDelay);
}

void RidePauseMenuPanel::OnRestartButtonClick() {
  if (GDManager* gd = Director()) gd->SetPause(false);
  DirectorNeighbours::app().RestartRide();
}

void RidePauseMenuPanel::OnToGarageButtonClick() {
  GDManager* gd = Director();
  RideManager* ride = Ride();
  if (gd && gd->IsLastSelectedRideModeMultiplayer()) {
    // The ride goes on until the server ends it; the menu stays.
    if (ride) ride->SendBattleConcedeRequest();
    gd->SetPause(false);
    return;
  }
  if (gd) gd->SetPause(false);
  if (ride) ride->ExitFromRaceToGarage();
}

}  // namespace game
