#include "game/garage/battlepass/battle_pass_panel.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_settings.h"
#include "game/content/battle_pass_dict_entity.h"
#include "game/content/common_settings.h"
#include "game/gui/settings/settings_panel.h"
#include "game/content/db.h"
#include "game/content/json_data_holder.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/core/pref_keys.h"
#include "game/core/time_helper.h"
#include "game/core/utils_common.h"
#include "game/garage/battlepass/battle_pass_items.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/shared_panels.h"
#include "game/progress/ads_manager.h"
#include "game/progress/gd_manager.h"
#include "game/progress/iap_manager.h"

namespace game {
namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

const BattlePassDictEntity* PassOf(const DB* db) {
  const JSONDataHolder* data = db ? db->dataHolder() : nullptr;
  return data && data->battlePass ? &*data->battlePass : nullptr;
}

BattlePassController* ControllerOf(const DI::Dependency<GDManager>& gd) {
  return gd.get() ? gd.get()->battlePassController() : nullptr;
}

/// Runs each step; a failure is logged and the next step still runs.
template <class... F>
void EachLogged(F&&... steps) {
  auto run = [](auto& step) {
    try {
      step();
    } catch (const std::exception& e) {
      eng::Log::Exception(e);
    }
  };
  (run(steps), ...);
}

int AmountOf(const Protocol::BattlePassStatusProxy* state, PrizeType type) {
  if (!state) return 0;
  for (const auto& prize : state->cumulativeBonus)
    if (prize && prize->type == type) return prize->amount;
  return 0;
}

IAPManager* Purchases() {
  eng::World* world = eng::World::currentOrNull();
  return world ? world->FindObjectOfType<IAPManager>() : nullptr;
}

}  // namespace

// ---- battle-pass screen --------------------------------------------------------------------

void BattlePassPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }
void BattlePassBuyVIPPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

BattlePassController* BattlePassPanel::Controller() const { return ControllerOf(m_gdManager); }

float BattlePassPanel::ContentHeight(int n) const {
  return paddingTop + paddingBot + questVerticalSize * float(n) + verticalDistance * float(n - 1);
}

bool BattlePassPanel::baseMissionsShown() const {
  return scrollViewBaseMissions && scrollViewBaseMissions->gameObject()->activeInHierarchy();
}

void BattlePassPanel::OnEnable() {
  if (!lastLevelToAutoShowPremiumPanel_)
    lastLevelToAutoShowPremiumPanel_ =
        std::make_shared<PrefsSavedDataInt>(std::string(PrefKeys::kLastLevelToAutoShowPremiumPanel), 0);
  InjectDependencies();
  eng::RenderSettingsData& render = eng::RenderSettings::current();
  fogOnStart = render.fog;
  render.fog = false;
  BattlePassController* bp = Controller();
  bpSortedQuests.clear();
  if (bp)
    for (const auto& quest : bp->battlePassQuests)
      if (quest && !quest->isQuestCompletedAndClaimed()) bpSortedQuests.push_back(quest);
  std::stable_sort(bpSortedQuests.begin(), bpSortedQuests.end(), BPQuestsSorter{});
  ResetQuests();
  if (contentParent) contentParent->SetSizeDelta({contentParent->sizeDelta().x, ContentHeight(int(bpSortedQuests.size()))});
  if (contentParentDailyMissions && contentParent)
    contentParentDailyMissions->SetSizeDelta(
        {contentParent->sizeDelta().x, ContentHeight(bp ? int(bp->battlePassDailyQuests.size()) : 0)});
  ShowMissions(true);
  SetActive(questTemplate, false);
  Subscribe(true);
  UpdateLevelCheckpoints();
  UpdateVipButtons();
  lastVerticalScrollPos = -100;
  if (!promoChecked_) {
    promoChecked_ = true;
    CheckIfNeedToShowPremiumPromo();
  }
}

void BattlePassPanel::OnDisable() {
  Subscribe(false);
  eng::RenderSettings::current().fog = fogOnStart;
  ResetQuests();
  auto destroyAll = [](std::vector<eng::Ref<BattlePassQuestGUIItem>>& rows) {
    for (auto& row : rows)
      if (row) {
        row->gameObject()->SetActive(false);
        eng::Destroy(row->gameObject());
      }
    rows.clear();
  };
  EachLogged([&] { destroyAll(questItemsInstancesDaily); }, [&] { destroyAll(questItemsInstances); },
             [&] { destroyAll(questItemsAvailableInstances); });
}

