#pragma once
// Shared set-up of the account-controller tests: the request-channel fixture (a manual real clock,
// the scheduler, a protocol whose send hook records every request) plus the sample dictionary, a
// preference store in a temporary folder, and the controllers wired as the game director wires them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/data/preference_store.h"
#include "game/content/db.h"
#include "game/core/try_catch_prefs.h"
#include "game/progress/cards_controller.h"
#include "game/progress/cars_controller.h"
#include "game/progress/chests_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/decals_manager.h"
#include "game/progress/progress_stand_ins.h"
#include "game/progress/user_data_controller.h"
#include "tests/game/online/requests/request_test_support.h"
#include "tests/support/unique_temp_dir.h"

namespace game::test {

/// The sample dictionary's text.
inline std::string SampleDictionaryText() {
  std::ifstream file(std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json");
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

/// A money state.
inline std::shared_ptr<Protocol::MoneyStateProxy> Money(int soft, int hard, int cup = 0) {
  return std::make_shared<Protocol::MoneyStateProxy>(soft, hard, cup);
}
/// An owned car record of that vehicle at that level.
inline std::shared_ptr<Protocol::CarProxy> Car(int dictId, int level = 1) {
  auto car = std::make_shared<Protocol::CarProxy>();
  car->dictId = dictId;
  car->level = level;
  return car;
}
inline std::shared_ptr<Protocol::ChestProxy> Chest(int slotId, int dictId, bool opening = false, std::int64_t leftMs = 0) {
  return std::make_shared<Protocol::ChestProxy>(slotId, dictId, opening, leftMs, leftMs);
}

class ProgressTest : public ProtocolTest {
 protected:
  ProgressTest() {
    dir = kvtest::UniqueTempDir("kv-progress-");
    prefs = std::move(eng::PreferenceStore::Open((dir / "prefs.db").string())).value();
    TryCatchPrefs::SetStore(prefs.get());
    EXPECT_TRUE(db.FinishLoadDictionaries(SampleDictionaryText()));
    cars.SetCardsController(&cards);
    cards.SetCarsController(&cars);
  }
  ~ProgressTest() override {
    TryCatchPrefs::SetStore(nullptr);
    std::filesystem::remove_all(dir);
  }

  /// The dictionary reaches every controller, as after each dictionary load.
  void InitDictionary() {
    cards.InitDictionaryInfo(db);
    cars.InitDictionaryInfo(db);
    chests.InitDictionaryInfo(db);
  }
  /// A login with this wallet and these cars, as the director spreads it.
  void Login(std::shared_ptr<Protocol::MoneyStateProxy> wallet, Protocol::ProxyList<Protocol::CarProxy> owned = {}) {
    auto state = std::make_shared<Protocol::UserStateProxy>();
    state->id = 77;
    state->name = std::string("Driver");
    state->moneyState = std::move(wallet);
    user.SetupData(protocol, state);
    cars.SetCars(owned);
  }
  /// Frames of `step` real seconds until real time has moved by `seconds`, stepping the controllers.
  void Run(double seconds, double step = 0.1) {
    AdvanceTo(now() + seconds, [this] {
      cards.UpdateState();
      chests.UpdateState();
    }, step);
  }

  std::filesystem::path dir;
  std::unique_ptr<eng::PreferenceStore> prefs;
  DB db;
  eng::ManualUtcClock localClock{1'800'000'000'000};
  UserDataController user{&localClock};
  ProgressScreensStandIn screens{user};
  RecordingProgressAnalytics analytics;
  CustomizationManager customization;
  DecalsManager decals;
  CardsController cards{protocol, user, analytics};
  CarsController cars{CarsControllerServices{&protocol, &user, &customization, &decals, &screens, &analytics}};
  ChestsController chests{protocol, user, cards, screens};
  eng::LogCapture log;
};

}  // namespace game::test
