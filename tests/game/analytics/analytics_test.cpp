// The game's analytics and attribution events on the recording sinks (and once on the desktop's
// JSON-lines files): ride events, the tutorial segment edges, ad milestones, purchase attribution,
// the tutorial outcome precedence and a second Initialize.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core_test_support.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/platform/analytics.h"
#include "engine/platform/platform.h"
#include "game/analytics/analytics_helper.h"
#include "game/analytics/attribution_helper.h"
#include "game/content/iap_product_meta.h"
#include "game/core/settings_manager.h"
#include "game/core/dependency_injector.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/try_catch_protected_prefs.h"

namespace game {
namespace {

// The marks keep types apart: 14 reads "#14" as an integer but "14" as a string, and a double
// starts with "~". A test therefore also fails when a value is sent with another type.
std::string Text(const eng::AnalyticsValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&v)) return "#" + std::to_string(*i);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "?true" : "?false";
  return "~" + std::to_string(std::get<double>(v));
}

/// "name k=v k=v" per event; numbers as #n, bools as ?b.
std::vector<std::string> Lines(const eng::RecordingAnalytics& sink) {
  // Parameters stay in the order in which the sink holds them, so an expected line fixes names,
  // values and order together.
  std::vector<std::string> out;
  for (const auto& e : sink.entries()) {
    std::string line = e.name;
    for (const auto& [k, v] : e.params) line += " " + k + "=" + Text(v);
    out.push_back(line);
  }
  return out;
}

// Gives each test recording sinks, a world with an AttributionHelper whose tokens are known, and
// fixed game numbers: car 7, track 3, 12 wins and 30 matches. The expected lines repeat these
// numbers, so changing one here means changing them there. Tests that need other sinks or tokens
// replace them after SetUp.
class AnalyticsTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    eng::Platform::SetAnalytics(analytics);
    eng::Platform::SetAttribution(attribution);
    // GameObject::Create takes no world argument, so the world is made before the object.
    world = std::make_unique<eng::World>();
    auto* helper = eng::GameObject::Create("AttributionHelper")->AddComponent<AttributionHelper>();
    // The values fill the fields in their declared order, so reordering the token struct would
    // move them to other events. Each is different, which lets a test tell from the token alone
    // what was sent.
    helper->tokens = {"tok_purchase", "tok_rv", "tok_inter", "tok_rv1", "tok_rv5", "tok_rv25", "tok_rv50"};
    game().carId = 7;
    game().trackId = 3;
    game().wins = 12;
    game().matches = 30;
  }
  void TearDown() override {
    // The world and its objects go before the base fixture is torn down, the reverse of SetUp.
    world.reset();
    CoreTest::TearDown();
  }
  // Returns a reference, so a test that writes to game() changes the object whose numbers turn up
  // in the events.
  static StandInAnalyticsGame& game() { return AnalyticsNeighbours::standInGame(); }
  std::vector<std::string> Tokens() const {
    std::vector<std::string> out;
    for (const auto& e : attribution->events()) out.push_back(e.token);
    return out;
  }
  // The fixture keeps its own pointers to the sinks, so a test can read what was recorded after
  // the platform has been given them.
  std::shared_ptr<eng::RecordingAnalytics> analytics = std::make_shared<eng::RecordingAnalytics>();
  std::shared_ptr<eng::RecordingAttribution> attribution = std::make_shared<eng::RecordingAttribution>();
  std::unique_ptr<eng::World> world;
};

// Five state changes give three events. riding sends rideStarted, and rideFinished sends
// rideFinished or, in tutorial mode, tutorialRideFinished; loading and startCountDown send
// nothing. If the second Initialize subscribed again, each line would appear twice.
TEST_F(AnalyticsTest, RideStatesSendTheirEventsAndASecondInitializeSubscribesOnce) {
  SettingsManager* settings = DI::DependencyInjector::Resolve<SettingsManager>();
  // Both settings come back in the rideStarted line as the names of their enum values.
  settings->SetControlsType(ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS);
  settings->graphicsQuality().SetValue(GraphicsQualitySettings::LOW);
  AnalyticsHelper::Initialize();
  AnalyticsHelper::Initialize();
  auto& rides = AnalyticsNeighbours::onRideStateChanged();
  game().rideDurationSeconds = 83.25;
  // The same points serve both finishes: the normal event carries 4120 itself, the tutorial event
  // only the segment More3000.
  game().rideDriftPoints = 4120;
  rides.Invoke(AnalyticsRideState::loading);
  rides.Invoke(AnalyticsRideState::startCountDown);
  rides.Invoke(AnalyticsRideState::riding);
  rides.Invoke(AnalyticsRideState::rideFinished);
  game().tutorialModeActive = true;
  rides.Invoke(AnalyticsRideState::rideFinished);
  EXPECT_EQ(Lines(*analytics),
            (std::vector<std::string>{
                "rideStarted carId=carId_7 trackId=trackId_3 userControlsType=userControlsType_CONTROLS_TYPE_3_TILT_AND_PEDALS "
                "graphicsSettings=graphicsQuality_LOW",
                "rideFinished carId=carId_7 trackId=trackId_3 rideDuration=83.25 driftPoints=4120",
                "tutorialRideFinished driftPointsSegment=More3000",
            }));
  // After ClearAll the same state change reaches no handler, so the count stays at three.
  AnalyticsHelper::ClearAll();
  rides.Invoke(AnalyticsRideState::riding);
  EXPECT_EQ(analytics->entries().size(), 3u);
}

