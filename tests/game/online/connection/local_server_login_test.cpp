// Against the local game server (in process, loopback, its own web server off): the connection
// manager logs in, gets the account state and opens UDP. The wall time of the login is written to
// the test's record ("login_ms") and printed, never asserted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "server/game_server.h"
#include "server/server_clock.h"
#include "server/server_settings.h"
#include "tests/game/online/connection/connection_test_support.h"

namespace game::test {
namespace {

class LocalServerLoginTest : public ConnectionTest {
 public:
  LocalServerLoginTest() {
    dir = std::filesystem::temp_directory_path() /
          ("kv-conn-e2e-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir);
    kvserver::ServerSettings s;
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
  }
  ~LocalServerLoginTest() override {
    game->Stop();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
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

}  // namespace
}  // namespace game::test
