#include "game/gui/ride/singleplayer_finished_panel.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/content/db.h"
#include "game/content/dictionary_game_mode_meta.h"
#include "game/content/track_meta.h"
#include "game/content/vehicle_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/core/time_helper.h"
#include "game/core/utils_common.h"
#include "game/gui/framework/loot_cells.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/ads_manager.h"
#include "game/progress/cars_controller.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/gd_manager.h"
#include "game/ride/missions/ride_mode_car_mission_controller.h"
#include "game/ride/ride_manager.h"
#include "game/ride/ride_mode_multiplayer_controllers.h"
#include "game/ride/ride_neighbours.h"
#include "game/ride/scoring/drift_points_controller.h"
#include "game/shortcuts/car_picture.h"

KV_COMPONENT(game::SingleplayerFinishedPanel, "SingleplayerFinishedPanel");

namespace game {
namespace {

void SetText(const eng::Ref<eng::Text>& text, const std::string& value) {
  if (eng::Text* t = text.get()) t->SetText(value);
}
void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (eng::GameObject* g = go.get()) g->SetActive(active);
}

RideMode CurrentMode() {
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  return gd ? gd->lastSelectedRideMode() : RideMode::TIME_ATTACK;
}

RideModeBaseController* Controller() {
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  return ride ? ride->rideModeController() : nullptr;
}

Protocol* ServerProtocol() {
  ServerManager* server = DI::DependencyInjector::Resolve<ServerManager>();
  return server ? &server->protocol() : nullptr;
}

}  // namespace

void SingleplayerFinishedPanel::Show() {
  BaseGUIPanel::Show();
  eng::World& world = eng::World::current();
  if (pictureHolder_) world.Destroy(pictureHolder_.get());
  pictureHolder_ = eng::Ref<eng::GameObject>(eng::GameObject::Create("PictureHolder", transform()));

  if (CurrentMode() == RideMode::CAR_MISSION) {
    if (Protocol* protocol = ServerProtocol()) {
      protocol->missionCompleteRequest().onGetResponce().Remove(this, &SingleplayerFinishedPanel::MissionCompleteRequest_onGetResponce);
      protocol->missionCompleteRequest().onGetResponce().Add(this, &SingleplayerFinishedPanel::MissionCompleteRequest_onGetResponce);
      protocol->missionAdBonusRequest().onGetResponce().Remove(this, &SingleplayerFinishedPanel::MissionAdBonusRequest_onGetResponce);
      protocol->missionAdBonusRequest().onGetResponce().Add(this, &SingleplayerFinishedPanel::MissionAdBonusRequest_onGetResponce);
    }
    nextMission_ = nullptr;
    GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
    DB* db = ExtensionsCommon::dbManager();
    if (gd && db && gd->lastSelectedMission)
      if (const CarMissionsListMeta* list = db->GetCarMissionsListByMissionId(gd->lastSelectedMission->id)) {
        const CarMissionMeta* next = nullptr;
        if (list->GetNextMission(gd->lastSelectedMission.get(), next)) nextMission_ = next;
      }
  }

  SetText(carLevelText, "1");
  SetActive(softMoneyRewardPanel, false);
  SetActive(hardMoneyRewardPanel, false);
  SetActive(adsRewardPanel, AdsManager::IsAdvertismentReady());
  SetActive(adsRewardReceivedPanel, false);
  SetActive(adsRewardActivePanel, true);

  UpdateControls();

  rewardedVideoWasShowed_ = false;
  RideNeighbours::services().TryLoadInterstitial(false);
}