TEST_F(AnalyticsTest, TutorialSegmentsAtTheirEdges) {
  // Upper bounds belong to their segment: 300 is still Less300 and 301 is Less500, 3000 is
  // Less3000 and 3001 is More3000. Negative points fall into the lowest segment.
  const std::pair<int, const char*> cases[] = {{0, "Less300"},     {250, "Less300"},   {300, "Less300"},
                                               {301, "Less500"},   {1000, "Less1000"}, {2999, "Less3000"},
                                               {3000, "Less3000"}, {3001, "More3000"}, {-5, "Less300"}};
  eng::LogCapture log;
  for (auto [points, segment] : cases) EXPECT_EQ(AnalyticsHelper::DriftPointsSegment(points), segment) << points;
  // Of the nine inputs only 3001 lies above the last bound, so this line is logged once.
  EXPECT_EQ(log.Count("driftPointsSegment=More3000 !!!!!!!!!!!!!!"), 1);
}

// Each rewarded ad sends the general token, and a milestone adds its own event right after it. The
// count is kept in the prefs under RewardedVideoCount, so it outlasts a Reset of the helper.
TEST_F(AnalyticsTest, RewardedAdsCountAcrossRunsAndTheirMilestonesSendTwoEvents) {
  AnalyticsHelper::Initialize();
  auto& ads = AnalyticsNeighbours::onAdsShowed();
  ads.Invoke("chest_skip");  // the 1st
  EXPECT_EQ(Tokens(), (std::vector<std::string>{"tok_rv", "tok_rv1"}));
  // The placement given by the ad goes along as a callback parameter of the general event, which
  // is the first of the two.
  ASSERT_EQ(attribution->events()[0].callbackParams.size(), 1u);
  EXPECT_EQ(attribution->events()[0].callbackParams[0], (std::pair<std::string, std::string>{"placement", "chest_skip"}));

  // A new run on the same install goes on counting: the 49th, then the 50th and 51st.
  AnalyticsHelper::Reset();
  // Stands for 48 ads already shown. It is written before Initialize, so it holds whether the
  // count is read there or at each ad.
  TryCatchPrefs::SetInt("RewardedVideoCount", 48);
  AnalyticsHelper::Initialize();
  // The sink still holds the first run's events, so the checks count from here: one for the 49th
  // ad, two for the 50th and one for the 51st, 4 in all.
  const std::size_t before = attribution->events().size();
  ads.Invoke("daily");
  EXPECT_EQ(attribution->events().size(), before + 1);
  ads.Invoke("daily");
  EXPECT_EQ(attribution->events().size(), before + 3) << "the 50th sends the rewarded and the milestone event";
  EXPECT_EQ(Tokens().back(), "tok_rv50");
  ads.Invoke("daily");
  EXPECT_EQ(attribution->events().size(), before + 4);
  EXPECT_EQ(TryCatchPrefs::GetInt("RewardedVideoCount"), 51);

  // An interstitial brings no placement and has a token of its own.
  AnalyticsNeighbours::onInterstitialOpened().Invoke();
  EXPECT_EQ(Tokens().back(), "tok_inter");
}

