// Against the local game server (in process, loopback, its own web server off): the connection
// manager logs in, gets the account state and opens UDP; when the server goes away and comes back
// on the same ports, the reconnect logs in again. The wall time of the login is written to the
// test's record ("login_ms") and printed, never asserted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "server/game_server.h"
#include "server/server_clock.h"
#include "server/server_settings.h"
#include "tests/game/online/connection/connection_test_support.h"
#include "tests/support/unique_temp_dir.h"

namespace game::test {
namespace {

class LocalServerLoginTest : public ConnectionTest {
 public:
  LocalServerLoginTest() {
    dir = kvtest::UniqueTempDir("kv-conn-e2e-");
    kvserver::ServerSettings& s = serverSettings;
    s.dataDir = dir;
    s.dictionaryFile = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json";
    s.tcpPort = 0;
    s.udpPort = 0;
    s.web = false;
    game = std::make_unique<kvserver::GameServer>(s, std::make_shared<kvserver::ManualServerClock>());
    std::string error;
    EXPECT_TRUE(game->Start(&error)) << error;
    ServerHostParams host;
    host.id = "local-1";
    host.serverUrl = "127.0.0.1";
    host.tcpPort = game->tcpPort();
    host.udpPort = game->udpPort();
    host.serverZone = s.zone;
    UseCustomHost(host);
    neighbours.dictionaryLoadsAtOnce = true;
    // As with every real identity provider: the reconnect's login, which carries no password,
    // then reaches the same account.
    neighbours.identityPassword.clear();
  }
  ~LocalServerLoginTest() override {
    game->Stop();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  kvserver::ServerSettings serverSettings;
  std::unique_ptr<kvserver::GameServer> game;
};

TEST_F(LocalServerLoginTest, LogsInAndGetsTheAccountState) {
  const auto start = std::chrono::steady_clock::now();
  manager->ConnectAndLogin(true);
  ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
  const auto loginMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("login_ms", std::to_string(loginMs));
  std::printf("login_ms=%.1f\n", loginMs);
  ASSERT_EQ(outcomes, std::vector<std::string>{"success"});
  ASSERT_EQ(neighbours.initialStates.size(), 1u);
  EXPECT_GT(neighbours.initialStates[0]->id, 0);
  ASSERT_EQ(neighbours.dictionaryUrls.size(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return manager->udpWasInitializedSuccessfull(); }));
  ASSERT_TRUE(PumpUntil([&] { return !manager->protocol().clientInitFinishedRequest().isWaitingForResponce(); }));
}

TEST_F(LocalServerLoginTest, AServerRestartBringsTheReconnectBack) {
  std::vector<std::string> reconnects;
  manager->onReconnectAndLoginSuccess().Add(eng::HandlerKey::Of("t-reconnected"),
                                            [&](bool) { reconnects.push_back("reconnected"); });
  manager->ConnectAndLogin(true);
  ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
  ASSERT_EQ(outcomes, std::vector<std::string>{"success"});
  ASSERT_TRUE(PumpUntil([&] { return !manager->protocol().clientInitFinishedRequest().isWaitingForResponce(); }));
  const std::int64_t accountId = neighbours.initialStates.at(0)->id;

  // The server stops: the game sees the loss, pauses, and a second later starts reconnecting,
  // which fails while nothing listens.
  const std::uint16_t tcp = game->tcpPort(), udp = game->udpPort();
  game->Stop();
  ASSERT_TRUE(PumpUntil([&] { return outcomes.size() == 2; }));
  EXPECT_TRUE(outcomes[1].starts_with("lost ")) << outcomes[1];
  Advance(1.05);
  ReconnectAndLoginSequence* reconnect = manager->reconnectSequence();
  ASSERT_NE(reconnect, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return reconnect->currentState() == ReconnectAndLoginSequence::SequenceState::WAITING_TO_CONNECT; }));
  EXPECT_FALSE(manager->isConnected());
  EXPECT_EQ(neighbours.pauses, std::vector<bool>{true});

  // It comes back on the same ports with the same accounts: the next attempt logs in again as the
  // same player (unpausing is the director's answer to the reconnect's success, not the manager's).
  serverSettings.tcpPort = tcp;
  serverSettings.udpPort = udp;
  game = std::make_unique<kvserver::GameServer>(serverSettings, std::make_shared<kvserver::ManualServerClock>());
  std::string error;
  ASSERT_TRUE(game->Start(&error)) << error;
  Advance(reconnect->waitingToReconnectTimeout() + 0.1);
  ASSERT_TRUE(PumpUntil([&] { return !reconnects.empty(); }));
  EXPECT_EQ(manager->reconnectSequence(), nullptr);
  EXPECT_TRUE(manager->isConnected());
  ASSERT_EQ(neighbours.reconnectStates.size(), 1u);
  EXPECT_EQ(neighbours.reconnectStates[0]->id, accountId);
  EXPECT_EQ(neighbours.reconnectSuccesses, std::vector<bool>{false});
}

}  // namespace
}  // namespace game::test
