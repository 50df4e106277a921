// The single-player result screen at the end of a grind, a free-roam ride and a car mission: the
// amounts and their one visible money panel, the loot cells of free roam, the mission's outcome,
// reward answer and video bonus, retry asking the server for a new grind battle, and leaving with
// or without an interstitial. Each mode is drawn headless to
// "$TMPDIR/kv_gui/singleplayer_finished_<mode>_<w>x<h>.png".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/screen.h"
#include "engine/platform/scripted_ads.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/ui/text.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/loot_cells.h"
#include "game/gui/ride/singleplayer_finished_panel.h"
#include "game/progress/ads_manager.h"
#include "game/progress/tutorial_manager.h"
#include "game/ride/missions/ride_mode_car_mission_controller.h"
#include "online_ride_test_support.h"

namespace game::test {
namespace {

using Loot = ChestLootGUIItem::ChestLootType;

class SingleplayerResultTest : public OnlineRideTest {
 protected:
  void SetUp() override {
    OnlineRideTest::SetUp();
    ads = eng::ScriptedAds::Create();
    AdsManager::InitAdsSdk(ads, AdsSettings{"0123abcd", "rewarded00000001", "interstitial0001"});
    AdsManager::TryLoadInterstitial(true);
    ASSERT_TRUE(NetUntil([] { return AdsManager::IsAdvertismentReady() && AdsManager::IsInterstitialReady(); }, 2));
  }
  SingleplayerFinishedPanel* Panel() {
    GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
    auto* panel = gui ? gui->GetPanelFromInstances<SingleplayerFinishedPanel>() : nullptr;
    return panel && panel->gameObject()->activeInHierarchy() ? panel : nullptr;
  }
  static bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }
  /// Rides the online mode as player 0 and ends it with the reward.
  SingleplayerFinishedPanel* FinishOnline(RideMode mode, std::shared_ptr<Protocol::BattleRewardProxy> reward) {
    EnterOnline(mode, Battle({Player(0, true), Player(1, false)}));
    StartRace();
    Push("battle_reward_event", *reward);
    EXPECT_TRUE(NetUntil([&] { return ride()->currentRideState() == RideState::rideFinished; }));
    return Panel();
  }
  static std::shared_ptr<Protocol::BattleRewardProxy> Reward(int soft, int hard, int chests = 0) {
    auto reward = kvserver::Complete<Protocol::BattleRewardProxy>();
    reward->reward->soft = soft;
    reward->reward->hard = hard;
    auto own = kvserver::Complete<Protocol::PlayerResultProxy>();
    own->playerNum = 0;
    own->dp = 7300;
    own->comboPoints = 6;
    auto other = kvserver::Complete<Protocol::PlayerResultProxy>();
    other->playerNum = 1;
    other->dp = 100;
    reward->playerResults = {other, own};
    for (int i = 0; i < chests; ++i) {
      auto chest = kvserver::Complete<Protocol::ChestProxy>();
      chest->dictId = 3;
      reward->chests.push_back(chest);
    }
    return reward;
  }
  /// A car mission of one task on track 2, its brief closed, ridden until it is decided.
  SingleplayerFinishedPanel* FinishMission(MissionTaskType type, float timeLimit) {
    auto mission = std::make_shared<CarMissionMeta>();
    mission->id = 42;
    mission->timeLimit = timeLimit;
    mission->lapsCount = 1;
    MissionTask task;
    task.type = type;
    task.minComboMultiplier = 1;
    mission->tasks = {task};
    mission->adBonus = MissionReward{70, 2};
    gd->lastSelectedMission = mission;
    gd->SetLastSelectedCarId(1);
    EnterRide(RideMode::CAR_MISSION, 2);
    EXPECT_TRUE(NetUntil([&] { return ride()->trackIsLoaded(); }));
    CloseMissionBrief();
    EXPECT_TRUE(NetUntil([&] { return ride()->currentRideState() == RideState::rideFinished; }, timeLimit + 12));
    return Panel();
  }
  void Leave() {
    ride()->ExitFromRaceToGarage();
    ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
  }
  void CaptureAtBothSizes(const std::string& mode) {
    if (!render_) {
      eng::RenderDeviceSettings s;
      s.kind = eng::RenderDeviceKind::Headless;
      s.width = 1920;
      s.height = 1080;
      render_ = world->AddSystem(std::make_unique<eng::RenderSystem>(eng::CreateRenderDevice(s)));
    }
    StepSeconds(1.5f);  // the car's picture
    const char* tmp = std::getenv("TMPDIR");
    const auto dir = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "kv_gui";
    std::filesystem::create_directories(dir);
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}}) {
      render_->OnResized(w, h);
      eng::Screen::SetSafeArea(eng::Rect(0, 0, float(w), float(h)));
      Step(2);
      auto shot = render_->CaptureScreen();
      ASSERT_NE(shot, nullptr);
      auto png = shot->EncodeToPNG();
      std::ofstream(dir / ("singleplayer_finished_" + mode + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png"),
                    std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
  }

  std::shared_ptr<eng::ScriptedAds> ads;
  eng::RenderSystem* render_ = nullptr;
};

TEST_F(SingleplayerResultTest, AGrindShowsItsPointsAndOneMoneyPanelRetriesOnTheServerAndAsksForTheVideoBonus) {
  struct Case {
    int soft, hard;
    bool hardPanel;
  };
  const Case cases[] = {{300, 0, false}, {0, 0, false}, {50, 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.soft) + " soft, " + std::to_string(c.hard) + " hard");
    SingleplayerFinishedPanel* panel = FinishOnline(RideMode::GRIND, Reward(c.soft, c.hard));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->headerText->text(), "Test Sprint");
    EXPECT_EQ(panel->trackNameText->text(), "Test Sprint");
    EXPECT_TRUE(Shown(panel->headerMissionCompletedBack));
    EXPECT_FALSE(Shown(panel->headerMissionFailedBack));
    EXPECT_TRUE(Shown(panel->raceResultsPanel));
    EXPECT_FALSE(Shown(panel->conditionsPanel));
    EXPECT_EQ(panel->driftPointsText->text(), "7300") << "the own player's entry, not the first";
    EXPECT_EQ(panel->maxComboText->text(), "6");
    EXPECT_EQ(Shown(panel->hardMoneyRewardPanel), c.hardPanel);
    EXPECT_EQ(Shown(panel->softMoneyRewardPanel), !c.hardPanel);
    EXPECT_EQ(panel->softMoneyRewardValText->text(), std::to_string(c.soft));
    EXPECT_EQ(panel->hardMoneyRewardValText->text(), std::to_string(c.hard));
    EXPECT_TRUE(Shown(panel->retryButtonGO));
    EXPECT_FALSE(Shown(panel->nextButtonGO));
    EXPECT_TRUE(Shown(panel->adsRewardPanel)) << "a video is ready";
    if (c.soft == 300) CaptureAtBothSizes("grind");
    Leave();
  }

  // Retry asks the server for a new private grind battle on the track (on the director's
  // protocol, here the test's connection); the ride stays.
  SingleplayerFinishedPanel* panel = FinishOnline(RideMode::GRIND, Reward(300, 0));
  ASSERT_NE(panel, nullptr);
  gd->UseProtocol(manager->protocol(), &manager->onConnectAndLoginSuccess(), &manager->onReconnectAndLoginSuccess());
  const std::size_t created = Received("create_custom_battle_request");
  panel->OnRetryButtonClick();
  ASSERT_TRUE(NetUntil([&] { return Received("create_custom_battle_request") == created + 1; }, 2));
  EXPECT_EQ(ride()->currentRideState(), RideState::rideFinished);

  // The watched video asks for the grind bonus; its answer shows the received state, and leaving
  // shows no interstitial.
  server->SetReply("grind_ad_bonus_request",
                   eng::net::ScriptedReply::Canned(kvserver::WritePayload(*kvserver::Complete<Protocol::BonusResultProxy>()),
                                                   {}, "grind_ad_bonus_response"));
  panel->OnShowAdButtonClick();
  ASSERT_TRUE(NetUntil([&] { return Shown(panel->adsRewardReceivedPanel); }, 3));
  EXPECT_EQ(Received("grind_ad_bonus_request"), 1u);
  EXPECT_FALSE(Shown(panel->adsRewardActivePanel));
  EXPECT_TRUE(panel->rewardedVideoWasShowed());
  const int interstitials = ads->showCount(eng::AdFormat::Interstitial);
  panel->OnBackButtonClick();  // the director's reward popup holds the back key now
  ASSERT_TRUE(NetUntil([&] { return InGarage(); }, 5));
  EXPECT_EQ(ads->showCount(eng::AdFormat::Interstitial), interstitials);
}

