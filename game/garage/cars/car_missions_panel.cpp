#include "game/garage/cars/car_missions_panel.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/math/color.h"
#include "game/content/car_mission_meta.h"
#include "game/content/chest_type_meta.h"
#include "game/content/db.h"
#include "game/content/loader_helper.h"
#include "game/content/track_meta.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/utils_common.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ridechoice/select_ride_mode_panel.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"
#include "game/progress/mission_data.h"

namespace game {
namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void SetText(const eng::Ref<eng::Text>& text, const std::string& value) {
  if (text) text->SetText(value);
}

/// Transparent black until the picture has loaded, then opaque white.
void LoadPicture(const std::string& path, const eng::Ref<eng::RawImage>& image) {
  if (!image) return;
  image->SetColor(eng::Color(0, 0, 0, 0));
  eng::Ref<eng::RawImage> target = image;
  LoaderHelper::LoadTextureToImageAsync(path, image.get(), [target](const std::string&, eng::IImageTarget*) {
    if (target) target->SetColor(eng::Color::white);
  });
}

}  // namespace

// ---- one mission ---------------------------------------------------------------------------

void CarMissionGUIItem::SetupItem(const int& missionId) {
  ListableGUIItem<int>::SetupItem(missionId);
  DI::DependencyInjector::InjectObjectsInto(this);
  rewardsPanels = {carRewardPanel, chestRewardPanel, hardMoneyRewardPanel, softMoneyRewardPanel};
  if (carIconImage) carIconImage->SetColor(eng::Color(0, 0, 0, 0));
  if (chestIconImage) chestIconImage->SetColor(eng::Color(0, 0, 0, 0));
  const DB* db = m_dbManager.get();
  carMissionsList_ = nullptr;
  missionMeta_ = db ? db->GetCarMissionById(missionId, carMissionsList_) : nullptr;
  if (missionNameTextLocParams && carMissionsList_)
    missionNameTextLocParams->SetParams(std::to_string(carMissionsList_->GetMissionNumber(missionMeta_)));
  UpdateRewardPanel();
  GDManager* gd = m_gdManager.get();
  const bool available = gd && gd->carsController() && gd->carsController()->IsMissionAvailable(missionId);
  SetLocked(!available && !(gd && gd->allMissionsUnlocked));
  SetSelected(false);
}

void CarMissionGUIItem::SetLocked(bool locked) {
  locked_ = locked;
  SetActive(lockedBack, locked);
  SetActive(lockedFront, locked);
  SetActive(unlockedBack, !locked);
}

void CarMissionGUIItem::SetSelected(bool selected) {
  selected_ = selected;
  SetActive(selectedBorder, selected);
}

void CarMissionGUIItem::UpdateRewardPanel() {
  if (!missionMeta_) return;
  MissionReward reward = missionMeta_->firstCompletedReward.value_or(MissionReward{});
  GDManager* gd = m_gdManager.get();
  if (carMissionsList_ && gd && gd->carsController())
    if (auto car = gd->carsController()->GetCarData(carMissionsList_->carId))
      if (car->lastCompletedMissionId >= missionMeta_->id)
        reward = missionMeta_->secondPlusCompletedReward.value_or(MissionReward{});
  const DB* db = m_dbManager.get();
  if (reward.carDictId > 0) {
    shownRewardPanel_ = 0;
    if (const VehicleMeta* car = db ? db->GetVehicleById(reward.carDictId) : nullptr) {
      LoadPicture(car->cardIconPath, carIconImage);
      SetText(carNameText, car->name);
    }
  } else if (reward.chestDictId > 0) {
    shownRewardPanel_ = 1;
    if (const ChestTypeMeta* chest = db ? db->GetChestTypeById(reward.chestDictId) : nullptr) {
      LoadPicture(chest->iconSmallPath, chestIconImage);
      SetText(chestName, chest->GetLocalizedName());
    }
  } else if (reward.hardCurrency > 0) {
    shownRewardPanel_ = 2;
    SetText(hardMoneyRewardValText, "+" + std::to_string(reward.hardCurrency));
  } else {
    shownRewardPanel_ = 3;
    if (reward.softCurrency > 0) SetText(softMoneyRewardValText, "+" + std::to_string(reward.softCurrency));
  }
  for (int i = 0; i < int(rewardsPanels.size()); ++i) SetActive(rewardsPanels[std::size_t(i)], i == shownRewardPanel_);
}

void CarMissionGUIItem::OnMainButtonClick() {
  if (selected_ || locked_) return;
  SetSelected(true);
  if (onSetSelected_) onSetSelected_(this);
}

