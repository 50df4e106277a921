#pragma once
// `AdsManager`: the game's single gateway to the ads service: one rewarded video and one
// interstitial, shared by the whole game through static state. Screens test IsAdvertismentReady,
// show a video with one-shot success and failure callbacks and, on success, send their own server
// request for the reward: the server grants it, never this class.
//
// Threads: the ads service reports on its ad thread; each report only posts an action with
// TimeHelper::CallFromMainThread, so the events, the one-shot callbacks and every game reaction run
// on the main thread at a later update. Everything else is main thread only.
//
// Order of a rewarded result: onAdsShowed (or onAdsShowFailed), then the pending one-shot success
// (or failure) callbacks, each through the safe call; then both one-shot lists are cleared, even
// when a callback threw. A video closed before its reward reports nothing: its callbacks wait for
// the next result. The interstitial's end callbacks run once, on its close or display failure.
//
// The static state joins the one services reset.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/event.h"

namespace eng {
class AdsService;
class AdUnit;
}  // namespace eng

namespace game {

/// The build's ads configuration.
struct AdsSettings {
  /// The app key given to the service: 8 lowercase hexadecimal digits.
  std::string gameId;
  /// The rewarded-video ad unit: 16 lowercase letters and digits.
  std::string rewardedAdUnitId;
  /// The interstitial ad unit: 16 lowercase letters and digits.
  std::string interstitialAdUnitId;
};

class AdsManager {
 public:
  using PlacementCallback = std::function<void(const std::string& placement)>;
  using Callback = std::function<void()>;

  /// Starts the service with the settings' app key and makes both ads; the rewarded one starts
  /// loading, the interstitial waits for TryLoadInterstitial. The service is kept until the reset.
  static void InitAdsSdk(std::shared_ptr<eng::AdsService> service, const AdsSettings& settings);
  static bool initialized();

  /// The rewarded ad is loaded and ready.
  static bool IsAdvertismentReady();
  /// The interstitial exists and is ready; false before InitAdsSdk.
  static bool IsInterstitialReady();
  /// Loads the rewarded ad unless it is ready; an error without one.
  static void TryLoadRewardedAds();
  /// Loads the interstitial unless it is ready (forced: always); an error without one.
  static void TryLoadInterstitial(bool forced);
  /// Shows the rewarded video with one-shot callbacks; not ready: a log line, nothing stored or run.
  static void ShowAds(PlacementCallback onSuccess, Callback onFail);
  /// Shows the rewarded video when ready, without callbacks.
  static void TryShowAds();
  /// Shows the interstitial; `onClosedOrFailed` runs once when it closes or fails to display.
  static void ShowInterstitialAds(Callback onClosedOrFailed);
  /// A developer shortcut: one real second later, onAdsShowed and `onSuccess` with "testPlacement".
  static void SimulateWatchedAdsInEditor(PlacementCallback onSuccess, Callback onFail);

  /// A rewarded video granted its reward, with the placement.
  static eng::Event<std::string>& onAdsShowed();
  /// A rewarded video failed to display.
  static eng::Event<>& onAdsShowFailed();
  /// An interstitial opened.
  static eng::Event<>& onInterstitialOpened();

  /// Pending one-shot callbacks (success, failure, interstitial end), for tests and logs.
  static int pendingSuccessCallbacks();
  static int pendingFailCallbacks();
  static int pendingInterstitialCallbacks();

  static void ResetStaticState();
};

}  // namespace game