void BattlePassPanel::ResetQuests() {
  BattlePassController* bp = Controller();
  auto reset = [](const std::shared_ptr<BattlePassQuest>& quest) {
    if (quest) quest->SetClaimedFromGUI(false, nullptr);
  };
  for (const auto& quest : bpSortedQuests) reset(quest);
  if (bp)
    for (const auto& quest : bp->battlePassDailyQuests) reset(quest);
}

void BattlePassPanel::Subscribe(bool add) {
  BattlePassController* bp = Controller();
  if (!bp) return;
  bp->OnBattlePassStateChanged.Remove(this, &BattlePassPanel::OnBattlePassStateChanged);
  bp->OnDailyQuestsRefreshed.Remove(this, &BattlePassPanel::OnDailyQuestsRefreshed);
  if (!add) return;
  bp->OnBattlePassStateChanged.Add(this, &BattlePassPanel::OnBattlePassStateChanged);
  bp->OnDailyQuestsRefreshed.Add(this, &BattlePassPanel::OnDailyQuestsRefreshed);
}

void BattlePassPanel::OnBattlePassStateChanged(BattlePassController::State, BattlePassController::State) {
  UpdateLevelCheckpoints();
  UpdateVipButtons();
}

void BattlePassPanel::OnDailyQuestsRefreshed(const std::vector<std::shared_ptr<BattlePassQuest>>&) {
  if (dailiesPanelGO && dailiesPanelGO->activeInHierarchy()) RespawnDailyMissionsItems();
}

void BattlePassPanel::UpdateVipButtons() {
  BattlePassController* bp = Controller();
  const bool vip = bp && bp->isVIPActive();
  SetActive(BPPremiumBoughtIconGO, vip);
  SetActive(BPPremiumBuyButtonGO, !vip);
}

void BattlePassPanel::CheckIfNeedToShowPremiumPromo() {
  BattlePassController* bp = Controller();
  if (!bp || bp->isVIPActive() || !lastLevelToAutoShowPremiumPanel_) return;
  if (bp->ClaimedLevel() < lastLevelToAutoShowPremiumPanel_->GetValue() + 5) return;
  if (GUIManager* gui = m_guiManager.get()) gui->Show<BattlePassBuyVIPPanel>();
  lastLevelToAutoShowPremiumPanel_->SetValue(bp->ClaimedLevel());
}

void BattlePassPanel::ShowMissions(bool base) {
  SetActive(baseMissionsActiveGO, base);
  SetActive(baseMissionsInactiveGO, !base);
  SetActive(dailyMissionsActiveGO, !base);
  SetActive(dailyMissionsInactiveGO, base);
  if (scrollViewBaseMissions) scrollViewBaseMissions->gameObject()->SetActive(base);
  SetActive(dailiesPanelGO, !base);
  BattlePassController* bp = Controller();
  if (base) {
    SetActive(dailyQuestsNotificatorGO, bp && bp->GetCompletedDailyQuestsCount() != bp->lastShowedDailyQuestsState());
    return;
  }
  if (questItemsInstancesDaily.empty()) RespawnDailyMissionsItems();
  if (bp) bp->setLastShowedDailyQuestsState(bp->GetCompletedDailyQuestsCount());
  lastVerticalScrollPos = -100;
}

void BattlePassPanel::UpdateLevelCheckpoints() {
  BattlePassController* bp = Controller();
  if (!bp || !startCheckPointsPositionMarker || !endCheckPointsPositionMarker || !checkPointTemplate) return;
  const std::vector<BattlePassLevelCheckPoint> points = bp->GetCheckpointsForUserLvl();
  const eng::Vector2 start = startCheckPointsPositionMarker->anchoredPosition();
  const float width = endCheckPointsPositionMarker->anchoredPosition().x - start.x;
  const int k = int(points.size());
  // Cells are made for the first list; a list of another length gets new cells.
  if (int(bpCheckPointInstances.size()) != k) {
    for (auto& cell : bpCheckPointInstances)
      if (cell) {
        cell->gameObject()->SetActive(false);
        eng::Destroy(cell->gameObject());
      }
    bpCheckPointInstances.clear();
    for (int i = 0; i < k; ++i) {
      eng::GameObject* clone = eng::World::current().Instantiate(checkPointTemplate.get(), checkPointsParent.get());
      const float x = CheckpointX(i, k, start.x, width);
      if (auto* rt = dynamic_cast<eng::RectTransform*>(clone->transform())) rt->SetAnchoredPosition({x, start.y});
      clone->SetActive(true);
      auto* cell = clone->GetComponent<BattlePassCheckPointGUIItem>();
      bpCheckPointInstances.emplace_back(cell);
    }
  }
  eng::Ref<BattlePassPanel> self(this);
  for (int i = 0; i < k; ++i)
    if (BattlePassCheckPointGUIItem* cell = bpCheckPointInstances[std::size_t(i)].get())
      cell->SetupData(points[std::size_t(i)], [self](const BattlePassLevelCheckPoint& point) {
        if (self) self->TryBPCheckpointClaim(point);
      });
  checkPointTemplate->SetActive(false);
  UpdateProgressBar();
}

