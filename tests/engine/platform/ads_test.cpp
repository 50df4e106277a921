/*
 * Checks the order, text and threads of ad notifications, first with a scripted service and then
 * with a desktop one whose countdown follows a manual clock. Answers come asynchronously, so a
 * recorder collects them under a lock and the tests block until the expected number has arrived
 * before they compare. The usual path is to initialise, create an ad with the recorder's
 * callbacks, load it and show it. One test breaks that path on purpose by loading after a failed
 * initialisation.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/desktop_ads.h"
#include "engine/platform/scripted_ads.h"

namespace eng {
namespace {

// Collects an ad's notifications as text, with the threads they ran on.
struct Recorder {
  // Guards both lists, which the notifying thread fills while the test thread waits.
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> events;
  std::vector<std::thread::id> threads;

  void Add(std::string e) {
    std::lock_guard lock(m);
    // Both lists grow under one lock, so threads[i] is the thread that delivered events[i].
    events.push_back(std::move(e));
    threads.push_back(std::this_thread::get_id());
    cv.notify_all();
  }
  AdEvents Events() {
    AdEvents ev;
    // The handlers keep a plain pointer to this recorder, so it has to outlive the notifications
    // they receive. A payload is joined to the name, as in "rewarded:shop".
    ev.loaded = [this] { Add("loaded"); };
    ev.loadFailed = [this](const std::string& e) { Add("loadFailed:" + e); };
    ev.opened = [this] { Add("opened"); };
    ev.rewarded = [this](const std::string& p) { Add("rewarded:" + p); };
    ev.closed = [this] { Add("closed"); };
    ev.displayFailed = [this](const std::string& e) { Add("displayFailed:" + e); };
    return ev;
  }
  // Waits (bounded, never asserted on) until `n` notifications have arrived.
  std::vector<std::string> WaitFor(std::size_t n) {
    std::unique_lock lock(m);
    // The wait releases the lock while it sleeps and tests the count first, so events that came
    // earlier are not missed. On a timeout the shorter list is returned, and the caller's
    // comparison fails instead of the test hanging.
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return events.size() >= n; });
    return events;
  }
};

void WaitInit(AdsService& ads) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  // Turns the asynchronous answer into a blocking call. The done flag covers an answer that
  // arrives before the wait begins, and the success value is ignored.
  ads.Initialize("0123abcd", [&](bool, const std::string&) {
    std::lock_guard lock(m);
    done = true;
    // Notifying with the lock still held keeps the waiter from returning, and destroying the
    // condition variable, while this call is using it.
    cv.notify_all();
  });
  std::unique_lock lock(m);
  cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; });
}

using Events = std::vector<std::string>;

TEST(ScriptedAds, EachOutcomeArrivesOnTheAdThreadInThePromisedOrder) {
  struct Case {
    const char* name;
    AdFormat format;
    bool loadOk;
    AdShowOutcome show;
    Events expected;
  };
  const Case cases[] = {
      {"rewarded watched", AdFormat::Rewarded, true, AdShowOutcome::Completed,
       {"loaded", "opened", "rewarded:shop", "closed"}},
      {"rewarded closed early", AdFormat::Rewarded, true, AdShowOutcome::ClosedEarly, {"loaded", "opened", "closed"}},
      {"rewarded display fails", AdFormat::Rewarded, true, AdShowOutcome::DisplayFailed,
       {"loaded", "displayFailed:Display failed"}},
      {"interstitial", AdFormat::Interstitial, true, AdShowOutcome::Completed, {"loaded", "opened", "closed"}},
      {"unavailable: load fails, show not ready", AdFormat::Rewarded, false, AdShowOutcome::Completed,
       {"loadFailed:No fill", "displayFailed:Ad not ready"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ads = ScriptedAds::Create();
    WaitInit(*ads);
    // Only a failing load is scripted; the other cases rely on loads succeeding by default.
    if (!c.loadOk) ads->ScriptLoad(c.format, false);
    ads->ScriptShow(c.format, c.show);
    Recorder r;
    auto ad = ads->CreateAd(c.format, "unit0123456789ab", r.Events());
    ad->Load();
    // IsReady is meaningful only once the load has been answered, so this waits for that first
    // event.
    r.WaitFor(1);
    EXPECT_EQ(ad->IsReady(), c.loadOk);
    ad->Show("shop");
    // The count includes the load's event: a watched rewarded ad needs four, from "loaded" to
    // "closed".
    Events got = r.WaitFor(c.expected.size());
    EXPECT_EQ(got, c.expected);
    EXPECT_FALSE(ad->IsReady()) << "a shown ad must be loaded again";
    for (auto id : r.threads) {
      EXPECT_NE(id, std::this_thread::get_id());
      EXPECT_EQ(id, ads->adThreadId());
    }
  }
}

TEST(ScriptedAds, InitialisationFailureIsReportedAndLoadsFailUntilInitialised) {
  auto ads = ScriptedAds::Create();
  ads->ScriptInitialize(false, "bad key");
  Recorder r;
  ads->Initialize("0123abcd", [&](bool ok, const std::string& e) { r.Add(ok ? "init ok" : "init failed:" + e); });
  // Nothing waits between these calls, so the expected list also fixes that requests are handled
  // in the order made. The first load meets the failed initialisation. The scripted failure covers
  // one attempt, so the second initialisation and load succeed.
  auto ad = ads->CreateAd(AdFormat::Interstitial, "unit", r.Events());
  ad->Load();
  ads->Initialize("0123abcd", [&](bool ok, const std::string&) { r.Add(ok ? "init ok" : "init failed"); });
  ad->Load();
  EXPECT_EQ(r.WaitFor(4), (Events{"init failed:bad key", "loadFailed:Service not initialised", "init ok", "loaded"}));
}

TEST(DesktopAds, TheCountdownCardGrantsTheRewardWhenItEndsAndNotWhenClosedEarly) {
  // The clock moves only when told to: shown at 100 with a 5 second countdown, the ad ends at 105.
  auto clock = std::make_shared<ManualClock>(100.0);
  auto ads = DesktopAds::Create({5.0f, DesktopAdMode::Available}, clock);
  WaitInit(*ads);

  Recorder r;
  auto ad = ads->CreateAd(AdFormat::Rewarded, "unit", r.Events());
  ad->Load();
  r.WaitFor(1);
  ad->Show("chest");
  // The card is read after "opened" has arrived, when it is up.
  r.WaitFor(2);
  AdCard card = ads->card();
  EXPECT_TRUE(card.visible);
  EXPECT_EQ(card.title, "Advertisement");
  EXPECT_EQ(card.message, "Reward in 5 s");
  EXPECT_EQ(card.closeLabel, "Close (no reward)");
  clock->Advance(5.0);
  EXPECT_EQ(r.WaitFor(4), (Events{"loaded", "opened", "rewarded:chest", "closed"}));
  EXPECT_FALSE(ads->card().visible);

  // Closed by the player before the end: no reward.
  Recorder early;
  auto ad2 = ads->CreateAd(AdFormat::Rewarded, "unit", early.Events());
  ad2->Load();
  early.WaitFor(1);
  ad2->Show("chest");
  early.WaitFor(2);
  clock->Advance(2.0);
  ads->CloseCard();
  EXPECT_EQ(early.WaitFor(3), (Events{"loaded", "opened", "closed"}));
  // The second ad opened at 105 and was closed at 107; its countdown would have ended at 110.
  // Moving to 117 passes that point, so a countdown still running would add events.
  clock->Advance(10.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // let a stray tick show itself
  // Three events are already there, so this returns at once and the size shows whether a fourth
  // came.
  EXPECT_EQ(early.WaitFor(3).size(), 3u);
}

TEST(DesktopAds, ModesMakeLoadsOrShowsFail) {
  auto ads = DesktopAds::Create({0.0f, DesktopAdMode::NoFill}, std::make_shared<ManualClock>());
  WaitInit(*ads);
  Recorder r;
  auto ad = ads->CreateAd(AdFormat::Interstitial, "unit", r.Events());
  ad->Load();
  // The mode changes without waiting for the first load's answer, which must still be "No fill".
  // In the new mode the load succeeds and the failure moves to the show.
  ads->SetMode(DesktopAdMode::DisplayFails);
  ad->Load();
  ad->Show();
  EXPECT_EQ(r.WaitFor(3), (Events{"loadFailed:No fill", "loaded", "displayFailed:Display failed"}));
}

}  // namespace
}  // namespace eng
