// Two game clients on one machine race each other through the local game server (in process, on
// loopback): each has its own connection manager, account and battle synchronisation in one world
// (their cars on two physics layers that do not meet). They queue in the same league, are matched,
// get ready, drive along x, see each other's car follow the other's driving, send their results and
// get their rewards.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "game/content/db.h"
#include "server/game_server.h"
#include "server/server_clock.h"
#include "server/server_settings.h"
#include "tests/game/online/battle/battle_sync_test_support.h"
#include "tests/support/lossy_udp_relay.h"
#include "tests/support/unique_temp_dir.h"

namespace game::test {
namespace {

constexpr int kLayers[2] = {20, 21};

/// One client: its connection, its battle synchronisation and its ride, cars on its own layer.
struct Client {
  std::string user;
  int layer = 0;
  RecordingConnectionNeighbours neighbours;
  ServerManager* manager = nullptr;
  std::vector<std::string> outcomes;
  std::shared_ptr<Protocol::BattleInfoProxy> battleInfo;
  std::shared_ptr<Protocol::BattleRewardProxy> reward;
  TestBattleRide ride;
  ServerBattleManager* battle = nullptr;

  void Make(const ServerHostParams& host) {
    neighbours.identityUserId = user;
    neighbours.dictionaryLoadsAtOnce = true;
    manager = eng::GameObject::Create("ServerManager " + user)->AddComponent<ServerManager>();
    ServerManagerSettings settings;
    settings.connectToCustomHost = true;
    settings.customHostToConnect = host;
    manager->Configure(settings, neighbours.all());
    manager->onConnectAndLoginSuccess().Add(eng::HandlerKey::Of("ok"), [this] { outcomes.push_back("success"); });
    manager->onConnectAndLoginFail().Add(eng::HandlerKey::Of("fail"),
                                         [this](std::string reason, bool) { outcomes.push_back(reason); });
    Protocol& p = manager->protocol();
    p.battleStartEvent().onGetResponce().Add(eng::HandlerKey::Of("start"), [this](auto info) { battleInfo = info; });
    p.battleRewardEvent().onGetResponce().Add(eng::HandlerKey::Of("reward"), [this](auto r) { reward = r; });
    ride.layer = layer;
  }
  int ownNum() const {
    for (const auto& p : battleInfo->players)
      if (p->isYou) return p->playerNum;
    return -1;
  }
  BaseVehicle* ownCar() const { return ride.CarOf(ownNum()); }
};

class LocalServerBattleTest : public ::testing::Test {
 public:
  LocalServerBattleTest() {
    eng::Services::ResetAll();
    eng::PhysicsWorld::Of(world);
    GlobalOverallSettings();
    TimeHelper::Spawn();
    auto* ground = eng::GameObject::Create("Ground");
    ground->SetTag("surface_asphalt");
    auto* box = ground->AddComponent<eng::BoxCollider>();
    box->SetSize({400, 2, 400});
    box->SetCenter({0, -1, 0});
    eng::Physics::IgnoreLayerCollision(kLayers[0], kLayers[1], true);

    dir = kvtest::UniqueTempDir("kv-battle-e2e-");
    settings.dataDir = dir / "server";
    std::filesystem::create_directories(settings.dataDir);
    settings.dictionaryFile = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json";
    settings.tcpPort = 0;
    settings.udpPort = 0;
    settings.web = false;
    settings.botWaitMs = 60'000;  // the two players meet each other, not the bot
    server = std::make_unique<kvserver::GameServer>(settings, clock);
    std::string error;
    EXPECT_TRUE(server->Start(&error)) << error;
    std::ifstream in(settings.dictionaryFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(text.str()));

  }
  /// The two clients, reaching the server's UDP port at `udpPort` (0: the server's own).
  void MakeClients(std::uint16_t udpPort = 0) {
    ServerHostParams host;
    host.id = "local-1";
    host.serverUrl = "127.0.0.1";
    host.tcpPort = server->tcpPort();
    host.udpPort = udpPort != 0 ? udpPort : server->udpPort();
    host.serverZone = settings.zone;
    for (int i = 0; i < 2; ++i) {
      clients[i].user = "racer-" + std::to_string(i);
      clients[i].layer = kLayers[i];
      clients[i].Make(host);
    }
    world.StepFrame(0, 0);
  }
  /// Logs both clients in, queues them, builds their battle synchronisation and waits for the race.
  void StartRace();
  /// Drives each own car along x at `speed` m/s for `frames` ticks of real time.
  void Drive(int frames, const float (&speed)[2]);
  /// Each client sends its result (`points` drift points) at the tick after its current one and
  /// finishes there.
  void SendResults(const int (&points)[2]) {
    for (int i = 0; i < 2; ++i) {
      Client& c = clients[i];
      auto result = std::make_shared<Protocol::BattleResultProxy>();
      result->dp = points[i];
      result->lastDataId = c.battle->currentLocalTick() + 1;
      c.manager->protocol().battleResultRequest().Request(result);
      c.battle->SetFinishPlayerTick(c.battle->currentLocalTick() + 1);
    }
  }
  ~LocalServerBattleTest() override {
    for (Client& c : clients)
      if (c.battle) c.battle->SetRide(nullptr);
    world.Quit();
    server->Stop();
    eng::Services::ResetAll();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  /// Frames of no time until `done`, at most a few wall seconds.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      world.StepFrame(0.0f, 0.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  eng::World world;
  std::filesystem::path dir;
  kvserver::ServerSettings settings;
  std::shared_ptr<kvserver::ManualServerClock> clock = std::make_shared<kvserver::ManualServerClock>();
  std::unique_ptr<kvserver::GameServer> server;
  Client clients[2];
};

void LocalServerBattleTest::StartRace() {
  for (Client& c : clients) c.manager->ConnectAndLogin(true);
  ASSERT_TRUE(PumpUntil([&] { return !clients[0].outcomes.empty() && !clients[1].outcomes.empty(); }));
  for (Client& c : clients) {
    ASSERT_EQ(c.outcomes, std::vector<std::string>{"success"}) << c.user;
    ASSERT_FALSE(c.neighbours.initialStates.empty());
    ASSERT_FALSE(c.neighbours.initialStates[0]->cars.empty()) << "a new account owns its starter car";
    const int car = c.neighbours.initialStates[0]->cars[0]->dictId;
    c.manager->protocol().enterQueueRequest().Request(std::make_shared<Protocol::EnterQueueProxy>(car));
  }
  ASSERT_TRUE(PumpUntil([&] { return clients[0].battleInfo && clients[1].battleInfo; }));
  EXPECT_NE(clients[0].ownNum(), clients[1].ownNum());
  ASSERT_EQ(clients[0].battleInfo->players.size(), 2u) << "matched with each other, no bot";

  for (Client& c : clients) {
    c.battle = eng::GameObject::Create("ServerBattleManager " + c.user)->AddComponent<ServerBattleManager>();
    c.battle->m_serverManager = c.manager;
    c.battle->SetRide(&c.ride);
    ASSERT_TRUE(c.battle->Initialize(c.battleInfo));
    ASSERT_NE(c.battle->playerCar(), nullptr);
    ASSERT_EQ(c.battle->oppCars().size(), 1u);
    c.manager->protocol().readyToBattleRequest().Request(Protocol::EmptyProxy::instance());
  }
  ASSERT_TRUE(PumpUntil([&] { return clients[0].battle->isBattleInProgress() && clients[1].battle->isBattleInProgress(); }));
}

void LocalServerBattleTest::Drive(int frames, const float (&speed)[2]) {
  const float tick = clients[0].battle->tickDuration();
  for (int frame = 0; frame < frames; ++frame) {
    for (int i = 0; i < 2; ++i) {
      BaseVehicle* car = clients[i].ownCar();
      const eng::Vector3 at = TestBattleRide::SpawnPoint(clients[i].ownNum()) + eng::Vector3(speed[i] * tick * float(frame), 0, 5);
      car->rigidbody()->SetPosition(at);
      car->rigidbody()->SetVelocity({speed[i], 0, 0});
    }
    world.StepFrame(tick, tick);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

TEST_F(LocalServerBattleTest, TwoClientsOnOneMachineRaceEachOtherAndGetTheirRewards) {
  MakeClients();
  ASSERT_NO_FATAL_FAILURE(StartRace());
  // Three seconds of racing: each own car driven along x at its own speed, in real time.
  const float speed[2] = {6.0f, 9.0f};
  Drive(30, speed);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(clients[i].user);
    const Client& me = clients[i];
    const Client& other = clients[1 - i];
    ServerNetworkVehicle* copy = me.battle->oppCars()[0].get();
    ASSERT_NE(copy->baseInterpolationState(), nullptr) << "the other client's states arrived";
    BaseVehicle* copyCar = me.ride.CarOf(other.ownNum());
    const float otherX = other.ownCar()->transform()->position().x;
    const float copyX = copyCar->transform()->position().x;
    EXPECT_GT(copyCar->transform()->position().y, -10.0f) << "no longer parked under the track";
    EXPECT_GT(copyX, TestBattleRide::SpawnPoint(other.ownNum()).x + 3.0f) << "the copy follows the other's driving";
    EXPECT_LT(std::abs(otherX - copyX), speed[1 - i] * 1.5f) << "a few ticks behind at most";
    EXPECT_GT(me.battle->playerCar()->lastUpdateTickDeliveredToServer(), 5) << "the server acknowledged the own states";
    EXPECT_FALSE(me.battle->isConnectionInterrupted());
  }

  // Results: the faster one drifted more.
  const int points[2] = {300, 500};
  SendResults(points);
  ASSERT_TRUE(PumpUntil([&] { return clients[0].reward && clients[1].reward; }));
  EXPECT_FALSE(clients[0].reward->won);
  EXPECT_TRUE(clients[1].reward->won);
  for (Client& c : clients) {
    EXPECT_EQ(c.battle->battleState(), ServerBattleManager::BattleState::ResultReceived);
    ASSERT_EQ(c.reward->playerResults.size(), 2u);
  }
}

// The same race with a fifth of the datagrams lost each way and the rest delayed by up to 100 ms
// (so they also come out of order): every world-state batch carries the ticks the client has not
// confirmed, so a lost one costs a tick or two and each client's copy of the other car keeps up
// with it to the end; the history is completed after the results.
TEST_F(LocalServerBattleTest, ALossyJitteryNetworkCostsTheOpponentOnlyAFewTicks) {
  kvtest::LossyUdpRelay relay(server->udpPort(), {.loss = 0.2, .maxDelayMs = 100, .seed = 7, .spare = [](auto bytes) {
                                // The UDP handshake passes (its own retries are not what this test is about).
                                return bytes.size() > 2 && (bytes[2] == 1 || bytes[2] == 2);
                              }});
  MakeClients(relay.port());
  ASSERT_NO_FATAL_FAILURE(StartRace());
  const float speed[2] = {6.0f, 9.0f};
  Drive(50, speed);
  EXPECT_GT(relay.droppedDown(), 10) << "world states were lost on the way";
  EXPECT_GT(relay.deliveredDown(), 40) << "world states went over UDP";
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(clients[i].user);
    const Client& me = clients[i];
    const Client& other = clients[1 - i];
    ASSERT_NE(me.battle->oppCars()[0]->baseInterpolationState(), nullptr);
    const float otherX = other.ownCar()->transform()->position().x;
    const float copyX = me.ride.CarOf(other.ownNum())->transform()->position().x;
    EXPECT_GT(copyX, TestBattleRide::SpawnPoint(other.ownNum()).x + 20.0f) << "the copy drove on to the end";
    EXPECT_LT(std::abs(otherX - copyX), speed[1 - i] * 1.5f) << "a few ticks behind at most";
    EXPECT_GT(me.battle->raceHistory()->hasDataForTicks(), 35) << "no tick was lost for good";
  }
  const int points[2] = {300, 500};
  SendResults(points);
  ASSERT_TRUE(PumpUntil([&] { return clients[0].reward && clients[1].reward; }));
  EXPECT_TRUE(clients[1].reward->won);
  for (Client& c : clients) EXPECT_TRUE(c.battle->raceHistory()->isCompleted()) << c.user;
}

}  // namespace
}  // namespace game::test
