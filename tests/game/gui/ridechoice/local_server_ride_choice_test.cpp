// The ride choice against the local game server (in process, loopback), with the game's own
// start-up: the season box opens the leagues, whose play button reaches the queue screen, which
// shows the bot the server matches, and the battle's ride follows; the single-player button's drift
// mode and a tap on a track start a private grind ride, whose end sends its result and takes the
// server's reward for its drift points onto the account and the result screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/text.h"
#include "game/app/ride_state.h"
#include "game/content/db.h"
#include "game/content/dictionary_game_mode_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/states/states.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ride/singleplayer_finished_panel.h"
#include "game/gui/ridechoice/battle_queue_panel.h"
#include "game/gui/ridechoice/select_league_panel.h"
#include "game/gui/ridechoice/select_ride_mode_panel.h"
#include "game/gui/ridechoice/select_training_track_panel.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"
#include "game/ride/ride_manager.h"
#include "game/ride/ride_mode_multiplayer_controllers.h"
#include "game/ride/scoring/drift_points_controller.h"
#include "tests/game/app/local_server_game.h"

namespace game {
namespace {

// The same id is written to the server's account store and to the client's saved preferences. The
// two must match, or the client would not log in to the account prepared in SetUp.
constexpr const char* kUserId = "0b7e4c1a-9d2f-4e63-8a15-7c3f2e9d6b40";

class LocalServerRideChoiceTest : public test::LocalServerGameTest {
 protected:
  void SetUp() override {
    LocalServerGameTest::SetUp();
    settings.botWaitMs = 200;
    // The test cuts a ride short of its time limit, but the result still counts the track's laps:
    // the server's check of what a ride of that length can score allows for it.
    settings.resultSlackS = 600;
    // The account's daily bonus is not due: the garage claims a due one once its screens have
    // loaded, which on a slow answer to the ride's request lands in the middle of a case and adds
    // its money to the ride's reward.
    const std::int64_t dayMs = 24 * 3600 * 1000;
    startSoft = StoreAccount(kUserId, [&](kvserver::Account& a, const DB&) {
                  a.nextDailyBonusAt = std::int64_t(clock->NowMs()) + dayMs;
                }).state.moneyState->soft;
    SkipTutorial();
    ASSERT_TRUE(StartServer());
    StartGame(&RegisterRideScenes);
    ASSERT_TRUE(ReachHome());
  }
  bool InRide() const { return dynamic_cast<RideState*>(States::current()) != nullptr; }
  RideManager* ride() const { return world->FindObjectOfType<RideManager>(); }

  int startSoft = 0;
};

TEST_F(LocalServerRideChoiceTest, TheLeaguesPlayReachesTheQueueTheBotsBattleAndTheRide) {
  ASSERT_TRUE(Click(gui->GetPanelFromInstances<MainChestPanel>()->gameObject(), "SeasonSubpanel"));
  auto* leagues = gui->GetPanelFromInstances<SelectLeaguePanel>();
  ASSERT_TRUE(leagues && leagues->isActiveAndEnabled());
  EXPECT_FALSE(gui->IsActive<MainChestPanel>());
  ASSERT_TRUE(Click(leagues->gameObject(), "PlayButton"));
  auto* queue = gui->GetPanelFromInstances<BattleQueuePanel>();
  ASSERT_TRUE(queue && queue->isActiveAndEnabled());
  EXPECT_EQ(queue->playerNameText->text(), gd->userDataController()->name());
  // The bundles checked, the enter request answered, the bot matched: its card on the queue screen.
  ASSERT_TRUE(StepUntil([&] { return !queue->enemyNameText->text().empty(); }));
  EXPECT_EQ(Requests("enter_queue_request"), 1u);
  EXPECT_FALSE(queue->trackNameText->text().empty());
  ASSERT_TRUE(StepUntil([&] { return InRide(); }));
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::MULTIPLAYER_DRIFT_KING);
  EXPECT_FALSE(gd->lastSelectedIsTraningRide());
}

TEST_F(LocalServerRideChoiceTest, ADriftModeTrackTapRidesAPrivateGrindRideToTheServersReward) {
  ASSERT_TRUE(Click(gui->GetPanelFromInstances<GarageBottomPanel>()->gameObject(), "SingleplayerButton"));
  auto* modes = gui->GetPanelFromInstances<SelectRideModePanel>();
  ASSERT_TRUE(modes && modes->isActiveAndEnabled());
  ASSERT_TRUE(Click(modes->gameObject(), "DriftButton"));
  auto* list = gui->GetPanelFromInstances<SelectTrainingTrackPanel>();
  ASSERT_TRUE(list && list->isActiveAndEnabled());
  SingleplayerTrackGUIItem* open = nullptr;
  for (const auto& item : list->tracksGUIList.items)
    if (auto* cell = static_cast<SingleplayerTrackGUIItem*>(item.get()); !open && cell->isTrackUnlocked) open = cell;
  ASSERT_NE(open, nullptr);
  ui->Click(open->gameObject());
  ASSERT_TRUE(StepUntil([&] { return InRide(); }));
  EXPECT_EQ(Requests("create_custom_battle_request"), 1u);
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::GRIND);
  EXPECT_EQ(gd->lastSelectedTrackId(), open->dataItem());
  EXPECT_EQ(Requests("l_cb_rq"), 0u);

  // The ride runs once the server starts the race; 1000 drift points scored, the time limit ends it.
  ASSERT_TRUE(StepUntil([&] { return ride() && ride()->currentRideState() == RideManager::RideState::riding; }));
  auto* grind = dynamic_cast<RideModeGrindController*>(ride()->rideModeController());
  ASSERT_NE(grind, nullptr);
  ASSERT_NE(ride()->driftPointsController(), nullptr);
  ride()->driftPointsController()->totalRideDP = 1000;
  grind->SetRideLeftTime(0.05f);
  ASSERT_TRUE(StepUntil([&] { return ride()->currentRideState() == RideManager::RideState::rideFinished; }));
  EXPECT_EQ(Requests("battle_result_request"), 1u);
  const DictionaryGameModeMeta* mode = DI::DependencyInjector::Resolve<DB>()->GetDictionaryGameModeMetaByType(BattleModeType::Grind);
  ASSERT_NE(mode, nullptr);
  const int paid = mode->softRewardPer1000Dp;
  ASSERT_GT(paid, 0) << "the shipped dictionary pays for grind points";
  auto reward = grind->lastBattleReward;
  ASSERT_TRUE(reward && reward->reward && reward->moneyState);
  EXPECT_EQ(reward->reward->soft, paid);
  EXPECT_EQ(reward->moneyState->soft, startSoft + paid);
  EXPECT_EQ(gd->userDataController()->softMoney(), startSoft + paid);
  // Its result screen shows the points and the money.
  SingleplayerFinishedPanel* result = nullptr;
  ASSERT_TRUE(StepUntil([&] {
    GUIManager* screens = DI::DependencyInjector::Resolve<GUIManager>();
    result = screens ? screens->GetPanelFromInstances<SingleplayerFinishedPanel>() : nullptr;
    return result && result->isActiveAndEnabled();
  }));
  EXPECT_EQ(result->driftPointsText->text(), "1000");
  EXPECT_EQ(result->softMoneyRewardValText->text(), std::to_string(paid));
}

}  // namespace
}  // namespace game
