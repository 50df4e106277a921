/*
 * Turns game happenings into named analytics events and, for ads and purchases, into attribution
 * events identified by a token. Initialize subscribes to the ride and ad signals, whose handlers
 * then send on their own, while the other senders are called directly. Everything leaves through
 * two small helpers, Send and Track, except a purchase, which builds its own attribution event to
 * carry the price. One shared state holds the settings pointer, the stored rewarded-ad count and
 * the initialized flag, and Reset drops it together with the subscriptions.
 */
#include "game/analytics/analytics_helper.h"

#include <charconv>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/platform/platform.h"
#include "game/analytics/attribution_helper.h"
#include "game/content/iap_product_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/prefs_saved_data.h"
#include "game/core/settings_manager.h"

namespace game {
namespace {

// The settings pointer is borrowed, whereas the counter is owned and is null until Initialize has
// run. Assigning a fresh State returns all of it to that starting point.
struct State {
  bool initialized = false;
  SettingsManager* settings = nullptr;
  std::unique_ptr<PrefsSavedDataInt> rewardedVideoCount;
};

// The state is built on first use, so a call made during static initialization of another source
// still finds it constructed.
State& S() {
  static State s;
  return s;
}

// Fixed keys let Initialize, ClearAll and Reset name the same subscription without keeping a
// handle to it.
const eng::HandlerKey kRideKey = eng::HandlerKey::Of("AnalyticsHelper.OnRideStateChanged");
const eng::HandlerKey kAdsKey = eng::HandlerKey::Of("AnalyticsHelper.OnAdsShowed");
const eng::HandlerKey kInterstitialKey = eng::HandlerKey::Of("AnalyticsHelper.OnInterstitialOpened");

void Send(std::string_view name, const eng::AnalyticsParams& params = {}) {
  eng::Platform::analytics().CustomEvent(name, params);
}

void Track(std::string token, std::vector<std::pair<std::string, std::string>> callbackParams = {}) {
  eng::AttributionEvent e;
  e.token = std::move(token);
  e.callbackParams = std::move(callbackParams);
  eng::Platform::attribution().TrackEvent(e);
}

/// The stored rewarded-ad counts that send a milestone event, with their tokens.
struct Milestone {
  int count;
  // A function pointer rather than a string: the token is asked for when the milestone is reached,
  // and the table can stay constexpr.
  std::string (*token)();
};
constexpr Milestone kMilestones[] = {{1, &AttributionHelper::RV_1_Token},
                                     {5, &AttributionHelper::RV_5_Token},
                                     {25, &AttributionHelper::RV_25_Token},
                                     {50, &AttributionHelper::RV_50_Token}};

std::string Num(long long v) { return std::to_string(v); }

// Writes the shortest decimal text that reads back to the same double, independent of the locale,
// so 12.5 gives "12.5". The buffer is ample for that form; should the conversion fail, the text is
// "0".
std::string Seconds(double seconds) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, seconds);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Takes the list by value and appends the two totals after the event's own parameters, leaving the
// caller's list untouched.
eng::AnalyticsParams WithTotals(eng::AnalyticsParams params) {
  const IAnalyticsGame& g = AnalyticsNeighbours::game();
  params.emplace_back("allTimeWins", Num(g.allTimeWins()));
  params.emplace_back("allTimeMatches", Num(g.allTimeMatches()));
  return params;
}

std::string CarParam() { return "carId_" + Num(AnalyticsNeighbours::game().lastSelectedCarId()); }
std::string TrackParam() { return "trackId_" + Num(AnalyticsNeighbours::game().lastSelectedTrackId()); }

// Resolves the settings on first need, so the ride start event can be sent even when Initialize
// has not been called.
SettingsManager& Settings() {
  if (!S().settings) S().settings = DI::DependencyInjector::Resolve<SettingsManager>();
  return *S().settings;
}

}  // namespace

KV_JOIN_RESET("analytics helper", eng::ResetOrder::Game, [] { AnalyticsHelper::Reset(); });

const std::vector<int>& AnalyticsHelper::tutorialDPSegments() {
  static const std::vector<int> segments = {300, 500, 1000, 1500, 2000, 2500, 3000};
  return segments;
}