void SingleplayerFinishedPanel::UpdateControls() {
  SetActive(retryButtonGO, true);
  SetActive(freeroamRewardPanel, false);
  for (const auto& cell : lootCells_)
    if (cell) eng::World::current().Destroy(cell.get());
  lootCells_.clear();

  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  DB* db = ExtensionsCommon::dbManager();
  const int carId = gd ? gd->lastSelectedCarId() : 0;
  const VehicleMeta* vehicle = db ? db->GetVehicleById(carId) : nullptr;
  const TrackMeta* track = gd && db ? db->GetTrackById(gd->lastSelectedTrackId()) : nullptr;
  const std::string trackName = track ? track->name : std::string();
  SetText(carNameText, vehicle ? vehicle->name : std::string());
  SetText(carRarityText, vehicle ? LocalizationManager::GetLocaleForRarity(vehicle->rarity) : std::string());
  SetText(trackNameText, trackName);

  const RideMode mode = CurrentMode();
  SetActive(conditionsPanel, mode == RideMode::CAR_MISSION);
  SetActive(raceResultsPanel, mode == RideMode::GRIND || mode == RideMode::MULTIPLAYER_FREEROAM);

  if (mode == RideMode::CAR_MISSION) {
    if (auto* mission = dynamic_cast<RideModeCarMissionController*>(Controller())) {
      const bool completed = mission->missionState() == CarMissionTaskState::COMPLETED;
      SetActive(headerMissionCompletedBack, completed);
      SetActive(headerMissionFailedBack, !completed);
      SetActive(missionRewardPanel, completed);
      SetActive(adsRewardPanel, completed && AdsManager::IsAdvertismentReady());
      SetText(headerText, LocalizationManager::GetLocale(completed ? "singleplayerfinished_mission_completed"
                                                                   : "singleplayerfinished_mission_failed"));
      if (const auto& meta = mission->mission(); meta && meta->adBonus) {
        SetText(adsRewardSoftMoneyValText, std::to_string(meta->adBonus->softCurrency));
        SetText(adsRewardHardMoneyValText, std::to_string(meta->adBonus->hardCurrency));
      }
    }
    SetText(conditionsText, gd && gd->lastSelectedMission ? gd->lastSelectedMission->GetTasksDescriptionFinal() : std::string());
  } else if (mode == RideMode::GRIND) {
    SetText(headerText, trackName);
    SetActive(headerMissionCompletedBack, true);
    SetActive(headerMissionFailedBack, false);
    FillGrindResults();
  } else if (mode == RideMode::MULTIPLAYER_FREEROAM) {
    SetText(headerText, trackName);
    SetActive(headerMissionCompletedBack, true);
    SetActive(headerMissionFailedBack, false);
    FillFreeroamResults();
  }

  std::shared_ptr<Protocol::CarProxy> car = gd && gd->carsController() ? gd->carsController()->GetCarData(carId) : nullptr;
  if (car) {
    SetText(carLevelText, std::to_string(car->level));
    eng::World& world = eng::World::current();
    if (!world.HasTemplate(kCarPictureStudioPath)) RegisterCarPictureStudio(world);
    StartCoroutine(UtilsCommon::SpawnCarForPicture(pictureHolder_->transform(), world.GetTemplate(kCarPictureStudioPath),
                                                   kCarRendererPosition, car, nullptr, carIconRawImage.get(), false));
  } else {
    eng::Log::Error("Cant find carProxy with id = " + std::to_string(carId));
  }
  UpdateNextMissionButton();
}

void SingleplayerFinishedPanel::FillGrindResults() {
  auto* online = dynamic_cast<RideModeMultiplayerBaseController*>(Controller());
  if (!online) return;
  const auto& reward = online->lastBattleReward;
  try {
    GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
    std::shared_ptr<Protocol::PlayerInfoProxy> own;
    if (gd && gd->lastSelectedMultiplayerBattleInfo)
      for (const auto& p : gd->lastSelectedMultiplayerBattleInfo->players)
        if (p && p->isYou) {
          own = p;
          break;
        }
    if (!own) throw std::runtime_error("the battle has no entry of the local player");
    if (!reward) throw std::runtime_error("no battle reward");
    for (const auto& r : reward->playerResults)
      if (r && r->playerNum == own->playerNum) {
        SetText(driftPointsText, std::to_string(r->dp));
        SetText(maxComboText, std::to_string(r->comboPoints));
        break;
      }
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("SingleplayerFinishedPanel grind results: ") + e.what());
  }
  UpdateRewardControls(reward && reward->reward ? reward->reward->soft : 0, reward && reward->reward ? reward->reward->hard : 0);
  DB* db = ExtensionsCommon::dbManager();
  if (const DictionaryGameModeMeta* grind = db ? db->GetDictionaryGameModeMetaByType(BattleModeType::Grind) : nullptr) {
    SetText(adsRewardSoftMoneyValText, std::to_string(grind->adBonusSoft));
    SetText(adsRewardHardMoneyValText, std::to_string(grind->adBonusHard));
  }
}

