// The free-roam opponents' names over their cars (shown by distance, scaled, hidden behind the
// camera, in the opponent colour of the player number) and the car mission's task rows on the
// head-up display (a bar only for tasks that have one, redrawn every 13th frame).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ride/car_mission_tasks_subpanel.h"
#include "game/gui/ride/ride_player_names_panel.h"
#include "game/ride/cameras_manager.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/missions/ride_mode_car_mission_controller.h"
#include "online_ride_test_support.h"

namespace game::test {
namespace {

class RideNamesAndTasksTest : public OnlineRideTest {};

TEST_F(RideNamesAndTasksTest, AnOpponentsNameFollowsHisCarByDistanceAndHidesBehindTheCamera) {
  auto rival = Player(1, false);
  rival->info->name = std::string("Rival");
  EnterOnline(RideMode::MULTIPLAYER_FREEROAM, Battle({Player(0, true), rival}));
  StartRace();
  Step(2);
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  auto* panel = gui->GetPanelFromInstances<RidePlayerNamesPanel>();
  ASSERT_TRUE(panel && panel->gameObject()->activeInHierarchy());
  ASSERT_EQ(panel->playerNameScripts.size(), 1u) << "one label for the one opponent, none for the own car";
  PlayerNameScript* label = panel->playerNameScripts.begin()->second.get();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(panel->playerNameScripts.begin()->first, 1);
  EXPECT_EQ(label->playerNameText->text(), "Rival");
  EXPECT_FALSE(panel->playerNamePref->gameObject()->activeSelf());

  CameraHolder* holder = CamerasManager::GetActiveCameraHolder();
  ASSERT_TRUE(holder && holder->camera);
  eng::Transform* camera = holder->camera->transform();
  const eng::Vector3 ahead = camera->position() + camera->forward() * 20;
  const eng::Vector3 behind = camera->position() - camera->forward() * 20;
  struct Case {
    const char* what;
    eng::Vector3 at;
    float distance;
    bool shown;
    float scale;
  };
  const Case cases[] = {{"at the car", ahead, 0, true, 1},         {"at 50", ahead, 50, true, 0.75f},
                        {"at 99", ahead, 99, true, 0.505f},        {"at 100", ahead, 100, false, -1},
                        {"behind the camera", behind, 10, true, 0.95f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    label->transform()->SetPosition({1, 2, 0});
    label->textScale = -1;
    label->UpdatePosition(c.at, c.distance);
    EXPECT_EQ(label->playerNameText->gameObject()->activeSelf(), c.shown);
    EXPECT_NEAR(label->textScale, c.scale, 1e-5f);
    if (!c.shown) {
      EXPECT_EQ(label->transform()->position(), eng::Vector3(1, 2, 0)) << "beyond the limit nothing else moves";
      continue;
    }
    const eng::Vector3 screen = holder->camera->WorldToScreenPoint(c.at + eng::Vector3::up * label->verticalShift);
    const eng::Vector3 expected = screen.z > 0 ? eng::Vector3(screen.x, screen.y, 0) : label->hidePosition;
    EXPECT_LT((label->transform()->position() - expected).magnitude(), 1e-3f);
    EXPECT_EQ(label->playerNameText->transform()->localScale(), eng::Vector3(c.scale, c.scale, c.scale));
  }
  EXPECT_EQ(label->transform()->position(), eng::Vector3(-500, -500, 0)) << "the last case was behind the camera";

  // The colour of the player number: 0 and numbers at or above the colour count take colour 0.
  for (std::size_t i = 0; i < MainVehicleScript::opponentColors.size(); ++i)
    MainVehicleScript::opponentColors[i] = eng::Color(float(i) / 10, 0, 0, 1);
  for (auto [num, index] : {std::pair{0, 0}, std::pair{4, 4}, std::pair{10, 10}, std::pair{11, 0}, std::pair{30, 0}}) {
    auto info = Player(num, false);
    label->SetupScript(*info);
    EXPECT_EQ(label->playerNameText->color(), MainVehicleScript::opponentColors[std::size_t(index)]) << num;
  }
}

TEST_F(RideNamesAndTasksTest, TheMissionsTaskRowsShowTheirTextsAndBarsRedrawnEveryThirteenthFrame) {
  auto mission = std::make_shared<CarMissionMeta>();
  mission->id = 42;
  mission->timeLimit = 60;
  mission->lapsCount = 1;
  MissionTask finish;
  finish.type = MissionTaskType::ReachFinish;
  MissionTask points;
  points.type = MissionTaskType::ReachDriftPoints;
  points.minDriftPoints = 1000;
  mission->tasks = {finish, points};
  gd->lastSelectedMission = mission;
  gd->SetLastSelectedCarId(1);
  EnterRide(RideMode::CAR_MISSION, 2);
  ASSERT_TRUE(NetUntil([&] { return ride()->trackIsLoaded(); }));
  CloseMissionBrief();
  ASSERT_TRUE(NetUntil([&] { return ride()->currentRideState() == RideState::riding; }));
  Step(2);
  auto* subpanel = world->FindObjectOfType<CarMissionTasksSubpanel>();
  ASSERT_TRUE(subpanel && subpanel->gameObject()->activeInHierarchy());
  ASSERT_EQ(subpanel->tasksGUIList.items.size(), 2u);
  auto* controller = dynamic_cast<RideModeCarMissionController*>(ride()->rideModeController());
  const auto& tasks = controller->carMissionTasksChecker()->GetTaskInstances();
  auto row = [&](std::size_t i) { return static_cast<CarMissionTaskInRideGUIItem*>(subpanel->tasksGUIList.items[i].get()); };
  EXPECT_EQ(row(0)->taskInstance(), tasks[0].get());
  EXPECT_EQ(row(1)->taskInstance(), tasks[1].get());
  EXPECT_FALSE(row(0)->progressBarGO->activeSelf()) << "reaching the finish has no bar";
  EXPECT_EQ(static_cast<eng::RectTransform*>(row(0)->taskDescription->transform())->sizeDelta().y, 0.0f)
      << "its text takes the row's whole height";
  EXPECT_TRUE(row(1)->progressBarGO->activeSelf());
  EXPECT_EQ(row(0)->taskDescription->text(), tasks[0]->GetDescriptionForInRideMode());

  // Half the points: the text and the bar follow at the next frame that is a multiple of 13.
  auto* bar = static_cast<eng::RectTransform*>(row(1)->progressBarProgress->transform());
  ASSERT_TRUE(StepUntil([] { return eng::Time::frameCount() % CarMissionTasksSubpanel::kRedrawEveryFrames == 1; }));
  const std::string before = row(1)->taskDescription->text();
  const float widthBefore = bar->rect().width;
  ride()->driftPointsController()->totalRideDP = 500;
  Step();
  EXPECT_EQ(row(1)->taskDescription->text(), before) << "not redrawn between the 13th frames";
  EXPECT_EQ(bar->rect().width, widthBefore);
  ASSERT_TRUE(StepUntil([] { return eng::Time::frameCount() % CarMissionTasksSubpanel::kRedrawEveryFrames == 0; }));
  EXPECT_EQ(row(1)->taskDescription->text(), tasks[1]->GetDescriptionForInRideMode());
  EXPECT_NE(row(1)->taskDescription->text(), before);
  EXPECT_GT(row(1)->maxProgressWidth, 0.0f);
  EXPECT_NEAR(bar->rect().width, row(1)->maxProgressWidth * 0.5f, 0.01f);
  EXPECT_EQ(row(1)->progressBarProgress->color(), tasks[1]->GetProgressColor());
  EXPECT_EQ(row(0)->taskDescription->color(), eng::Color::white) << "in progress";
}

}  // namespace
}  // namespace game::test
