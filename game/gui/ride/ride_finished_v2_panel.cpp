#include "game/gui/ride/ride_finished_v2_panel.h"

#include <cstdio>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/content/chest_type_meta.h"
#include "game/content/common_settings.h"
#include "game/content/db.h"
#include "game/content/league_meta.h"
#include "game/content/loader_helper.h"
#include "game/content/track_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/core/time_helper.h"
#include "game/gui/framework/scale_animation.h"
#include "game/gui/ride/taho_reward_subpanel.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/ads_manager.h"
#include "game/progress/gd_manager.h"
#include "game/progress/rate_us_controller.h"
#include "game/ride/ride_manager.h"
#include "game/ride/ride_mode_multiplayer_controllers.h"
#include "game/ride/ride_neighbours.h"

KV_COMPONENT(game::RideFinishedV2Panel, "RideFinishedV2Panel");

namespace game {
namespace {

void SetText(const eng::Ref<eng::Text>& text, const std::string& value) {
  if (eng::Text* t = text.get()) t->SetText(value);
}
void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (eng::GameObject* g = go.get()) g->SetActive(active);
}

}  // namespace

// Only a gain needs a sign added; to_string writes the minus itself and zero stays bare.
std::string RideFinishedV2Panel::RatingText(int ratingDelta) {
  return ratingDelta > 0 ? "+" + std::to_string(ratingDelta) : std::to_string(ratingDelta);
}

std::string RideFinishedV2Panel::MultiplierText(int softPercent) {
  char buffer[32];
  // The percent is a bonus on top of the full reward, hence the 100 added: 30 gives 130 / 100,
  // printed as "1.3".
  std::snprintf(buffer, sizeof buffer, "%.1f", double(float(softPercent + 100) / 100.0f));
  std::string m = buffer;
  // snprintf follows the C locale, which may write a decimal comma. It has to become a point
  // before the search for ".0" below, or a whole multiplier would keep its zero.
  for (char& c : m)
    if (c == ',') c = '.';
  // With one decimal printed, ".0" can only be the ending of a whole number: "2.0" becomes "2",
  // while "2.5" is left alone.
  if (auto at = m.find(".0"); at != std::string::npos) m.erase(at, 2);
  return "<size=70>" + m + "X</size> " + ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocale("common_reward"));
}

void RideFinishedV2Panel::Show() {
  BaseGUIPanel::Show();
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  DB* db = ExtensionsCommon::dbManager();
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  const LeagueMeta* league = gd && db ? db->GetLeagueById(gd->lastSelectedLeagueId) : nullptr;
  const TrackMeta* track = gd && db ? db->GetTrackById(gd->lastSelectedTrackId()) : nullptr;
  SetText(trackAndLeagueName,
          (league ? ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocale(league->name)) : std::string()) +
              " - " + (track ? track->name : std::string()));

  const bool duel = gd && gd->lastSelectedRideMode() == RideMode::MULTIPLAYER_DRIFT_KING;
  if (duel) {
    std::shared_ptr<Protocol::PlayerInfoProxy> own;
    enemyInfo_ = nullptr;
    if (const auto& battle = gd->lastSelectedMultiplayerBattleInfo)
      for (const auto& p : battle->players) {
        if (!p) continue;
        if (p->isYou && !own) own = p;
        else if (!p->isYou && !enemyInfo_) enemyInfo_ = p;
      }
    auto* controller = ride ? dynamic_cast<RideModeMultiplayerBaseController*>(ride->rideModeController()) : nullptr;
    battleRewardProxy_ = controller ? controller->lastBattleReward : nullptr;
    playerWon_ = battleRewardProxy_ && battleRewardProxy_->won;
    UpdateChestRewardPanel();

    std::shared_ptr<Protocol::PlayerResultProxy> ownResult, otherResult;
    if (battleRewardProxy_)
      for (const auto& r : battleRewardProxy_->playerResults) {
        if (!r) continue;
        if (own && r->playerNum == own->playerNum) {
          if (!ownResult) ownResult = r;
        } else if (!otherResult && (!own || r->playerNum != own->playerNum)) {
          otherResult = r;
        }
      }
    auto name = [](const std::shared_ptr<Protocol::PlayerInfoProxy>& p) {
      return p && p->info && p->info->name ? *p->info->name : std::string();
    };
    struct Row {
      eng::Ref<eng::Text>*name, *combo, *points, *rating;
    };
    const Row first{&winnerName, &winnerCombo, &winnerDriftPoints, &winnerDeltaRating};
    const Row second{&loserName, &loserCombo, &loserDriftPoints, &loserDeltaRating};
    auto fill = [&](const Row& row, const std::shared_ptr<Protocol::PlayerInfoProxy>& who,
                    const std::shared_ptr<Protocol::PlayerResultProxy>& result, const char* what) {
      SetText(*row.name, name(who));
      SetText(*row.combo, result ? std::to_string(result->comboPoints) : std::string());
      SetText(*row.points, result ? std::to_string(result->dp) : std::string());
      SetText(*row.rating, result ? RatingText(result->ratingDelta) : std::string());
      if (!who || !result) eng::Log::Error(std::string("RideFinishedV2Panel: the battle has no ") + what + "; its row stays empty");
    };
    fill(playerWon_ ? first : second, own, ownResult, "entry of the local player");
    fill(playerWon_ ? second : first, enemyInfo_, otherResult, "entry of the opponent");

    const CommonSettings* common = db ? db->GetCommonSettings() : nullptr;
    SetText(addBonusRewardText,
            playerWon_ ? MultiplierText(common ? common->multiplayerAdRewardSoftPercent : 100)
                       : ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocale("common_get_reward")));
    SetActive(goldenCupGroupGO, playerWon_);
    SetActive(silverCupGroupGO, !playerWon_);
  } else {
    SetActive(rewardPanelGO, false);
  }

  if (TahoRewardSubpanel* taho = tahoRewardSubpanel.get()) taho->rotateArrow = true;
  if (eng::Button* button = addBonusButton.get()) button->SetInteractable(true);
  if (ScaleAnimation* pulse = addIconAnimation.get()) pulse->SetEnabled(true);
  TimeHelper::AddCallback(kRateUsDelay, [] {
    GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
    if (RateUsController* rateUs = gd ? gd->rateUsController() : nullptr) rateUs->TryToShowRateUsPanelIfNeed();
  });
  rewardedVideoWasShowed_ = false;
  AdsManager::TryLoadInterstitial(false);
}

