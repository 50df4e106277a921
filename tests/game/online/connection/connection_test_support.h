#pragma once
// Shared set-up of the connection tests: a world on a manual real clock with the scheduler, a
// connection manager on recording neighbours, and a loopback test server. Waiting for the server
// pumps frames that do not move real time (no time-out runs out while the network answers);
// time-outs are reached by moving real time explicitly.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/net/test_server.h"
#include "game/core/time_helper.h"
#include "game/online/connection/server_manager.h"
#include "server/payload_defaults.h"

namespace game::test {

class ConnectionTest : public ::testing::Test {
 public:
  ConnectionTest() {
    eng::Services::ResetAll();
    TimeHelper::Spawn();
    manager = eng::GameObject::Create("ServerManager")->AddComponent<ServerManager>();
    ServerManagerSettings settings;
    settings.hostType = HostType::DEV;
    manager->Configure(settings, neighbours.all());
    neighbours.hosts = {Host("host-a")};
    neighbours.clusterHostCount = 2;
    manager->onConnectAndLoginSuccess().Add(eng::HandlerKey::Of("t-success"), [this] { outcomes.push_back("success"); });
    manager->onConnectAndLoginFail().Add(eng::HandlerKey::Of("t-fail"), [this](std::string reason, bool all) {
      outcomes.push_back(reason + (all ? " (all)" : ""));
    });
    manager->onConnectionLost().Add(eng::HandlerKey::Of("t-lost"),
                                    [this](std::string reason) { outcomes.push_back("lost " + reason); });
    world.StepFrame(0.0f, 0.0f);  // Start: the ping controller
  }
  ~ConnectionTest() override {
    eng::Services::ResetAll();
  }

  ServerHostParams Host(std::string id, std::uint16_t udpPort = 1) const {
    ServerHostParams host;
    host.id = std::move(id);
    host.serverUrl = "127.0.0.1";
    host.tcpPort = server.tcpPort();
    host.udpPort = udpPort == 1 ? server.udpPort() : udpPort;
    host.serverZone = "test";
    return host;
  }
  /// Custom-host mode on `host`.
  void UseCustomHost(const ServerHostParams& host) {
    ServerManagerSettings settings = manager->settings();
    settings.connectToCustomHost = true;
    settings.customHostToConnect = host;
    manager->Configure(settings, neighbours.all());
  }

  /// Pumps frames without moving real time until `done`, at most a few wall seconds.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      world.StepFrame(0.0f, 0.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  /// Pumps a few frames of no time, so that whatever the server already sent arrives.
  void Settle() {
    for (int i = 0; i < 50; ++i) {
      world.StepFrame(0.0f, 0.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  /// Moves real time by `seconds` in frames of 0.1 s.
  void Advance(double seconds) {
    const double end = eng::Time::realtimeSinceStartupAsDouble() + seconds;
    while (eng::Time::realtimeSinceStartupAsDouble() < end - 1e-9) world.StepFrame(0.1f, 0.1f);
  }

  /// The login answer with a dictionary address and version.
  static eng::net::TypedObject LoginData(const std::string& url) {
    eng::net::TypedObject data;
    data.PutString("client_dict_url", url);
    data.PutInt("client_dict_version", 7);
    return data;
  }
  /// The server answers the account-state request with a small account.
  void ServeUserState(std::chrono::milliseconds delay = {}) {
    Protocol::UserStateProxy state;
    state.id = 42;
    state.name = std::string("Driver");
    server.SetReply("user_state_request",
                    eng::net::ScriptedReply::Canned(kvserver::WritePayload(state), delay, "user_state_response"));
  }
  std::size_t SentCount(const std::string& command) const { return server.Count(eng::net::ServerRecord::Kind::Extension, command); }

  eng::World world;
  eng::net::TestServer server;
  RecordingConnectionNeighbours neighbours;
  ServerManager* manager = nullptr;
  std::vector<std::string> outcomes;
};

/// A fixture made by hand inside a test, one per table case (the test's own fixture is reset first).
struct FreshFixture : ConnectionTest {
  void TestBody() override {}
};

}  // namespace game::test
