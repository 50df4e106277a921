#pragma once
// The battle-pass screens.
//
// `BattlePassPanel`: the claimed level's track of checkpoints (cells made on the first drawing and
// kept; made again when a level has another number of checkpoints) under the experience bar, and
// two quest lists: the base quests (sorted by `BPQuestsSorter`, rows pooled and placed as the list
// scrolls, only those in view and a few around) and the daily quests (one row each, rebuilt when
// the tab opens empty and when the dailies are re-rolled while shown). A ready checkpoint is
// claimed from the server ("claimbp_req", or "bpadv_req" after a rewarded video for the level's ad
// point); a ready quest step with "claimq_req". The answers are applied by the game director, the
// earned prizes shown and the track redrawn; the screen grants nothing. The scene's fog is off
// while the screen is shown. Once per screen, right after its first showing, the VIP offer opens
// by itself when the pass is not VIP and the claimed level is 5 or more past the level it last
// opened at ("lastLevelToAutoShowPremiumPanel"). With the developer switch on, the Q key reports
// the game rated.
//
// `BattlePassDailyQuestsSubpanel`: the daily tab's re-roll strip: free re-rolls first, then paid
// ones in gems (the money check first), the button off once all are used; the time to the next
// daily roll, refreshed every 13th frame.
//
// `BattlePassBuyVIPPanel`: the VIP offer: the product's price, the three VIP percents and the
// bonus the player has missed so far; buys through the purchase manager and closes when VIP
// becomes active.
//
// `BattlePassTopMiniPanel`: the level and experience widget; a level-up plays its effect for 5 s.
//
// Layout values are canvas units. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/core/prefs_saved_data.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/widgets/image_widgets.h"
#include "game/progress/battle_pass_controller.h"

namespace eng {
class World;
}

namespace game {

class BattlePassCheckPointGUIItem;
class BattlePassQuestGUIItem;
class DB;
class GDManager;
class GUIManager;
class IAPManager;

class BattlePassPanel : public BaseGUIPanel {
 public:
  BattlePassPanel() { canReceiveGlobalBackButtonClick = true; }

  float paddingTop = 20, paddingBot = 20, verticalDistance = 16, questVerticalSize = 120;
  eng::Ref<eng::RectTransform> startCheckPointsPositionMarker, endCheckPointsPositionMarker, checkPointsParent;
  eng::Ref<eng::GameObject> checkPointTemplate;
  eng::Ref<eng::RectTransform> progressBarRectBack, progressBarRect;
  eng::Ref<eng::GameObject> questTemplate;
  eng::Ref<eng::ScrollRect> scrollViewBaseMissions;
  eng::Ref<eng::RectTransform> scrollViewRect, contentParent;
  eng::Ref<eng::GameObject> dailiesPanelGO;
  eng::Ref<eng::RectTransform> contentParentDailyMissions;
  eng::Ref<eng::GameObject> baseMissionsActiveGO, baseMissionsInactiveGO, dailyMissionsActiveGO, dailyMissionsInactiveGO;
  eng::Ref<eng::GameObject> dailyQuestsNotificatorGO, BPPremiumBoughtIconGO, BPPremiumBuyButtonGO;

  std::vector<std::shared_ptr<BattlePassQuest>> bpSortedQuests;
  std::vector<eng::Ref<BattlePassQuestGUIItem>> questItemsInstances, questItemsAvailableInstances, questItemsToRemove,
      questItemsInstancesDaily;
  std::vector<eng::Ref<BattlePassCheckPointGUIItem>> bpCheckPointInstances;
  float lastVerticalScrollPos = -100;
  bool fogOnStart = false;

  /// The x of checkpoint cell i of k between the start marker's x and `width` further: evenly
  /// spread from the start to the end; a lone checkpoint at the start.
  static float CheckpointX(int i, int k, float startX, float width) {
    return k > 1 ? startX + width / float(k - 1) * float(i) : startX;
  }
  /// Base content height for n quests.
  float ContentHeight(int n) const;
  /// The vertical anchored position of row i.
  float RowY(int i) const { return -(paddingTop + (questVerticalSize + verticalDistance) * float(i)); }
  bool baseMissionsShown() const;

