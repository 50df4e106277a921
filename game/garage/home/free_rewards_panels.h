#pragma once
// The garage's other ways to free money:
//   `FreeSoftCurrencyPanel`  the free-coins widget of the garage home (on MainChestPanel's
//                            free-money offer, shown while a rewarded video is ready): a middle and
//                            a bottom form, the bottom one unless ShowPanels(true); either opens
//                            the free-money screen (FreeMoneyPanel);
//   `MarrowquestPromoPanel`  the cross-promotion screen (no screen of the game opens it): the gem
//                            reward of the dictionary, and "get it", which opens the other game's
//                            page (crossPromoRewardWinURL with crossPromoRewardAndroidAppId for its
//                            {0}; only an http(s) address is opened, as everywhere addresses come
//                            from downloaded data), hides the screen, and 3 real seconds later asks
//                            the server for the one-time reward (GDManager::TryGetCrossPromoReward).
// Main thread only.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"

namespace game {

class ActionHolder;
class DB;
class GDManager;
class GUIManager;

class FreeSoftCurrencyPanel : public eng::Component {
 public:
  eng::Ref<eng::GameObject> middlePanel;
  eng::Ref<eng::GameObject> bottomPanel;

  /// The middle form exactly when `showMiddlePanel`, the bottom one otherwise.
  void ShowPanels(bool showMiddlePanel);
  void OnEnable() override;
  /// Opens the free-money screen.
  void OnFreeSoftCurrencyButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("middlePanel", &FreeSoftCurrencyPanel::middlePanel);
    v("bottomPanel", &FreeSoftCurrencyPanel::bottomPanel);
    v("m_guiManager", &FreeSoftCurrencyPanel::m_guiManager);
  }

 private:
  DI::Dependency<GUIManager> m_guiManager;
};

class MarrowquestPromoPanel : public BaseGUIPanel {
 public:
  /// Real seconds between opening the page and asking for the reward.
  static constexpr float kRewardDelay = 3.0f;

  MarrowquestPromoPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::Text> rewardCoinsCountText;

  void OnEnable() override;
  void OnGetItButtonClick();
  void OnCloseButtonClick() { Hide(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("rewardCoinsCountText", &MarrowquestPromoPanel::rewardCoinsCountText);
    v("m_dbManager", &MarrowquestPromoPanel::m_dbManager);
    v("m_gdManager", &MarrowquestPromoPanel::m_gdManager);
  }

 private:
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<GDManager> m_gdManager;
};

}  // namespace game
