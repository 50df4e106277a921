// The game's start-up against the local game server (in process, loopback, its web server on):
// the start state logs in through the real connection manager (to one custom host, or to the host
// of the server's own hosts file), the dictionary is downloaded over HTTPS from the server and the
// machine reaches the garage.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "core_test_support.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/web/web_system.h"
#include "game/app/app_neighbours.h"
#include "game/app/app_setup.h"
#include "game/app/garage_state.h"
#include "game/app/live_connection.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/states/states.h"
#include "game/core/try_catch_protected_prefs.h"
#include "game/core/time_helper.h"
#include "game/online/connection/hosts_controller.h"
#include "server/game_server.h"
#include "server/server_clock.h"
#include "server/server_settings.h"

namespace game {
namespace {

class LiveServerStartTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    eng::Files::SetPersistentDataPath((folder.path() / "persistent").string());
    kvserver::ServerSettings s;
    s.dataDir = folder.path() / "server";
    s.dictionaryFile = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json";
    s.tcpPort = 0;
    s.udpPort = 0;
    server = std::make_unique<kvserver::GameServer>(s, std::make_shared<kvserver::ManualServerClock>());
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
    StartWorld();
  }
  /// A new run of the game: a world with the web services trusting the server's CA, the start-up
  /// on the live connection to the server, and the start scene loaded.
  void StartWorld(bool fromHostsFile = false) {
    world.reset();
    world = std::make_unique<eng::World>();
    eng::WebServicesSettings web;
    web.http.caBundlePath = server->caCertificateFile().string();
    eng::WebSystem::Install(*world, std::make_unique<eng::WebServices>(web));
    TimeHelper::Spawn();
    world->RegisterScene("Garage", [](eng::Scene&) {});
    LiveConnectionSettings live;
    live.host.id = "local";
    live.host.serverUrl = "127.0.0.1";
    live.host.tcpPort = server->tcpPort();
    live.host.udpPort = server->udpPort();
    if (fromHostsFile) {
      const std::string hostsUrl = server->hostsUrl();
      live.hostsBaseAddress = hostsUrl.substr(0, hostsUrl.rfind('/') + 1);
      live.hostType = HostType::DEV;
      live.host.tcpPort = live.host.udpPort = 1;  // not used
    }
    RegisterAppStartUp(live);
    world->LoadScene(kStartSceneName);
  }
  void TearDown() override {
    world.reset();
    if (server) server->Stop();
    eng::Files::SetPersistentDataPath("");
    CoreTest::TearDown();
  }
  /// Steps frames of no game time until `done`, at most a few wall seconds.
  bool StepUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      world->StepFrame(0.0f, 0.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::unique_ptr<kvserver::GameServer> server;
  std::unique_ptr<eng::World> world;
};

TEST_F(LiveServerStartTest, LogsInDownloadsTheDictionaryAndReachesTheGarage) {
  DB* db = DI::DependencyInjector::Resolve<DB>();
  ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
  auto* live = world->FindObjectOfType<LiveConnection>();
  ASSERT_NE(live, nullptr);
  EXPECT_TRUE(live->manager()->isConnected());
  EXPECT_TRUE(AppNeighbours::connection().isConnected());
  EXPECT_TRUE(AppNeighbours::scriptedConnection().calls.empty());
  // The dictionary is the server's own, downloaded for this login and kept on the device.
  EXPECT_TRUE(db->initialized());
  EXPECT_FALSE(db->GetAllTracks().empty());
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "persistent" / "cacheDict.json"));

  // A new run on the same device logs in as the same account: its name and password were kept.
  const std::string userId = TryCatchProtectedPrefs::GetString("localUserId");
  ASSERT_FALSE(userId.empty());
  StartWorld();
  ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
  EXPECT_TRUE(world->FindObjectOfType<LiveConnection>()->manager()->isConnected());
  EXPECT_EQ(TryCatchProtectedPrefs::GetString("localUserId"), userId);
}

TEST_F(LiveServerStartTest, ChoosesTheHostFromTheServersHostsFile) {
  StartWorld(/*fromHostsFile=*/true);
  ASSERT_TRUE(StepUntil([] { return dynamic_cast<GarageState*>(States::current()) != nullptr; }));
  ServerManager* manager = world->FindObjectOfType<LiveConnection>()->manager();
  EXPECT_TRUE(manager->isConnected());
  EXPECT_EQ(manager->currentLoginHostParams().id, "local-1") << "the one host of the file's one cluster";
  EXPECT_EQ(manager->currentLoginHostParams().tcpPort, server->tcpPort());
  EXPECT_EQ(HostsController::GetLastAutoSelectedClusterName(), "local");
  EXPECT_EQ(HostsController::GetLastSuccessLoginedHostId(), "local-1");
}

}  // namespace
}  // namespace game