void RideFinishedV2Panel::UpdateChestRewardPanel() {
  // Only a won duel with a reward shows this panel; the return also guards the dereferences below.
  if (!playerWon_ || !battleRewardProxy_) {
    SetActive(rewardPanelGO, false);
    return;
  }
  SetActive(rewardPanelGO, true);
  const auto& chests = battleRewardProxy_->chests;
  if (!chests.empty()) {
    SetActive(rewardChestAvailablePanel, true);
    SetActive(rewardNoChestPanel, false);
    DB* db = ExtensionsCommon::dbManager();
    for (const auto& chest : chests) {
      const ChestTypeMeta* type = chest && db ? db->GetChestTypeById(chest->dictId) : nullptr;
      // Skips null chests, types the database does not know and combo chests. The first chest left
      // supplies the single icon and ends the loop.
      if (!type || type->type == ChestType::COMBO) continue;
      if (eng::RawImage* icon = rewardChestIcon.get())
        LoaderHelper::LoadTextureToImageAsync(type->iconSmallPath, icon, [](const std::string&, eng::IImageTarget*) {});
      break;
    }
  }
  // Both layouts get the same amount, so the text is right whichever of them is visible; no reward
  // object counts as 0 coins.
  const int soft = battleRewardProxy_->reward ? battleRewardProxy_->reward->soft : 0;
  SetText(rewardChestAddCoins, ExtensionsCommon::TryFormat("{0}", soft));
  SetText(rewardNoChestAddCoins, ExtensionsCommon::TryFormat("{0}", soft));
}

void RideFinishedV2Panel::Update() {
  eng::Button* button = addBonusButton.get();
  // Once the bonus button is pressed it is no longer interactable, so the amounts stay as they
  // were at the press.
  if (!button || !button->interactable()) return;
  const auto& pending = battleRewardProxy_ ? battleRewardProxy_->pendingAdReward : nullptr;
  const int multiplier = tahoRewardSubpanel ? tahoRewardSubpanel->ActualMultiplayer() : 0;
  // Shows only the extra coins, so one share is taken off: multiplier 3 with 200 pending coins
  // gives "+400". The gems below are not multiplied.
  SetText(addBonusAddCoins, "+" + std::to_string((multiplier - 1) * (pending ? pending->soft : 0)));
  SetText(addBonusAddGems, "+" + std::to_string(pending ? pending->hard : 0));
}

void RideFinishedV2Panel::OnAdBonusButtonClick() {
  if (TahoRewardSubpanel* taho = tahoRewardSubpanel.get()) taho->rotateArrow = false;
  if (eng::Button* button = addBonusButton.get()) button->SetInteractable(false);
  if (ScaleAnimation* pulse = addIconAnimation.get()) {
    pulse->SetEnabled(false);
    pulse->ResetScale();
  }
  eng::Ref<RideFinishedV2Panel> self(this);
  TimeHelper::AddCallback(kVideoDelay, [self] {
    AdsManager::ShowAds(
        [self](const std::string&) {
          RideFinishedV2Panel* panel = self.get();
          if (!panel) return;
          const int multiplier = panel->tahoRewardSubpanel ? panel->tahoRewardSubpanel->ActualMultiplayer() : 0;
          if (ServerManager* server = DI::DependencyInjector::Resolve<ServerManager>())
            server->protocol().multiplayerAdBonusRequest().Request(std::make_shared<Protocol::IdProxy>(multiplier));
          panel->rewardedVideoWasShowed_ = true;
        },
        [self] {
          RideFinishedV2Panel* panel = self.get();
          if (!panel) return;
          if (eng::Button* button = panel->addBonusButton.get()) button->SetInteractable(true);
          if (ScaleAnimation* pulse = panel->addIconAnimation.get()) pulse->SetEnabled(true);
          if (TahoRewardSubpanel* taho = panel->tahoRewardSubpanel.get()) taho->rotateArrow = true;
        });
  });
}

void RideFinishedV2Panel::OnCloseButtonClick() {
  // Any one of these conditions leaves at once; otherwise leaving waits for the interstitial's
  // callback.
  if (rewardedVideoWasShowed_ || RideNeighbours::services().IsTutorialModeActive() || !AdsManager::IsInterstitialReady()) {
    LeaveRide();
    return;
  }
  eng::Ref<RideFinishedV2Panel> self(this);
  AdsManager::ShowInterstitialAds([self] {
    RideFinishedV2Panel* panel = self.get();
    // The panel may have been hidden, disabled or destroyed while the interstitial ran; the ride
    // is then not exited from here.
    if (panel && panel->gameObject()->activeInHierarchy() && panel->enabled()) panel->LeaveRide();
  });
}

void RideFinishedV2Panel::LeaveRide() {
  if (RideManager* ride = DI::DependencyInjector::Resolve<RideManager>()) ride->ExitFromRaceToGarage();
}

void RideFinishedV2Panel::OnDisable() { StopAllCoroutines(); }

}  // namespace game