void BattlePassPanel::UpdateProgressBar() {
  BattlePassController* bp = Controller();
  const BattlePassDictEntity* pass = PassOf(m_dbManager.get());
  if (!bp || !pass || !progressBarRect || !startCheckPointsPositionMarker || !endCheckPointsPositionMarker) return;
  const float start = startCheckPointsPositionMarker->anchoredPosition().x;
  const float width = endCheckPointsPositionMarker->anchoredPosition().x - start;
  const float perExp = pass->expPerLevel > 0 ? width / float(pass->expPerLevel) : 0.0f;
  float bar = start + perExp * float(bp->battlePassExp() - bp->ClaimedLevel() * pass->expPerLevel);
  const float full = progressBarRectBack ? progressBarRectBack->sizeDelta().x : bar;
  bar = std::clamp(bar, 0.0f, std::max(0.0f, full));
  progressBarRect->SetSizeDelta({bar, progressBarRect->sizeDelta().y});
}

BattlePassQuestGUIItem* BattlePassPanel::TakeRow(eng::RectTransform* content) {
  while (!questItemsAvailableInstances.empty()) {
    eng::Ref<BattlePassQuestGUIItem> row = questItemsAvailableInstances.front();
    questItemsAvailableInstances.erase(questItemsAvailableInstances.begin());
    if (!row) continue;
    row->gameObject()->transform()->SetParent(content, false);
    row->gameObject()->SetActive(true);
    return row.get();
  }
  if (!questTemplate) return nullptr;
  eng::GameObject* clone = eng::World::current().Instantiate(questTemplate.get(), content);
  clone->SetActive(true);
  return clone->GetComponent<BattlePassQuestGUIItem>();
}

void BattlePassPanel::SetupRow(BattlePassQuestGUIItem* row, const std::shared_ptr<BattlePassQuest>& quest, int index) {
  if (!row) return;
  row->listIndex = index;
  if (auto* rt = dynamic_cast<eng::RectTransform*>(row->gameObject()->transform()))
    rt->SetAnchoredPosition({rt->anchoredPosition().x, RowY(index)});
  eng::Ref<BattlePassPanel> self(this);
  row->claimBattlePassQuestRewardCallback = [self](const std::shared_ptr<Protocol::DoubleIdProxy>& id) {
    if (self) self->ClaimBattlePassQuestReward(id);
  };
  row->SetupItem(quest);
}

void BattlePassPanel::UpdateScrolledItems() {
  if (!scrollViewBaseMissions || !contentParent || !scrollViewRect) return;
  const float pitch = questVerticalSize + verticalDistance;
  if (pitch <= 0) return;
  const int count = int(bpSortedQuests.size());
  const int first = int(std::max(0.0f, (contentParent->anchoredPosition().y - paddingTop) / pitch - 2.0f));
  const int last = std::min(int(scrollViewRect->rect().height / pitch + float(first) + 4.0f), count);
  std::vector<eng::Ref<BattlePassQuestGUIItem>> kept;
  for (auto& row : questItemsInstances) {
    if (!row) continue;
    if (row->listIndex < first || row->listIndex >= last) {
      row->gameObject()->SetActive(false);
      questItemsAvailableInstances.push_back(row);
    } else {
      kept.push_back(row);
    }
  }
  questItemsInstances = std::move(kept);
  for (int i = first; i < last; ++i) {
    BattlePassQuestGUIItem* row = nullptr;
    for (auto& shown : questItemsInstances)
      if (shown && shown->listIndex == i && shown->gameObject()->activeSelf()) row = shown.get();
    if (!row) {
      row = TakeRow(contentParent.get());
      if (!row) continue;
      questItemsInstances.emplace_back(row);
    }
    SetupRow(row, bpSortedQuests[std::size_t(i)], i);
  }
  lastVerticalScrollPos = scrollViewBaseMissions->verticalNormalizedPosition();
}

