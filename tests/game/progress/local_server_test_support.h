#pragma once
// Shared set-up of the account tests against the local game server (in process, loopback, its
// clock injected): a preference store and the sample dictionary on the client side, and a server
// with one stored account, the one the connection manager logs in as, taken as its only host.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/data/preference_store.h"
#include "game/content/db.h"
#include "game/core/try_catch_prefs.h"
#include "server/account_store.h"
#include "server/game_rules.h"
#include "server/game_server.h"
#include "server/server_clock.h"
#include "server/server_settings.h"
#include "tests/game/online/connection/connection_test_support.h"
#include "tests/game/progress/progress_test_support.h"
#include "tests/support/unique_temp_dir.h"

namespace game::test {

class LocalServerAccountTest : public ConnectionTest {
 public:
  explicit LocalServerAccountTest(const std::string& dirPrefix) {
    dir = kvtest::UniqueTempDir(dirPrefix);
    prefs = std::move(eng::PreferenceStore::Open((dir / "prefs.db").string())).value();
    TryCatchPrefs::SetStore(prefs.get());
    EXPECT_TRUE(db.FinishLoadDictionaries(SampleDictionaryText()));
    serverSettings.dataDir = dir / "server";
    std::filesystem::create_directories(serverSettings.dataDir);
    serverSettings.dictionaryFile =
        std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json";
    serverSettings.tcpPort = 0;
    serverSettings.udpPort = 0;
    serverSettings.web = false;
    serverSettings.storeReceiptKey = kReceiptKey;
  }

  /// The key the server checks store receipts by; a store of the test signs with it.
  static constexpr const char* kReceiptKey = "local server test receipt key";
  ~LocalServerAccountTest() override {
    if (game) game->Stop();
    TryCatchPrefs::SetStore(nullptr);
    std::filesystem::remove_all(dir);
  }

  /// Stores the client's account (a new one at the server clock's time, changed by `edit`), starts
  /// the server and makes it the connection manager's only host.
  void StartServer(const std::function<void(kvserver::Account&)>& edit) {
    {
      kvserver::Account account = kvserver::NewAccount(db, serverSettings, clock->NowMs());
      if (edit) edit(account);
      kvserver::AccountStore store(serverSettings.dataDir / "accounts.sqlite");
      EXPECT_TRUE(store.Create(neighbours.identityUserId, neighbours.identityPassword, account));
    }
    game = std::make_unique<kvserver::GameServer>(serverSettings, clock);
    std::string error;
    EXPECT_TRUE(game->Start(&error)) << error;
    ServerHostParams host;
    host.id = "local-1";
    host.serverUrl = "127.0.0.1";
    host.tcpPort = game->tcpPort();
    host.udpPort = game->udpPort();
    host.serverZone = serverSettings.zone;
    UseCustomHost(host);
    neighbours.dictionaryLoadsAtOnce = true;
  }

  std::filesystem::path dir;
  std::unique_ptr<eng::PreferenceStore> prefs;
  DB db;
  kvserver::ServerSettings serverSettings;
  std::shared_ptr<kvserver::ManualServerClock> clock = std::make_shared<kvserver::ManualServerClock>();
  std::unique_ptr<kvserver::GameServer> game;
};

}  // namespace game::test