// ---- one car's missions --------------------------------------------------------------------

std::vector<CarMissionGUIItem*> CarMissionsListGUIItem::missionItems() const {
  std::vector<CarMissionGUIItem*> out;
  for (const auto& item : carMissionsGUIList.items)
    if (auto* cell = dynamic_cast<CarMissionGUIItem*>(item.get())) out.push_back(cell);
  return out;
}

void CarMissionsListGUIItem::SetupItem(const int& carId) {
  ListableGUIItem<int>::SetupItem(carId);
  DI::DependencyInjector::InjectObjectsInto(this);
  const DB* db = m_dbManager.get();
  missionsListMeta_ = db ? db->GetCarMissionsListByCarId(carId) : nullptr;
  if (!missionsListMeta_) {
    eng::Log::Error("Canr find missionList for carId=" + std::to_string(carId));
    const auto* lists = db ? db->GetAllCarMissionsLists() : nullptr;
    missionsListMeta_ = lists && !lists->empty() ? &lists->front() : nullptr;
  }
  if (carIconImage) carIconImage->SetColor(eng::Color(0, 0, 0, 0));
  UpdateItemInfo();
}

void CarMissionsListGUIItem::ShowEmpty() {
  DI::DependencyInjector::InjectObjectsInto(this);
  missionsListMeta_ = nullptr;
  selectedMissionItem_ = nullptr;
  carMissionsGUIList.Initialize(carMissionTemplate.get(), carMissionsParent.get(), nullptr, true);
  carMissionsGUIList.ClearAllItems();
  SetText(carNameText, "");
  SetText(trackNameText, "");
  SetText(missionDescriptionText, "");
  if (carIconImage) carIconImage->SetColor(eng::Color(0, 0, 0, 0));
  SetActive(requiredCarLevelPanel, false);
  UpdatePlayButton();
}

void CarMissionsListGUIItem::UpdateItemInfo() {
  const DB* db = m_dbManager.get();
  selectedMissionItem_ = nullptr;
  std::vector<int> ids;
  if (missionsListMeta_) {
    if (const VehicleMeta* car = db ? db->GetVehicleById(missionsListMeta_->carId) : nullptr) {
      SetText(carNameText, car->name);
      LoadPicture(car->cardIconPath, carIconImage);
    }
    for (const CarMissionMeta& m : missionsListMeta_->missions) ids.push_back(m.id);
  }
  carMissionsGUIList.Initialize(carMissionTemplate.get(), carMissionsParent.get(), ids, true);
  SetActive(requiredCarLevelPanel, false);
  GDManager* gd = m_gdManager.get();
  const auto car = missionsListMeta_ && gd && gd->carsController() ? gd->carsController()->GetCarData(missionsListMeta_->carId)
                                                                   : nullptr;
  const int carLevel = car ? car->level : 0;
  CarMissionGUIItem* previous = nullptr;
  const auto cells = missionItems();
  eng::Ref<CarMissionsListGUIItem> self(this);
  for (CarMissionGUIItem* cell : cells) {
    cell->SetCallbacks([self](CarMissionGUIItem* item) {
      if (self) self->OnSetSelectedMissionItem(item);
    });
    const int minLevel = cell->missionMeta() ? cell->missionMeta()->minCarLevel : 0;
    const bool showNote = cell->locked() && (!previous || (!previous->locked() && carLevel < minLevel));
    if (showNote) {
      SetActive(requiredCarLevelPanel, true);
      if (requiredCarLevelTextLocParams) requiredCarLevelTextLocParams->SetParams(std::to_string(minLevel));
    }
    previous = cell;
  }
  if (cells.empty()) {
    SetText(trackNameText, "");
    SetText(missionDescriptionText, "");
  } else {
    selectedMissionItem_ = cells.front();
    cells.front()->SetSelected(true);
    ShowMissionInfo();
  }
  UpdatePlayButton();
}

void CarMissionsListGUIItem::ShowMissionInfo() {
  const CarMissionMeta* mission = selectedMissionItem_ ? selectedMissionItem_->missionMeta() : nullptr;
  if (!mission) return;
  SetText(missionDescriptionText, mission->GetTasksDescriptionFinal());
  const DB* db = m_dbManager.get();
  const TrackMeta* track = db ? db->GetTrackById(mission->trackId) : nullptr;
  SetText(trackNameText, track ? track->name : std::string());
}

void CarMissionsListGUIItem::UpdatePlayButton() {
  const CarMissionGUIItem* item = selectedMissionItem_.get();
  if (playButton) playButton->SetInteractable(item && item->missionMeta() && !item->locked());
}

