#include "game/gui/ridechoice/select_track_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/layout.h"
#include "game/content/db.h"
#include "game/content/loader_helper.h"
#include "game/content/track_meta.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ridechoice/ride_choice_common.h"
#include "engine/core/enum_table.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/gd_manager.h"

namespace game {
namespace {

std::string NameOf(RideMode mode) { return std::string(eng::EnumToString(mode)); }

}  // namespace

// ---- cell ---------------------------------------------------------------------------------------

void TrackConfigItemGUI::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  // The cast gives null when the transform is not a RectTransform; the centre search then falls
  // back to the plain transform position.
  rectTransform_ = dynamic_cast<eng::RectTransform*>(transform());
}

void TrackConfigItemGUI::SetTrackConfigInfo(const TrackMeta* track, TrackCallback onSelect, TrackCallback onBuyOrUnlock) {
  if (!m_gdManager.get() || !m_dbManager.get()) DI::DependencyInjector::InjectObjectsInto(this);
  trackConfig_ = track;
  onSelectTrackConfig_ = std::move(onSelect);
  onBuyOrUnlockTrackConfig_ = std::move(onBuyOrUnlock);
  if (!track) return;
  if (configNameText) configNameText->SetText(track->name + " " + NameOf(track->rideMode));
  // The track's picture is on the image server, as in the training list.
  if (!track->backTexturePath.empty() && backImage)
    ridechoice::LoadWebPicture(LoaderHelper::GetFullUrlForWebImage(track->backTexturePath), backImage.get());
  FillRewards();
  UpdateInfo();
}

void TrackConfigItemGUI::FillRewards() {
  GDManager* gd = m_gdManager.get();
  if (!gd || !trackConfig_) return;
  // The cup requirements are left out for training rides, and the whole reward panel is hidden
  // instead.
  if (gd->lastSelectedIsTraningRide()) {
    if (rewardsInfoPanelGO) rewardsInfoPanelGO->SetActive(false);
    return;
  }
  if (rewardsInfoPanelGO) rewardsInfoPanelGO->SetActive(true);
  const RideMode mode = gd->lastSelectedRideMode();
  // Pairs each text with its cup so that one loop fills them all. The requirement is looked up for
  // the director's last selected mode, not for the mode stored in the track.
  const std::pair<eng::Text*, RewardType> cups[] = {{goldCupRequirementText.get(), RewardType::GOLD},
                                                    {silverCupRequirementText.get(), RewardType::SILVER},
                                                    {bronzeCupRequirementText.get(), RewardType::BRONZE}};
  for (const auto& [text, cup] : cups)
    if (text) text->SetText(trackConfig_->GetRequirementStringForCup(mode, cup));
}

void TrackConfigItemGUI::UpdateInfo() {
  GDManager* gd = m_gdManager.get();
  SetUnlockPanelVisible(false);
  // The buy panel appears only for a known track that the director reports as not bought; without
  // a director or a track it is hidden.
  SetBuyPanelVisible(gd && trackConfig_ && !gd->isTrackBought(trackConfig_->id));
}

void TrackConfigItemGUI::SetSelected(bool selected) {
  selected_ = selected;
  // The scale is set outright, not multiplied, so selecting the same cell repeatedly keeps it at
  // 1.1 and deselecting returns it to exactly 1.
  const float s = selected ? kSelectedScale : 1.0f;
  transform()->SetLocalScale(eng::Vector3(s, s, s));
}

void TrackConfigItemGUI::OnSelectButtonClick() {
  if (onSelectTrackConfig_) onSelectTrackConfig_(trackConfig_);
}

void TrackConfigItemGUI::OnBuyOrUnlockButtonClick() {
  if (onBuyOrUnlockTrackConfig_) onBuyOrUnlockTrackConfig_(trackConfig_);
}

void TrackConfigItemGUI::SetUnlockPanelVisible(bool visible) {
  if (unlockPanelGO) unlockPanelGO->SetActive(visible);
}

void TrackConfigItemGUI::SetBuyPanelVisible(bool visible) {
  if (buyPanelGO) buyPanelGO->SetActive(visible);
}

// ---- carousel -----------------------------------------------------------------------------------

