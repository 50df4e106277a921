/*
 * Turns the ads service's reports, which arrive on its ad thread, into events and one-shot
 * callbacks on the main thread. InitAdsSdk wires both ads so that each report goes through
 * PostToMain, which tags it with the current generation; OnRewarded, OnRewardedDisplayFailed and
 * OnInterstitialEnded then deliver the results. The shared data sits in one AdsState, made on
 * first use and destroyed by ResetStaticState. Before InitAdsSdk both ads are null: loading logs
 * an error, ShowAds gives up, and ShowInterstitialAds ends at once.
 */
#include "game/progress/ads_manager.h"

#include <atomic>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/platform/ads_service.h"
#include "game/core/extensions_common.h"
#include "game/core/time_helper.h"
#include "game/physics/extensions.h"

namespace game {

namespace {

struct AdsState {
  std::shared_ptr<eng::AdsService> service;
  std::shared_ptr<eng::AdUnit> rewardedAd;
  std::shared_ptr<eng::AdUnit> interstitialAd;
  bool initialized = false;
  eng::Event<std::string> onAdsShowed;
  eng::Event<> onAdsShowFailed;
  eng::Event<> onInterstitialOpened;
  std::vector<AdsManager::PlacementCallback> onAdsShowedOnce;
  std::vector<AdsManager::Callback> onAdsShowFailedOnce;
  std::vector<AdsManager::Callback> onInterstitialClosedOrFailedOnce;
};

std::unique_ptr<AdsState>& Holder() {
  static std::unique_ptr<AdsState> state;
  return state;
}
// Makes a fresh state on the first call after start or a reset, so even a plain query such as
// initialized() creates one. A reference taken here dies with the next reset.
AdsState& State() {
  if (!Holder()) Holder() = std::make_unique<AdsState>();
  return *Holder();
}
/// Counts resets (read on the ad thread): a report posted before a reset is dropped when it
/// reaches the main thread.
std::atomic<int> gGeneration{0};

void ClearRewardedOnce() {
  State().onAdsShowedOnce.clear();
  State().onAdsShowFailedOnce.clear();
}

/// Runs `fn` on the main thread at a later update, unless the state was reset meanwhile.
void PostToMain(std::function<void()> fn) {
  // Taken on the posting thread and compared on the main one: a report tagged 3 that is still
  // queued when a reset makes the counter 4 is dropped instead of acting on the new state.
  const int generation = gGeneration.load();
  TimeHelper::CallFromMainThread([generation, fn = std::move(fn)] {
    if (gGeneration.load() == generation) fn();
  });
}

// Contains whatever a callback throws, so the rest of the list still runs and the cleanup after
// the loop is reached; an empty function is skipped.
template <class F, class... A>
void CallSafely(const F& fn, A&&... args) {
  try {
    if (fn) fn(std::forward<A>(args)...);
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  } catch (...) {
    eng::Log::Exception(std::current_exception());
  }
}

void OnRewarded(const std::string& placement) {
  Extensions::SafeCall(State().onAdsShowed, placement);
  // Iterates over a copy, since a callback may call ShowAds, and growing the list during the loop
  // would invalidate its iterators.
  const auto callbacks = State().onAdsShowedOnce;
  for (const auto& cb : callbacks) CallSafely(cb, placement);
  ClearRewardedOnce();
}

void OnRewardedDisplayFailed() {
  Extensions::SafeCall(State().onAdsShowFailed);
  const auto callbacks = State().onAdsShowFailedOnce;
  for (const auto& cb : callbacks) CallSafely(cb);
  ClearRewardedOnce();
}

void OnInterstitialEnded() {
  // The list is emptied before the callbacks run, so one that shows another interstitial queues
  // its callback for that next end. A moved-from vector has unspecified contents, hence the
  // explicit clear.
  auto callbacks = std::move(State().onInterstitialClosedOrFailedOnce);
  State().onInterstitialClosedOrFailedOnce.clear();
  for (const auto& cb : callbacks) CallSafely(cb);
}

}  // namespace

KV_JOIN_RESET("ads manager", eng::ResetOrder::Game, [] { AdsManager::ResetStaticState(); });

void AdsManager::ResetStaticState() {
  ++gGeneration;
  Holder().reset();
}

void AdsManager::InitAdsSdk(std::shared_ptr<eng::AdsService> service, const AdsSettings& settings) {
  AdsState& s = State();
  // Set before the service is checked: initialized() tells that InitAdsSdk was called, not that
  // the SDK started, whose outcome is only logged.
  s.initialized = true;
  s.service = std::move(service);
  if (!s.service) {
    eng::Log::Error("InitAdsSdk: no ads service");
    return;
  }
  s.service->Initialize(settings.gameId, [](bool ok, const std::string& error) {
    PostToMain([ok, error] {
      if (ok)
        eng::Log::Info("Ads SDK initialization completed");
      else
        eng::Log::Error("Ads SDK initialization failed: " + error);
    });
  });

  eng::AdEvents rewarded;
  rewarded.rewarded = [](const std::string& placement) { PostToMain([placement] { OnRewarded(placement); }); };
  rewarded.displayFailed = [](const std::string&) { PostToMain(OnRewardedDisplayFailed); };
  s.rewardedAd = s.service->CreateAd(eng::AdFormat::Rewarded, settings.rewardedAdUnitId, std::move(rewarded));

  eng::AdEvents interstitial;
  interstitial.loadFailed = [](const std::string& error) {
    PostToMain([error] { eng::Log::Error(ExtensionsCommon::TryFormat("InterstitialAdLoadFailedEvent error={0}", error)); });
  };
  interstitial.opened = [] { PostToMain([] { Extensions::SafeCall(State().onInterstitialOpened); }); };
  interstitial.closed = [] { PostToMain(OnInterstitialEnded); };
  // Shares the close handler, so the waiting caller goes on either way.
  interstitial.displayFailed = [](const std::string&) { PostToMain(OnInterstitialEnded); };
  s.interstitialAd =
      s.service->CreateAd(eng::AdFormat::Interstitial, settings.interstitialAdUnitId, std::move(interstitial));

  if (s.rewardedAd) s.rewardedAd->Load();
}

bool AdsManager::initialized() { return State().initialized; }

bool AdsManager::IsAdvertismentReady() { return State().rewardedAd && State().rewardedAd->IsReady(); }

bool AdsManager::IsInterstitialReady() { return State().interstitialAd && State().interstitialAd->IsReady(); }

void AdsManager::TryLoadRewardedAds() {
  if (!State().rewardedAd) {
    eng::Log::Error("TryLoadAds rewardedAd is null!");
    return;
  }
  if (!State().rewardedAd->IsReady()) State().rewardedAd->Load();
}

void AdsManager::TryLoadInterstitial(bool forced) {
  if (!State().interstitialAd) {
    eng::Log::Error("TryLoadInterstitial interstitialAd is null!");
    return;
  }
  if (!forced && State().interstitialAd->IsReady()) return;
  State().interstitialAd->Load();
}

void AdsManager::ShowAds(PlacementCallback onSuccess, Callback onFail) {
  // Tested before anything is stored, otherwise callbacks of a video that was never shown would
  // fire on a later video's result.
  if (!IsAdvertismentReady()) {
    eng::Log::Info("ShowAds Ads not ready!");
    return;
  }
  if (onSuccess) State().onAdsShowedOnce.push_back(std::move(onSuccess));
  if (onFail) State().onAdsShowFailedOnce.push_back(std::move(onFail));
  State().rewardedAd->Show();
}

// The result still raises the events and runs whatever one-shot callbacks are pending from an
// earlier ShowAds.
void AdsManager::TryShowAds() {
  if (IsAdvertismentReady()) State().rewardedAd->Show();
}

void AdsManager::ShowInterstitialAds(Callback onClosedOrFailed) {
  eng::Log::Info("ShowInterstitialAds!!!!!");
  if (onClosedOrFailed) State().onInterstitialClosedOrFailedOnce.push_back(std::move(onClosedOrFailed));
  if (State().interstitialAd) {
    State().interstitialAd->Show();
    return;
  }
  // Without an interstitial nothing would ever end it: the caller leaves at once.
  eng::Log::Error("ShowInterstitialAds interstitialAd is null!");
  // Runs inside this call rather than at a later update, so the callback has finished before
  // ShowInterstitialAds returns.
  OnInterstitialEnded();
}

void AdsManager::SimulateWatchedAdsInEditor(PlacementCallback onSuccess, Callback) {
  // Goes around the one-shot lists: pending callbacks stay, and the failure callback is ignored.
  TimeHelper::AddCallback(1.0f, [onSuccess = std::move(onSuccess)] {
    Extensions::SafeCall(State().onAdsShowed, std::string("testPlacement"));
    CallSafely(onSuccess, std::string("testPlacement"));
  });
}

// The events live in AdsState, so a reset drops their subscribers, who have to subscribe again.
eng::Event<std::string>& AdsManager::onAdsShowed() { return State().onAdsShowed; }
eng::Event<>& AdsManager::onAdsShowFailed() { return State().onAdsShowFailed; }
eng::Event<>& AdsManager::onInterstitialOpened() { return State().onInterstitialOpened; }
int AdsManager::pendingSuccessCallbacks() { return int(State().onAdsShowedOnce.size()); }
int AdsManager::pendingFailCallbacks() { return int(State().onAdsShowFailedOnce.size()); }
int AdsManager::pendingInterstitialCallbacks() { return int(State().onInterstitialClosedOrFailedOnce.size()); }

}  // namespace game