void CarMissionsListGUIItem::OnSetSelectedMissionItem(CarMissionGUIItem* item) {
  if (selectedMissionItem_ && selectedMissionItem_.get() != item) selectedMissionItem_->SetSelected(false);
  selectedMissionItem_ = item;
  ShowMissionInfo();
  UpdatePlayButton();
}

void CarMissionsListGUIItem::OnPlayButtonClick() {
  CarMissionGUIItem* item = selectedMissionItem_.get();
  if (!item || !item->missionMeta() || !missionsListMeta_) {
    eng::Log::Error("selectedMissionItem == null!");
    return;
  }
  if (item->locked()) {
    eng::Log::Error("OnPlayButtonClick mission " + std::to_string(item->dataItem()) + " is locked");
    return;
  }
  eng::Log::Info("OnPlayButtonClick missionId=" + std::to_string(item->dataItem()));
  if (GDManager* gd = m_gdManager.get()) gd->StartLoadMission(missionsListMeta_->carId, item->dataItem());
}

void CarMissionsListGUIItem::OnDisable() {
  carMissionsGUIList.ClearAllItems();
  selectedMissionItem_ = nullptr;
}

// ---- the car browser -----------------------------------------------------------------------

std::vector<int> CarMissionsSubpanel::CarsToBrowse() const {
  std::vector<int> ids;
  GDManager* gd = m_gdManager.get();
  if (gd && gd->carsController())
    for (const auto& car : gd->carsController()->cars())
      if (car) ids.push_back(car->dictId);
  return ids;
}

void CarMissionsSubpanel::ShowMissions() {
  DI::DependencyInjector::InjectObjectsInto(this);
  const std::vector<int> cars = CarsToBrowse();
  GDManager* gd = m_gdManager.get();
  const int selected = gd ? gd->lastSelectedCarId() : 0;
  if (std::find(cars.begin(), cars.end(), selected) != cars.end()) currentMissionCarId = selected;
  else currentMissionCarId = cars.empty() ? 0 : cars.front();
  ShowCar(cars);
}

void CarMissionsSubpanel::Step(int delta) {
  const std::vector<int> cars = CarsToBrowse();
  if (cars.empty()) {
    ShowCar(cars);
    return;
  }
  const auto it = std::find(cars.begin(), cars.end(), currentMissionCarId);
  int index = 0;
  if (it == cars.end()) index = delta > 0 ? 1 : int(cars.size()) - 1;
  else index = int(it - cars.begin()) + delta;
  index = UtilsCommon::RoundClamp(index, 0, int(cars.size()));
  currentMissionCarId = cars[std::size_t(index)];
  ShowCar(cars);
}

void CarMissionsSubpanel::ShowCar(const std::vector<int>& cars) {
  const auto it = std::find(cars.begin(), cars.end(), currentMissionCarId);
  if (carIndexText) {
    const int position = it == cars.end() ? 0 : int(it - cars.begin()) + 1;
    carIndexText->SetText(ExtensionsCommon::TryFormat("#{0} / {1}", position, int(cars.size())));
  }
  if (!carMissionsListGUIItem) return;
  if (cars.empty()) carMissionsListGUIItem->ShowEmpty();
  else carMissionsListGUIItem->SetupItem(currentMissionCarId);
}

// ---- the screen ----------------------------------------------------------------------------

void CarMissionsPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

void CarMissionsPanel::Show() { BaseGUIPanel::Show(); }

void CarMissionsPanel::OnBackButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<SelectRideModePanel>()->ShowSingleplayerModes();
  Hide();
}

// ---- progress-mission row ------------------------------------------------------------------

void MissionItemPanel::SetupMission(std::shared_ptr<MissionData> mission) {
  mission_ = std::move(mission);
  eng::Log::Info(gameObject()->name());
  if (!mission_) return;
  SetText(descriptionText, mission_->GetDescriptionString());
  SetText(progressText, mission_->GetProgressString());
  if (backImage) backImage->sprite = mission_->isCompleted() ? missionCompletedBack : missionNotCompletedBack;
}

}  // namespace game

KV_COMPONENT(game::CarMissionGUIItem, "CarMissionGUIItem");
KV_COMPONENT(game::CarMissionsListGUIItem, "CarMissionsListGUIItem");
KV_COMPONENT(game::CarMissionsSubpanel, "CarMissionsSubpanel");
KV_COMPONENT(game::CarMissionsPanel, "CarMissionsPanel");
KV_COMPONENT(game::MissionItemPanel, "MissionItemPanel");
