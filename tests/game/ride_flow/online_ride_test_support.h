/*
 * A test body starts in the garage with a live session: SetUp builds the offline world, starts the
 * server, scripts the login reply, connects, and only then goes to the garage. From there
 * EnterOnline stores the battle and returns once the server has received the ready request, and
 * StartRace pushes the start event and waits for riding. Traffic is checked from the server's
 * side, through its records, and pushes go to the session number kept at login. The waits are
 * bounded, so a missing message fails the test instead of hanging it.
 */
#pragma once
// Online rides against a scripted loopback server: the ride test's world and garage, plus a
// connection manager (a kept object, on recording neighbours) logged in to a TestServer. The
// dictionary adds leagues 1 (40 s) and 2 (60 s) to the ride test's tracks 1, 2 and 4. Network waits step frames of
// 1/60 s with short sleeps, so the ride's clocks move as in a real run.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/net/test_server.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/online/battle/server_battle_manager.h"
#include "game/online/battle/server_network_vehicle.h"
#include "game/online/connection/connection_neighbours.h"
#include "game/online/connection/server_manager.h"
#include "game/ride/ride_mode_multiplayer_controllers.h"
#include "ride_flow_test_support.h"
#include "server/payload_defaults.h"

namespace game::test {

// The pointer itself is not const, so inline is what lets several test files include this header
// without a duplicate definition at link time.
inline const char* kOnlineDictionary = R"({
  "vehicles": [{"id": 1, "enabled": true, "vehicleSettingsName": "drift_coupe"}],
  "tracks": [
    {"id": 1, "enabled": true, "name": "Test Sprint", "sceneName": "track_port", "configPrefabName": "cfg_a",
     "rideDurationSeconds": 0, "lapsCount": 3},
    {"id": 2, "enabled": true, "name": "Test Short", "sceneName": "track_port", "configPrefabName": "cfg_a",
     "rideDurationSeconds": 90, "lapsCount": 1},
    {"id": 4, "enabled": true, "name": "Test Zones", "sceneName": "track_port", "configPrefabName": "cfg_a",
     "rideModePrefabPath": "RideModes/DRIFT_KING", "rideDurationSeconds": 90, "lapsCount": 2}],
  "leagues": [{"id": 1, "maxRaceDurationSec": 40}, {"id": 2, "maxRaceDurationSec": 60}],
  "commonSettings": {"commonRideDurationSeconds": 20}
})";

class OnlineRideTest : public RideTest {
 protected:
  using RideState = RideManager::RideState;

