/*
 * Lists the tracks of all leagues as cells, marks which are locked and starts a ride from the
 * clicked one. Show collects the track ids league by league, sorts them and hands them to the
 * list, whose cells look up their own track and lock state. The ride mode comes afterwards through
 * SetRideMode, because a cell sets itself to GRIND during setup. While set up, a cell listens for
 * subscription changes, since a subscription unlocks tracks regardless of league.
 */
#include "game/gui/ridechoice/select_training_track_panel.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/content/db.h"
#include "game/content/league_meta.h"
#include "game/content/loader_helper.h"
#include "game/content/track_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/ridechoice/ride_choice_common.h"
#include "game/gui/ridechoice/select_ride_mode_panel.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"

namespace game {
namespace {

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

// ---- cell ---------------------------------------------------------------------------------------

void SingleplayerTrackGUIItem::SetupItem(const int& trackId) {
  // The base call comes first because the later steps read the id back through dataItem().
  ListableGUIItem<int>::SetupItem(trackId);
  DI::DependencyInjector::InjectObjectsInto(this);
  DB* db = m_dbManager.get();
  trackMeta = db ? db->GetTrackById(trackId) : nullptr;
  // IsTrackUnlocked fills this only while it is null, so a cell set up again for another track
  // must drop the old league first.
  firstLeagueToAppearIn = nullptr;
  // Zero alpha hides the image until it is given a visible colour again.
  if (trackImage) trackImage->SetColor(eng::Color(0, 0, 0, 0));
  rideMode = RideMode::GRIND;
  UpdateControls();
  Subscribe(true);
}

// Besides answering, this records the first league that lists the track, which UpdateControls
// names in the unlock hint. If track 7 is in leagues 2 and 3 and both are locked, the result is
// false and the hint names league 2. One unlocked league is enough for true. A subscription or
// allMissionsUnlocked returns before the search, so no league is recorded then.
bool SingleplayerTrackGUIItem::IsTrackUnlocked() {
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  if (!gd || !db) return false;
  if (gd->userDataController()->isSubscriptionActive() || gd->allMissionsUnlocked) return true;
  if (const auto* leagues = db->GetAllLeagues())
    for (const LeagueMeta& league : *leagues) {
      if (!Contains(league.tracks, dataItem())) continue;
      // Points into the database's league list, so it is valid only as long as that list stays in
      // place.
      if (!firstLeagueToAppearIn) firstLeagueToAppearIn = &league;
      if (gd->IsLeagueUnlocked(league.id)) return true;
    }
  return false;
}

void SingleplayerTrackGUIItem::UpdateControls() {
  // Computed first: the panels, the button and the choice of text below all depend on it, and the
  // search also finds the league for the hint.
  isTrackUnlocked = IsTrackUnlocked();
  if (trackNameText) trackNameText->SetText(trackMeta ? trackMeta->name : std::string());
  if (trackMeta && trackImage && !trackMeta->backTexturePath.empty())
    ridechoice::LoadWebPicture(LoaderHelper::GetFullUrlForWebImage(trackMeta->backTexturePath), trackImage.get());
  // The best result and the unlock hint exclude each other, so their visibility is always set to
  // opposite values.
  if (bestDPText) bestDPText->gameObject()->SetActive(isTrackUnlocked);
  if (unlockConditionText) unlockConditionText->gameObject()->SetActive(!isTrackUnlocked);
  if (lockPanelGO) lockPanelGO->SetActive(!isTrackUnlocked);
  if (mainButton) mainButton->SetInteractable(isTrackUnlocked);
  if (isTrackUnlocked) {
    DB* db = m_dbManager.get();
    if (bestDPText)
      bestDPText->SetText(ExtensionsCommon::TryFormat(LocalizationManager::GetLocale("trackguiitem_best_dp_param"),
                                                      db ? db->GetBestLocalDPForTrack(dataItem()) : 0));
  } else if (firstLeagueToAppearIn) {
    if (unlockConditionText)
      unlockConditionText->SetText(ExtensionsCommon::TryFormat(
          LocalizationManager::GetLocale("trackguiitem_reach_to_unlock_param"), firstLeagueToAppearIn->GetLocalizedName()));
  } else {
    // Reached when no league lists the track, and also when the director or database is missing,
    // because the search then never runs. The text is cleared so that no old hint remains.
    if (unlockConditionText) unlockConditionText->SetText("");
    eng::Log::Error("Cant find firstLeagueToAppearIn for track id = " + std::to_string(dataItem()));
  }
}

void SingleplayerTrackGUIItem::OnMainButtonClick() {
  GDManager* gd = m_gdManager.get();
  if (!gd) return;
  if (rideMode == RideMode::GRIND) {
    // For GRIND the director receives the id and handles the start itself; the training branch
    // below stores the choice and changes to the ride from here.
    gd->TryStartGrindRide(dataItem());
  } else if (rideMode == RideMode::DRIFT_KING && isTrackUnlocked) {
    gd->SetLastSelectedIsTraningRide(true);
    gd->SetLastSelectedRideMode(RideMode::DRIFT_KING);
    gd->SetLastSelectedTrackId(dataItem());
    DirectorNeighbours::app().ChangeToRide();
  }
}

void SingleplayerTrackGUIItem::Subscribe(bool add) {
  GDManager* gd = m_gdManager.get();
  if (!gd || !gd->userDataController()) return;
  auto& changed = gd->userDataController()->onSubscriptionStatusChanged;
  // Removing before adding keeps a single subscription however often SetupItem runs; otherwise one
  // change would call the handler several times.
  changed.Remove(this, &SingleplayerTrackGUIItem::OnSubscriptionStatusChanged);
  if (add) changed.Add(this, &SingleplayerTrackGUIItem::OnSubscriptionStatusChanged);
  subscribed_ = add;
}

void SingleplayerTrackGUIItem::OnDisable() {
  if (subscribed_) Subscribe(false);
}

// ---- list ---------------------------------------------------------------------------------------

std::vector<int> SelectTrainingTrackPanel::GetAllLeaguesTracks() {
  unlockedTracksIds.clear();
  lockedTracksIds.clear();
  std::vector<int> result;
  GDManager* gd = m_gdManager.get();
  DB* db = m_db.get();
  const auto* leagues = db ? db->GetAllLeagues() : nullptr;
  if (!gd || !leagues) return result;
  for (const LeagueMeta& league : *leagues) {
    const bool open = gd->IsLeagueUnlocked(league.id) || gd->allMissionsUnlocked;
    for (int id : league.tracks) {
      if (!db->GetTrackById(id)) {
        // A league naming a track the dictionary lacks: the list shows what it can.
        eng::Log::Error("Cant find track with id = " + std::to_string(id) + " of league " + std::to_string(league.id));
        continue;
      }
      if (!Contains(result, id)) result.push_back(id);
      if (open) {
        if (!Contains(unlockedTracksIds, id)) unlockedTracksIds.push_back(id);
      } else if (!Contains(unlockedTracksIds, id) && !Contains(lockedTracksIds, id)) {
        lockedTracksIds.push_back(id);
      }
    }
  }
  return result;
}

// Ids are turned into track entries for the comparison and back again. Ids without an entry drop
// out, and without a database the result is empty. Equal tracks keep their league order.
std::vector<int> SelectTrainingTrackPanel::SortTracks(const std::vector<int>& ids) const {
  DB* db = m_db.get();
  std::vector<const TrackMeta*> tracks;
  for (int id : ids)
    if (const TrackMeta* t = db ? db->GetTrackById(id) : nullptr) tracks.push_back(t);
  std::stable_sort(tracks.begin(), tracks.end(), TrackMeta::TrackGIUComparer{});
  std::vector<int> out;
  for (const TrackMeta* t : tracks) out.push_back(t->id);
  return out;
}

void SelectTrainingTrackPanel::Show() {
  BaseGUIPanel::Show();
  InjectDependencies();
  // This has to run before the counter below, because GetAllLeaguesTracks is what refills
  // unlockedTracksIds.
  const std::vector<int> sorted = SortTracks(GetAllLeaguesTracks());
  // Old cells are removed first, so showing the panel twice does not double the list.
  tracksGUIList.ClearAllItems();
  tracksGUIList.Initialize(trackConfigItem.get(), trackConfigItemsParent.get(), sorted, true);
  GDManager* gd = m_gdManager.get();
  const bool member = gd && gd->userDataController()->isSubscriptionActive();
  // The unlocked list is built from leagues alone and ignores the subscription. For a subscriber
  // the full count is used instead: 12/12 where the leagues alone would give 4/12.
  const std::size_t unlocked = member ? sorted.size() : unlockedTracksIds.size();
  if (unlockedTracksTextLocParam) unlockedTracksTextLocParam->SetParams(std::to_string(unlocked), std::to_string(sorted.size()));
  SelectDefaultControl();
}

// Only cells that already exist receive the mode, so this must follow Show; cells set up later
// start again as GRIND.
void SelectTrainingTrackPanel::SetRideMode(RideMode mode) {
  rideMode = mode;
  for (const auto& item : tracksGUIList.items)
    if (auto* cell = dynamic_cast<SingleplayerTrackGUIItem*>(item.get())) cell->rideMode = mode;
  UpdateHeader();
}

void SelectTrainingTrackPanel::UpdateHeader() {
  // Only DRIFT_KING gets the training title; any other mode falls to the drift title.
  if (headerText)
    headerText->SetText(LocalizationManager::GetLocale(rideMode == RideMode::DRIFT_KING ? "common_training_mode" : "common_drift_mode"));
}

void SelectTrainingTrackPanel::OnBackButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) {
    SelectRideModePanel* modes = gui->Show<SelectRideModePanel>();
    // Going back lands on the single-player family, from which this list is opened.
    modes->SetActivePanel(modes->singleplayerPanel.get());
  }
  Hide();
}

void SelectTrainingTrackPanel::OnDisable() {
  // Emptied while disabled as well, so no cells linger until the next Show builds them anew.
  tracksGUIList.ClearAllItems();
  BaseGUIPanel::OnDisable();
}

void SelectTrainingTrackPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

}  // namespace game

KV_COMPONENT(game::SingleplayerTrackGUIItem, "SingleplayerTrackGUIItem");
KV_COMPONENT(game::SelectTrainingTrackPanel, "SelectTrainingTrackPanel");
