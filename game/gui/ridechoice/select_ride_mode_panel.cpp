#include "game/gui/ridechoice/select_ride_mode_panel.h"

#include "game/gui/ridechoice/main_free_roam_panel.h"

#include <set>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/content/db.h"
#include "game/content/dictionary_game_mode_meta.h"
#include "game/content/league_meta.h"
#include "game/content/track_meta.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/garage/cars/car_missions_panel.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ridechoice/ride_choice_common.h"
#include "game/gui/ridechoice/select_league_panel.h"
#include "game/gui/ridechoice/select_training_track_panel.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"
#include "game/progress/tutorial_manager.h"
#include "game/progress/user_data_controller.h"

namespace game {
namespace {

// The same counter can stand in several sub-panels, so one value goes to each text in the list;
// empty references are skipped.
void SetAll(const std::vector<eng::Ref<eng::Text>>& texts, const std::string& value) {
  for (const auto& t : texts)
    if (t) t->SetText(value);
}

}  // namespace

void SelectRideModePanel::Show() {
  BaseGUIPanel::Show();
  InjectDependencies();
  UpdateLeaguesCounter();
  UpdateSelectedCar();
  UpdateGrindModeRewardPer1000DP();
  UpdateUnlockedTracksCount();
  UpdateUnlockedCarsTexts();
  SetActivePanel(singleplayerPanel.get());
}

void SelectRideModePanel::UpdateLeaguesCounter() {
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  if (!gd || !db) return;
  const auto* leagues = db->GetAllLeagues();
  // Progress is the player's league number over the number of leagues: league 3 of 10 gives
  // "3/10". A missing league list counts as 0.
  SetAll(availableLeaguesValueTexts, std::to_string(gd->userDataController()->league) + "/" +
                                         std::to_string(leagues ? leagues->size() : 0));
}

void SelectRideModePanel::UpdateSelectedCar() {
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  if (!gd || !db) return;
  const int carId = gd->lastSelectedCarId();
  const VehicleMeta* car = db->GetVehicleById(carId);
  if (!car) {
    eng::Log::Error("SelectRideModePanel: no car " + std::to_string(carId));
    return;
  }
  // A car without owned data is shown at level 1, so the level text is filled for it too.
  const auto owned = gd->carsController() ? gd->carsController()->GetCarData(carId) : nullptr;
  const int level = owned ? owned->level : 1;
  if (selectedCarNameValueText) selectedCarNameValueText->SetText(car->name);
  if (selectedCarLevelValueText)
    selectedCarLevelValueText->SetText(ExtensionsCommon::TryFormat(LocalizationManager::GetLocale("common_level_param"), level));
  ridechoice::LoadBuiltInPicture(car->cardIconPath, carIcon.get());
}

// The two texts are filled independently: the reward needs the grind entry and the director, while
// the unit label needs neither. The reward passes through the director's subscription coefficient
// before it is shown.
void SelectRideModePanel::UpdateGrindModeRewardPer1000DP() {
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  const DictionaryGameModeMeta* grind = db ? db->GetDictionaryGameModeMetaByType(BattleModeType::Grind) : nullptr;
  if (grind && gd && grindModeRewardPer1000DPValueText)
    grindModeRewardPer1000DPValueText->SetText(std::to_string(gd->ApplySubscriptionRewardCoef(grind->softRewardPer1000Dp)));
  if (perDPText)
    perDPText->SetText(ExtensionsCommon::TryFormat(
        kPerDPFormat, ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocale("common_dp_short"))));
}

void SelectRideModePanel::UpdateUnlockedTracksCount() {
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  if (!gd || !db) return;
  int total = 0;
  for (const TrackMeta* track : db->GetAllTracks())
    if (track && track->rideMode == RideMode::DRIFT_KING) ++total;
  int unlocked = total;
  // An active subscription opens the whole list, so the league search is skipped and the counter
  // reads total/total.
  if (!gd->userDataController()->isSubscriptionActive()) {
    // A track may belong to several leagues, and the set counts it once. With the player in league
    // 2, and leagues 1 and 2 holding {5, 7} and {7, 9}, the set is {5, 7, 9} and the count is 3.
    std::set<int> ids;
    if (const auto* leagues = db->GetAllLeagues())
      for (const LeagueMeta& league : *leagues)
        if (league.id <= gd->userDataController()->league) ids.insert(league.tracks.begin(), league.tracks.end());
    unlocked = int(ids.size());
  }
  SetAll(tracksUnlockedValueTexts, std::to_string(unlocked) + "/" + std::to_string(total));
}

