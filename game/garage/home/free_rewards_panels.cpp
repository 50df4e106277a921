#include "game/garage/home/free_rewards_panels.h"

#include "engine/core/escaped_text.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/content/db.h"
#include "game/core/extensions_common.h"
#include "game/core/time_helper.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/gui_neighbours.h"
#include "game/gui/framework/shared_panels.h"
#include "game/progress/gd_manager.h"

namespace game {

void FreeSoftCurrencyPanel::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  ShowPanels(false);
}

void FreeSoftCurrencyPanel::ShowPanels(bool showMiddlePanel) {
  auto set = [](eng::GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
  };
  set(middlePanel.get(), showMiddlePanel);
  set(bottomPanel.get(), !showMiddlePanel);
}

void FreeSoftCurrencyPanel::OnFreeSoftCurrencyButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<FreeMoneyPanel>();
}

void MarrowquestPromoPanel::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  const DB* db = m_dbManager.get();
  const CommonSettings* settings = db ? db->GetCommonSettings() : nullptr;
  if (rewardCoinsCountText && settings) rewardCoinsCountText->SetText(std::to_string(settings->crossPromoRewardHard));
}

void MarrowquestPromoPanel::OnGetItButtonClick() {
  const DB* db = m_dbManager.get();
  const CommonSettings* settings = db ? db->GetCommonSettings() : nullptr;
  if (settings) {
    const std::string address =
        ExtensionsCommon::TryFormat(settings->crossPromoRewardWinURL, settings->crossPromoRewardAndroidAppId);
    eng::Log::Info("url = " + eng::EscapedText(address));
    // The opener takes only http(s) addresses (the address comes from the downloaded dictionary).
    GuiNeighbours::addressOpener().Open(address);
  }
  eng::Ref<GDManager> gd(m_gdManager.get());
  TimeHelper::AddCallback(kRewardDelay, [gd] {
    if (GDManager* director = gd.get()) director->TryGetCrossPromoReward();
  });
  Hide();
}

}  // namespace game

KV_COMPONENT(game::FreeSoftCurrencyPanel, "FreeSoftCurrencyPanel");
KV_COMPONENT(game::MarrowquestPromoPanel, "MarrowquestPromoPanel");