void SingleplayerFinishedPanel::FillFreeroamResults() {
  auto* online = dynamic_cast<RideModeMultiplayerBaseController*>(Controller());
  if (!online) return;
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  SetText(driftPointsText, std::to_string(ride ? ride->totalRideDP() : 0));
  char combo[32];
  const DriftPointsController* drift = ride ? ride->driftPointsController() : nullptr;
  std::snprintf(combo, sizeof combo, "%.0f", double(drift ? drift->maxComboMult : 0.0f));
  SetText(maxComboText, combo);
  SetActive(retryButtonGO, false);
  SetActive(adsRewardPanel, false);
  SetActive(missionRewardPanel, false);
  SetActive(freeroamRewardPanel, true);
  const auto& reward = online->lastBattleReward;
  if (!reward) return;
  using Loot = ChestLootGUIItem::ChestLootType;
  if (reward->reward && reward->reward->soft > 0) AddLootCell(int(Loot::SOFT_CURRENCY), reward->reward->soft);
  if (reward->reward && reward->reward->hard > 0) AddLootCell(int(Loot::HARD_CURRENCY), reward->reward->hard);
  for (const auto& chest : reward->chests)
    if (chest) AddLootCell(int(Loot::CHEST), chest->dictId);
}

void SingleplayerFinishedPanel::AddLootCell(int type, int value) {
  eng::GameObject* templ = lootCellTemplate.get();
  eng::GameObject* parent = freeroamRewardContentParent.get();
  if (!templ || !parent) return;
  eng::GameObject* cell = eng::World::current().Instantiate(templ, parent->transform());
  cell->SetActive(true);
  if (auto* loot = cell->GetComponent<ChestLootGUIItem>())
    loot->SetupItem(static_cast<ChestLootGUIItem::ChestLootType>(type), value, 1, false);
  lootCells_.emplace_back(cell);
}

void SingleplayerFinishedPanel::UpdateRewardControls(int soft, int hard) {
  SetText(softMoneyRewardValText, std::to_string(soft));
  SetText(hardMoneyRewardValText, std::to_string(hard));
  SetActive(hardMoneyRewardPanel, hard > 0);
  SetActive(softMoneyRewardPanel, hard <= 0);
}

void SingleplayerFinishedPanel::UpdateNextMissionButton() {
  eng::GameObject* next = nextButtonGO.get();
  if (!next) return;
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  const bool show = CurrentMode() == RideMode::CAR_MISSION && nextMission_ && gd && gd->carsController() &&
                    gd->carsController()->IsMissionAvailable(nextMission_->id);
  next->SetActive(show);
}

void SingleplayerFinishedPanel::MissionCompleteRequest_onGetResponce(std::shared_ptr<Protocol::MissionRewardProxy> reward) {
  if (!reward) return;
  UpdateRewardControls(reward->softMoney, reward->hardMoney);
  eng::Ref<SingleplayerFinishedPanel> self(this);
  TimeHelper::AddCallback(kNextMissionRecheckDelay, [self] {
    if (SingleplayerFinishedPanel* panel = self.get()) panel->UpdateNextMissionButton();
  });
}

void SingleplayerFinishedPanel::MissionAdBonusRequest_onGetResponce(std::shared_ptr<Protocol::MissionRewardProxy>) {
  ShowVideoAdBonusReceivedPanel();
}

void SingleplayerFinishedPanel::ShowVideoAdBonusReceivedPanel() {
  SetActive(adsRewardReceivedPanel, true);
  SetActive(adsRewardActivePanel, false);
}

void SingleplayerFinishedPanel::HideAdsRewardPanel() { SetActive(adsRewardPanel, false); }