  void Show() override { BaseGUIPanel::Show(); }
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void OnBackButtonClick();
  void OnBackToGarageButtonClick();
  void OnShowBaseMissionsButtonClick() { ShowMissions(true); }
  void OnShowDailyMissionsButtonClick() { ShowMissions(false); }
  void OnBuyVIPButtonClick();
  void OnSettingsButtonClick();
  void OnMoneyButtonClick();
  void OnGlobalBackButtonClick() override { OnBackButtonClick(); }

  void ShowMissions(bool base);
  void UpdateLevelCheckpoints();
  void UpdateScrolledItems();
  void RespawnDailyMissionsItems();
  void TryBPCheckpointClaim(const BattlePassLevelCheckPoint& point);
  void ClaimBattlePassQuestReward(const std::shared_ptr<Protocol::DoubleIdProxy>& id);
  void CheckIfNeedToShowPremiumPromo();

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("paddingTop", &BattlePassPanel::paddingTop);
    v("paddingBot", &BattlePassPanel::paddingBot);
    v("verticalDistance", &BattlePassPanel::verticalDistance);
    v("questVerticalSize", &BattlePassPanel::questVerticalSize);
    v("startCheckPointsPositionMarker", &BattlePassPanel::startCheckPointsPositionMarker);
    v("endCheckPointsPositionMarker", &BattlePassPanel::endCheckPointsPositionMarker);
    v("checkPointsParent", &BattlePassPanel::checkPointsParent);
    v("checkPointTemplate", &BattlePassPanel::checkPointTemplate);
    v("progressBarRectBack", &BattlePassPanel::progressBarRectBack);
    v("progressBarRect", &BattlePassPanel::progressBarRect);
    v("questTemplate", &BattlePassPanel::questTemplate);
    v("scrollViewBaseMissions", &BattlePassPanel::scrollViewBaseMissions);
    v("scrollViewRect", &BattlePassPanel::scrollViewRect);
    v("contentParent", &BattlePassPanel::contentParent);
    v("dailiesPanelGO", &BattlePassPanel::dailiesPanelGO);
    v("contentParentDailyMissions", &BattlePassPanel::contentParentDailyMissions);
    v("baseMissionsActiveGO", &BattlePassPanel::baseMissionsActiveGO);
    v("baseMissionsInactiveGO", &BattlePassPanel::baseMissionsInactiveGO);
    v("dailyMissionsActiveGO", &BattlePassPanel::dailyMissionsActiveGO);
    v("dailyMissionsInactiveGO", &BattlePassPanel::dailyMissionsInactiveGO);
    v("dailyQuestsNotificatorGO", &BattlePassPanel::dailyQuestsNotificatorGO);
    v("BPPremiumBoughtIconGO", &BattlePassPanel::BPPremiumBoughtIconGO);
    v("BPPremiumBuyButtonGO", &BattlePassPanel::BPPremiumBuyButtonGO);
    v("m_gdManager", &BattlePassPanel::m_gdManager);
    v("m_guiManager", &BattlePassPanel::m_guiManager);
    v("m_dbManager", &BattlePassPanel::m_dbManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  BattlePassController* Controller() const;
  void ResetQuests();
  void Subscribe(bool add);
  void OnBattlePassStateChanged(BattlePassController::State now, BattlePassController::State before);
  void OnDailyQuestsRefreshed(const std::vector<std::shared_ptr<BattlePassQuest>>& quests);
  void UpdateVipButtons();
  void UpdateProgressBar();
  BattlePassQuestGUIItem* TakeRow(eng::RectTransform* content);
  void SetupRow(BattlePassQuestGUIItem* row, const std::shared_ptr<BattlePassQuest>& quest, int index);
  void ApplyClaim(std::shared_ptr<Protocol::PrizeResultProxy> answer);
  void OnQuestClaimAnswer(std::shared_ptr<Protocol::PrizeResultProxy> answer);
  std::string claimingQuest_;

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<DB> m_dbManager;
  // Made at the first enable (never on the template), so a clone starts without one.
  std::shared_ptr<PrefsSavedDataInt> lastLevelToAutoShowPremiumPanel_;
  bool promoChecked_ = false;
};

class BattlePassDailyQuestsSubpanel : public eng::Component {
 public:
  eng::Ref<eng::Text> refreshDailiesCostText, refreshButtonText;
  eng::Ref<TextLocalizationWithParams> refreshDailiesTimeLeftText;
  eng::Ref<eng::GameObject> refreshDailiesGemsIconGO;
  eng::Ref<eng::Selectable> refreshButton;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Draw();
  void OnRefreshDailyMissionsButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("refreshDailiesCostText", &BattlePassDailyQuestsSubpanel::refreshDailiesCostText);
    v("refreshButtonText", &BattlePassDailyQuestsSubpanel::refreshButtonText);
    v("refreshDailiesTimeLeftText", &BattlePassDailyQuestsSubpanel::refreshDailiesTimeLeftText);
    v("refreshDailiesGemsIconGO", &BattlePassDailyQuestsSubpanel::refreshDailiesGemsIconGO);
    v("refreshButton", &BattlePassDailyQuestsSubpanel::refreshButton);
    v("m_gdManager", &BattlePassDailyQuestsSubpanel::m_gdManager);
    v("m_guiManager", &BattlePassDailyQuestsSubpanel::m_guiManager);
    v("m_dbManager", &BattlePassDailyQuestsSubpanel::m_dbManager);
  }

