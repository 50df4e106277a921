/*
 * Runs a rewarded-video attempt as a chain of asynchronous steps, each started from the callback
 * of the one before: TryToShowAds, OnTicket, OnVideoWatched, OnReward. A step that fails ends the
 * chain and reports through the matching callback or the log. The steps share `callbacks_`, and
 * their lambdas hold `alive_` weakly and test it before touching the helper, which may be
 * destroyed while an answer is pending.
 */
#include "game/gui/framework/show_ad_helper.h"

#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "game/analytics/analytics_helper.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/gui_neighbours.h"
#include "game/gui/framework/shared_panels.h"
#include "game/progress/ads_manager.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"

namespace game {
namespace {
// One fixed key, passed with every handler given to the protocol here and the same for all
// helpers.
const eng::HandlerKey kAdKey = eng::HandlerKey::Of("show-ad-helper");
}

// Writes the new callbacks into the existing shared object instead of making a new one, so lambdas
// still pending from an earlier attempt see the new set.
void ShowAdHelper::TryToShowAds(Callback onAdIsNotReady, Callback onInitiateAdRequestFail, Callback onFailShowAd,
                                Callback onVideoAdFinished, DoneCallback onAllDone) {
  *callbacks_ = {std::move(onAdIsNotReady), std::move(onInitiateAdRequestFail), std::move(onFailShowAd),
                 std::move(onVideoAdFinished), std::move(onAllDone)};
  // With no video ready the player gets a message and no ticket is requested.
  if (!GuiNeighbours::ads().IsAdvertismentReady()) {
    if (GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>()) gui->GetPanel<BasePopupPanel>()->ShowNoVideoAdsMessage(nullptr);
    eng::SafeCall(callbacks_->onAdIsNotReady);
    return;
  }
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  if (!gd) {
    eng::Log::Error("TryToShowAds: no game director");
    eng::SafeCall(callbacks_->onInitiateAdRequestFail);
    return;
  }
  // The lambdas do not own the flag, so it expires with the helper.
  std::weak_ptr<bool> alive = alive_;
  auto callbacks = callbacks_;
  gd->protocol().initiateAdvRequest().Request(
      Protocol::EmptyProxy::instance(),
      {kAdKey,
       [this, alive](std::shared_ptr<Protocol::IdProxy> answer) {
         if (alive.expired()) return;
         // An empty answer counts as a failed request.
         if (!answer) {
           eng::SafeCall(callbacks_->onInitiateAdRequestFail);
           return;
         }
         OnTicket(answer->id);
       }},
      {kAdKey, [callbacks, alive] {
         if (!alive.expired()) eng::SafeCall(callbacks->onInitiateAdRequestFail);
       }});
}

// The ticket travels by value in the lambda, so overlapping attempts each return their own ticket
// although they share callbacks.
void ShowAdHelper::OnTicket(std::int32_t ticket) {
  std::weak_ptr<bool> alive = alive_;
  auto callbacks = callbacks_;
  AdsManager::ShowAds(
      [this, alive, ticket](const std::string&) {
        if (!alive.expired()) OnVideoWatched(ticket);
      },
      [callbacks, alive] {
        if (!alive.expired()) eng::SafeCall(callbacks->onFailShowAd);
      });
}

// Sends the masked ticket back: ticket 12 (1100) under mask 10 (1010) becomes 6 (0110), and the
// same mask turns 6 back into 12. `onVideoAdFinished` runs without waiting for the server's
// answer, even when no ticket could be sent, so it tells nothing about the payment.
void ShowAdHelper::OnVideoWatched(std::int32_t ticket) {
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  const std::optional<std::int32_t> mask = Protocol::AdvXorKey();
  if (gd && mask) {
    std::weak_ptr<bool> alive = alive_;
    gd->protocol().finishAdvRequest().Request(
        std::make_shared<Protocol::IdProxy>(MaskedTicket(ticket, *mask)),
        {kAdKey, [this, alive](std::shared_ptr<Protocol::BonusResultProxy> answer) {
           if (!alive.expired()) OnReward(std::move(answer));
         }});
  } else {
    eng::Log::Error(gd ? "OnFinishAdv: no ad-ticket mask is configured; the ticket is not sent back"
                       : "OnFinishAdv: no game director");
  }
  eng::SafeCall(callbacks_->onVideoAdFinished);
}

void ShowAdHelper::OnReward(std::shared_ptr<Protocol::BonusResultProxy> answer) {
  eng::Log::Info("OnFinishAdvResponce proxy=" + (answer ? answer->ToString() : std::string("null")));
  const bool success = answer && answer->success;
  if (success) {
    // The wallet takes the answer's `moneyState` as it stands; `gotMoney` only feeds the popup and
    // is not added here.
    if (GDManager* gd = DI::DependencyInjector::Resolve<GDManager>()) gd->userDataController()->SetMoneyState(answer->moneyState);
    if (GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>()) {
      // An answer without `gotMoney` gives 0 for both, and the popup then has no money cells.
      const int soft = answer->gotMoney ? answer->gotMoney->soft : 0, hard = answer->gotMoney ? answer->gotMoney->hard : 0;
      gui->Show<EarnedRewardPanel>()->ShowRewardPanel(soft, hard, std::nullopt, false, false, false, false, nullptr);
    }
    AnalyticsHelper::SendCustomEvent("GotAdsReward");
  } else {
    eng::Log::Error("OnFinishAdvResponce success = false!");
  }
  // Comes last, so on success the callback already finds the wallet updated.
  if (callbacks_->onAllDone) eng::GuardedCall([&] { callbacks_->onAllDone(success); });
}

}  // namespace game