void SelectRideModePanel::UpdateUnlockedCarsTexts() {
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  if (!gd || !db) return;
  // Without a cars controller the owned count is 0, and the text is still written.
  const std::size_t owned = gd->carsController() ? gd->carsController()->cars().size() : 0;
  SetAll(carsUnlockedValueTexts, ExtensionsCommon::TryFormat("{0} / {1}", int(owned), int(db->GetAllVehicles().size())));
}

// Derived from the objects' own active flags rather than from a stored field, so it cannot drift
// from what SetActivePanel did. Null when none of the three is active.
eng::GameObject* SelectRideModePanel::activePanel() const {
  for (const auto& p : {multOrSinglePanel, multiplayerPanel, singleplayerPanel})
    if (p && p->activeSelf()) return p.get();
  return nullptr;
}

// All three are switched off before one is switched on, which keeps at most one of them active
// whatever was showing before. A null panel leaves all three off. The default control is selected
// last, once the new sub-panel is active.
void SelectRideModePanel::SetActivePanel(eng::GameObject* panel) {
  for (const auto& p : {multOrSinglePanel, multiplayerPanel, singleplayerPanel})
    if (p) p->SetActive(false);
  if (panel) panel->SetActive(true);
  if (panel && panel == multiplayerPanel.get())
    if (TutorialManager* tutorial = tutorialManager.get())
      tutorial->CheckAndProcessGlobalTutorialSteps(GlobalTutorialEvents::SELECT_MULTIPLAYER_MODE_PANEL_SHOW);
  SelectDefaultControl();
}

void SelectRideModePanel::OnLeaguesButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<SelectLeaguePanel>();
  Hide();
}

// The free-roam rooms open their own screen, which is not part of this build yet: the button does
// nothing until then.
void SelectRideModePanel::OnFreeRoamButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<MainFreeRoamPanel>();
  Hide();
}

void SelectRideModePanel::OnTrainingButtonClick() {
  GDManager* gd = m_gdManager.get();
  // Without a director the choice cannot be stored, so the click ends here and this panel stays
  // open.
  if (!gd) return;
  gd->SetLastSelectedIsTraningRide(true);
  gd->SetLastSelectedRideMode(RideMode::DRIFT_KING);
  Hide();
  // The mode is set on the panel that Show returns, since its cells start out as GRIND when they
  // are set up and need the real mode afterwards.
  if (GUIManager* gui = m_guiManager.get()) gui->Show<SelectTrainingTrackPanel>()->SetRideMode(RideMode::DRIFT_KING);
}

void SelectRideModePanel::OnMissionsButtonClick() {
  Hide();
  if (GUIManager* gui = m_guiManager.get()) gui->Show<CarMissionsPanel>();
}

void SelectRideModePanel::OnDriftButtonClick() {
  GDManager* gd = m_gdManager.get();
  if (!gd) return;
  // Drift clears the training flag that OnTrainingButtonClick sets; both handlers write flag and
  // mode together so that no value from an earlier choice is left over.
  gd->SetLastSelectedIsTraningRide(false);
  gd->SetLastSelectedRideMode(RideMode::GRIND);
  Hide();
  if (GUIManager* gui = m_guiManager.get()) gui->Show<SelectTrainingTrackPanel>()->SetRideMode(RideMode::GRIND);
}

void SelectRideModePanel::OnChangeCarButtonClick() {
  Hide();
  if (GUIManager* gui = m_guiManager.get())
    if (auto* bar = gui->GetPanelFromInstances<GarageBottomPanel>()) bar->ShowCustomizePanel();
}

void SelectRideModePanel::OnGlobalBackButtonClick() {
  if (GUIManager* gui = m_guiManager.get())
    if (auto* bar = gui->GetPanelFromInstances<GarageBottomPanel>()) bar->ShowMainPanel();
}

void SelectRideModePanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

}  // namespace game

KV_COMPONENT(game::SelectRideModePanel, "SelectRideModePanel");