// Repeated calls return at once until Reset clears the flag. Removing each key before adding it
// keeps one handler per signal, which matters because a second handler would count every rewarded
// ad twice. The flag is set last, so a run broken off by an exception can be repeated in full.
void AnalyticsHelper::Initialize() {
  if (S().initialized) return;
  S().settings = DI::DependencyInjector::Resolve<SettingsManager>();
  auto& ride = AnalyticsNeighbours::onRideStateChanged();
  ride.Remove(kRideKey);
  ride.Add(kRideKey, [](AnalyticsRideState s) { OnRideStateChanged(s); });
  auto& ads = AnalyticsNeighbours::onAdsShowed();
  ads.Remove(kAdsKey);
  ads.Add(kAdsKey, [](std::string placement) { OnAdsShowed(std::move(placement)); });
  auto& interstitial = AnalyticsNeighbours::onInterstitialOpened();
  interstitial.Remove(kInterstitialKey);
  interstitial.Add(kInterstitialKey, [] { OnInterstitialOpened(); });
  S().rewardedVideoCount = std::make_unique<PrefsSavedDataInt>("RewardedVideoCount", 0);
  S().initialized = true;
}

bool AnalyticsHelper::initialized() { return S().initialized; }

void AnalyticsHelper::ClearAll() { AnalyticsNeighbours::onRideStateChanged().Remove(kRideKey); }

// Only the start and the end of a ride send something; other states are ignored.
void AnalyticsHelper::OnRideStateChanged(AnalyticsRideState state) {
  if (state == AnalyticsRideState::rideFinished) SendRideWasFinished();
  else if (state == AnalyticsRideState::riding) SendRideWasStarted();
}

void AnalyticsHelper::SendCustomEvent(const std::string& eventName) { Send(eventName); }

void AnalyticsHelper::SendRideWasStarted() {
  SettingsManager& settings = Settings();
  Send("rideStarted",
       {{"carId", CarParam()},
        {"trackId", TrackParam()},
        {"userControlsType", "userControlsType_" + std::string(eng::EnumToString(settings.controlsType()))},
        {"graphicsSettings",
         "graphicsQuality_" + std::string(eng::EnumToString(settings.graphicsQuality().GetValue()))}});
}

void AnalyticsHelper::SendRideWasFinished() {
  const IAnalyticsGame& g = AnalyticsNeighbours::game();
  // An unknown tutorial state counts as not being in the tutorial. A tutorial ride sends only its
  // points segment and leaves before the ordinary event, so one finished ride never sends both.
  if (g.IsTutorialModeActive().value_or(false)) {
    Send("tutorialRideFinished", {{"driftPointsSegment", DriftPointsSegment(g.totalRideDP())}});
    return;
  }
  Send("rideFinished", {{"carId", CarParam()},
                        {"trackId", TrackParam()},
                        {"rideDuration", Seconds(g.rideDurationFinalSeconds())},
                        {"driftPoints", Num(g.totalRideDP())}});
}

// Finds the first edge that is not below the points, which relies on the edges being in ascending
// order. An edge belongs to its own segment: 300 gives "Less300", 301 gives "Less500", 1200 gives
// "Less1500" and 3000 gives "Less3000". From 3001 on the text stays "More3000".
std::string AnalyticsHelper::DriftPointsSegment(int driftPoints) {
  const std::vector<int>& edges = tutorialDPSegments();
  std::string text = "More" + Num(edges.back());
  if (driftPoints <= edges.back())
    for (int edge : edges)
      if (edge >= driftPoints) {
        text = "Less" + Num(edge);
        break;
      }
  eng::Log::Info("driftPointsSegment=" + text + " !!!!!!!!!!!!!!");
  return text;
}

void AnalyticsHelper::SendTutorialControlsTypeSelected(const std::string& selectedControlsType) {
  Send("TutorialControlsTypeSelected", {{"selectedControlsType", selectedControlsType}});
}

void AnalyticsHelper::SendStorePanelWasOpened() { Send("panelOpened", {{"panel", std::string("storePanel")}}); }

void AnalyticsHelper::SendBuyShopItem(int shopItemId) {
  Send("BuyShopItem", WithTotals({{"shopItem", "shopItemId_" + Num(shopItemId)}}));
}

void AnalyticsHelper::SendRideTutorialStepActivated(int stepId) {
  Send("RideTutorialStepActivated", {{"rideTutorialStep", "rideTutorialStepId_" + Num(stepId)}});
}

void AnalyticsHelper::SendCarWasUnlocked(int carId) {
  Send("UnlockCar", WithTotals({{"carId", "carId_" + Num(carId)}}));
}