void BattlePassPanel::RespawnDailyMissionsItems() {
  for (auto& row : questItemsInstancesDaily)
    if (row) {
      row->gameObject()->SetActive(false);
      eng::Destroy(row->gameObject());
    }
  questItemsInstancesDaily.clear();
  BattlePassController* bp = Controller();
  if (!bp || !contentParentDailyMissions) return;
  contentParentDailyMissions->SetSizeDelta(
      {contentParentDailyMissions->sizeDelta().x, ContentHeight(int(bp->battlePassDailyQuests.size()))});
  for (int i = 0; i < int(bp->battlePassDailyQuests.size()); ++i) {
    BattlePassQuestGUIItem* row = TakeRow(contentParentDailyMissions.get());
    if (!row) continue;
    questItemsInstancesDaily.emplace_back(row);
    SetupRow(row, bp->battlePassDailyQuests[std::size_t(i)], i);
  }
}

void BattlePassPanel::Update() {
  if (baseMissionsShown() && scrollViewBaseMissions->verticalNormalizedPosition() != lastVerticalScrollPos)
    UpdateScrolledItems();
  if (DeveloperSwitch::enabled() && eng::Input::GetKeyDown("q"))
    if (BattlePassController* bp = Controller()) bp->SubmitRateTheGameQuest();
}

void BattlePassPanel::ApplyClaim(std::shared_ptr<Protocol::PrizeResultProxy> answer) {
  if (!answer) return;
  if (GDManager* gd = m_gdManager.get()) gd->ApplyPrizeFromServer(answer);
  if (GUIManager* gui = m_guiManager.get()) gui->ShowEarnedPrizes(answer->prizes);
  UpdateLevelCheckpoints();
}

void BattlePassPanel::TryBPCheckpointClaim(const BattlePassLevelCheckPoint& point) {
  GDManager* gd = m_gdManager.get();
  if (!gd) return;
  using Answer = eng::Callback<std::shared_ptr<Protocol::PrizeResultProxy>>;
  if (point.firstInLvl) {
    eng::Ref<BattlePassPanel> self(this);
    AdsManager::ShowAds(
        [self, gd](const std::string&) {
          if (self) gd->protocol().battlePassAdvRequest().Request(Protocol::EmptyProxy::instance(), Answer(self.get(), &BattlePassPanel::ApplyClaim));
        },
        nullptr);
    return;
  }
  gd->protocol().claimBattlePassRewardRequest().Request(Protocol::EmptyProxy::instance(), Answer(this, &BattlePassPanel::ApplyClaim));
}

void BattlePassPanel::ClaimBattlePassQuestReward(const std::shared_ptr<Protocol::DoubleIdProxy>& id) {
  GDManager* gd = m_gdManager.get();
  if (!gd || !id) return;
  claimingQuest_ = ExtensionsCommon::TryFormat("ClaimBattlePassQuestReward id={0}|{1}", id->firstId, id->secondId);
  eng::Log::Info(claimingQuest_);
  gd->protocol().claimQuestRewardRequest().Request(
      id, eng::Callback<std::shared_ptr<Protocol::PrizeResultProxy>>(this, &BattlePassPanel::OnQuestClaimAnswer));
}

void BattlePassPanel::OnQuestClaimAnswer(std::shared_ptr<Protocol::PrizeResultProxy> answer) {
  if (answer && answer->success) {
    if (GDManager* gd = m_gdManager.get()) gd->ApplyPrizeFromServer(answer);
  } else {
    eng::Log::Info(claimingQuest_ + " success = false!");
  }
}

void BattlePassPanel::OnBackButtonClick() {
  Hide();
  if (GUIManager* gui = m_guiManager.get())
    if (auto* bar = gui->GetPanelFromInstances<GarageBottomPanel>(); bar && bar->gameObject()->activeInHierarchy())
      bar->ShowMainPanel();
}

void BattlePassPanel::OnBackToGarageButtonClick() {
  Hide();
  if (GUIManager* gui = m_guiManager.get())
    if (auto* bar = gui->GetPanelFromInstances<GarageBottomPanel>(); bar && bar->gameObject()->activeInHierarchy())
      bar->ShowCustomizePanel();
}

void BattlePassPanel::OnBuyVIPButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<BattlePassBuyVIPPanel>();
}

