#pragma once
// Shared set-up of the battle synchronisation tests: the connection test's world (manual real clock,
// scheduler, connection manager on recording neighbours, loopback test server), logged in, with a
// physics ground and a small ride of the test's own that builds physics cars on a row of spawn points
// and plain objects as pickups. The server is scripted by hand: events are pushed to the session and
// the fixture waits for them to arrive with frames of no time; game time moves only in Tick (one
// frame of exactly one battle tick).
//
// Car states are told apart by their drift points: the state of player p at tick t carries
// 1000 * p + t and sits at x = t, 5 m up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "game/online/battle/battle_ride.h"
#include "game/online/battle/server_battle_manager.h"
#include "game/online/battle/server_network_vehicle.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/vehicle_factory.h"
#include "server/payload_defaults.h"
#include "tests/game/online/connection/connection_test_support.h"

namespace game::test {

/// Every log entry while it lives.
struct SyncLogCapture {
  SyncLogCapture() { id = eng::Log::Subscribe([this](const eng::LogEntry& e) { entries.push_back(e); }); }
  ~SyncLogCapture() { eng::Log::Unsubscribe(id); }
  int Count(eng::LogType type, const std::string& message) const {
    int n = 0;
    for (const auto& e : entries) n += e.type == type && e.message == message;
    return n;
  }
  bool HasErrorWith(const std::string& part) const {
    for (const auto& e : entries)
      if (e.type == eng::LogType::Error && e.message.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<eng::LogEntry> entries;
  int id = 0;
};

/// The ride side of the battle: cars on spawn points (x = 5 * playerNum), pickups as plain objects.
class TestBattleRide final : public IBattleRide {
 public:
  static eng::Vector3 SpawnPoint(int playerNum) { return {5.0f * float(playerNum), 0.7f, 0}; }

  BaseVehicle* SpawnParticipant(const std::shared_ptr<Protocol::PlayerInfoProxy>& player) override {
    BaseVehicle* car = VehicleFactory::CreateVehicle(SpawnPoint(player->playerNum), eng::Quaternion::identity,
                                                     "drift_coupe");
    if (car && layer) car->gameObject()->SetLayerRecursively(layer);
    if (car) cars.push_back({player->playerNum, car});
    return car;
  }
  void DestroyParticipant(int playerNum) override {
    destroyed.push_back(playerNum);
    std::erase_if(cars, [&](const Car& c) {
      if (c.playerNum != playerNum) return false;
      if (BaseVehicle* car = c.car.get()) eng::Destroy(car->gameObject());
      return true;
    });
  }
  eng::GameObject* SpawnOnTrackDrop(int dictId, const Protocol::Vector3Proxy& at) override {
    auto* drop = eng::GameObject::Create("drop " + std::to_string(dictId));
    drop->transform()->SetPosition({at.x, at.y, at.z});
    ++dropsSpawned;
    return drop;
  }
  eng::Event<>& finishReached() override { return finish; }
  int localDriftPoints() const override { return 0; }
  void ExitToGarage() override { ++exitsToGarage; }

  BaseVehicle* CarOf(int playerNum) const {
    for (const Car& c : cars)
      if (c.playerNum == playerNum) return c.car.get();
    return nullptr;
  }

  struct Car {
    int playerNum;
    eng::Ref<BaseVehicle> car;
  };
  /// The physics layer of this ride's cars (0: the default).
  int layer = 0;
  std::vector<Car> cars;
  std::vector<int> destroyed;
  int dropsSpawned = 0;
  int exitsToGarage = 0;
  eng::Event<> finish;
};

class BattleSyncTest : public ConnectionTest {
 public:
  BattleSyncTest() {
    eng::PhysicsWorld::Of(world);
    GlobalOverallSettings();
    auto* ground = eng::GameObject::Create("Ground");
    ground->SetTag("surface_asphalt");
    auto* box = ground->AddComponent<eng::BoxCollider>();
    box->SetSize({400, 2, 400});
    box->SetCenter({0, -1, 0});
    ServeUserState();
    neighbours.dictionaryLoadsAtOnce = true;
    // Acknowledgements are pushed by the tests; confirmations are never answered.
    server.SetReply("a", eng::net::ScriptedReply::None());
    server.SetReply("c", eng::net::ScriptedReply::None());
    manager->ConnectAndLogin(false);
    EXPECT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes.empty() ? "" : outcomes.back(), "success");
    auto login = server.WaitForLogin(std::chrono::seconds(2));
    session = login.value_or(0);
    manager->protocol().worldStateEvent().onGetResponce().Add(eng::HandlerKey::Of("test-d"),
                                                              [this](auto) { ++worldStatesReceived; });
    battle = eng::GameObject::Create("ServerBattleManager")->AddComponent<ServerBattleManager>();
    battle->SetRide(&ride);
  }
  ~BattleSyncTest() override {
    if (battle) battle->SetRide(nullptr);
  }

  static std::shared_ptr<Protocol::PlayerInfoProxy> Player(int playerNum, bool isYou) {
    return std::make_shared<Protocol::PlayerInfoProxy>(playerNum, isYou, false, nullptr, nullptr);
  }
  /// A battle of `players` participants (the local player is number `you`) at 10 ticks per second.
  static std::shared_ptr<Protocol::BattleInfoProxy> Battle(NetworkMode mode, int players = 2, int you = 0,
                                                           int ticksPerSec = 10) {
    Protocol::ProxyList<Protocol::PlayerInfoProxy> list;
    for (int i = 0; i < players; ++i) list.push_back(Player(i, i == you));
    return std::make_shared<Protocol::BattleInfoProxy>(1, BattleModeType::LeagueDuel, ticksPerSec, mode, 1,
                                                       std::move(list));
  }

  /// The state of player p at tick t (see the file comment).
  static std::shared_ptr<Protocol::PlayerStateProxy> State(int playerNum, int tick, bool netFail = false) {
    CarStateData s;
    s.isNetFail = false;
    s.position = {float(tick), 5.0f, 0};
    s.rotation = eng::Quaternion::identity;
    s.driftPoints = 1000 * playerNum + tick;
    return std::make_shared<Protocol::PlayerStateProxy>(playerNum, 0, netFail, netFail ? std::nullopt
                                                                                        : std::optional(s.Serialize()));
  }
  /// World states of these ticks, every player of `players` in each (an empty list: the closing state).
  static Protocol::WorldStateArrayProxy Batch(const std::vector<int>& ticks, int players = 2) {
    Protocol::WorldStateArrayProxy batch;
    for (int t : ticks) {
      Protocol::ProxyList<Protocol::PlayerStateProxy> states;
      for (int p = 0; p < players; ++p) states.push_back(State(p, t));
      batch.a.push_back(std::make_shared<Protocol::WorldStateProxy>(t, std::move(states)));
    }
    return batch;
  }
  static Protocol::WorldStateArrayProxy Closing(int tick) {
    Protocol::WorldStateArrayProxy batch;
    batch.a.push_back(std::make_shared<Protocol::WorldStateProxy>(tick, Protocol::ProxyList<Protocol::PlayerStateProxy>{}));
    return batch;
  }

  /// Pushes a server event and waits until the client has handled it.
  template <class P>
  void PushAndWait(const std::string& command, const P& payload, const std::function<bool()>& arrived) {
    server.Push(session, command, kvserver::WritePayload(payload));
    ASSERT_TRUE(PumpUntil(arrived)) << command;
  }
  void PushWorld(const Protocol::WorldStateArrayProxy& batch) {
    const int before = worldStatesReceived;
    PushAndWait("d", batch, [&] { return worldStatesReceived > before; });
  }
  void StartRace() {
    PushAndWait("race_start_event", Protocol::EmptyProxy{}, [&] { return battle->isBattleInProgress(); });
  }
  void Ack(int id) {
    ServerNetworkVehicle* own = battle->playerCar();
    PushAndWait("b", Protocol::IdProxy(id), [&] { return own && own->lastUpdateTickDeliveredToServer() >= id; });
  }
  /// One frame of exactly one battle tick of game time (no real time).
  void Tick(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) world.StepFrame(battle->tickDuration(), 0.0f);
  }
  /// The drift points of the newest state handed to the opponent; -1 before any.
  static int LastPlayed(const ServerNetworkVehicle* opponent) {
    auto s = opponent->nextInterpolationState() ? opponent->nextInterpolationState()
                                                : opponent->baseInterpolationState();
    return s ? s->driftPoints : -1;
  }
  /// The ids of the "c" confirmations the server received, in order.
  std::vector<int> Confirmations() const {
    std::vector<int> ids;
    for (const auto& r : server.records())
      if (r.kind == eng::net::ServerRecord::Kind::Extension && r.command == "c") ids.push_back(Protocol::IdProxy(r.params).id);
    return ids;
  }

  TestBattleRide ride;
  ServerBattleManager* battle = nullptr;
  int session = 0;
  int worldStatesReceived = 0;
};

}  // namespace game::test