TEST_F(SingleplayerResultTest, FreeRoamShowsItsLootCellsWithoutRetryVideoOrMissionRewardAndLeavesAfterTheInterstitial) {
  SingleplayerFinishedPanel* panel = FinishOnline(RideMode::MULTIPLAYER_FREEROAM, Reward(120, 0, 2));
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(Shown(panel->retryButtonGO));
  EXPECT_FALSE(Shown(panel->adsRewardPanel));
  EXPECT_FALSE(Shown(panel->missionRewardPanel));
  EXPECT_TRUE(Shown(panel->freeroamRewardPanel));
  EXPECT_TRUE(Shown(panel->raceResultsPanel));
  EXPECT_EQ(panel->driftPointsText->text(), std::to_string(ride()->totalRideDP()));
  std::vector<std::pair<Loot, int>> cells;
  for (const auto& go : panel->lootCells()) {
    auto* loot = go ? go->GetComponent<ChestLootGUIItem>() : nullptr;
    ASSERT_NE(loot, nullptr);
    EXPECT_EQ(go->transform()->parent(), panel->freeroamRewardContentParent->transform());
    cells.emplace_back(loot->lootType, loot->lootType == Loot::CHEST ? loot->chestId : loot->moneyCount);
  }
  const std::vector<std::pair<Loot, int>> expected = {{Loot::SOFT_CURRENCY, 120}, {Loot::CHEST, 3}, {Loot::CHEST, 3}};
  EXPECT_EQ(cells, expected);
  CaptureAtBothSizes("freeroam");

  // Without a watched video a ready interstitial plays first (never during the tutorial); the
  // back key leaves after it.
  if (auto* tutorial = DI::DependencyInjector::Resolve<TutorialManager>()) tutorial->SetTutorialFinished();
  const int interstitials = ads->showCount(eng::AdFormat::Interstitial);
  world->input().PushButton("Cancel", true);
  world->input().PushButton("Cancel", false);
  ASSERT_TRUE(NetUntil([&] { return InGarage(); }, 5));
  EXPECT_EQ(ads->showCount(eng::AdFormat::Interstitial), interstitials + 1);
}

