#include "game/garage/battlepass/battle_pass_items.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/content/battle_pass_dict_entity.h"
#include "game/content/chest_type_meta.h"
#include "game/content/db.h"
#include "game/content/json_data_holder.h"
#include "game/content/loader_helper.h"
#include "game/content/track_meta.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/progress/battle_pass_controller.h"
#include "game/progress/gd_manager.h"

namespace game {
namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

template <class T>
void SetActive(const eng::Ref<T>& c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

const BattlePassDictEntity* PassOf(const DB* db) {
  const JSONDataHolder* data = db ? db->dataHolder() : nullptr;
  return data && data->battlePass ? &*data->battlePass : nullptr;
}

/// Hidden until its picture has loaded, then shown.
void LoadIcon(const std::string& path, const eng::Ref<eng::RawImage>& image) {
  if (!image) return;
  image->gameObject()->SetActive(false);
  eng::Ref<eng::RawImage> target = image;
  LoaderHelper::LoadTextureToImageAsync(path, image.get(), [target](const std::string&, eng::IImageTarget*) {
    if (target) target->gameObject()->SetActive(true);
  });
}

int RoundHalfEven(float value) { return int(std::nearbyint(value)); }

}  // namespace

std::string QuestIconName(QuestCounterType type) {
  switch (type) {
    case QuestCounterType::GainDP: return "ic-quest-GainDP";
    case QuestCounterType::RideM: return "ic-quest-GainCups";
    case QuestCounterType::WinTimes: return "ic-quest-Win";
    case QuestCounterType::GainCups: return "ic-quest-GainCups";
    case QuestCounterType::WatchAds: return "ic-quest-WatchADS";
    case QuestCounterType::UpgradeCarTimes: return "ic-quest-Upgrade";
    case QuestCounterType::MakeInappPurchases: return "ic-quest-Inapp";
    case QuestCounterType::DriftSeconds: return "ic-quest-DriftTime";
    case QuestCounterType::HitDriftZonesTimes: return "ic-quest-HitDriftZone";
    case QuestCounterType::JoinFreeRoamTimes: return "ic-quest-JoinFreeroam";
    case QuestCounterType::CompleteSingleMissions: return "ic-quest-SinglePlay";
    case QuestCounterType::Gain15kDPTimes: return "ic-quest-15K-DP";
    case QuestCounterType::RideLaps: return "ic-quest-GainCups";
    case QuestCounterType::RateGame: return "ic-quest-RateUs";
    default: return "ic-quest-GainCups";
  }
}

int QuestCounterOnScreen(QuestCounterType type, int value) {
  switch (type) {
    case QuestCounterType::GainDP:
    case QuestCounterType::RideM: return value / 1000;
    case QuestCounterType::DriftSeconds: return value / 60;
    default: return value;
  }
}

int VipExpShare(int exp, int percent) { return RoundHalfEven(float(exp) * float(percent) / 100.0f); }

// ---- checkpoint ----------------------------------------------------------------------------

std::string BattlePassCheckPointGUIItem::Label(const BattlePassLevelCheckPoint& point) {
  if (point.firstInLvl) return "LV" + std::to_string(point.guiLvl());
  const int j = point.substepInLevelIndex;
  if (j < BattlePassDictEntity::SubstepsPerLevel - 1)
    return std::to_string(RoundHalfEven(float(j + 1) / float(BattlePassDictEntity::SubstepsPerLevel) * 100.0f)) + "%";
  return "LV" + std::to_string(point.guiLvl() + 1);
}

bool BattlePassCheckPointGUIItem::IsClaimed(const BattlePassLevelCheckPoint& point, const Protocol::BattlePassStatusProxy& state) {
  if (point.firstInLvl) return state.isBPAdWatched;
  return point.lvl == state.claimedLevel && point.substepInLevelIndex < state.claimedSubstep;
}

bool BattlePassCheckPointGUIItem::IsReadyToClaim(const BattlePassLevelCheckPoint& point,
                                                 const Protocol::BattlePassStatusProxy& state,
                                                 const BattlePassDictEntity& pass) {
  if (point.firstInLvl) return !state.isBPAdWatched;
  return point.lvl == state.claimedLevel && point.substepInLevelIndex == state.claimedSubstep &&
         state.expCount >= point.expToReach &&
         (point.lvl < pass.levelToStartInevitablyWatchAd || state.isBPAdWatched || state.isVipActive);
}

void BattlePassCheckPointGUIItem::SetupData(const BattlePassLevelCheckPoint& point,
                                            std::function<void(const BattlePassLevelCheckPoint&)> onClaim) {
  SetDataItem(point);
  claimCallback = std::move(onClaim);
  DI::DependencyInjector::InjectObjectsInto(this);
  UpdateView();
}

bool BattlePassCheckPointGUIItem::IsReadyToClaim() const {
  GDManager* gd = m_gdManager.get();
  const BattlePassDictEntity* pass = PassOf(m_dbManager.get());
  const auto& state = gd && gd->battlePassController() ? gd->battlePassController()->battlePassState() : nullptr;
  return state && pass && IsReadyToClaim(dataItem(), *state, *pass);
}

void BattlePassCheckPointGUIItem::UpdateView() {
  const BattlePassLevelCheckPoint& point = dataItem();
  GDManager* gd = m_gdManager.get();
  const DB* db = m_dbManager.get();
  const BattlePassDictEntity* pass = PassOf(db);
  const auto& state = gd && gd->battlePassController() ? gd->battlePassController()->battlePassState() : nullptr;
  const bool claimed = state && IsClaimed(point, *state);
  const bool ready = state && pass && IsReadyToClaim(point, *state, *pass);
  const std::optional<Prize>& prize = point.rewardStep ? point.rewardStep->common : std::optional<Prize>{};
  const PrizeType type = prize ? prize->type : PrizeType::SoftMoney;
  SetActive(gemsIconGO, point.firstInLvl || (prize && type == PrizeType::HardMoney));
  SetActive(coinsIconGO, !point.firstInLvl && prize && type == PrizeType::SoftMoney);
  SetActive(chestIcon, false);
  SetActive(carIcon, false);
  if (!point.firstInLvl && prize && type == PrizeType::Chest)
    if (const ChestTypeMeta* chest = db ? db->GetChestTypeById(prize->dictId) : nullptr) LoadIcon(chest->iconSmallPath, chestIcon);
  if (!point.firstInLvl && prize && type == PrizeType::Car)
    if (const VehicleMeta* car = db ? db->GetVehicleById(prize->dictId) : nullptr) LoadIcon(car->cardIconPath, carIcon);
  SetActive(claimedIconGO, claimed);
  SetActive(adsIconGO, point.firstInLvl);
  if (rewardHolderGO) {
    const float scale = ready ? 1.1f : 1.0f;
    rewardHolderGO->transform()->SetLocalScale({scale, scale, 1});
    const int showFrom = pass ? std::min(pass->levelToStartShowWatchAd, pass->levelToStartInevitablyWatchAd) : 0;
    rewardHolderGO->SetActive(!(point.firstInLvl && point.lvl < showFrom));
  }
  if (claimButton) claimButton->SetInteractable(ready);
  SetActive(readyToClaimFXGO, ready);
  if (pointLabel) pointLabel->SetText(Label(point));
  if (backImage) backImage->SetColor(claimed ? claimedBackColor : ready ? readyToClaimBackColor : notReadyToClaimBackColor);
}

void BattlePassCheckPointGUIItem::OnClaimButtonClick() {
  if (!IsReadyToClaim()) return;
  if (claimCallback) claimCallback(dataItem());
}

// ---- quest row -----------------------------------------------------------------------------

void BattlePassQuestGUIItem::SetupItem(const std::shared_ptr<BattlePassQuest>& quest) {
  Listen(false);
  ListableGUIItem<std::shared_ptr<BattlePassQuest>>::SetupItem(quest);
  DI::DependencyInjector::InjectObjectsInto(this);
  UpdateView();
  Listen(true);
}

void BattlePassQuestGUIItem::Listen(bool add) {
  if (listened_) listened_->OnStatusUpdated.Remove(this, &BattlePassQuestGUIItem::DataItem_OnStatusUpdated);
  listened_ = nullptr;
  if (add && dataItem()) {
    listened_ = dataItem();
    listened_->OnStatusUpdated.Add(this, &BattlePassQuestGUIItem::DataItem_OnStatusUpdated);
  }
}

void BattlePassQuestGUIItem::OnEnable() { gameObject()->transform()->SetLocalScale({1, 1, 1}); }

void BattlePassQuestGUIItem::OnDisable() { Listen(false); }

void BattlePassQuestGUIItem::DataItem_OnStatusUpdated(BattlePassQuest::Status newStatus, BattlePassQuest::Status oldStatus) {
  const auto& quest = dataItem();
  if (!quest || quest->ClaimedFromGUI) return;
  const int newClaimed = newStatus ? newStatus->claimedSteps : 0, oldClaimed = oldStatus ? oldStatus->claimedSteps : 0;
  if (newClaimed > oldClaimed) quest->SetClaimedFromGUI(true, oldStatus);
  eng::Log::Info(ExtensionsCommon::TryFormat("DataItem_OnStatusUpdated!!!! {0} {1}", newClaimed, oldClaimed));
  UpdateView();
}

void BattlePassQuestGUIItem::UpdateView() {
  try {
    Draw();
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  }
}

void BattlePassQuestGUIItem::Draw() {
  const auto& quest = dataItem();
  if (!quest) return;
  const QuestDictEntity& dict = quest->dictQuest;
  const DB* db = m_dbManager.get();
  const auto& shown = quest->statusForGUI ? quest->statusForGUI : quest->status;
  const int claimedSteps = shown ? shown->claimedSteps : 0;
  const QuestDictEntity::QuestStep* shownStep = quest->GetRewardStep(claimedSteps);
  const int target = shownStep ? QuestCounterOnScreen(dict.counterType, shownStep->requiredCounterValue) : 0;
  std::string second;
  const int secondId = quest->id ? quest->id->secondId : 0;
  if (dict.dependencyType == QuestDependencyType::Car) {
    if (const VehicleMeta* car = db ? db->GetVehicleById(secondId) : nullptr) second = car->name;
  } else if (dict.dependencyType == QuestDependencyType::Track) {
    if (const TrackMeta* track = db ? db->GetTrackById(secondId) : nullptr) second = track->name;
  }
  if (description)
    description->SetText(ExtensionsCommon::TryFormat(LocalizationManager::GetLocale(dict.displayName), target, second));
  SetActive(claimButton, false);
  SetActive(claimedIconGO, false);
  SetActive(incompletePanelGO, false);
  SetActive(questRewardValue, false);
  const QuestDictEntity::QuestStep* current = quest->GetCurrentNotClaimedStep();
  if (quest->ClaimedFromGUI) {
    if (background) background->SetColor(backCollected);
    SetActive(claimedIconGO, true);
    SetActive(lightGreenBack, true);
    SetActive(lightBlueBack, false);
  } else if (quest->isStepCompleted()) {
    if (quest->isQuestCompletedAndClaimed()) {
      if (background) background->SetColor(backCollected);
      SetActive(claimedIconGO, true);
    } else {
      if (background) background->SetColor(backReadyToCollect);
      SetActive(claimButton, true);
      SetActive(questRewardValue, true);
    }
    SetActive(lightGreenBack, true);
    SetActive(lightBlueBack, false);
  } else {
    if (background) background->SetColor(backNotDone);
    SetActive(lightGreenBack, false);
    SetActive(lightBlueBack, true);
    SetActive(incompletePanelGO, true);
    const int counter = quest->status ? quest->status->counterValue : 0;
    const int required = current ? current->requiredCounterValue : 0;
    if (progressValueText)
      progressValueText->SetText(ExtensionsCommon::TryFormat("({0}/{1})", QuestCounterOnScreen(dict.counterType, counter),
                                                             QuestCounterOnScreen(dict.counterType, required)));
    SetActive(questRewardValue, true);
  }
  int exp = 0;
  if (current)
    for (const Prize& prize : current->reward)
      if (prize.type == PrizeType::BattlePassExp) {
        exp = prize.amount;
        break;
      }
  const BattlePassDictEntity* pass = PassOf(db);
  const int vip = VipExpShare(exp, pass ? pass->vipBonusExpPercent : 0);
  if (questRewardValue)
    questRewardValue->SetText(ExtensionsCommon::TryFormat("<color=#E2C254>{0}</color>{1} + <color=#323232>{2} VIP</color>",
                                                          LocalizationManager::GetLocale("exp_common"), exp, vip));
  if (questIcon) LoaderHelper::LoadTextureToImageAsync("GUI/BattlePassIcons/" + QuestIconName(dict.counterType), questIcon.get(),
                                                       [](const std::string&, eng::IImageTarget*) {});
}

void BattlePassQuestGUIItem::OnClaimButtonClick() {
  if (claimBattlePassQuestRewardCallback && dataItem()) claimBattlePassQuestRewardCallback(dataItem()->id);
}

// ---- order ---------------------------------------------------------------------------------

int BPQuestsSorter::Compare(const BattlePassQuest* x, const BattlePassQuest* y) {
  if (!x && !y) return 0;
  if (!x) return -1;
  if (!y) return 1;
  const bool xs = x->isStepCompleted(), ys = y->isStepCompleted();
  if (xs && ys) return 0;
  if (xs) return -1;
  if (ys) return 1;
  const float px = x->GetProgressPart(), py = y->GetProgressPart();
  if (px > py) return -1;
  if (px < py) return 1;
  return 0;
}

}  // namespace game

KV_COMPONENT(game::BattlePassCheckPointGUIItem, "BattlePassCheckPointGUIItem");
KV_COMPONENT(game::BattlePassQuestGUIItem, "BattlePassQuestGUIItem");