// One purchase leaves two records: an analytics event with the product id and the player's totals,
// and an attribution event with price, currency and transaction id. SendBuyIAP is called directly,
// so no Initialize is needed.
TEST_F(AnalyticsTest, PurchaseAttributionCarriesPriceCurrencyAndIds) {
  IAPProductMeta meta;
  meta.id = "gems_pack_1";
  eng::Product product;
  product.id = "gems_pack_1";
  product.localizedPrice = 0.99;
  product.isoCurrencyCode = "EUR";
  product.transactionId = "tx-42";
  eng::LogCapture log;
  AnalyticsHelper::SendBuyIAP(meta, product);
  EXPECT_EQ(Lines(*analytics), (std::vector<std::string>{"BuyIAP iapId=gems_pack_1 allTimeWins=12 allTimeMatches=30"}));
  ASSERT_EQ(attribution->events().size(), 1u);
  const eng::AttributionEvent e = attribution->events()[0];
  EXPECT_EQ(e.token, "tok_purchase");
  // The exact comparison holds only while the price is passed on as it is; a detour through float
  // would break it.
  EXPECT_EQ(e.revenue, 0.99);
  EXPECT_EQ(e.currency, "EUR");
  EXPECT_EQ(e.transactionId, "tx-42");
  EXPECT_EQ(e.callbackParams, (std::vector<std::pair<std::string, std::string>>{{"product_id", "gems_pack_1"},
                                                                               {"SKU", "gems_pack_1"}}));
  EXPECT_EQ(log.Count("AnalyticsHelper.SendBuyIAP iapMeta.id=gems_pack_1"), 1);
  EXPECT_EQ(log.Count("priceToSend=0.99"), 1);
}

// A manual skip wins over completion, and completion wins over an automatic skip. The step event
// comes first in each case and carries all three flags as the strings True or False; with no flag
// set it is the only event.
TEST_F(AnalyticsTest, TutorialOutcomesFollowTheirPrecedence) {
  struct Case {
    GlobalTutorialSteps steps;
    std::vector<std::string> events;
  };
  GlobalTutorialSteps manualAndCompleted;
  manualAndCompleted.tutorialWasManualSkipped = manualAndCompleted.tutorialWasCompleted = true;
  // Two steps are done here, and firstChestClicked is the one reported as the last.
  manualAndCompleted.firstRideCompleted = manualAndCompleted.firstChestClicked = true;
  GlobalTutorialSteps completedAndAuto;
  completedAndAuto.tutorialWasCompleted = completedAndAuto.tutorialWasAutoSkipped = true;
  // One step is enough to be reported as the last done; the others need not be set.
  completedAndAuto.firstChestInstantUlockClicked = true;
  // With no step set, the report falls back to firstRideLoadStarted, as it does for the
  // all-default case.
  GlobalTutorialSteps autoOnly;
  autoOnly.tutorialWasAutoSkipped = true;
  const Case cases[] = {
      {manualAndCompleted,
       {"GlobalTutorialStep_firstChestClicked tutorialWasAutoSkipped=False tutorialWasManualSkipped=True "
        "tutorialWasCompleted=True",
        "GlobalTutorialWasManualSkipped lastDoneStep=firstChestClicked"}},
      {completedAndAuto,
       {"GlobalTutorialStep_firstChestInstantUlockClicked tutorialWasAutoSkipped=True tutorialWasManualSkipped=False "
        "tutorialWasCompleted=True",
        "GlobalTutorialWasCompleted lastDoneStep=firstChestInstantUlockClicked"}},
      {autoOnly,
       {"GlobalTutorialStep_firstRideLoadStarted tutorialWasAutoSkipped=True tutorialWasManualSkipped=False "
        "tutorialWasCompleted=False",
        "GlobalTutorialWasAutoSkipped lastDoneStep=firstRideLoadStarted"}},
      {GlobalTutorialSteps{},
       {"GlobalTutorialStep_firstRideLoadStarted tutorialWasAutoSkipped=False tutorialWasManualSkipped=False "
        "tutorialWasCompleted=False"}},
  };
  for (const Case& c : cases) {
    // A fresh sink for each case keeps the events of earlier cases out of the comparison.
    auto sink = std::make_shared<eng::RecordingAnalytics>();
    eng::Platform::SetAnalytics(sink);
    AnalyticsHelper::SendGlobalTutorialStep(c.steps);
    EXPECT_EQ(Lines(*sink), c.events);
  }
}

