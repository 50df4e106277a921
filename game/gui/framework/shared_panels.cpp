#include "game/gui/framework/shared_panels.h"

#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"

namespace game {

void GarageBottomPanel::ShowStorePanel(int storeSection) {
  lastStoreSection = storeSection;
  ++storeRequests;
  eng::Log::Info("ShowStorePanel section=" + std::to_string(storeSection));
}

void EarnedRewardPanel::ShowRewardPanel(int soft, int hard, std::vector<int> cars, bool, bool, bool, bool,
                                        std::function<void()> onClose) {
  softMoney = soft;
  hardMoney = hard;
  carIds = std::move(cars);
  onClose_ = std::move(onClose);
  if (summaryText) {
    std::string s = "+" + std::to_string(softMoney) + " coins   +" + std::to_string(hardMoney) + " gems";
    if (!carIds.empty()) s += "   " + std::to_string(carIds.size()) + " car(s)";
    summaryText->SetText(s);
  }
  transform()->SetAsLastSibling();
  Show();
}

void EarnedRewardPanel::Hide() {
  BaseGUIPanel::Hide();
  auto close = std::move(onClose_);
  onClose_ = nullptr;
  eng::SafeCall(close);
}

void NotEnoughMoneyPanel::SetupData(int soft, int hard) {
  missingSoft = soft;
  missingHard = hard;
  if (softText) softText->SetText(std::to_string(missingSoft));
  if (hardText) hardText->SetText(std::to_string(missingHard));
}

}  // namespace game

KV_COMPONENT(game::GarageBottomPanel, "GarageBottomPanel");
KV_COMPONENT(game::EarnedRewardPanel, "EarnedRewardPanel");
KV_COMPONENT(game::NotEnoughMoneyPanel, "NotEnoughMoneyPanel");
KV_COMPONENT(game::FreeMoneyPanel, "FreeMoneyPanel");
KV_COMPONENT(game::ReconnectPanel, "ReconnectPanel");
KV_COMPONENT(game::SubscriptionInfoPanelV2, "SubscriptionInfoPanelV2");
