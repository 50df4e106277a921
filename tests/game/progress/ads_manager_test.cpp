// The ads gateway over the scripted ads service, whose reports come from its own ad thread: every
// event and callback reaches the main thread, in order, and the one-shot lists are cleared after
// each result.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/platform/scripted_ads.h"
#include "tests/game/progress/hand_ads.h"
#include "game/progress/ads_manager.h"
#include "tests/game/online/requests/request_test_support.h"

namespace game::test {
namespace {

// Ad cycles are driven through the static AdsManager and checked against one list of strings. The
// event handlers added in the constructor and the callbacks built by Success and Fail all write to
// that list through Record, so its order is the order in which they ran. Most cases call Start to
// reach a ready rewarded ad, script an outcome, show the ad and pump frames until the expected
// number of entries is there. Settle then gives unwanted reports time to appear before the final
// checks.
class AdsManagerTest : public SchedulerTest {
 protected:
  AdsManagerTest() {
    // Taken in the constructor because gtest runs it on the same thread as the test body, which is
    // also the thread that steps the frames.
    mainThread = std::this_thread::get_id();
    AdsManager::onAdsShowed().Add(eng::HandlerKey::Of("test"), [this](std::string placement) {
      Record("onAdsShowed " + placement);
    });
    AdsManager::onAdsShowFailed().Add(eng::HandlerKey::Of("test"), [this] { Record("onAdsShowFailed"); });
    AdsManager::onInterstitialOpened().Add(eng::HandlerKey::Of("test"), [this] { Record("onInterstitialOpened"); });
  }
  // The handlers capture this but sit in static events, so the static state must be reset before
  // the fixture goes away.
  ~AdsManagerTest() override { AdsManager::ResetStaticState(); }

