// A car mission against the local game server (in process, loopback), with the game's own start-up
// and its shipped track: the home's single-player button, the ride-mode screen's missions button,
// the missions screen's play on the first car's first mission; the ride on the mission's track,
// its briefing closed, its tasks met and its lap driven; the mission's end asks the server, which
// pays the first reward once onto the account and the result screen, and the missions screen then
// offers the repeat reward.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/app/ride_state.h"
#include "game/content/car_mission_meta.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/states/states.h"
#include "game/garage/cars/car_missions_panel.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ride/mission_brief_panel.h"
#include "game/gui/ride/singleplayer_finished_panel.h"
#include "game/gui/ridechoice/select_ride_mode_panel.h"
#include "game/physics/base_vehicle.h"
#include "game/progress/user_data_controller.h"
#include "game/ride/checkpoints/check_point_handler.h"
#include "game/ride/checkpoints/check_point_manager.h"
#include "game/ride/missions/ride_mode_car_mission_controller.h"
#include "game/ride/ride_manager.h"
#include "game/ride/scoring/drift_points_controller.h"
#include "tests/game/app/local_server_game.h"

namespace game {
namespace {

constexpr const char* kUserId = "3d9a6f20-5c1b-4e8e-b7a4-91c0d2e6f513";
/// The first car's first mission: a combo of 3 and the finish of one lap on the harbour's mission
/// configuration.
constexpr int kFirstCar = 1, kFirstMission = 11;

class LocalServerMissionsTest : public test::LocalServerGameTest {
 protected:
  void SetUp() override {
    LocalServerGameTest::SetUp();
    const kvserver::Account account = StoreAccount(kUserId);
    startSoft = account.state.moneyState->soft;
    startHard = account.state.moneyState->hard;
    SkipTutorial();
    ASSERT_TRUE(StartServer());
    StartGame(&RegisterRideScenes);
    ASSERT_TRUE(ReachHome());
    ASSERT_TRUE(CloseDailyBonus());
    startSoft = gd->userDataController()->softMoney();
    startHard = gd->userDataController()->hardMoney();
  }
  RideManager* ride() const { return world->FindObjectOfType<RideManager>(); }
  template <class P>
  P* Shown() const {
    GUIManager* screens = DI::DependencyInjector::Resolve<GUIManager>();
    P* panel = screens ? screens->GetPanelFromInstances<P>() : nullptr;
    return panel && panel->isActiveAndEnabled() ? panel : nullptr;
  }
  /// The home's single-player button, then the ride-mode screen's missions button.
  CarMissionsPanel* OpenMissions() {
    EXPECT_TRUE(Click(gui->GetPanelFromInstances<GarageBottomPanel>()->gameObject(), "SingleplayerButton"));
    auto* modes = Shown<SelectRideModePanel>();
    EXPECT_NE(modes, nullptr);
    if (!modes) return nullptr;
    EXPECT_TRUE(Click(modes->gameObject(), "MissionsButton"));
    return Shown<CarMissionsPanel>();
  }
  /// The local car through every checkpoint gate of the ride, the finish last.
  void DriveTheLap() {
    auto* checkpoints = world->FindObjectOfType<CheckPointManager>();
    ASSERT_NE(checkpoints, nullptr);
    BaseVehicle* car = ride()->playerVehicleInst();
    ASSERT_NE(car, nullptr);
    eng::Collider* body = car->gameObject()->GetComponentInChildren<eng::Collider>();
    ASSERT_NE(body, nullptr);
    std::vector<eng::GameObject*> gates, finish;
    for (const auto& cp : checkpoints->checkpoints())
      if (cp) (cp->name().find("finish") == std::string::npos ? gates : finish).push_back(cp.get());
    ASSERT_FALSE(finish.empty()) << "the track's finish gate";
    gates.insert(gates.end(), finish.begin(), finish.end());
    for (eng::GameObject* gate : gates) {
      auto* handler = gate->GetComponent<CheckPointHandler>();
      ASSERT_NE(handler, nullptr) << gate->name();
      handler->OnTriggerEnter(body);
    }
  }