void SelectTrackPanel::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  scrollDetector = gameObject()->GetComponentInChildren<TrackConfigScrollDetector>(true);
  if (scrollDetector) {
    // The handler holds a reference to the panel and tests it on each call, instead of capturing a
    // bare this.
    eng::Ref<SelectTrackPanel> self(this);
    scrollDetector->onScrollAndDrag = [self] {
      if (SelectTrackPanel* p = self.get()) p->targetNormalizedScrollPos.reset();
    };
  }
  GDManager* gd = m_gdManager.get();
  DB* db = m_db.get();
  if (!gd || !db || !trackConfigItem || !trackConfigItemsParent) return;
  std::vector<const TrackMeta*> configs = db->GetAllTracks();
  const RideMode mode = gd->lastSelectedRideMode();
  eng::Log::Info("configSorted.Count=" + std::to_string(configs.size()));
  eng::Log::Info("m_gdManager.lastSelectedRideMode=" + NameOf(mode));
  // This filters the local vector, so the database's own list is not changed. Null entries go too,
  // which lets the code below use each track without a test.
  std::erase_if(configs, [mode](const TrackMeta* t) { return !t || t->rideMode != mode; });
  eng::Log::Info("configSorted.Count=" + std::to_string(configs.size()));
  if (configs.empty()) {
    eng::Log::Error("Cant find config for ride mode=" + NameOf(mode));
    return;
  }
  // Stable, so tracks that compare equal keep the database's order and the row looks the same on
  // each build.
  std::stable_sort(configs.begin(), configs.end(), TrackMeta::TrackGIUComparer{});
  eng::Ref<SelectTrackPanel> self(this);
  for (const TrackMeta* track : configs) {
    eng::GameObject* clone = eng::World::current().Instantiate(trackConfigItem.get(), trackConfigItemsParent->transform(), false);
    // The template is switched off at the end of this method, so a clone is activated explicitly
    // instead of relying on the template's state.
    clone->SetActive(true);
    configItemInstances.emplace_back(clone);
    auto* cell = clone->GetComponent<TrackConfigItemGUI>();
    // Added even when the component is missing: the entry's index must match the cell's place in
    // the row, because SetSelectedConfig turns it into a scroll position.
    configItemScriptInstances.emplace_back(cell);
    if (cell)
      cell->SetTrackConfigInfo(
          track, [self](const TrackMeta* t) { if (auto* p = self.get()) p->OnSelectTrackConfig(t); },
          [self](const TrackMeta* t) { if (auto* p = self.get()) p->OnBuyOrUnlockTrackConfig(t); });
  }
  // The row is as wide as its cells.
  auto* row = dynamic_cast<eng::RectTransform*>(trackConfigItemsParent->transform());
  auto* element = trackConfigItem->GetComponent<eng::LayoutElement>();
  auto* group = trackConfigItemsParent->GetComponent<eng::HorizontalLayoutGroup>();
  if (row && element && group) {
    const float n = float(configs.size());
    // There is one gap fewer than there are cells. Four cells of width 300 with spacing 20 and
    // padding 10 on both sides give 1200 + 60 + 20 = 1280. The list is not empty here, so n - 1 is
    // at least 0.
    const float width = element->minWidth * n + group->spacing * (n - 1) + group->padding.left + group->padding.right;
    row->SetSizeDelta({width, row->sizeDelta().y});
  }
  const TrackMeta* last = db->GetTrackById(gd->lastSelectedTrackId());
  // The last ridden track is kept only if it survived the mode filter; otherwise the first in sort
  // order is taken. A null result from the lookup matches nothing, as nulls were erased, and also
  // ends at the first.
  const TrackMeta* chosen = std::find(configs.begin(), configs.end(), last) != configs.end() ? last : configs.front();
  SetSelectedConfig(chosen, true);
  trackConfigItem->SetActive(false);
}

void SelectTrackPanel::OnDisable() {
  configItemInstances.clear();
  configItemScriptInstances.clear();
  selectedTrackConfig = nullptr;
  targetNormalizedScrollPos.reset();
  if (trackConfigItemsParent) {
    eng::Transform* row = trackConfigItemsParent->transform();
    // Counting down keeps the indexes still to be visited valid, even if a child leaves the row as
    // soon as it is destroyed.
    for (int i = row->childCount() - 1; i >= 0; --i) eng::Destroy(row->GetChild(i)->gameObject());
  }
}

// Marks the cells whose track has the same id and, if move is set, aims the glide at the first of
// them. A null track deselects all cells and leaves the scroll target as it was.
void SelectTrackPanel::SetSelectedConfig(const TrackMeta* track, bool move) {
  selectedTrackConfig = track;
  int index = -1;
  for (std::size_t i = 0; i < configItemScriptInstances.size(); ++i) {
    TrackConfigItemGUI* cell = configItemScriptInstances[i].get();
    if (!cell) continue;
    const bool same = track && cell->trackConfig() && cell->trackConfig()->id == track->id;
    cell->SetSelected(same);
    if (same && index < 0) index = int(i);
  }
  // Cells are spread evenly over the scroll range 0 to 1: index 2 of 5 gives 2 / 4 = 0.5. With a
  // single cell the divisor would be 0, so at least two are required.
  if (move && index >= 0 && configItemScriptInstances.size() >= 2)
    targetNormalizedScrollPos = float(index) / float(configItemScriptInstances.size() - 1);
}

