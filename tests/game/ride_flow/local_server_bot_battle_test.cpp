// A whole online battle against the local game server's bot (the server executable on loopback, the
// shipped dictionary on both sides): the queue, the battle start taken as the director takes it,
// the online ride through loading, ready and countdown, the bot's car moving in the ride, the result
// at the time limit and the server's reward applied to the account; the duel's result screen with
// the server's reward and its one video bonus; a concede from the pause menu reaching the server,
// which ends the battle as a loss.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/scripted_ads.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/app/game_services.h"
#include "game/app/ride_state.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ride/ride_finished_v2_panel.h"
#include "game/gui/ride/ride_pause_menu_panel.h"
#include "game/gui/ride/taho_reward_subpanel.h"
#include "game/progress/ads_manager.h"
#include "game/core/states/states.h"
#include "game/progress/chests_controller.h"
#include "game/progress/user_data_controller.h"
#include "game/ride/stand_ins/track_config_stand_in.h"
#include "online_ride_test_support.h"
#include "tests/support/server_process.h"
#include "tests/support/unique_temp_dir.h"

namespace game {
namespace {

using Phase = RideManager::RideState;

class LocalServerBotBattleTest : public test::RideTest {
 protected:
  void SetUp() override {
    RideTest::SetUp();
    dir = kvtest::UniqueTempDir("kv-bot-battle-");
    const auto dictionary = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json";
    std::ifstream in(dictionary);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(text.str()));
    RegisterStandInTrackSceneFromDictionary("track_port");
    server = std::make_unique<kvtest::ServerProcess>(KV_SERVER_EXE, dir, std::vector<std::string>{"--bot-wait-ms", "200"});
    ASSERT_TRUE(server->ready());