void BattlePassPanel::OnSettingsButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<SettingsPanel>();
}

void BattlePassPanel::OnMoneyButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->ShowStore(int(StoreGUISection::GEMS));
}

// ---- daily re-roll strip -------------------------------------------------------------------

void BattlePassDailyQuestsSubpanel::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  if (listened_) listened_->dailyQuestsRefreshCounter.OnChange.Remove(this, &BattlePassDailyQuestsSubpanel::OnCounterChanged);
  listened_ = ControllerOf(m_gdManager);
  if (listened_) listened_->dailyQuestsRefreshCounter.OnChange.Add(this, &BattlePassDailyQuestsSubpanel::OnCounterChanged);
  Draw();
  UpdateTimeLeft();
}

void BattlePassDailyQuestsSubpanel::OnDisable() {
  if (listened_) listened_->dailyQuestsRefreshCounter.OnChange.Remove(this, &BattlePassDailyQuestsSubpanel::OnCounterChanged);
  listened_ = nullptr;
}

void BattlePassDailyQuestsSubpanel::Draw() {
  const CommonSettings* common = m_dbManager.get() ? m_dbManager.get()->GetCommonSettings() : nullptr;
  BattlePassController* bp = ControllerOf(m_gdManager);
  if (!common || !bp) return;
  if (refreshDailiesCostText) refreshDailiesCostText->SetText(std::to_string(common->paidDailyQuestsRefreshCostHard));
  std::string label = ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocale("common_refresh"));
  const bool paid = bp->IsFreeDailyQuestsRefreshExceeded() && !bp->IsAllDailyQuestsRefreshExceeded();
  if (paid) label += " ";
  if (refreshButtonText) refreshButtonText->SetText(label);
  if (refreshDailiesCostText) refreshDailiesCostText->gameObject()->SetActive(paid);
  SetActive(refreshDailiesGemsIconGO, paid);
  if (refreshButton) refreshButton->SetInteractable(!bp->IsAllDailyQuestsRefreshExceeded());
}

void BattlePassDailyQuestsSubpanel::OnRefreshDailyMissionsButtonClick() {
  BattlePassController* bp = ControllerOf(m_gdManager);
  const CommonSettings* common = m_dbManager.get() ? m_dbManager.get()->GetCommonSettings() : nullptr;
  if (!bp || !common) return;
  if (!bp->IsFreeDailyQuestsRefreshExceeded()) {
    bp->RefreshDailyQuests(false);
    return;
  }
  if (bp->IsAllDailyQuestsRefreshExceeded()) return;
  if (GUIManager* gui = m_guiManager.get())
    gui->TryToSpendMoney(common->paidDailyQuestsRefreshCostHard, false, [bp] { bp->RefreshDailyQuests(true); }, nullptr);
}

void BattlePassDailyQuestsSubpanel::Update() {
  if (eng::Time::frameCount() % 13 == 0) UpdateTimeLeft();
}

void BattlePassDailyQuestsSubpanel::UpdateTimeLeft() {
  BattlePassController* bp = ControllerOf(m_gdManager);
  if (!bp || !refreshDailiesTimeLeftText) return;
  const auto ms = bp->dailyQuestsRefreshIn.GetActualTimeLeft().count();
  const float left = ms > 0 ? float(ms / 1000) : 0.0f;
  refreshDailiesTimeLeftText->SetParams(UtilsCommon::SecondsToFormattedStringTimeLeftWithLetters(left, false));
}

// ---- VIP offer -----------------------------------------------------------------------------

void BattlePassBuyVIPPanel::OnEnable() {
  InjectDependencies();
  if (listened_) listened_->OnBattlePassStateChanged.Remove(this, &BattlePassBuyVIPPanel::OnBattlePassStateChanged);
  listened_ = ControllerOf(m_gdManager);
  if (listened_) listened_->OnBattlePassStateChanged.Add(this, &BattlePassBuyVIPPanel::OnBattlePassStateChanged);
  Draw();
  if (!drawnAfterFirstEnable_) {
    drawnAfterFirstEnable_ = true;
    Draw();
  }
}

void BattlePassBuyVIPPanel::OnDisable() {
  if (listened_) listened_->OnBattlePassStateChanged.Remove(this, &BattlePassBuyVIPPanel::OnBattlePassStateChanged);
  listened_ = nullptr;
}