 private:
  void OnCounterChanged(int) { Draw(); }
  void UpdateTimeLeft();

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<DB> m_dbManager;
  BattlePassController* listened_ = nullptr;
};

class BattlePassBuyVIPPanel : public BaseGUIPanel {
 public:
  BattlePassBuyVIPPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<TextLocalizationWithParams> buyButtonText;
  eng::Ref<eng::Text> goldBonusPercent, gemsBonusPercent, expBonusPercent;
  eng::Ref<eng::Text> goldBonusAccumulated, gemsBonusAccumulated, expBonusAccumulated;

  void OnEnable() override;
  void OnDisable() override;
  void Draw();
  void OnBuyButtonClick();
  void OnCloseButtonClick() { Hide(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("buyButtonText", &BattlePassBuyVIPPanel::buyButtonText);
    v("goldBonusPercent", &BattlePassBuyVIPPanel::goldBonusPercent);
    v("gemsBonusPercent", &BattlePassBuyVIPPanel::gemsBonusPercent);
    v("expBonusPercent", &BattlePassBuyVIPPanel::expBonusPercent);
    v("goldBonusAccumulated", &BattlePassBuyVIPPanel::goldBonusAccumulated);
    v("gemsBonusAccumulated", &BattlePassBuyVIPPanel::gemsBonusAccumulated);
    v("expBonusAccumulated", &BattlePassBuyVIPPanel::expBonusAccumulated);
    v("m_gdManager", &BattlePassBuyVIPPanel::m_gdManager);
    v("m_dbManager", &BattlePassBuyVIPPanel::m_dbManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  void OnBattlePassStateChanged(BattlePassController::State now, BattlePassController::State before);

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  BattlePassController* listened_ = nullptr;
  bool drawnAfterFirstEnable_ = false;
};

class BattlePassTopMiniPanel : public eng::Component {
 public:
  eng::Ref<eng::Text> battlePassLevelValue, battlePassExpValue;
  eng::Ref<eng::RectTransform> progressBack, progressActive;
  eng::Ref<eng::GameObject> levelUpEffectTemplate;
  eng::Ref<eng::Transform> levelUpEffectParent;
  ProgressBar progressBar;

  void OnEnable() override;
  void OnDisable() override;
  void Draw();

  template <class V>
  static void Fields(V& v) {
    v("battlePassLevelValue", &BattlePassTopMiniPanel::battlePassLevelValue);
    v("battlePassExpValue", &BattlePassTopMiniPanel::battlePassExpValue);
    v("progressBack", &BattlePassTopMiniPanel::progressBack);
    v("progressActive", &BattlePassTopMiniPanel::progressActive);
    v("levelUpEffectTemplate", &BattlePassTopMiniPanel::levelUpEffectTemplate);
    v("levelUpEffectParent", &BattlePassTopMiniPanel::levelUpEffectParent);
    v("m_gdManager", &BattlePassTopMiniPanel::m_gdManager);
    v("m_dbManager", &BattlePassTopMiniPanel::m_dbManager);
  }

 private:
  void OnBattlePassStateChanged(BattlePassController::State now, BattlePassController::State before);

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  BattlePassController* listened_ = nullptr;
};

/// Registers "GUI/Panels/BattlePassPanel" and "GUI/Panels/BattlePassBuyVIPPanel".
void RegisterBattlePassPanelTemplates(eng::World& world);

}  // namespace game