    auto* go = eng::GameObject::Create("ServerManager");
    eng::DontDestroyOnLoad(go);
    manager = go->AddComponent<ServerManager>();
    ServerManagerSettings s;
    s.connectToCustomHost = true;
    s.customHostToConnect.id = "local-1";
    s.customHostToConnect.serverUrl = "127.0.0.1";
    s.customHostToConnect.tcpPort = server->tcpPort();
    s.customHostToConnect.udpPort = server->udpPort();
    s.customHostToConnect.serverZone = "Tarnwheel";
    neighbours.dictionaryLoadsAtOnce = true;
    manager->Configure(s, neighbours.all());
    DI::DependencyInjector::UpdateRegisteredObject(manager);
    world->StepFrame(0, 0);
    bool done = false;
    manager->onConnectAndLoginSuccess().Add(eng::HandlerKey::Of("bot-test"), [&done] { done = true; });
    manager->ConnectAndLogin(true);
    ASSERT_TRUE(NetUntil([&] { return done; }));
    manager->onConnectAndLoginSuccess().Remove(eng::HandlerKey::Of("bot-test"));
    ASSERT_FALSE(neighbours.initialStates.empty());
    gd->userDataController()->SetupData(manager->protocol(), neighbours.initialStates[0]);
    ReachGarage();
  }
  void TearDown() override {
    RideTest::TearDown();
    server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  /// Frames of 1/60 s paced to the wall clock (the server's ticks run on it) until `done`.
  bool NetUntil(const std::function<bool()>& done, float seconds = 15.0f) {
    for (int i = 0; i < int(seconds * 60) && !done(); ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
    return done();
  }
  RideModeMultiplayerBaseController* online() const {
    return ride() ? dynamic_cast<RideModeMultiplayerBaseController*>(ride()->rideModeController()) : nullptr;
  }
  ServerBattleManager* battle() const { return world->FindObjectOfType<ServerBattleManager>(); }

  /// Queues the first car, takes the bot's battle start as the director takes it and rides until
  /// the race runs.
  void RaceTheBot() {
    const int car = neighbours.initialStates[0]->cars.at(0)->dictId;
    std::shared_ptr<Protocol::BattleInfoProxy> info;
    manager->protocol().battleStartEvent().onGetResponce().Add(eng::HandlerKey::Of("bot-test"), [&](auto i) { info = i; });
    manager->protocol().enterQueueRequest().Request(std::make_shared<Protocol::EnterQueueProxy>(car));
    ASSERT_TRUE(NetUntil([&] { return info != nullptr; }));
    manager->protocol().battleStartEvent().onGetResponce().Remove(eng::HandlerKey::Of("bot-test"));
    gd->lastSelectedMultiplayerBattleInfo = info;
    gd->SetLastSelectedTrackId(info->trackId);
    gd->SetLastSelectedCarId(car);
    gd->SetLastSelectedRideMode(RideMode::MULTIPLAYER_DRIFT_KING);
    States::Change<RideState>();
    ASSERT_TRUE(NetUntil([&] { return ride() && ride()->currentRideState() == Phase::riding; }));
  }
  /// The duel's result screen once the ride has finished.
  RideFinishedV2Panel* ResultScreen() {
    GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
    auto* panel = gui ? gui->GetPanelFromInstances<RideFinishedV2Panel>() : nullptr;
    return panel && panel->gameObject()->activeInHierarchy() ? panel : nullptr;
  }

  std::filesystem::path dir;
  std::unique_ptr<kvtest::ServerProcess> server;
  RecordingConnectionNeighbours neighbours;
  ServerManager* manager = nullptr;
};

TEST_F(LocalServerBotBattleTest, QueueRaceTheBotAndTakeTheReward) {
  const int car = neighbours.initialStates[0]->cars.at(0)->dictId;
  std::shared_ptr<Protocol::BattleInfoProxy> info;
  manager->protocol().battleStartEvent().onGetResponce().Add(eng::HandlerKey::Of("bot-test"), [&](auto i) { info = i; });
  manager->protocol().enterQueueRequest().Request(std::make_shared<Protocol::EnterQueueProxy>(car));
  ASSERT_TRUE(NetUntil([&] { return info != nullptr; }));
  manager->protocol().battleStartEvent().onGetResponce().Remove(eng::HandlerKey::Of("bot-test"));
  ASSERT_EQ(info->players.size(), 2u);

  // The battle start as the director takes it: the battle, its track and car, the online mode.
  gd->lastSelectedMultiplayerBattleInfo = info;
  gd->SetLastSelectedTrackId(info->trackId);
  gd->SetLastSelectedCarId(car);
  gd->SetLastSelectedRideMode(RideMode::MULTIPLAYER_DRIFT_KING);
  States::Change<RideState>();
  ASSERT_TRUE(NetUntil([&] { return ride() && ride()->currentRideState() == Phase::riding; }));
  ServerBattleManager* sync = battle();
  ASSERT_NE(sync, nullptr);
  ASSERT_NE(sync->playerCar(), nullptr);
  ASSERT_EQ(sync->oppCars().size(), 1u);

  // The race: the bot's car is out from under the track and moving.
  NetUntil([] { return false; }, 1.0f);
  ServerNetworkVehicle* bot = sync->oppCars()[0].get();
  ASSERT_NE(bot->baseInterpolationState(), nullptr) << "the bot's states arrive";
  const eng::Vector3 first = bot->transform()->position();
  EXPECT_GT(first.y, -100.0f);
  ASSERT_TRUE(NetUntil([&] { return (bot->transform()->position() - first).magnitude() > 2.0f; }, 5.0f))
      << "the bot drives";
  EXPECT_FALSE(bot->hasNetFail());
  EXPECT_GT(sync->playerCar()->lastUpdateTickDeliveredToServer(), 5) << "the server acknowledges the own states";

  // The time limit ends the ride; the reward follows, to the director's account controllers.
  ChestsController* chests = gd->chestsController();
  ASSERT_NE(chests, nullptr);
  chests->SetNextComboChestInSec(1234.0f);
  online()->SetRideLeftTime(0.05f);
  ASSERT_TRUE(NetUntil([&] { return ride()->currentRideState() == Phase::rideFinished; }));
  auto reward = online()->lastBattleReward;
  ASSERT_NE(reward, nullptr);
  ASSERT_EQ(reward->playerResults.size(), 2u);
  UserDataController* user = gd->userDataController();
  EXPECT_EQ(user->softMoney(), reward->moneyState->soft);
  EXPECT_EQ(user->allTimeWins, reward->allTimeWins);
  EXPECT_FLOAT_EQ(chests->NextComboChestInSec(), float(reward->nextComboChestIn) / 1000.0f);
  EXPECT_EQ(sync->battleState(), ServerBattleManager::BattleState::ResultReceived);
  ride()->ExitFromRaceToGarage();
  ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
}

TEST_F(LocalServerBotBattleTest, TheDuelEndsOnItsResultScreenWithTheRewardAndOneVideoBonus) {
  auto ads = eng::ScriptedAds::Create();
  AdsManager::InitAdsSdk(ads, AdsSettings{"0123abcd", "rewarded00000001", "interstitial0001"});
  AdsManager::TryLoadRewardedAds();
  RaceTheBot();
  online()->SetRideLeftTime(0.05f);
  ASSERT_TRUE(NetUntil([&] { return ride()->currentRideState() == Phase::rideFinished; }));
  auto reward = online()->lastBattleReward;
  ASSERT_NE(reward, nullptr);
  RideFinishedV2Panel* panel = ResultScreen();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->playerWon(), reward->won);
  EXPECT_EQ(panel->rewardPanelGO->activeSelf(), reward->won);
  if (reward->won) {
    const std::string coins = std::to_string(reward->reward->soft);
    EXPECT_TRUE(panel->rewardNoChestAddCoins->text() == coins || panel->rewardChestAddCoins->text() == coins);
  }
  EXPECT_FALSE(panel->winnerName->text().empty());
  EXPECT_FALSE(panel->loserName->text().empty());

  // The needle stopped on x3, the watched video asks for the bonus; the server pays it once.
  std::vector<std::shared_ptr<Protocol::BonusResultProxy>> answers;
  manager->protocol().multiplayerAdBonusRequest().onGetResponce().Add(eng::HandlerKey::Of("bot-test"),
                                                                      [&](auto a) { answers.push_back(a); });
  ASSERT_TRUE(NetUntil([] { return AdsManager::IsAdvertismentReady(); }, 2));
  TahoRewardSubpanel* taho = panel->tahoRewardSubpanel.get();
  taho->rotateArrow = false;
  taho->SetAngle(0);
  Step();
  panel->OnAdBonusButtonClick();
  ASSERT_TRUE(NetUntil([&] { return answers.size() == 1; }, 5));
  ASSERT_NE(answers[0], nullptr);
  EXPECT_TRUE(answers[0]->success);
  ASSERT_TRUE(answers[0]->gotMoney);
  EXPECT_EQ(answers[0]->gotMoney->soft, 2 * (reward->pendingAdReward ? reward->pendingAdReward->soft : 0));
  EXPECT_TRUE(panel->rewardedVideoWasShowed());
  manager->protocol().multiplayerAdBonusRequest().Request(std::make_shared<Protocol::IdProxy>(3));
  ASSERT_TRUE(NetUntil([&] { return answers.size() == 2; }, 5));
  EXPECT_FALSE(answers[1] && answers[1]->success) << "a second bonus for the same duel is refused";
  manager->protocol().multiplayerAdBonusRequest().onGetResponce().Remove(eng::HandlerKey::Of("bot-test"));
  panel->OnCloseButtonClick();
  ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
}

TEST_F(LocalServerBotBattleTest, AConcedeFromThePauseMenuReachesTheServerWhichEndsTheDuelAsALoss) {
  RaceTheBot();
  // The game's own ride services on the director's protocol, the live connection.
  gd->UseProtocol(manager->protocol(), &manager->onConnectAndLoginSuccess(), &manager->onReconnectAndLoginSuccess());
  GameRideServices services;
  RideNeighbours::SetServices(&services);
  RidePauseMenuPanel* menu = ShowPauseMenu();
  ASSERT_NE(menu, nullptr);
  menu->OnToGarageButtonClick();
  ASSERT_TRUE(NetUntil([&] { return ride()->currentRideState() == Phase::rideFinished; }, 5))
      << "the server ends the battle once the concede arrives";
  ASSERT_NE(online()->lastBattleReward, nullptr);
  EXPECT_FALSE(online()->lastBattleReward->won);
  RideFinishedV2Panel* panel = ResultScreen();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->playerWon());
  EXPECT_TRUE(panel->silverCupGroupGO->activeSelf());
  ride()->ExitFromRaceToGarage();
  ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
  RideNeighbours::SetServices(nullptr);
}

}  // namespace
}  // namespace game