void BattlePassBuyVIPPanel::Draw() {
  const BattlePassDictEntity* pass = PassOf(m_dbManager.get());
  if (IAPManager* iap = Purchases())
    if (const IAPProductMeta* vip = iap->GetBattlePassVIP(); vip && buyButtonText) buyButtonText->SetParams(vip->price);
  auto percent = [](const eng::Ref<eng::Text>& text, int value) {
    if (text) text->SetText(ExtensionsCommon::TryFormat("+{0}%", value));
  };
  percent(goldBonusPercent, pass ? pass->vipBonusSoftMoneyPercent : 0);
  percent(gemsBonusPercent, pass ? pass->vipBonusHardMoneyPercent : 0);
  percent(expBonusPercent, pass ? pass->vipBonusExpPercent : 0);
  BattlePassController* bp = ControllerOf(m_gdManager);
  const Protocol::BattlePassStatusProxy* state = bp ? bp->battlePassState().get() : nullptr;
  auto amount = [state](const eng::Ref<eng::Text>& text, PrizeType type) {
    if (text) text->SetText(ExtensionsCommon::TryFormat("+{0}", AmountOf(state, type)));
  };
  amount(goldBonusAccumulated, PrizeType::SoftMoney);
  amount(gemsBonusAccumulated, PrizeType::HardMoney);
  amount(expBonusAccumulated, PrizeType::BattlePassExp);
}

void BattlePassBuyVIPPanel::OnBuyButtonClick() {
  IAPManager* iap = Purchases();
  if (const IAPProductMeta* vip = iap ? iap->GetBattlePassVIP() : nullptr) iap->TryToBuyIAP(vip->id);
}

void BattlePassBuyVIPPanel::OnBattlePassStateChanged(BattlePassController::State now, BattlePassController::State before) {
  if (now && now->isVipActive && !(before && before->isVipActive)) Hide();
}

// ---- level widget --------------------------------------------------------------------------

void BattlePassTopMiniPanel::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  progressBar.Initialize(progressBack.get(), progressActive.get());
  Draw();
  if (listened_) listened_->OnBattlePassStateChanged.Remove(this, &BattlePassTopMiniPanel::OnBattlePassStateChanged);
  listened_ = ControllerOf(m_gdManager);
  if (listened_) listened_->OnBattlePassStateChanged.Add(this, &BattlePassTopMiniPanel::OnBattlePassStateChanged);
}

void BattlePassTopMiniPanel::OnDisable() {
  if (listened_) listened_->OnBattlePassStateChanged.Remove(this, &BattlePassTopMiniPanel::OnBattlePassStateChanged);
  listened_ = nullptr;
}

void BattlePassTopMiniPanel::Draw() {
  BattlePassController* bp = ControllerOf(m_gdManager);
  const BattlePassDictEntity* pass = PassOf(m_dbManager.get());
  if (!bp) return;
  const int perLevel = pass ? pass->expPerLevel : 0;
  const int exp = bp->GetExpOverClaimedLevel();
  if (battlePassLevelValue) battlePassLevelValue->SetText(std::to_string(bp->ClaimedLevel() + 1));
  if (battlePassExpValue) battlePassExpValue->SetText(ExtensionsCommon::TryFormat("{0} / {1}", exp, perLevel));
  progressBar.SetValue(perLevel > 0 ? float(exp) / float(perLevel) : 0.0f);
}

void BattlePassTopMiniPanel::OnBattlePassStateChanged(BattlePassController::State now, BattlePassController::State before) {
  const int was = before ? before->claimedLevel : 0;
  if (!now || now->claimedLevel <= was) return;
  Draw();
  if (!levelUpEffectTemplate || !levelUpEffectParent) return;
  eng::GameObject* effect = eng::World::current().Instantiate(levelUpEffectTemplate.get(), levelUpEffectParent.get());
  effect->transform()->SetLocalPosition({0, 0, 0});
  effect->SetActive(true);
  eng::Ref<eng::GameObject> held(effect);
  TimeHelper::AddCallback(5.0f, [held] {
    if (held) eng::Destroy(held.get());
  });
}

}  // namespace game

KV_COMPONENT(game::BattlePassPanel, "BattlePassPanel");
KV_COMPONENT(game::BattlePassDailyQuestsSubpanel, "BattlePassDailyQuestsSubpanel");
KV_COMPONENT(game::BattlePassBuyVIPPanel, "BattlePassBuyVIPPanel");
KV_COMPONENT(game::BattlePassTopMiniPanel, "BattlePassTopMiniPanel");