  void Record(std::string what) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread) << what;
    events.push_back(std::move(what));
  }
  /// Steps frames until `done` holds (bounded by 10 s of wall time; the case then fails on its checks).
  template <class F>
  void PumpUntil(F done) {
    // Wall time, not scheduler time, sets the limit, because the ad thread works in real time.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < limit) {
      // Each round moves the scheduler 10 ms, then sleeps 1 ms so that the ad thread gets a chance
      // to report.
      AdvanceTo(now() + 0.01);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  /// Lets any report still on its way arrive.
  void Settle() {
    // At least 40 ms of wall time and 0.2 s of scheduler time. There is no condition to wait for
    // here, since the caller wants to show that nothing more happens.
    for (int i = 0; i < 20; ++i) {
      AdvanceTo(now() + 0.01);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void Start() {
    AdsManager::InitAdsSdk(ads, AdsSettings{"0123abcd", "rewarded00000001", "interstitial0001"});
    PumpUntil([] { return AdsManager::IsAdvertismentReady(); });
    ASSERT_TRUE(AdsManager::IsAdvertismentReady());
  }
  // The name is captured by value because the callback runs long after this call has returned.
  // Success("first") with placement "Garage" records "first Garage".
  AdsManager::PlacementCallback Success(std::string name) {
    return [this, name](const std::string& placement) { Record(name + " " + placement); };
  }
  AdsManager::Callback Fail(std::string name) {
    return [this, name] { Record(name); };
  }

  std::shared_ptr<eng::ScriptedAds> ads = eng::ScriptedAds::Create();
  std::thread::id mainThread;
  std::vector<std::string> events;
  eng::LogCapture log;
};

TEST_F(AdsManagerTest, TheEventComesBeforeTheCallbacksAndBothListsAreCleared) {
  // With HandAds the case fires each report itself, so both shows are certain to come before the
  // first result.
  auto hand = std::make_shared<HandAds>();
  AdsManager::InitAdsSdk(hand, AdsSettings{"0123abcd", "rewarded00000001", "interstitial0001"});
  ASSERT_TRUE(AdsManager::IsAdvertismentReady());
  AdsManager::ShowAds(Success("first"), Fail("first failed"));
  AdsManager::ShowAds(Success("second"), Fail("second failed"));  // before any result
  EXPECT_EQ(hand->rewarded->shows, 2);
  HandAds::FromAdThread([&] { hand->rewarded->events.rewarded("Garage"); });
  EXPECT_TRUE(events.empty());  // nothing runs on the ad thread
  // Three entries are due: the event, then one success callback for each of the two shows.
  PumpUntil([this] { return events.size() >= 3; });
  EXPECT_EQ(events, (std::vector<std::string>{"onAdsShowed Garage", "first Garage", "second Garage"}));
  EXPECT_EQ(AdsManager::pendingSuccessCallbacks(), 0);
  // A reward also drops the failure callbacks, without running them.
  EXPECT_EQ(AdsManager::pendingFailCallbacks(), 0);
  HandAds::FromAdThread([&] { hand->rewarded->events.displayFailed("late"); });
  Settle();
  EXPECT_EQ(events.back(), "onAdsShowFailed");  // a later failure finds no callbacks left
  EXPECT_EQ(events.size(), 4u);
}

TEST_F(AdsManagerTest, ARewardOverTheScriptedServiceReachesTheMainThread) {
  Start();
  AdsManager::ShowAds(Success("watched"), Fail("failed"));
  PumpUntil([this] { return events.size() >= 2; });
  Settle();
  EXPECT_EQ(events, (std::vector<std::string>{"onAdsShowed DefaultRewardedVideo", "watched DefaultRewardedVideo"}));
  EXPECT_FALSE(AdsManager::IsAdvertismentReady());  // shown: it must load again
}

TEST_F(AdsManagerTest, NotReadyStoresAndRunsNothing) {
  // Scripted before InitAdsSdk, because that call starts the first load.
  ads->ScriptLoad(eng::AdFormat::Rewarded, false);
  AdsManager::ShowAds(Success("before start"), Fail("before start failed"));  // no ad object yet
  AdsManager::InitAdsSdk(ads, AdsSettings{"0123abcd", "rewarded00000001", "interstitial0001"});
  Settle();
  ASSERT_FALSE(AdsManager::IsAdvertismentReady());
  AdsManager::ShowAds(Success("ignored"), Fail("ignored failed"));
  EXPECT_TRUE(log.Contains("ShowAds Ads not ready!"));
  // Zero covers both calls so far: neither the one before the start nor the one after the failed
  // load was stored.
  EXPECT_EQ(AdsManager::pendingSuccessCallbacks(), 0);

  // A video closed early leaves its callbacks pending; a later "not ready" leaves them untouched.
  AdsManager::TryLoadRewardedAds();
  PumpUntil([] { return AdsManager::IsAdvertismentReady(); });
  ads->ScriptShow(eng::AdFormat::Rewarded, eng::AdShowOutcome::ClosedEarly);
  AdsManager::ShowAds(Success("early"), Fail("early failed"));
  // An early close raises no event to wait for, so the loss of readiness is the sign that the
  // video was used.
  PumpUntil([] { return !AdsManager::IsAdvertismentReady(); });
  Settle();
  AdsManager::ShowAds(Success("not ready"), Fail("not ready failed"));
  // The one pending entry is "early"; storing the "not ready" pair as well would make it two.
  EXPECT_EQ(AdsManager::pendingSuccessCallbacks(), 1);
  EXPECT_EQ(AdsManager::pendingFailCallbacks(), 1);
  EXPECT_TRUE(events.empty());
}

TEST_F(AdsManagerTest, ADisplayFailureRunsOnlyFailureCallbacksAndClearsBoth) {
  Start();
  ads->ScriptShow(eng::AdFormat::Rewarded, eng::AdShowOutcome::DisplayFailed);
  AdsManager::ShowAds(Success("ok"), [this] {
    Record("failed");
    throw std::runtime_error("a failing screen");  // logged; the lists are still cleared
  });
  PumpUntil([this] { return events.size() >= 2; });
  // "ok" is missing: the success callback was dropped without being run.
  EXPECT_EQ(events, (std::vector<std::string>{"onAdsShowFailed", "failed"}));
  EXPECT_EQ(AdsManager::pendingSuccessCallbacks(), 0);
  EXPECT_EQ(AdsManager::pendingFailCallbacks(), 0);
  EXPECT_TRUE(log.Contains("a failing screen"));
}

TEST_F(AdsManagerTest, TheInterstitialEndsOnce) {
  Start();
  EXPECT_FALSE(AdsManager::IsInterstitialReady());  // not loaded at start
  AdsManager::TryLoadInterstitial(false);
  PumpUntil([] { return AdsManager::IsInterstitialReady(); });
  // An interstitial takes a single callback, which runs when the ad ends and also when it can't be
  // shown.
  AdsManager::ShowInterstitialAds(Fail("ended"));
  PumpUntil([this] { return events.size() >= 2; });
  Settle();
  EXPECT_EQ(events, (std::vector<std::string>{"onInterstitialOpened", "ended"}));
  EXPECT_EQ(AdsManager::pendingInterstitialCallbacks(), 0);

  AdsManager::TryLoadInterstitial(true);
  PumpUntil([] { return AdsManager::IsInterstitialReady(); });
  ads->ScriptShow(eng::AdFormat::Interstitial, eng::AdShowOutcome::DisplayFailed);
  AdsManager::ShowInterstitialAds(Fail("failed to show"));
  // Two entries remain from the first interstitial, so the third is the failure's callback.
  // Neither onInterstitialOpened nor onAdsShowFailed is recorded for it.
  PumpUntil([this] { return events.size() >= 3; });
  Settle();
  EXPECT_EQ(events.back(), "failed to show");
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(AdsManagerTest, LoadsOnlyWhatIsNotReady) {
  // InitAdsSdk has not run yet, so there are no ad objects; both calls must log this and return.
  AdsManager::TryLoadRewardedAds();
  AdsManager::TryLoadInterstitial(true);
  EXPECT_TRUE(log.Contains("TryLoadAds rewardedAd is null!"));
  EXPECT_TRUE(log.Contains("TryLoadInterstitial interstitialAd is null!"));
  Start();
  const int loads = ads->loadCount(eng::AdFormat::Rewarded);
  // Counted after Start, so the two null messages and the start's own lines are already included.
  const std::size_t lines = log.entries().size();
  AdsManager::TryLoadRewardedAds();  // ready: nothing, not even a log line
  EXPECT_EQ(ads->loadCount(eng::AdFormat::Rewarded), loads);
  EXPECT_EQ(log.entries().size(), lines);
}

}  // namespace
}  // namespace game::test