void SelectTrackPanel::Update() {
  UpdateSelectedConfigIfNeeded();
  ProcessScrollPos(eng::Time::deltaTime());
}

void SelectTrackPanel::UpdateSelectedConfigIfNeeded() {
  if (eng::Time::frameCount() % kCentreCheckFrames != 0 || targetNormalizedScrollPos) return;
  // World x is compared directly with screen pixels, so both must be in the same units for the
  // nearest cell to be right.
  const float centre = float(eng::Screen::width()) * 0.5f;
  TrackConfigItemGUI* best = nullptr;
  float bestDistance = 0;
  for (const auto& ref : configItemScriptInstances) {
    TrackConfigItemGUI* cell = ref.get();
    if (!cell) continue;
    // The cell's middle (its pivot sits where the row's layout puts it).
    eng::RectTransform* rt = cell->rectTransform();
    const float x = rt ? rt->worldRect().center().x : cell->transform()->position().x;
    const float d = std::fabs(x - centre);
    // The strict comparison lets the earlier cell win when two are equally far from the centre.
    if (!best || d < bestDistance) {
      best = cell;
      bestDistance = d;
    }
  }
  // Move is false here: a glide started by this search would pull the row while the player is
  // still dragging it.
  if (best && best->trackConfig() != selectedTrackConfig) SetSelectedConfig(best->trackConfig(), false);
}

void SelectTrackPanel::ProcessScrollPos(float deltaTime) {
  if (!targetNormalizedScrollPos || !scrollRect) return;
  const float position = scrollRect->horizontalNormalizedPosition();
  // Each frame covers a share of the remaining distance. From 0.2 towards 0.8 with a frame of 0.02
  // s the share is 0.06, so the row moves 0.036 to 0.236. The clamp caps the share at 1, so a
  // frame longer than a third of a second lands on the target instead of passing it.
  const float change = (*targetNormalizedScrollPos - position) * std::clamp(deltaTime * kGlideSpeed, 0.0f, 1.0f);
  scrollRect->SetHorizontalNormalizedPosition(position + change);
  if (std::fabs(change) < kGlideStopDelta) {
    eng::Log::Info("delta = " + std::to_string(change));
    targetNormalizedScrollPos.reset();
  }
}

// Clicks are compared by id. A click on another cell only selects it and glides there, so riding
// from an unselected cell takes two clicks.
void SelectTrackPanel::OnSelectTrackConfig(const TrackMeta* track) {
  if (track && selectedTrackConfig && track->id == selectedTrackConfig->id) RideOrBuyTrackConfig(track, true);
  else SetSelectedConfig(track, true);
}

void SelectTrackPanel::OnBuyOrUnlockTrackConfig(const TrackMeta* track) {
  SetSelectedConfig(track, false);
  RideOrBuyTrackConfig(track, true);
}

void SelectTrackPanel::OnGoButtonClick() { RideOrBuyTrackConfig(selectedTrackConfig, true); }

void SelectTrackPanel::RideOrBuyTrackConfig(const TrackMeta* track, bool /*rideIfPossible*/) {
  GDManager* gd = m_gdManager.get();
  if (!gd || !track) return;
  gd->SetLastSelectedIsTraningRide(true);
  // The flag and the track id are stored before ChangeToRide, so the choice is already in the
  // director when the change begins.
  gd->SetLastSelectedTrackId(track->id);
  DirectorNeighbours::app().ChangeToRide();
}

void SelectTrackPanel::OnBackButtonClick() { gameObject()->SetActive(false); }

// Refreshes only the buy and unlock panels of the existing cells; names, pictures and cup
// requirements stay as they were built.
void SelectTrackPanel::UpdateConfigs() {
  for (const auto& cell : configItemScriptInstances)
    if (cell) cell->UpdateInfo();
}

}  // namespace game

KV_COMPONENT(game::TrackConfigScrollDetector, "TrackConfigScrollDetector");
KV_COMPONENT(game::TrackConfigItemGUI, "TrackConfigItemGUI");
KV_COMPONENT(game::SelectTrackPanel, "SelectTrackPanel");