void SingleplayerFinishedPanel::OnShowAdButtonClick() {
  eng::Ref<SingleplayerFinishedPanel> self(this);
  AdsManager::ShowAds(
      [self](const std::string&) {
        if (SingleplayerFinishedPanel* panel = self.get()) panel->GetRewardForVideoFromServer();
      },
      [self] {
        if (SingleplayerFinishedPanel* panel = self.get()) panel->HideAdsRewardPanel();
      });
}

void SingleplayerFinishedPanel::GetRewardForVideoFromServer() {
  rewardedVideoWasShowed_ = true;
  Protocol* protocol = ServerProtocol();
  if (!protocol) {
    eng::Log::Error("The video bonus was not asked for: no server manager");
    HideAdsRewardPanel();
    return;
  }
  eng::Ref<SingleplayerFinishedPanel> self(this);
  const eng::HandlerKey key = eng::HandlerKey::Of(1, this);
  if (CurrentMode() == RideMode::CAR_MISSION) {
    protocol->missionAdBonusRequest().Request(
        Protocol::EmptyProxy::instance(),
        {key, [self](std::shared_ptr<Protocol::MissionRewardProxy>) {
           if (SingleplayerFinishedPanel* panel = self.get()) panel->ShowVideoAdBonusReceivedPanel();
         }},
        {key, [self] {
           eng::Log::Error("OnMissionAdBonusFail");
           if (SingleplayerFinishedPanel* panel = self.get()) panel->HideAdsRewardPanel();
         }});
    return;
  }
  protocol->grindAdBonusRequest().Request(
      Protocol::EmptyProxy::instance(),
      {key, [self](std::shared_ptr<Protocol::BonusResultProxy>) {
         if (SingleplayerFinishedPanel* panel = self.get()) panel->ShowVideoAdBonusReceivedPanel();
       }},
      {key, [self] {
         if (SingleplayerFinishedPanel* panel = self.get()) panel->HideAdsRewardPanel();
       }});
}

void SingleplayerFinishedPanel::OnRetryButtonClick() {
  if (CurrentMode() == RideMode::GRIND) {
    if (GDManager* gd = DI::DependencyInjector::Resolve<GDManager>()) gd->TryStartGrindRide(gd->lastSelectedTrackId());
    return;
  }
  DirectorNeighbours::app().RestartRide();
}

void SingleplayerFinishedPanel::OnNextMissionButtonClick() {
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  if (!nextMission_ || !gd || !gd->carsController() || !gd->carsController()->IsMissionAvailable(nextMission_->id)) return;
  gd->StartLoadMission(nextMission_->carId(), nextMission_->id);
}

void SingleplayerFinishedPanel::OnBackButtonClick() {
  if (rewardedVideoWasShowed_ || RideNeighbours::services().IsTutorialModeActive() || !AdsManager::IsInterstitialReady()) {
    LeaveRide();
    return;
  }
  eng::Ref<SingleplayerFinishedPanel> self(this);
  AdsManager::ShowInterstitialAds([self] {
    SingleplayerFinishedPanel* panel = self.get();
    if (panel && panel->gameObject()->activeInHierarchy() && panel->enabled()) panel->LeaveRide();
  });
}

void SingleplayerFinishedPanel::LeaveRide() {
  if (RideManager* ride = DI::DependencyInjector::Resolve<RideManager>()) ride->ExitFromRaceToGarage();
}

void SingleplayerFinishedPanel::RemoveAnswerHandlers() {
  if (Protocol* protocol = ServerProtocol()) {
    protocol->missionCompleteRequest().onGetResponce().Remove(this, &SingleplayerFinishedPanel::MissionCompleteRequest_onGetResponce);
    protocol->missionAdBonusRequest().onGetResponce().Remove(this, &SingleplayerFinishedPanel::MissionAdBonusRequest_onGetResponce);
  }
}

void SingleplayerFinishedPanel::OnDisable() {
  RemoveAnswerHandlers();
  StopAllCoroutines();
  if (pictureHolder_) eng::World::current().Destroy(pictureHolder_.get());
  pictureHolder_ = {};
}

}  // namespace game