  void SetUp() override {
    RideTest::SetUp();
    // RideTest::SetUp has already loaded its own text, which has no leagues, so this load has to
    // come after it.
    ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(kOnlineDictionary));
    server = std::make_unique<eng::net::TestServer>();
    Protocol::UserStateProxy state;
    state.id = 42;
    state.name = std::string("Driver");
    server->SetReply("user_state_request", eng::net::ScriptedReply::Canned(kvserver::WritePayload(state), {},
                                                                           "user_state_response"));
    server->SetReply("a", eng::net::ScriptedReply::None());
    server->SetReply("c", eng::net::ScriptedReply::None());
    auto* go = eng::GameObject::Create("ServerManager");
    // ReachGarage and the rides load other scenes; without this the manager and its connection
    // would go with the old one.
    eng::DontDestroyOnLoad(go);
    manager = go->AddComponent<ServerManager>();
    ServerManagerSettings settings;
    settings.connectToCustomHost = true;
    settings.customHostToConnect.id = "local";
    settings.customHostToConnect.serverUrl = "127.0.0.1";
    settings.customHostToConnect.tcpPort = server->tcpPort();
    settings.customHostToConnect.udpPort = server->udpPort();
    settings.customHostToConnect.serverZone = "test";
    neighbours.dictionaryLoadsAtOnce = true;
    manager->Configure(settings, neighbours.all());
    DI::DependencyInjector::UpdateRegisteredObject(manager);
    world->StepFrame(0, 0);
    bool done = false;
    manager->onConnectAndLoginSuccess().Add(eng::HandlerKey::Of("online-test"), [&done] { done = true; });
    manager->ConnectAndLogin(true);
    ASSERT_TRUE(NetUntil([&] { return done; }));
    // The handler refers to the local done, which dies with this function; left registered, a
    // later login would write through a dangling reference.
    manager->onConnectAndLoginSuccess().Remove(eng::HandlerKey::Of("online-test"));
    // With no login seen within two seconds the session is 0, the field's initial value.
    session = server->WaitForLogin(std::chrono::seconds(2)).value_or(0);
    ReachGarage();
  }
  // The world goes first, so the objects in it are destroyed while the server they talk to still
  // exists.
  void TearDown() override {
    RideTest::TearDown();
    server.reset();
  }

  /// Steps frames of 1/60 s (with a short sleep each) until `done`, at most `seconds` of ride time.
  bool NetUntil(const std::function<bool()>& done, float seconds = 10.0f) {
    // The limit counts frames, not real time: the default 10 s allows 600 frames, whose sleeps add
    // up to at least 0.18 s. A condition that already holds steps no frame at all.
    for (int i = 0; i < int(seconds * 60) && !done(); ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
  }
  std::size_t Received(const std::string& command) const {
    return server->Count(eng::net::ServerRecord::Kind::Extension, command);
  }
  /// The payloads the server received with `command`, oldest first.
  template <class P>
  std::vector<P> ReceivedPayloads(const std::string& command) const {
    std::vector<P> out;
    for (const auto& r : server->records())
      if (r.kind == eng::net::ServerRecord::Kind::Extension && r.command == command) out.emplace_back(r.params);
    return out;
  }
  // Needs the session number, so it works only once SetUp has logged in.
  template <class P>
  void Push(const std::string& command, P payload) {
    server->Push(session, command, kvserver::WritePayload(std::move(payload)));
  }

  // Car 1 is the only vehicle in this dictionary; the user info stays at its defaults.
  static std::shared_ptr<Protocol::PlayerInfoProxy> Player(int playerNum, bool isYou, bool spectator = false) {
    auto car = std::make_shared<Protocol::CarProxy>();
    car->dictId = 1;
    auto info = std::make_shared<Protocol::UserInfoProxy>();
    return std::make_shared<Protocol::PlayerInfoProxy>(playerNum, isYou, spectator, info, car);
  }
  static std::shared_ptr<Protocol::BattleInfoProxy> Battle(Protocol::ProxyList<Protocol::PlayerInfoProxy> players,
                                                           int league = 1) {
    return std::make_shared<Protocol::BattleInfoProxy>(league, BattleModeType::LeagueDuel, 10, NetworkMode::Default,
                                                       1, std::move(players));
  }

  /// Enters the online ride of `mode` on the track for the battle and waits for its ready request.
  void EnterOnline(RideMode mode, std::shared_ptr<Protocol::BattleInfoProxy> battle, int track = 1) {
    gd->lastSelectedMultiplayerBattleInfo = std::move(battle);
    // Counted before EnterRide, because the request may arrive while that steps its frames. A
    // second ride in the same test starts with 1 already received and has to wait for 2, so an old
    // request can't end the wait.
    const std::size_t before = Received("ready_to_battle_request");
    EnterRide(mode, track);
    ASSERT_TRUE(NetUntil([&] { return Received("ready_to_battle_request") > before; }));
  }
  /// The server starts the race; waits for riding.
  void StartRace(float countdownSeconds = 10.0f) {
    Push("race_start_event", Protocol::EmptyProxy{});
    // Two seconds are added for the message to arrive: the default countdown of 10 s gives 12 s,
    // or 720 frames.
    ASSERT_TRUE(NetUntil([&] { return ride() && ride()->currentRideState() == RideState::riding; },
                         countdownSeconds + 2.0f));
  }
  // Null outside a ride and also when the ride's mode controller is not a multiplayer one.
  RideModeMultiplayerBaseController* online() const {
    return ride() ? dynamic_cast<RideModeMultiplayerBaseController*>(ride()->rideModeController()) : nullptr;
  }
  ServerBattleManager* battle() const { return world->FindObjectOfType<ServerBattleManager>(); }

  std::unique_ptr<eng::net::TestServer> server;
  // A fixture member, so it is still alive when TearDown destroys the world and the manager that
  // was configured with it.
  RecordingConnectionNeighbours neighbours;
  // Not owned here: it belongs to its game object and must not be used after TearDown.
  ServerManager* manager = nullptr;
  int session = 0;
};

}  // namespace game::test
