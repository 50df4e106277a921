// Against the local game server (in process, loopback, its clock injected): the seasons controller
// sees that the account's season has ended, closes it through the server and applies the league's
// season reward (wallet, the car, rating 0 and league 1) and shows it in the garage.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "game/progress/cars_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/decals_manager.h"
#include "game/progress/garage_stand_in.h"
#include "game/progress/progress_stand_ins.h"
#include "game/progress/seasons_controller.h"
#include "game/progress/user_data_controller.h"
#include "tests/game/progress/local_server_test_support.h"

namespace game::test {
namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

class LocalServerSeasonTest : public LocalServerAccountTest {
 public:
  LocalServerSeasonTest() : LocalServerAccountTest("kv-season-e2e-") {
    clock->Set(serverSettings.seasonStartMs + kDayMs);
    StartServer([&](kvserver::Account& a) {
      // A drift king of the first season, logging in on the second season's first day; the
      // server starts two weeks later.
      a.state.league = 4;
      a.state.rating = 3'500;
      clock->Set(serverSettings.seasonStartMs + 15 * kDayMs);
    });
    cars = std::make_unique<CarsController>(
        CarsControllerServices{&manager->protocol(), &user, &customization, &decals, &screens, &analytics});
    seasons = std::make_unique<SeasonsController>(
        SeasonsControllerServices{&manager->protocol(), &user, cars.get(), nullptr, &garage, &localClock, {}});
  }
  ~LocalServerSeasonTest() override {
    seasons.reset();
    cars.reset();
  }

  eng::ManualUtcClock localClock{1'800'000'000'000};
  UserDataController user{&localClock};
  ProgressScreensStandIn screens{user};
  GarageScreensStandIn garage;
  RecordingProgressAnalytics analytics;
  CustomizationManager customization;
  DecalsManager decals;
  std::unique_ptr<CarsController> cars;
  std::unique_ptr<SeasonsController> seasons;
};

TEST_F(LocalServerSeasonTest, AnEndedSeasonIsClosedThroughTheServerAndItsRewardApplied) {
  manager->ConnectAndLogin(true);
  ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
  ASSERT_EQ(outcomes, std::vector<std::string>{"success"});
  const auto state = neighbours.initialStates.at(0);
  user.SetupData(manager->protocol(), state);
  cars->InitDictionaryInfo(db);
  cars->SetCars(state->cars);
  seasons->InitDictionaryInfo(db);
  seasons->SetSeasonData(state->serverSeasonState, state->userSeason);
  ASSERT_EQ(seasons->userSeason(), 1);
  ASSERT_EQ(seasons->serverSeasonState()->seasonId, 2);
  const int soft = user.softMoney(), hard = user.hardMoney();

  seasons->CheckIfNeedToUpdateSeason(false);
  ASSERT_TRUE(PumpUntil([&] { return !garage.seasonRewards.empty(); }));
  EXPECT_EQ(garage.seasonRewards[0].softMoney, 20'000);  // the drift-king league's reward
  EXPECT_EQ(garage.seasonRewards[0].hardMoney, 100);
  EXPECT_EQ(garage.seasonRewards[0].carIds, std::vector<int>{5});
  EXPECT_TRUE(cars->IsCarBought(5));
  EXPECT_EQ(seasons->userSeason(), 2);
  EXPECT_EQ(user.league, 1);
  EXPECT_GE(user.softMoney(), soft + 20'000);  // and the gold chest's coins
  EXPECT_EQ(user.hardMoney(), hard + 100);
  EXPECT_EQ(seasons->seasonTimeLeft().count(), 6 * kDayMs);

  // Closed once: asked again, the server refuses and nothing more is paid.
  seasons->CheckIfNeedToUpdateSeason(true);
  ASSERT_TRUE(PumpUntil([&] { return !manager->protocol().finishSeasonRequest().isWaitingForResponce(); }));
  Settle();
  EXPECT_EQ(garage.seasonRewards.size(), 1u);
  EXPECT_EQ(user.hardMoney(), hard + 100);
}

}  // namespace
}  // namespace game::test