// Ids travel as prefixed strings such as carId_9, while the card count stays an integer (#14) and
// the reconnect flag a bool (?true). An event without parameters is just its name.
TEST_F(AnalyticsTest, AccountAndConnectionEventsCarryTheirParameters) {
  AnalyticsHelper::SendBuyShopItem(5);
  AnalyticsHelper::SendCarWasUnlocked(9);
  AnalyticsHelper::SendBuyPromoCard(9, 14);
  AnalyticsHelper::SendReconnectSuccess(true);
  AnalyticsHelper::SendLoginError("CONNECT_FAIL_REASON_TIMEOUT");
  AnalyticsHelper::SendStorePanelWasOpened();
  AnalyticsHelper::SendCustomEvent("SelectControlsTypePanelShowed");
  EXPECT_EQ(Lines(*analytics), (std::vector<std::string>{
                                   "BuyShopItem shopItem=shopItemId_5 allTimeWins=12 allTimeMatches=30",
                                   "UnlockCar carId=carId_9 allTimeWins=12 allTimeMatches=30",
                                   "BuyPromoCard carId=carId_9 carIdCount=#14 allTimeWins=12 allTimeMatches=30",
                                   "ReconnectSuccess canContinueBattle=?true",
                                   "LoginError reason=CONNECT_FAIL_REASON_TIMEOUT",
                                   "panelOpened panel=storePanel",
                                   "SelectControlsTypePanelShowed",
                               }));
}

// On the desktop sinks nothing identifies the player: the user id never reaches the files.
TEST_F(AnalyticsTest, TheDesktopSinksHoldNoUserId) {
  const std::string userId = "5f1c2e3d-aaaa-4bbb-8ccc-0123456789ab";
  // The id is stored under the game's own key first; without it there would be nothing that could
  // reach the files, and the test would prove nothing.
  TryCatchProtectedPrefs::SetStringAndSave("standalone_user_id", userId);
  // The folder is set before the file sinks are used, so that their files land where the loop
  // below reads them.
  eng::Files::SetPersistentDataPath(folder.path().string());
  eng::Platform::SetAnalytics(std::make_shared<eng::JsonLinesAnalytics>());
  eng::Platform::SetAttribution(std::make_shared<eng::JsonLinesAttribution>());
  AnalyticsHelper::Initialize();
  AnalyticsNeighbours::onRideStateChanged().Invoke(AnalyticsRideState::riding);
  AnalyticsNeighbours::onAdsShowed().Invoke("garage");
  AnalyticsHelper::SendLoginError("x");
  std::string all;
  for (const char* name : {"analytics.jsonl", "attribution.jsonl"}) {
    std::ifstream in(folder.path() / name);
    ASSERT_TRUE(in) << name;
    // The empty braces make an end-of-stream iterator, so the whole file is read.
    all += std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // One event from each file must be found first, or the searches for the id would also pass on
  // empty files.
  EXPECT_NE(all.find("rideStarted"), std::string::npos);
  EXPECT_NE(all.find("tok_rv1"), std::string::npos);
  EXPECT_EQ(all.find(userId), std::string::npos);
  // The masked form must be absent too, since even that would tie the events to one player.
  EXPECT_EQ(all.find(eng::MaskedId(userId)), std::string::npos);
  // The path is static state, so it is put back for the tests that follow.
  eng::Files::SetPersistentDataPath("");
}

// A missing, malformed or oversized file makes LoadTokens return false and leaves the purchase
// token empty. A good file fills in the keys it has.
TEST_F(AnalyticsTest, TokensComeFromConfigurationOnly) {
  // This is the component added in SetUp. The static token getters below answer from what is
  // loaded into it.
  auto* helper = AttributionHelper::instance;
  ASSERT_NE(helper, nullptr);
  helper->tokens = {};
  eng::LogCapture log;
  EXPECT_FALSE(helper->LoadTokens((folder.path() / "missing.json").string()));
  EXPECT_EQ(log.Count("Attribution tokens are not configured", eng::LogType::Warning), 1);
  // The text is wrong twice: a number stands where a string is due, and the closing brace is
  // absent.
  const auto bad = folder.Write("bad.json", "{\"_purchaseEventToken\": 5");
  EXPECT_FALSE(helper->LoadTokens(bad.string()));
  // This is valid JSON with a token of 71680 characters, so its size is the only reason to refuse
  // it.
  const auto big = folder.Write("big.json", "{\"_purchaseEventToken\":\"" + std::string(70 * 1024, 'a') + "\"}");
  EXPECT_FALSE(helper->LoadTokens(big.string()));
  EXPECT_EQ(AttributionHelper::PurchaseEventToken(), "");
  const auto good = folder.Write("good.json", R"({"_purchaseEventToken":"p1","_rewardedVideo_50_Token":"r50"})");
  ASSERT_TRUE(helper->LoadTokens(good.string()));
  EXPECT_EQ(AttributionHelper::PurchaseEventToken(), "p1");
  EXPECT_EQ(AttributionHelper::RV_50_Token(), "r50");
  // A key that an accepted file leaves out gives an empty token and does not make the load fail.
  EXPECT_EQ(AttributionHelper::RV_1_Token(), "");
}

}  // namespace
}  // namespace game