TEST_F(SingleplayerResultTest, AMissionShowsItsOutcomeTheAnsweredRewardAndItsVideoBonus) {
  // Failed (the finish not reached in time): the failed title, the tasks, no reward and no offer.
  SingleplayerFinishedPanel* panel = FinishMission(MissionTaskType::ReachFinish, 0.5f);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->headerText->text(), "MISSION FAILED");
  EXPECT_TRUE(Shown(panel->headerMissionFailedBack));
  EXPECT_FALSE(Shown(panel->headerMissionCompletedBack));
  EXPECT_FALSE(Shown(panel->missionRewardPanel));
  EXPECT_FALSE(Shown(panel->adsRewardPanel)) << "no video offer for a failed mission";
  EXPECT_TRUE(Shown(panel->conditionsPanel));
  EXPECT_FALSE(Shown(panel->raceResultsPanel));
  EXPECT_EQ(panel->conditionsText->text(), gd->lastSelectedMission->GetTasksDescriptionFinal());
  EXPECT_EQ(panel->nextMission(), nullptr) << "the mission is in no car's list";
  EXPECT_FALSE(Shown(panel->nextButtonGO));
  EXPECT_EQ(Received("mission_complete_request"), 0u);
  CaptureAtBothSizes("mission_failed");
  Leave();

  // Completed: the server's reward of nothing shows the soft panel with 0; the video bonus asks
  // the server and its answer shows the received state.
  auto none = kvserver::Complete<Protocol::MissionRewardProxy>();
  server->SetReply("mission_complete_request",
                   eng::net::ScriptedReply::Canned(kvserver::WritePayload(*none), {}, "mission_complete_response"));
  server->SetReply("mission_ad_bonus_request",
                   eng::net::ScriptedReply::Canned(kvserver::WritePayload(*none), {}, "mission_ad_bonus_response"));
  panel = FinishMission(MissionTaskType::ReachComboMultiplayer, 60);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->headerText->text(), "MISSION COMPLETED");
  EXPECT_TRUE(Shown(panel->missionRewardPanel));
  EXPECT_TRUE(Shown(panel->adsRewardPanel));
  EXPECT_EQ(panel->adsRewardSoftMoneyValText->text(), "70");
  EXPECT_EQ(panel->adsRewardHardMoneyValText->text(), "2");
  ASSERT_TRUE(NetUntil([&] { return Received("mission_complete_request") == 1; }, 2));
  ASSERT_TRUE(NetUntil([&] { return Shown(panel->softMoneyRewardPanel); }, 2)) << "the answer's amounts";
  EXPECT_EQ(panel->softMoneyRewardValText->text(), "0");
  EXPECT_FALSE(Shown(panel->hardMoneyRewardPanel));
  CaptureAtBothSizes("mission_completed");
  panel->OnShowAdButtonClick();
  ASSERT_TRUE(NetUntil([&] { return Shown(panel->adsRewardReceivedPanel); }, 3));
  EXPECT_EQ(Received("mission_ad_bonus_request"), 1u);
  EXPECT_EQ(Received("grind_ad_bonus_request"), 0u);
  Leave();
}

}  // namespace
}  // namespace game::test