void AnalyticsHelper::SendBuyPromoCard(int carId, int count) {
  // The car id goes out as prefixed text, but the count as an integer.
  Send("BuyPromoCard", WithTotals({{"carId", "carId_" + Num(carId)}, {"carIdCount", std::int64_t(count)}}));
}

void AnalyticsHelper::SendLoginError(const std::string& reason) { Send("LoginError", {{"reason", reason}}); }

void AnalyticsHelper::SendConnectionLost(const std::string& reason) { Send("ConnectionLost", {{"reason", reason}}); }

void AnalyticsHelper::SendReconnectSuccess(bool canContinueBattle) {
  Send("ReconnectSuccess", {{"canContinueBattle", canContinueBattle}});
}

void AnalyticsHelper::SendGotAdsReward() { Send("GotAdsReward"); }

// Reports one purchase twice: to analytics with the product meta id and the all-time totals, and
// to attribution with price, currency and transaction id. The two ids in the callback parameters
// come from different objects, the store product and the game's own meta.
void AnalyticsHelper::SendBuyIAP(const IAPProductMeta& iapMeta, const eng::Product& product) {
  eng::Log::Info("AnalyticsHelper.SendBuyIAP iapMeta.id=" + iapMeta.id);
  Send("BuyIAP", WithTotals({{"iapId", iapMeta.id}}));
  eng::AttributionEvent e;
  e.token = AttributionHelper::PurchaseEventToken();
  e.revenue = product.localizedPrice;
  e.currency = product.isoCurrencyCode;
  e.transactionId = product.transactionId;
  e.callbackParams = {{"product_id", product.id}, {"SKU", iapMeta.id}};
  // Seconds serves here merely as a number formatter for the log; the event itself carries the
  // price as a number.
  eng::Log::Info("priceToSend=" + Seconds(product.localizedPrice));
  eng::Platform::attribution().TrackEvent(e);
}

// Sends one event named after the last done step with all three flags, then at most one outcome
// event.
void AnalyticsHelper::SendGlobalTutorialStep(const GlobalTutorialSteps& steps) {
  const std::string last(steps.LastDoneStep());
  auto flag = [](bool v) { return std::string(v ? "True" : "False"); };
  Send("GlobalTutorialStep_" + last, {{"tutorialWasAutoSkipped", flag(steps.tutorialWasAutoSkipped)},
                                      {"tutorialWasManualSkipped", flag(steps.tutorialWasManualSkipped)},
                                      {"tutorialWasCompleted", flag(steps.tutorialWasCompleted)}});
  // The order decides when several flags are set: a manual skip wins over completion, and
  // completion over an automatic skip. With completed and auto-skipped both true, only
  // "GlobalTutorialWasCompleted" follows. With none set, no outcome is sent.
  const char* outcome = steps.tutorialWasManualSkipped ? "GlobalTutorialWasManualSkipped"
                        : steps.tutorialWasCompleted   ? "GlobalTutorialWasCompleted"
                        : steps.tutorialWasAutoSkipped ? "GlobalTutorialWasAutoSkipped"
                                                       : nullptr;
  if (outcome) Send(outcome, {{"lastDoneStep", last}});
}

void AnalyticsHelper::OnAdsShowed(std::string placement) {
  Track(AttributionHelper::RewardedVideoToken(), {{"placement", placement}});
  // Without Initialize there is no counter, so the placement event above still goes out but
  // nothing is counted.
  if (!S().rewardedVideoCount) return;
  const int count = S().rewardedVideoCount->GetValue() + 1;
  S().rewardedVideoCount->SetValue(count);
  // The comparison is for equality, so a milestone fires on the ad that reaches it and not on
  // later ones. The fifth ad sends the rewarded event and the token for 5; the sixth sends just
  // the rewarded event.
  for (const Milestone& m : kMilestones)
    if (m.count == count) Track(m.token());
}

void AnalyticsHelper::OnInterstitialOpened() { Track(AttributionHelper::InterstitialOpenedToken()); }

// Unsubscribes before the state is replaced, so no handler stays registered against an
// uninitialized state. Afterwards Initialize runs in full again; the stored ad count is not set to
// zero here.
void AnalyticsHelper::Reset() {
  AnalyticsNeighbours::onRideStateChanged().Remove(kRideKey);
  AnalyticsNeighbours::onAdsShowed().Remove(kAdsKey);
  AnalyticsNeighbours::onInterstitialOpened().Remove(kInterstitialKey);
  S() = State{};
}

}  // namespace game
