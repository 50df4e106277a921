#pragma once
// The game's reports of what players do: named custom events with keyed parameters go to the
// analytics sink (eng::Platform::analytics()), and the money-related events (purchases, rewarded
// and interstitial ads) go to the attribution sink (eng::Platform::attribution()) under the tokens
// of AttributionHelper.
//
// Parameter values are texts unless said ("carIdCount" is a number, "canContinueBattle" a bool);
// ids are a prefix and the number ("carId_7"). No event carries the player's user id or any other
// identifier of the player.
//
// Initialize (once; later calls do nothing) subscribes to the ride manager's state changes
// (riding sends "rideStarted", finished sends "rideFinished" or, in tutorial mode,
// "tutorialRideFinished" with the drift-point segment) and to the ads manager's events (an
// interstitial opening and a rewarded ad's reward go to attribution; the rewarded ads are counted
// across runs under "RewardedVideoCount", and the 1st, 5th, 25th and 50th also send their
// milestone event). Main thread only; the static state joins the one services reset.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/store_service.h"
#include "game/analytics/analytics_neighbours.h"
#include "game/analytics/global_tutorial_steps.h"

namespace game {

struct IAPProductMeta;

class AnalyticsHelper {
 public:
  /// Drift-point segment edges of the tutorial ride.
  static const std::vector<int>& tutorialDPSegments();

  static void Initialize();
  static bool initialized();
  /// Removes the ride-state subscription.
  static void ClearAll();

  static void SendCustomEvent(const std::string& eventName);
  static void SendRideWasStarted();
  static void SendRideWasFinished();
  static void SendTutorialControlsTypeSelected(const std::string& selectedControlsType);
  static void SendStorePanelWasOpened();
  static void SendBuyShopItem(int shopItemId);
  static void SendRideTutorialStepActivated(int stepId);
  static void SendCarWasUnlocked(int carId);
  static void SendBuyPromoCard(int carId, int count);
  static void SendLoginError(const std::string& reason);
  static void SendConnectionLost(const std::string& reason);
  static void SendReconnectSuccess(bool canContinueBattle);
  static void SendGotAdsReward();
  /// "BuyIAP" and the purchase attribution event with the store product's price, currency and
  /// transaction id.
  static void SendBuyIAP(const IAPProductMeta& iapMeta, const eng::Product& product);
  static void SendGlobalTutorialStep(const GlobalTutorialSteps& steps);

  /// "More3000" above the last edge, else "Less" + the first edge at least `driftPoints`.
  static std::string DriftPointsSegment(int driftPoints);

  static void Reset();

 private:
  static void OnRideStateChanged(AnalyticsRideState state);
  static void OnAdsShowed(std::string placement);
  static void OnInterstitialOpened();
};

}  // namespace game