  int startSoft = 0, startHard = 0;
};

TEST_F(LocalServerMissionsTest, TheMissionsScreensPlayRidesTheMissionAndTheServerPaysItsFirstReward) {
  const CarMissionMeta* mission = DI::DependencyInjector::Resolve<DB>()->GetCarMissionById(kFirstMission);
  ASSERT_TRUE(mission && mission->firstCompletedReward && mission->secondPlusCompletedReward);
  const MissionReward first = *mission->firstCompletedReward, repeat = *mission->secondPlusCompletedReward;
  ASSERT_NE(first.softCurrency, repeat.softCurrency);

  // The missions screen on the showroom car: its first mission selected and open, play enabled.
  CarMissionsPanel* missions = OpenMissions();
  ASSERT_NE(missions, nullptr);
  CarMissionsListGUIItem* list = missions->carMissionsSubpanel->carMissionsListGUIItem.get();
  ASSERT_FALSE(list->missionItems().empty());
  CarMissionGUIItem* cell = list->missionItems().front();
  EXPECT_EQ(cell->dataItem(), kFirstMission);
  EXPECT_TRUE(cell->selected());
  EXPECT_FALSE(cell->locked());
  // Its first reward pays gems as well: the cell shows the gems (car 0, chest 1, gems 2, coins 3).
  ASSERT_GT(first.hardCurrency, 0);
  EXPECT_EQ(cell->shownRewardPanel(), 2);
  EXPECT_EQ(cell->hardMoneyRewardValText->text(), "+" + std::to_string(first.hardCurrency));
  ASSERT_TRUE(list->playButton->interactable());
  ASSERT_TRUE(Click(missions->gameObject(), "PlayButton"));

  // The ride on the mission's track, its briefing first; closed, the countdown runs to the ride.
  ASSERT_TRUE(StepUntil([this] { return dynamic_cast<RideState*>(States::current()) != nullptr; }));
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::CAR_MISSION);
  EXPECT_EQ(gd->lastSelectedTrackId(), mission->trackId);
  EXPECT_EQ(gd->lastSelectedCarId(), kFirstCar);
  ASSERT_TRUE(StepUntil([this] { return ride() && ride()->trackIsLoaded() && Shown<MissionBriefPanel>(); }));
  auto* controller = dynamic_cast<RideModeCarMissionController*>(ride()->rideModeController());
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(Click(Shown<MissionBriefPanel>()->gameObject(), "ContinueButton"));
  ASSERT_TRUE(StepUntil([this] { return ride()->currentRideState() == RideManager::RideState::riding; }));

  // A drift at the mission's combo, then the lap: the mission is completed and its end reaches the
  // server once.
  ride()->driftPointsController()->activeDP.mult = 3;
  world->StepFrame(1.0f / 60, 1.0f / 60);
  ASSERT_NO_FATAL_FAILURE(DriveTheLap());
  ASSERT_TRUE(StepUntil([this] { return ride()->currentRideState() == RideManager::RideState::rideFinished; }));
  EXPECT_EQ(controller->missionState(), CarMissionTaskState::COMPLETED);
  ASSERT_TRUE(StepUntil([&] { return gd->userDataController()->softMoney() == startSoft + first.softCurrency; }))
      << gd->userDataController()->softMoney();
  EXPECT_EQ(gd->userDataController()->hardMoney(), startHard + first.hardCurrency);
  EXPECT_EQ(Requests("mission_complete_request"), 1u);

  // The result screen shows what the server paid.
  SingleplayerFinishedPanel* result = nullptr;
  ASSERT_TRUE(StepUntil([&] { return (result = Shown<SingleplayerFinishedPanel>()) != nullptr; }));
  ASSERT_TRUE(StepUntil([&] { return result->softMoneyRewardValText->text() == std::to_string(first.softCurrency); }))
      << result->softMoneyRewardValText->text();

  // Back in the garage the missions screen offers the mission's repeat reward, coins only.
  ride()->ExitFromRaceToGarage();
  ASSERT_TRUE(StepUntil([this] { return gui && gui->IsActive<MainChestPanel>(); }));
  missions = OpenMissions();
  ASSERT_NE(missions, nullptr);
  cell = missions->carMissionsSubpanel->carMissionsListGUIItem->missionItems().front();
  EXPECT_EQ(cell->shownRewardPanel(), 3);
  EXPECT_EQ(cell->softMoneyRewardValText->text(), "+" + std::to_string(repeat.softCurrency));

  // The account keeps the reward and the car's completed mission.
  server->Stop();
  kvserver::AccountStore accounts(settings.dataDir / "accounts.sqlite");
  const auto stored = accounts.Load(kUserId);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->state.moneyState->soft, startSoft + first.softCurrency);
  EXPECT_EQ(stored->state.moneyState->hard, startHard + first.hardCurrency);
  int completed = -1;
  for (const auto& car : stored->state.cars)
    if (car && car->dictId == kFirstCar) completed = car->lastCompletedMissionId;
  EXPECT_EQ(completed, kFirstMission);
}

}  // namespace
}  // namespace game
